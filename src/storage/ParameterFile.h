#pragma once
#include <string>

#include "storage/DatabaseLayout.h"
#include "storage/FileResult.h"

namespace vrt {

// Loads the layout from the file layout.parameterFileName, as the program
// does after start-up and after every setup: the page file name, the four
// numbers and the titles. Returns "" when the layout can be used, or when the
// file names no page file (an empty first line, an empty file, no file: the
// page file name is then empty), else what is wrong with it: a file that
// cannot be read, a link or a special file, a missing line or a
// number that is not one, sizes that cannot be shown, a page file name that
// is not a plain name or is that of another of the database's files. A
// refused file leaves the page file name empty, so nothing from it is used
// as a path. vrt and vrt-data both refuse by this one rule.
std::string LoadParameterFile(DatabaseLayout& layout);
// The layout that a parameter file of these bytes gives, by the rule of
// LoadParameterFile, the page file name included (checked against
// layout.parameterFileName): "" when it can be used or names no page file,
// else what is wrong.
std::string LayoutFromBytes(const std::string& bytes, DatabaseLayout& layout);
// The bytes of a parameter file, or of one written and never renamed, read
// as LoadParameterFile reads them; false when it cannot be read.
bool ReadParameterBytes(const std::string& name, std::string& bytes);
// Whether the layout in use is still the one the file at
// layout.parameterFileName gives: the file it was loaded from, unchanged
// since (or, as then, no file), or else a file read now with the same page
// file name, sizes and titles. Another window's setup puts a new file there.
// problem, when given, gets what LoadParameterFile says of the file read now
// ("" when it was not read or can be used).
bool LayoutStillCurrent(const DatabaseLayout& layout, std::string* problem = nullptr);
// The file's bytes as the setup screen writes them.
std::string EncodeParameterFile(const DatabaseLayout& layout);
// Writes the file whole under layout.parameterFileName, replacing an old one
// atomically (a temporary file, then a rename); renamed as for
// ReplaceFileAtomically.
FileResult WriteParameterFile(const DatabaseLayout& layout, bool* renamed = nullptr);

}  // namespace vrt
