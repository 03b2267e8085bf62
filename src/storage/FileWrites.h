#pragma once
#include <functional>
#include <string>

#include "storage/FileResult.h"

namespace vrt {

// Writes all of bytes at offset; a write that makes no progress counts as a
// full disk.
FileResult WriteAllAt(int fd, const std::string& bytes, long long offset);
// Reads bytes.size() bytes at offset, fewer where the file ends first: got
// says how many; the rest of bytes is left as it was.
FileResult ReadAllAt(int fd, std::string& bytes, long long offset, std::size_t& got);
// Replaces the file of that name in the current directory with bytes: they
// go to a temporary file there, reach the disk, and the temporary file is
// renamed over the old one, so readers see the old file or the new, never a
// part of one. renamed, when given, says whether the rename was made: with a
// failure, the new file then stands at the name and only the folder's sync
// failed.
FileResult ReplaceFileAtomically(const std::string& fileName, const std::string& bytes, bool* renamed = nullptr);

// Creates a new file for reading and writing in the current directory, of a
// name no other file has, that ReplacementWriter knows; returns its
// descriptor, or -1 with errno set.
int CreateTemporaryFile(std::string& tempName);
// The temporary files that one change writes together are the parts of one
// set, named ".vrt-PID-N-PART.tmp" (PART in small letters), so that each of
// them leads to the others. Creates the first part of a new set as
// CreateTemporaryFile creates its file: no file of the folder belongs to the
// set yet, so its other parts can then be made under the names that
// TemporaryPartName gives. Returns the descriptor, or -1 with errno set.
int CreateTemporaryPart(const std::string& part, std::string& tempName);
// The name of part in the set that name belongs to; "" when name is no part
// of a set.
std::string TemporaryPartName(const std::string& name, const std::string& part);
// Creates part of the set that inSet belongs to as a new file; returns its
// descriptor, or -1 with errno set (EEXIST where a file has that name).
int CreateTemporarySibling(const std::string& inSet, const std::string& part, std::string& tempName);
// Makes the renames done in the current directory durable. Some file systems
// cannot sync a directory (EINVAL), which leaves them as safe as those can
// make them; any other failure is the caller's, as a failed write is.
FileResult SyncFolder();

// A replacement written in parts, for files too large to hold in memory: the
// parts go to a temporary file in the current directory, which takes the
// place of fileName only once it is complete and on disk.
struct ReplacementFile {
    std::string fileName;
    std::string tempName;
    int fd = -1;
    long long length = 0;  // bytes written so far
    FileResult result;     // the first failure; after it nothing more is written
    bool keepOpen = false; // the descriptor stays open once the file is in place
    bool renamed = false;  // whether it took fileName's place
};

// Creates the temporary file; a failure is kept in file.result as well.
FileResult BeginReplacement(ReplacementFile& file, const std::string& fileName);
// Appends bytes, unless an earlier step failed.
void AppendToReplacement(ReplacementFile& file, const std::string& bytes);
// The process that made a temporary file of this name (a part of a set
// too), or -1 when it is not the name of one: a process that ended while it
// wrote leaves its file behind.
long ReplacementWriter(const std::string& name);
// Gives the replacement up: the temporary file is removed and fileName is
// left as it was.
void AbandonReplacement(ReplacementFile& file);
// Brings the temporary file to disk and renames it over fileName. Whatever
// failed before the rename, the temporary file is removed and fileName is
// left as it was; the result is the first failure. beforeRename, when given,
// runs once the file is complete and on disk, and its failure stops the
// rename too (the journal's entry goes there). A failed sync of the folder
// after the rename is reported as well: the new file then stands at the
// name, but a power cut may yet take it back.
FileResult FinishReplacement(ReplacementFile& file, const std::function<FileResult()>& beforeRename = {});

}  // namespace vrt
