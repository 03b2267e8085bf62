#include "setup/ExistingFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "storage/FileMoves.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/ParameterFile.h"

namespace vrt {

namespace {

// The spelling found for name and its size; none unless it is a regular file.
std::optional<std::pair<std::string, long long>> RegularFile(const std::string& name) {
    std::optional<std::string> found = FindFileIgnoringCase(name);
    struct stat status {};
    if (!found || stat(found->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return std::pair{*found, static_cast<long long>(status.st_size)};
}

// Whether something other than a folder stands at name: it is set aside, to
// be put back should the new database fail. A folder stays where it is, and
// the new page file, which cannot take its place, fails.
bool MovableEntry(const std::string& name) {
    struct stat status {};
    return lstat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// Renames name to a temporary name no other file has, which keptName gets.
// The name is made as an empty file first, so that nothing else can take it,
// and the rename puts name in its place.
FileResult SetAside(const std::string& name, std::string& keptName) {
    const int fd = CreateTemporaryFile(keptName);
    if (fd < 0) return {errno};
    close(fd);
    const FileResult moved = RenameFile(name, keptName);
    if (!moved) RemoveFile(keptName);
    return moved;
}

// Renames the file set aside back to name, over what stands there now.
// Should that fail too, the old pages stay in the temporary file, where
// vrt-data check finds them.
void PutBack(const std::string& keptName, const std::string& name) {
    if (!keptName.empty()) RenameFile(keptName, name);
}

}  // namespace

bool FileHoldsData(const std::string& name) {
    auto file = RegularFile(name);
    return file && file->second > 0;
}

void DeleteIfEmpty(const std::string& name) {
    if (auto file = RegularFile(name); file && file->second == 0) RemoveFile(file->first);
}

// The order keeps the old database whole until the new one is: the old page
// file goes aside under a temporary name (a page file that may not be moved,
// such as another user's in a sticky folder, stops it all here), the empty
// page file takes its name, and only then the parameter file is replaced. A
// failure before that puts the old page file back, so the old parameter file
// never meets pages of another layout. Should the program end in between,
// the old parameter file is left without pages or with the empty page file,
// the old pages lying in the temporary file; never with pages it cannot
// read. Other spellings of the page file go once the new database is
// complete.
DatabaseReplacement ReplaceDatabaseFiles(const DatabaseLayout& created) {
    const std::string pagePath = ResolveFileName(created.pageFileName);
    const std::string parameterPath = ResolveFileName(created.parameterFileName);
    std::string keptPages;
    if (MovableEntry(pagePath)) {
        if (FileResult kept = SetAside(pagePath, keptPages); !kept) return {false, pagePath, kept.error};
    }
    if (FileResult written = ReplaceFileAtomically(pagePath, ""); !written) {
        PutBack(keptPages, pagePath);
        return {false, pagePath, written.error};
    }
    if (FileResult written = WriteParameterFile(created); !written) {
        if (keptPages.empty()) RemoveFile(pagePath);
        PutBack(keptPages, pagePath);
        return {false, parameterPath, written.error};
    }
    DatabaseReplacement replaced{true, "", 0};
    if (!keptPages.empty()) RemoveFile(keptPages);
    for (const std::string& spelling : EverySpelling(created.pageFileName)) {
        if (spelling == pagePath) continue;
        if (FileResult removed = RemoveFile(spelling); !removed && replaced.error == 0) {
            replaced.fileName = spelling;
            replaced.error = removed.error;
        }
    }
    return replaced;
}

}  // namespace vrt
