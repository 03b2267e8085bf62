#include "storage/locks/EditLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileNames.h"

namespace vrt {

namespace {

// A file replaced again and again while it is being opened is taken as it is
// after this many tries.
constexpr int OpenAttempts = 5;

}  // namespace

bool LockForEditing(PageFile& file, LockHolder self, LockMode mode) {
    for (int attempt = 1;; ++attempt) {
        if (!IsOpen(file)) return true;
        const LockState state = TryLock(file.fd, self, mode);
        if (state == LockState::HeldElsewhere) return false;
        if (state == LockState::Taken) {
            file.lockHolder = self;
            file.lockMode = mode;
        }
        if (state == LockState::NotKept || attempt == OpenAttempts || !PageFileReplaced(file)) return true;
        OpenPageFile(file, file.fileName, file.rowCount, file.columnCount, file.access);
    }
}

bool LockOpenFile(int fd, LockHolder self) { return TryLock(fd, self) != LockState::HeldElsewhere; }

bool LockEverySpelling(const std::string& name, DeletionLocks& locks) {
    ReleaseLocks(locks);
    locks.refusedBy = LockHolding{};
    for (const std::string& spelling : EverySpelling(name)) {
        // Not blocking, in case the name belongs to a pipe.
        const int fd = open(spelling.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;  // what cannot be opened cannot be edited either
        const LockState state = TryLock(fd, LockHolder::Editor);
        if (state == LockState::Taken) {
            locks.fds.push_back(fd);
            continue;
        }
        if (state == LockState::HeldElsewhere) {
            locks.refusedBy = HoldingOf(fd);
            close(fd);
            ReleaseLocks(locks);
            return false;
        }
        close(fd);
    }
    return true;
}

void ReleaseLocks(DeletionLocks& locks) {
    for (int fd : locks.fds) close(fd);
    locks.fds.clear();
}

}  // namespace vrt
