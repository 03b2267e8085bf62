#pragma once
// Makes one system call of storage's fail, as a failing or full disk would:
// while an InjectedFault lives, every call through Calls() is counted by its
// kind, and the call numbered failAt of the kind chosen fails with the error
// chosen. With failAt 0 nothing fails and the counts say how many calls of
// each kind a path makes. A full disk fails every write and reservation.

#include <cerrno>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "storage/FileCalls.h"

namespace vrt {

enum class FileCall { Open, Write, Pwrite, Fsync, Fdatasync, Fallocate, Ftruncate, Rename, Unlink, Link, Count };

inline const char* FileCallName(FileCall call) {
    static const char* names[] = {"open",      "write",     "pwrite", "fsync",  "fdatasync",
                                  "fallocate", "ftruncate", "rename", "unlink", "link"};
    return names[static_cast<int>(call)];
}

struct FaultState {
    FileCall failing = FileCall::Count;
    long long failAt = 0;
    int error = EIO;
    std::array<long long, static_cast<std::size_t>(FileCall::Count)> counts{};
    bool failed = false;  // whether the chosen call came and failed
    bool fullDisk = false;
};

inline FaultState& Faults() {
    static FaultState state;
    return state;
}

// True when this call is the one to fail; errno is then set.
inline bool FailsNow(FileCall call) {
    FaultState& state = Faults();
    const long long n = ++state.counts[static_cast<std::size_t>(call)];
    const bool writes = call == FileCall::Write || call == FileCall::Pwrite || call == FileCall::Fallocate;
    if (!(state.fullDisk && writes) && (call != state.failing || n != state.failAt)) return false;
    state.failed = true;
    errno = state.error;
    return true;
}

struct InjectedFault {
    FileCalls saved = Calls();

    InjectedFault(FileCall failing, long long failAt, int error, bool fullDisk = false) {
        Faults() = FaultState{failing, failAt, error, {}, false, fullDisk};
        const FileCalls system = SystemFileCalls();
        static FileCalls real;
        real = system;
        Calls() = FileCalls{
            [](const char* path, int flags, mode_t mode) { return FailsNow(FileCall::Open) ? -1 : real.open(path, flags, mode); },
            [](int fd, const void* bytes, size_t count) -> ssize_t {
                return FailsNow(FileCall::Write) ? -1 : real.write(fd, bytes, count);
            },
            [](int fd, const void* bytes, size_t count, off_t offset) -> ssize_t {
                return FailsNow(FileCall::Pwrite) ? -1 : real.pwrite(fd, bytes, count, offset);
            },
            [](int fd) { return FailsNow(FileCall::Fsync) ? -1 : real.fsync(fd); },
            [](int fd) { return FailsNow(FileCall::Fdatasync) ? -1 : real.fdatasync(fd); },
            [](int fd, off_t offset, off_t length) {
                return FailsNow(FileCall::Fallocate) ? Faults().error : real.fallocate(fd, offset, length);
            },
            [](int fd, off_t length) { return FailsNow(FileCall::Ftruncate) ? -1 : real.ftruncate(fd, length); },
            [](const char* from, const char* to) { return FailsNow(FileCall::Rename) ? -1 : real.rename(from, to); },
            [](const char* path) { return FailsNow(FileCall::Unlink) ? -1 : real.unlink(path); },
            [](const char* from, const char* to) { return FailsNow(FileCall::Link) ? -1 : real.link(from, to); },
        };
    }
    ~InjectedFault() { Calls() = saved; }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    long long CountOf(FileCall call) const { return Faults().counts[static_cast<std::size_t>(call)]; }
    bool Failed() const { return Faults().failed; }
};

}  // namespace vrt
