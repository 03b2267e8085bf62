#pragma once
#include <string>

#include "storage/FileResult.h"

namespace vrt {

// Writes all of bytes at offset; a write that makes no progress counts as a
// full disk.
FileResult WriteAllAt(int fd, const std::string& bytes, long long offset);
// Replaces the file of that name in the current directory with bytes: they
// go to a temporary file there, reach the disk, and the temporary file is
// renamed over the old one, so readers see the old file or the new, never a
// part of one.
FileResult ReplaceFileAtomically(const std::string& fileName, const std::string& bytes);

}  // namespace vrt
