#pragma once
// The files a screen follows, watched by the kernel (inotify): each file for
// writes and for changes of its attributes, and its folder for a file put in
// its place by a rename, created, or deleted. Nothing is polled and nothing
// runs while no file changes. Where the kernel cannot tell (no inotify, or a
// folder on a network file system, whose changes on other machines it never
// sees), or cannot watch every file (no watches left), nothing is watched.

#include <string>
#include <vector>

namespace vrt {

// Watches these files from now on, in place of those before; {} stops.
void WatchFiles(const std::vector<std::string>& paths);
// Readable when events wait; -1 while nothing is watched.
int FileWatchFd();
// Reads every event waiting; whether one of them concerns a watched file. A
// file put in place anew is watched from then on; when it cannot be, nothing
// is watched. A read cut off leaves its events for the next call.
bool DrainFileEvents();

}  // namespace vrt
