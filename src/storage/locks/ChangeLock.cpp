#include "storage/locks/ChangeLock.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>

#include "storage/FileCalls.h"

namespace vrt {

namespace {

// Byte 0 of the journal is the change lock; the name lines' locks lie past
// any length a journal reaches, one byte a page. Record locks keep no read
// or write away, so neither locks any of the journal's bytes.
constexpr off_t ChangeByte = 0;
constexpr off_t NameLineBase = off_t{1} << 56;

struct flock Range(off_t start, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = 1;
    return range;
}

bool NameLineByte(long long page, off_t& start) {
    if (page < 1 || page > std::numeric_limits<off_t>::max() - NameLineBase) return false;
    start = NameLineBase + static_cast<off_t>(page);
    return true;
}

int Wait(int fd, short type) {
    struct flock range = Range(ChangeByte, type);
    for (;;) {
        if (Calls().fcntlLock(fd, F_OFD_SETLKW, &range) == 0) return 0;
        if (errno != EINTR) return errno;
    }
}

}  // namespace

int TakeChangeLock(int fd) { return Wait(fd, F_WRLCK); }

int TakeChangeReadLock(int fd) { return Wait(fd, F_RDLCK); }

void DropChangeLock(int fd) {
    struct flock range = Range(ChangeByte, F_UNLCK);
    while (Calls().fcntlLock(fd, F_OFD_SETLK, &range) != 0 && errno == EINTR) {
    }
}

NameLineClaim ClaimNameLine(int fd, long long page, int& holderPid) {
    holderPid = 0;
    off_t start = 0;
    if (!NameLineByte(page, start)) return NameLineClaim::NotKept;
    struct flock range = Range(start, F_WRLCK);
    for (;;) {
        if (Calls().fcntlLock(fd, F_SETLK, &range) == 0) return NameLineClaim::Taken;
        if (errno != EINTR) break;
    }
    if (errno != EAGAIN && errno != EACCES) return NameLineClaim::NotKept;
    struct flock probe = Range(start, F_WRLCK);
    if (Calls().fcntlLock(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holderPid = probe.l_pid;
    return NameLineClaim::HeldElsewhere;
}

void ReleaseNameLine(int fd, long long page) {
    off_t start = 0;
    if (!NameLineByte(page, start)) return;
    struct flock range = Range(start, F_UNLCK);
    while (Calls().fcntlLock(fd, F_SETLK, &range) != 0 && errno == EINTR) {
    }
}

}  // namespace vrt
