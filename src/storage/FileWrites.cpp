#include "storage/FileWrites.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "storage/FileCalls.h"

namespace vrt {

namespace {

constexpr std::string_view TemporaryPrefix = ".vrt-";
constexpr std::string_view TemporarySuffix = ".tmp";

}  // namespace

int CreateTemporaryFile(std::string& tempName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = std::string(TemporaryPrefix) + std::to_string(getpid()) + "-" + std::to_string(attempt) +
                   std::string(TemporarySuffix);
        int fd = Calls().open(tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

FileResult SyncFolder() {
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {errno};
    FileResult result;
    if (Calls().fsync(dir) != 0 && errno != EINVAL) result = {errno};
    close(dir);
    return result;
}

FileResult WriteAllAt(int fd, const std::string& bytes, long long offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = Calls().pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return {errno};
        if (written == 0) return {ENOSPC};
        done += static_cast<std::size_t>(written);
    }
    return {};
}

FileResult ReadAllAt(int fd, std::string& bytes, long long offset, std::size_t& got) {
    got = 0;
    while (got < bytes.size()) {
        const ssize_t part =
            pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + static_cast<long long>(got)));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return {errno};
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    return {};
}

FileResult ReplaceFileAtomically(const std::string& fileName, const std::string& bytes, bool* renamed) {
    ReplacementFile file;
    BeginReplacement(file, fileName);
    AppendToReplacement(file, bytes);
    const FileResult finished = FinishReplacement(file);
    if (renamed != nullptr) *renamed = file.renamed;
    return finished;
}

FileResult BeginReplacement(ReplacementFile& file, const std::string& fileName) {
    file = ReplacementFile{};
    file.fileName = fileName;
    file.fd = CreateTemporaryFile(file.tempName);
    if (file.fd < 0) {
        file.result = {errno};
        file.tempName.clear();  // nothing was created, so nothing is to be removed
    }
    return file.result;
}

void AppendToReplacement(ReplacementFile& file, const std::string& bytes) {
    if (!file.result) return;
    file.result = WriteAllAt(file.fd, bytes, file.length);
    if (file.result) file.length += static_cast<long long>(bytes.size());
}

long ReplacementWriter(const std::string& name) {
    std::string_view rest = name;
    if (!rest.starts_with(TemporaryPrefix) || !rest.ends_with(TemporarySuffix)) return -1;
    rest = rest.substr(TemporaryPrefix.size(), rest.size() - TemporaryPrefix.size() - TemporarySuffix.size());
    long pid = 0;
    int attempt = 0;
    const char* end = rest.data() + rest.size();
    const auto [afterPid, pidError] = std::from_chars(rest.data(), end, pid);
    if (pidError != std::errc() || pid <= 0 || afterPid == end || *afterPid != '-') return -1;
    const auto [afterAttempt, attemptError] = std::from_chars(afterPid + 1, end, attempt);
    if (attemptError != std::errc() || afterAttempt != end) return -1;
    return pid;
}

void AbandonReplacement(ReplacementFile& file) {
    file.result = {ECANCELED};
    FinishReplacement(file);
}

FileResult FinishReplacement(ReplacementFile& file, const std::function<FileResult()>& beforeRename) {
    if (file.fd >= 0) {
        if (file.result && Calls().fsync(file.fd) != 0) file.result = {errno};
        if (file.result && beforeRename) file.result = beforeRename();
        if (!file.keepOpen || !file.result) {
            if (close(file.fd) != 0 && file.result) file.result = {errno};
            file.fd = -1;
        }
    }
    if (file.result && Calls().rename(file.tempName.c_str(), file.fileName.c_str()) != 0) file.result = {errno};
    if (!file.result) {
        if (file.fd >= 0) close(file.fd);
        file.fd = -1;
        if (!file.tempName.empty()) Calls().unlink(file.tempName.c_str());
        return file.result;
    }
    file.renamed = true;
    return SyncFolder();
}

}  // namespace vrt
