#pragma once
#include <string>

#include "storage/DatabaseLayout.h"
#include "storage/FileResult.h"

namespace vrt {

// Loads the layout from the file layout.parameterFileName, as the program
// does after start-up and after every setup: the page file name, the four
// numbers and the titles. Items whose lines are missing keep their values;
// the title lists are re-created with the counts read. Returns "" when the
// layout can be used (or the file could not be opened, which leaves the page
// file name as it was), else what is wrong with it; a refused file leaves
// the page file name empty, so nothing from it is used as a path.
std::string LoadParameterFile(DatabaseLayout& layout);
// The file's bytes as the setup screen writes them.
std::string EncodeParameterFile(const DatabaseLayout& layout);
// Writes the file whole under layout.parameterFileName, replacing an old one
// atomically (a temporary file, then a rename).
FileResult WriteParameterFile(const DatabaseLayout& layout);

}  // namespace vrt
