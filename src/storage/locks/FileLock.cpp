#include "storage/locks/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "storage/FileCalls.h"

namespace vrt {

namespace {

constexpr LockHolder Holders[] = {LockHolder::Editor, LockHolder::DataImport, LockHolder::DataRepair,
                                   LockHolder::DataForget, LockHolder::DataLayout};

// The byte whose mark names the holder. Record locks keep no read or write
// away, so the marks lock no data.
off_t MarkByte(LockHolder holder) { return static_cast<off_t>(holder); }

struct flock MarkRange(LockHolder holder, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = MarkByte(holder);
    range.l_len = 1;
    return range;
}

}  // namespace

LockState TryLock(int fd, LockHolder holder, LockMode mode) {
    const int how = mode == LockMode::Shared ? LOCK_SH : LOCK_EX;
    for (;;) {
        if (Calls().flock(fd, how | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? LockState::HeldElsewhere : LockState::NotKept;
    }
    // A shared lock needs only reading, so it is taken on any page file; it
    // is only a name, and the exclusion stands without it.
    struct flock mark = MarkRange(holder, F_RDLCK);
    Calls().fcntlLock(fd, F_OFD_SETLK, &mark);
    return LockState::Taken;
}

LockHolder HeldBy(int fd) {
    for (LockHolder holder : Holders) {
        struct flock probe = MarkRange(holder, F_WRLCK);
        if (Calls().fcntlLock(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) return holder;
    }
    return LockHolder::Nobody;
}

}  // namespace vrt
