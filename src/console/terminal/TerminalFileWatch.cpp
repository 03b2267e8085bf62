#include "console/terminal/TerminalFileWatch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "console/terminal/TerminalWatchCalls.h"

namespace vrt {

namespace {

// The file systems of other machines, which tell this kernel nothing of
// their changes: NFS, SMB and both magics of CIFS and SMB 3.
constexpr long NetworkMagics[] = {NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, static_cast<long>(0xFF534D42),
                                  static_cast<long>(0xFE534D42)};

constexpr std::uint32_t FileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr std::uint32_t FolderEvents = IN_MOVED_TO | IN_CREATE | IN_DELETE;

struct WatchedFile {
    std::string path;
    std::string name;  // in its folder
    int folderWatch = -1;
    int fileWatch = -1;  // -1 while no file is at the path
};

struct WatchState {
    int fd = -1;
    std::vector<WatchedFile> files;
};

WatchState watch;

bool OnNetworkFileSystem(const std::string& folder) {
    struct statfs about {};
    if (statfs(folder.c_str(), &about) != 0) return false;
    for (const long magic : NetworkMagics) {
        if (static_cast<long>(about.f_type) == magic) return true;
    }
    return false;
}

void StopWatching() {
    if (watch.fd >= 0) close(watch.fd);  // every watch goes with it
    watch = WatchState{};
}

}  // namespace

void WatchFiles(const std::vector<std::string>& paths) {
    // The same files go on being watched by the same descriptor, so that no
    // event waiting in it is lost.
    if (watch.fd >= 0 && paths.size() == watch.files.size() &&
        std::equal(paths.begin(), paths.end(), watch.files.begin(),
                   [](const std::string& path, const WatchedFile& file) { return path == file.path; })) {
        return;
    }
    StopWatching();
    if (paths.empty()) return;
    const WatchCalls& calls = FileWatchCalls();
    const int fd = calls.init(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    watch.fd = fd;
    for (const std::string& path : paths) {
        const std::filesystem::path whole(path);
        std::string folder = whole.parent_path().string();
        if (folder.empty()) folder = ".";
        if (OnNetworkFileSystem(folder)) {
            StopWatching();
            return;
        }
        WatchedFile file{path, whole.filename().string()};
        file.folderWatch = calls.addWatch(fd, folder.c_str(), FolderEvents | IN_ONLYDIR);
        if (file.folderWatch >= 0) file.fileWatch = calls.addWatch(fd, path.c_str(), FileEvents);
        // A file not yet there is watched once its folder tells of it. Any
        // other failure (no watches left) leaves nothing watched rather than
        // some of the files, so that the same list asked for again is
        // watched anew.
        if (file.folderWatch < 0 || (file.fileWatch < 0 && errno != ENOENT)) {
            StopWatching();
            return;
        }
        watch.files.push_back(std::move(file));
    }
}

int FileWatchFd() { return watch.fd; }

bool DrainFileEvents() {
    if (watch.fd < 0) return false;
    const WatchCalls& calls = FileWatchCalls();
    bool changed = false;
    bool lost = false;  // a file put in place anew could not be watched
    alignas(inotify_event) char buffer[4096];
    while (!lost) {
        const ssize_t n = calls.read(watch.fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) changed = true;
            for (WatchedFile& file : watch.files) {
                if (event.wd == file.fileWatch && (event.mask & FileEvents)) changed = true;
                if (event.wd != file.folderWatch || event.len == 0 || file.name != name) continue;
                changed = true;
                // The file at the path is another now: its watch follows it.
                if (file.fileWatch >= 0) inotify_rm_watch(watch.fd, file.fileWatch);
                const bool deleted = (event.mask & IN_DELETE) != 0;
                file.fileWatch = deleted ? -1 : calls.addWatch(watch.fd, file.path.c_str(), FileEvents);
                if (file.fileWatch < 0 && !deleted && errno != ENOENT) lost = true;
            }
        }
    }
    // Its writes would go unseen: nothing is watched, as in WatchFiles.
    if (lost) StopWatching();
    return changed;
}

}  // namespace vrt
