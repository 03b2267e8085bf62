#pragma once
#include <optional>
#include <string>

#include "storage/FileResult.h"

namespace vrt {

// Creates the pointer file empty when no spelling of it exists.
FileResult CreatePointerFileIfMissing();
// The first line of the pointer file without its line end; none when the file
// is missing, cannot be read or holds no byte, and none when the line names
// anything but a plain file name (such a file counts as empty). An empty
// first line reads as "".
std::optional<std::string> ReadPointerFile();
// Why the pointer file may not be read (ELOOP for a link, NotRegularFile),
// or 0.
int PointerFileRefusal();
// Replaces the pointer file atomically with one line: name, CR LF; renamed
// as for ReplaceFileAtomically.
FileResult WritePointerFile(const std::string& name, bool* renamed = nullptr);

}  // namespace vrt
