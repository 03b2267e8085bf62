#pragma once
// Makes one system call of storage's fail, as a failing or full disk, or a
// file system out of locks, would: while an InjectedFault lives, every call
// through Calls() is counted by its kind, and the call numbered failAt of
// the kind chosen fails with the error chosen. With failAt 0 nothing fails
// and the counts say how many calls of each kind a path makes. A full disk
// fails every write and reservation. The file the failing call was made on
// is kept, so that a test can tell the sync of a folder from that of a file,
// or the temporary file it may leave from one it may not; and for a record
// lock what it asked for, so that the wait for the change lock can be told
// from the others.

#include <cerrno>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "storage/FileCalls.h"

namespace vrt {

enum class FileCall {
    Open,
    Write,
    Pwrite,
    Fsync,
    Fdatasync,
    Fallocate,
    Ftruncate,
    Rename,
    Unlink,
    Link,
    Flock,
    FcntlLock,
    Count
};

inline const char* FileCallName(FileCall call) {
    static const char* names[] = {"open",      "write",     "pwrite", "fsync",  "fdatasync", "fallocate",
                                  "ftruncate", "rename",    "unlink", "link",   "flock",     "fcntl lock"};
    return names[static_cast<int>(call)];
}

// A lock not had is taken as one the file system does not keep, and what
// wanted it goes on without it, where a failed read or write fails it.
inline bool IsLockCall(FileCall call) { return call == FileCall::Flock || call == FileCall::FcntlLock; }

// A record lock call as "F_OFD_SETLKW F_WRLCK": the command and the lock.
inline std::string LockCallText(int command, const struct flock& range) {
    const char* how = command == F_OFD_SETLKW ? "F_OFD_SETLKW"
                      : command == F_OFD_SETLK ? "F_OFD_SETLK"
                      : command == F_OFD_GETLK ? "F_OFD_GETLK"
                      : command == F_SETLK     ? "F_SETLK"
                      : command == F_GETLK     ? "F_GETLK"
                                               : "fcntl";
    const char* type = range.l_type == F_WRLCK ? "F_WRLCK" : range.l_type == F_RDLCK ? "F_RDLCK" : "F_UNLCK";
    return std::string(how) + " " + type;
}

struct FaultState {
    FileCall failing = FileCall::Count;
    long long failAt = 0;
    int error = EIO;
    std::array<long long, static_cast<std::size_t>(FileCall::Count)> counts{};
    bool failed = false;  // whether the chosen call came and failed
    bool fullDisk = false;
    std::string failedOn;  // the path given to the last failing call, or where its descriptor leads
    std::string failedLock;  // a failing record lock call: what it asked for, as LockCallText gives it
};

inline FaultState& Faults() {
    static FaultState state;
    return state;
}

// Whether the next call of this kind is one to fail.
inline bool NextFails(FileCall call) {
    const FaultState& state = Faults();
    const bool writes = call == FileCall::Write || call == FileCall::Pwrite || call == FileCall::Fallocate;
    return (state.fullDisk && writes) ||
           (call == state.failing && state.counts[static_cast<std::size_t>(call)] + 1 == state.failAt);
}

// Counts the call; true when it is the one to fail, made on the file on;
// errno is then set.
inline bool FailsNow(FileCall call, const std::string& on) {
    FaultState& state = Faults();
    const bool fails = NextFails(call);
    ++state.counts[static_cast<std::size_t>(call)];
    if (!fails) return false;
    state.failed = true;
    state.failedOn = on;
    errno = state.error;
    return true;
}

// Where a descriptor leads, as /proc names it: an absolute path.
inline std::string DescriptorPath(int fd) {
    char target[4096];
    const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The same for a call on a descriptor, looked up only when it fails.
inline bool FailsNow(FileCall call, int fd) {
    return FailsNow(call, NextFails(call) ? DescriptorPath(fd) : std::string());
}

struct InjectedFault {
    FileCalls saved = Calls();

    InjectedFault(FileCall failing, long long failAt, int error, bool fullDisk = false) {
        Faults() = FaultState{failing, failAt, error, {}, false, fullDisk, {}, {}};
        const FileCalls system = SystemFileCalls();
        static FileCalls real;
        real = system;
        Calls() = FileCalls{
            [](const char* path, int flags, mode_t mode) {
                return FailsNow(FileCall::Open, path) ? -1 : real.open(path, flags, mode);
            },
            [](int fd, const void* bytes, size_t count) -> ssize_t {
                return FailsNow(FileCall::Write, fd) ? -1 : real.write(fd, bytes, count);
            },
            [](int fd, const void* bytes, size_t count, off_t offset) -> ssize_t {
                return FailsNow(FileCall::Pwrite, fd) ? -1 : real.pwrite(fd, bytes, count, offset);
            },
            [](int fd) { return FailsNow(FileCall::Fsync, fd) ? -1 : real.fsync(fd); },
            [](int fd) { return FailsNow(FileCall::Fdatasync, fd) ? -1 : real.fdatasync(fd); },
            [](int fd, off_t offset, off_t length) {
                return FailsNow(FileCall::Fallocate, fd) ? Faults().error : real.fallocate(fd, offset, length);
            },
            [](int fd, off_t length) { return FailsNow(FileCall::Ftruncate, fd) ? -1 : real.ftruncate(fd, length); },
            [](const char* from, const char* to) {
                return FailsNow(FileCall::Rename, from) ? -1 : real.rename(from, to);
            },
            [](const char* path) { return FailsNow(FileCall::Unlink, path) ? -1 : real.unlink(path); },
            [](const char* from, const char* to) { return FailsNow(FileCall::Link, from) ? -1 : real.link(from, to); },
            [](int fd, int operation) { return FailsNow(FileCall::Flock, fd) ? -1 : real.flock(fd, operation); },
            [](int fd, int command, struct flock* range) {
                if (NextFails(FileCall::FcntlLock)) Faults().failedLock = LockCallText(command, *range);
                return FailsNow(FileCall::FcntlLock, fd) ? -1 : real.fcntlLock(fd, command, range);
            },
        };
    }
    ~InjectedFault() { Calls() = saved; }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    long long CountOf(FileCall call) const { return Faults().counts[static_cast<std::size_t>(call)]; }
    bool Failed() const { return Faults().failed; }
    const std::string& FailedOn() const { return Faults().failedOn; }
    const std::string& FailedLock() const { return Faults().failedLock; }
};

}  // namespace vrt
