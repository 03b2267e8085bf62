/*
 * Keeps a one-line text file that holds a plain file name. Each function looks the file up again
 * without regard to case, so no state is shared between calls. Creation leaves an existing file
 * alone, and writing replaces it whole.
 */
#include "storage/PointerFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "storage/FileNames.h"
#include "storage/FileCalls.h"
#include "storage/FileWrites.h"
#include "storage/RegularFiles.h"

namespace vrt {

namespace {

// The file's bytes up to and with the first line feed, or as many as there
// are when there is none (at most a little over the longest file name); none
// when the file cannot be read.
std::optional<std::string> ReadUpToLineEnd(const std::string& fileName) {
    int error = 0;
    const int fd = OpenRegularFile(fileName, O_RDONLY, error);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[512];
    bool failed = false;
    // Reads repeat until a line feed is in sight, since one read may return less than was asked
    // for. The size limit ends the loop on a long file that has no line feed.
    while (bytes.find('\n') == std::string::npos && bytes.size() <= LongestFileName) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    if (failed) return std::nullopt;
    return bytes;
}

}  // namespace

FileResult CreatePointerFileIfMissing() {
    if (FindFileIgnoringCase(PointerFileName)) return {};
    const int fd = Calls().open(PointerFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // EEXIST counts as success: something took the name between the lookup and the open, and
    // O_EXCL left it untouched.
    if (fd < 0) return {errno == EEXIST ? 0 : errno};
    close(fd);
    return {};
}

std::optional<std::string> ReadPointerFile() {
    std::optional<std::string> fileName = FindFileIgnoringCase(PointerFileName);
    if (!fileName) return std::nullopt;
    std::optional<std::string> bytes = ReadUpToLineEnd(*fileName);
    if (!bytes || bytes->empty()) return std::nullopt;
    // Without a line feed find gives npos, and substr then takes all the bytes.
    std::string line = bytes->substr(0, bytes->find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return line;
    if (!IsPlainFileName(line)) return std::nullopt;
    return line;
}

int PointerFileRefusal() {
    const std::optional<std::string> fileName = FindFileIgnoringCase(PointerFileName);
    return fileName ? NotRegularReason(*fileName) : 0;
}

FileResult WritePointerFile(const std::string& name, bool* renamed) {
    // An existing file keeps the spelling it was found under, so no second one appears beside it.
    return ReplaceFileAtomically(FindFileIgnoringCase(PointerFileName).value_or(PointerFileWriteName), name + "\r\n",
                                 renamed);
}

}  // namespace vrt
