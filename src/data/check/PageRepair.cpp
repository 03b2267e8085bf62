#include "data/check/PageRepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileCalls.h"
#include "storage/FileNames.h"

namespace vrt {

namespace {

constexpr long long CopyBlockBytes = 1 << 20;

// Copies the whole file open as fd into a new file backupName; EEXIST when
// that name is taken.
FileResult CopyFile(int fd, const std::string& backupName, mode_t mode) {
    const int copy = Calls().open(backupName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (copy < 0) return {errno};
    FileResult result;
    if (fchmod(copy, mode) != 0) result = {errno};
    std::string block;
    for (long long offset = 0; result;) {
        block.resize(static_cast<std::size_t>(CopyBlockBytes));
        std::size_t got = 0;
        result = ReadAllAt(fd, block, offset, got);
        if (!result || got == 0) break;
        block.resize(got);
        result = WriteAllAt(copy, block, offset);
        offset += static_cast<long long>(got);
    }
    if (result && Calls().fsync(copy) != 0) result = {errno};
    if (close(copy) != 0 && result) result = {errno};
    if (!result) Calls().unlink(backupName.c_str());
    return result;
}

}  // namespace

FileResult KeepBackup(const std::string& fileName, int fd, std::string& backupName) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return {errno};
    // Linked through the descriptor, the backup is the very file that was
    // checked, whatever has happened to its name since.
    const std::string openFile = "/proc/self/fd/" + std::to_string(fd);
    for (long long n = 0;; ++n) {
        backupName = fileName + ".bak" + (n == 0 ? "" : "." + std::to_string(n));
        if (FindFileIgnoringCase(backupName)) continue;
        if (Calls().link(openFile.c_str(), backupName.c_str()) == 0) return {};
        if (errno == EEXIST) continue;
        const FileResult copied = CopyFile(fd, backupName, status.st_mode & 07777);
        if (copied.error != EEXIST) return copied;
    }
}

FileResult InstallRepair(ReplacementFile& file, int oldFd, std::string& backupName,
                         const std::function<FileResult()>& beforeRename) {
    struct stat status {};
    if (file.result && fstat(oldFd, &status) != 0) file.result = {errno};
    if (file.result && fchmod(file.fd, status.st_mode & 07777) != 0) file.result = {errno};
    if (file.result) file.result = KeepBackup(file.fileName, oldFd, backupName);
    const bool backedUp = static_cast<bool>(file.result);
    const FileResult installed = FinishReplacement(file, beforeRename);
    // Once renamed, the backup holds the only copy of the old pages.
    if (!installed && backedUp && !file.renamed) Calls().unlink(backupName.c_str());
    return installed;
}

}  // namespace vrt
