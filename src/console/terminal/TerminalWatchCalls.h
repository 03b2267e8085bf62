#pragma once
// The system calls with which the terminal driver has the kernel watch
// files go through this record, so that a test can make any one of them
// fail, as a system out of watches or a signal would.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace vrt {

struct WatchCalls {
    int (*init)(int flags);                                         // inotify_init1
    int (*addWatch)(int fd, const char* path, std::uint32_t mask);  // inotify_add_watch
    ssize_t (*read)(int fd, void* bytes, std::size_t count);
};

// The system's own calls.
WatchCalls SystemWatchCalls();
// The calls in use; a test may replace them and must put them back.
WatchCalls& FileWatchCalls();

}  // namespace vrt
