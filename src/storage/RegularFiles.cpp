#include "storage/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/FileErrors.h"
#include "storage/FileCalls.h"

namespace vrt {

namespace {

// A file that appears and goes again between the tries is given up on
// after this many.
constexpr int OpenAttempts = 5;

}  // namespace

int OpenRegularFile(const std::string& path, int flags, int& error) {
    const bool create = (flags & O_CREAT) != 0;
    const int access = flags & O_ACCMODE;
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        int fd = Calls().open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
        if (fd < 0 && errno == ENOENT && create) {
            // Made new, so that nothing else can stand at the name.
            fd = Calls().open(path.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) continue;
        }
        if (fd < 0) {
            // A folder opened for writing, a socket: neither is a regular file.
            error = errno == EISDIR || errno == ENXIO ? NotRegularFile : errno;
            return -1;
        }
        struct stat status {};
        const bool known = fstat(fd, &status) == 0;
        if (!known || !S_ISREG(status.st_mode)) {
            error = known ? NotRegularFile : errno;
            close(fd);
            return -1;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        error = 0;
        return fd;
    }
    error = EEXIST;
    return -1;
}

int NotRegularReason(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return 0;
    if (S_ISLNK(status.st_mode)) return ELOOP;
    return S_ISREG(status.st_mode) ? 0 : NotRegularFile;
}

}  // namespace vrt
