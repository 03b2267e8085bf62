/*
 * Binds the real inotify and read calls into one shared, replaceable record.
 */
#include "console/terminal/TerminalWatchCalls.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace vrt {

WatchCalls SystemWatchCalls() { return WatchCalls{::inotify_init1, ::inotify_add_watch, ::read}; }

WatchCalls& FileWatchCalls() {
    // Filled once, on first use; changes made through the reference persist.
    static WatchCalls calls = SystemWatchCalls();
    return calls;
}

}  // namespace vrt
