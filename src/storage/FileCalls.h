#pragma once
// Every system call with which storage opens, changes or locks a file goes
// through this record, so that a test can make any one of them fail as a
// full or failing disk, or a file system out of locks, would and see what
// the program then leaves on disk.

#include <fcntl.h>
#include <sys/types.h>

namespace vrt {

struct FileCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
    int (*fsync)(int fd);
    int (*fdatasync)(int fd);
    // Returns the error itself, as posix_fallocate does, and 0 on success.
    int (*fallocate)(int fd, off_t offset, off_t length);
    int (*ftruncate)(int fd, off_t length);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
    int (*link)(const char* from, const char* to);
    // The locks that keep editors and vrt-data apart: flock(2) on the page
    // file, and fcntl(2) with a record lock (F_OFD_SETLKW, F_OFD_SETLK,
    // F_SETLK, F_GETLK) on the journal and the page file.
    int (*flock)(int fd, int operation);
    int (*fcntlLock)(int fd, int command, struct flock* range);
};

// The system's own calls.
FileCalls SystemFileCalls();
// The calls in use; a test may replace them and must put them back.
FileCalls& Calls();

}  // namespace vrt
