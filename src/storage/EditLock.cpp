#include "storage/EditLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileNames.h"

namespace vrt {

namespace {

// A file replaced again and again while it is being opened is taken as it is
// after this many tries.
constexpr int OpenAttempts = 5;

enum class LockState { Taken, HeldElsewhere, NotKept };

LockState TryLock(int fd) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockState::Taken;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockState::HeldElsewhere : LockState::NotKept;
    }
}

// Whether the descriptor is the file that its name leads to now.
bool StillNamed(const PageFile& file) {
    struct stat opened {};
    struct stat named {};
    return fstat(file.fd, &opened) == 0 && stat(ResolveFileName(file.fileName).c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

bool LockForEditing(PageFile& file) {
    for (int attempt = 1;; ++attempt) {
        if (!IsOpen(file)) return true;
        const LockState state = TryLock(file.fd);
        if (state == LockState::HeldElsewhere) return false;
        if (state == LockState::NotKept || attempt == OpenAttempts || StillNamed(file)) return true;
        OpenPageFile(file, file.fileName, file.rowCount, file.columnCount);
    }
}

bool LockOpenFile(int fd) { return TryLock(fd) != LockState::HeldElsewhere; }

bool LockEverySpelling(const std::string& name, DeletionLocks& locks) {
    ReleaseLocks(locks);
    for (const std::string& spelling : EverySpelling(name)) {
        // Not blocking, in case the name belongs to a pipe.
        const int fd = open(spelling.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;  // what cannot be opened cannot be edited either
        const LockState state = TryLock(fd);
        if (state == LockState::Taken) {
            locks.fds.push_back(fd);
            continue;
        }
        close(fd);
        if (state == LockState::HeldElsewhere) {
            ReleaseLocks(locks);
            return false;
        }
    }
    return true;
}

void ReleaseLocks(DeletionLocks& locks) {
    for (int fd : locks.fds) close(fd);
    locks.fds.clear();
}

}  // namespace vrt
