#include "storage/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vrt {

namespace {

// Creates a temporary file of a name no other file has; returns its
// descriptor, or -1 with errno set.
int CreateTemporaryFile(std::string& tempName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = ".vrt-" + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

FileResult WriteAllAt(int fd, const std::string& bytes, long long offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return {errno};
        if (written == 0) return {ENOSPC};
        done += static_cast<std::size_t>(written);
    }
    return {};
}

FileResult ReplaceFileAtomically(const std::string& fileName, const std::string& bytes) {
    std::string tempName;
    int fd = CreateTemporaryFile(tempName);
    if (fd < 0) return {errno};
    FileResult result = WriteAllAt(fd, bytes, 0);
    if (result && fsync(fd) != 0) result = {errno};
    if (close(fd) != 0 && result) result = {errno};
    if (result && rename(tempName.c_str(), fileName.c_str()) != 0) result = {errno};
    if (!result) {
        unlink(tempName.c_str());
        return result;
    }
    // Makes the rename itself durable; some file systems refuse to sync a
    // directory, which leaves the rename as safe as they can make it.
    if (int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

}  // namespace vrt
