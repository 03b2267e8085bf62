/*
 * Puts new contents in place of a file through a temporary file in the current directory, and
 * makes and reads the names of such files. A replacement passes from BeginReplacement through any
 * number of AppendToReplacement calls to FinishReplacement or AbandonReplacement, with the
 * ReplacementFile carrying the descriptor, the length and the failure between them. The names hold
 * the process id and an attempt number, so a name alone leads to its writer and to the other parts
 * of its set.
 */
#include "storage/FileWrites.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <set>
#include <string_view>

#include "storage/FileCalls.h"

namespace vrt {

namespace {

constexpr std::string_view TemporaryPrefix = ".vrt-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr int Attempts = 100;

// ".vrt-PID-N.tmp", or ".vrt-PID-N-PART.tmp" for a part of a set.
struct TemporaryName {
    long pid = 0;
    int attempt = 0;
    std::string_view part;
};

// ".vrt-12-3-old.tmp" gives pid 12, attempt 3 and part "old"; ".vrt-12-3.tmp" gives an empty part.
// The part is a view into the text passed in, so it must not outlive that text. On false, parsed
// may be partly filled.
bool ParseTemporaryName(std::string_view rest, TemporaryName& parsed) {
    if (!rest.starts_with(TemporaryPrefix) || !rest.ends_with(TemporarySuffix)) return false;
    rest = rest.substr(TemporaryPrefix.size(), rest.size() - TemporaryPrefix.size() - TemporarySuffix.size());
    const char* end = rest.data() + rest.size();
    const auto [afterPid, pidError] = std::from_chars(rest.data(), end, parsed.pid);
    if (pidError != std::errc() || parsed.pid <= 0 || afterPid == end || *afterPid != '-') return false;
    const auto [afterAttempt, attemptError] = std::from_chars(afterPid + 1, end, parsed.attempt);
    if (attemptError != std::errc() || afterAttempt == afterPid + 1) return false;
    parsed.part = std::string_view(afterAttempt, static_cast<std::size_t>(end - afterAttempt));
    if (parsed.part.empty()) return true;
    if (parsed.part.size() < 2 || parsed.part[0] != '-') return false;
    parsed.part.remove_prefix(1);
    for (const char c : parsed.part) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

std::string TemporaryNameOf(long pid, int attempt, std::string_view part) {
    std::string name = std::string(TemporaryPrefix) + std::to_string(pid) + "-" + std::to_string(attempt);
    if (!part.empty()) name += "-" + std::string(part);
    return name + std::string(TemporarySuffix);
}

// O_EXCL makes a taken name fail with EEXIST instead of opening the file there, which the retry
// loops below depend on.
int CreateExclusively(const std::string& name) {
    return Calls().open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// The attempt numbers of this process's temporary files in the folder.
std::set<int> AttemptsInUse() {
    std::set<int> used;
    DIR* folder = opendir(".");
    if (folder == nullptr) return used;
    const long self = static_cast<long>(getpid());
    TemporaryName parsed;
    while (const dirent* item = readdir(folder)) {
        if (ParseTemporaryName(item->d_name, parsed) && parsed.pid == self) used.insert(parsed.attempt);
    }
    closedir(folder);
    return used;
}

}  // namespace

int CreateTemporaryFile(std::string& tempName) {
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        tempName = TemporaryNameOf(getpid(), attempt, "");
        int fd = CreateExclusively(tempName);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // Reached only when every attempt met EEXIST, which errno still holds.
    return -1;
}

int CreateTemporaryPart(const std::string& part, std::string& tempName) {
    const std::set<int> used = AttemptsInUse();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // A number is passed over if any part uses it: with ".vrt-12-0-old.tmp" present, creating
        // ".vrt-12-0-new.tmp" would succeed and mix two sets.
        if (used.contains(attempt)) continue;
        tempName = TemporaryNameOf(getpid(), attempt, part);
        int fd = CreateExclusively(tempName);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    // Set here because the loop may have skipped every number without an open to set it.
    errno = EEXIST;
    return -1;
}

std::string TemporaryPartName(const std::string& name, const std::string& part) {
    TemporaryName parsed;
    // ".vrt-12-3-old.tmp" with part "new" gives ".vrt-12-3-new.tmp"; a name without a part belongs
    // to no set.
    if (!ParseTemporaryName(name, parsed) || parsed.part.empty()) return "";
    return TemporaryNameOf(parsed.pid, parsed.attempt, part);
}

int CreateTemporarySibling(const std::string& inSet, const std::string& part, std::string& tempName) {
    tempName = TemporaryPartName(inSet, part);
    if (tempName.empty()) {
        errno = EINVAL;
        return -1;
    }
    return CreateExclusively(tempName);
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
    // Neither this step nor the one before is checked here: a failure stays in file.result, turns
    // the append into nothing and sends FinishReplacement to its cleanup.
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
    // The length is also the offset of the next append, so it moves on only after all of bytes is
    // written.
    if (file.result) file.length += static_cast<long long>(bytes.size());
}

long ReplacementWriter(const std::string& name) {
    TemporaryName parsed;
    return ParseTemporaryName(name, parsed) ? parsed.pid : -1;
}

void AbandonReplacement(ReplacementFile& file) {
    // The error set here steers FinishReplacement past the sync, beforeRename and the rename to
    // the removal; it also replaces any earlier error.
    file.result = {ECANCELED};
    FinishReplacement(file);
}

FileResult FinishReplacement(ReplacementFile& file, const std::function<FileResult()>& beforeRename) {
    if (file.fd >= 0) {
        // The contents must reach the disk before beforeRename and the rename, or a power cut
        // could leave the new name on incomplete data.
        if (file.result && Calls().fsync(file.fd) != 0) file.result = {errno};
        if (file.result && beforeRename) file.result = beforeRename();
        if (!file.keepOpen || !file.result) {
            if (close(file.fd) != 0 && file.result) file.result = {errno};
            file.fd = -1;
        }
    }
    if (file.result && Calls().rename(file.tempName.c_str(), file.fileName.c_str()) != 0) file.result = {errno};
    if (!file.result) {
        // Still open here only when keepOpen was set and the rename failed. Closing it keeps the
        // rule that a descriptor open on return belongs to a file in place.
        if (file.fd >= 0) close(file.fd);
        file.fd = -1;
        if (!file.tempName.empty()) Calls().unlink(file.tempName.c_str());
        return file.result;
    }
    // Set before the folder's sync, whose failure goes to the caller alone and leaves file.result
    // at success.
    file.renamed = true;
    return SyncFolder();
}

}  // namespace vrt
