/*
 * Tells whether a database is still the one a command read. SeeParameterFile takes a snapshot of
 * the parameter file before the layout is loaded; ChangedSinceRead later takes a second one,
 * compares the two, and then checks that the locked page file still stands at its name. The first
 * difference found becomes the reason returned, and an empty text means none.
 */
#include "data/source/LayoutSeen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"
#include "storage/RegularFiles.h"

namespace vrt {

namespace {

// A parameter file is a few kilobytes; more than this is not compared.
constexpr std::size_t LargestCompared = 16 << 20;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The bytes show a file rewritten in place, device and inode one replaced by an identical copy.
// The error is left out because the caller deals with it first.
bool SameSeen(const ParameterFileSeen& a, const ParameterFileSeen& b) {
    return a.found == b.found && a.device == b.device && a.inode == b.inode && a.bytes == b.bytes;
}

// Why the parameter file is no longer the one the layout came from, or "".
std::string ParameterFileChange(const DatabaseLayout& layout, const ParameterFileSeen& seen) {
    const ParameterFileSeen now = SeeParameterFile(layout.parameterFileName);
    const std::string shown = Printable(layout.parameterFileName);
    if (now.error != 0) return shown + ": " + FileErrorText(now.error);
    if (SameSeen(now, seen)) return "";
    // Loaded only to word the reason: the change is already certain, even if the new layout has
    // the same size.
    DatabaseLayout current;
    current.parameterFileName = layout.parameterFileName;
    const std::string problem = LoadParameterFile(current);
    if (!problem.empty()) return shown + " was changed meanwhile, and vrt refuses it now: " + problem;
    if (current.pageFileName.empty()) return shown + " was changed meanwhile and names no page file now";
    return shown + " was set up anew meanwhile (its layout is now " + std::to_string(current.rowCount) + " x " +
           std::to_string(current.columnCount) + ")";
}

}  // namespace

ParameterFileSeen SeeParameterFile(const std::string& parameterFile) {
    ParameterFileSeen seen;
    if (!IsPlainFileName(parameterFile)) return seen;
    const int fd = OpenRegularFile(ResolveFileName(parameterFile), O_RDONLY, seen.error);
    if (fd < 0) {
        // A missing file is no error but found = false, so one that appears or vanishes later
        // shows as a difference.
        if (seen.error == ENOENT) seen.error = 0;
        return seen;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        seen.error = errno;
        close(fd);
        return seen;
    }
    seen.found = true;
    seen.device = status.st_dev;
    seen.inode = status.st_ino;
    seen.bytes.resize(std::min(static_cast<std::size_t>(status.st_size), LargestCompared));
    std::size_t got = 0;
    if (const FileResult read = ReadAllAt(fd, seen.bytes, 0, got); !read) seen.error = read.error;
    // Cut to what was read, so a file that shrank after fstat leaves no zero bytes at the end.
    seen.bytes.resize(got);
    close(fd);
    return seen;
}

std::string ChangedSinceRead(const DatabaseLayout& layout, const ParameterFileSeen& seen, int lockedFd,
                             const std::string& pageFileName) {
    if (std::string change = ParameterFileChange(layout, seen); !change.empty()) return change;
    const std::string named = ResolveFileName(pageFileName);
    struct stat atName {};
    // lstat does not follow a link, so a link put at the name counts as a replacement even if it
    // leads to the locked file.
    const bool exists = lstat(named.c_str(), &atName) == 0;
    if (lockedFd < 0) return exists ? Printable(named) + " was created meanwhile" : "";
    struct stat locked {};
    if (!exists || fstat(lockedFd, &locked) != 0 || !SameFile(locked, atName)) {
        return Printable(named) + " was replaced meanwhile";
    }
    return "";
}

}  // namespace vrt
