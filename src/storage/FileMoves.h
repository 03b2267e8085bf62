#pragma once
// Renaming and removing files of the current directory, for the callers
// above storage that put a file aside, back, or away.

#include <string>

#include "storage/FileResult.h"

namespace vrt {

// Renames from to to, replacing what to names (even a link, never what it
// leads to).
FileResult RenameFile(const std::string& from, const std::string& to);
// Removes the directory entry name.
FileResult RemoveFile(const std::string& name);

}  // namespace vrt
