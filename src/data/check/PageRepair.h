#pragma once
// A repaired page file taking the place of the old one, whose bytes are kept
// beside it as a backup.

#include <functional>
#include <string>

#include "storage/FileResult.h"
#include "storage/FileWrites.h"

namespace vrt {

// Keeps the bytes of the file open as fd, named fileName, under the first
// free name of fileName.bak, fileName.bak.1, fileName.bak.2, ... (free in
// any letter case): a hard link to it, or a copy where no link can be made.
FileResult KeepBackup(const std::string& fileName, int fd, std::string& backupName);
// Gives the complete replacement the permission bits of the old file (open
// as oldFd), keeps the old file as a backup and renames the replacement over
// it, beforeRename (the journal's entry) run once it is on disk. On a failure
// before the rename the old file is left as it was, with no backup beside it;
// when only the folder's sync failed after it, the repaired file and the
// backup stay.
FileResult InstallRepair(ReplacementFile& file, int oldFd, std::string& backupName,
                         const std::function<FileResult()>& beforeRename);

}  // namespace vrt
