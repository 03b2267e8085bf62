/*
 * Builds a table of the system's file calls and shares one changeable copy of it.
 */
#include "storage/FileCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace vrt {

FileCalls SystemFileCalls() {
    // Matched to the members by position; open and fcntl are variadic, so lambdas give them fixed
    // signatures.
    return FileCalls{
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::write,
        ::pwrite,
        ::fsync,
        ::fdatasync,
        ::posix_fallocate,
        ::ftruncate,
        ::rename,
        ::unlink,
        // Through a descriptor's /proc entry the link must follow it.
        [](const char* from, const char* to) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW); },
        ::flock,
        [](int fd, int command, struct flock* range) { return ::fcntl(fd, command, range); },
    };
}

FileCalls& Calls() {
    // Built at the first call; an entry replaced through the reference stays replaced for later
    // callers.
    static FileCalls calls = SystemFileCalls();
    return calls;
}

}  // namespace vrt
