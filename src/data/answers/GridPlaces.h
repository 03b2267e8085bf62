#pragma once
// Rows and columns named on the command line: by their title, in any letter
// case, or else by their number.

#include <string>
#include <vector>

#include "storage/DatabaseLayout.h"

namespace vrt {

// The row (from 0) that given names: the one whose title it is, or when no
// title is, the one it numbers (from 1). False, with error saying so and
// naming every row it could mean (those of that title, or else all of them),
// when it names none or several.
bool FindRow(const DatabaseLayout& layout, const std::string& given, int& row, std::string& error);
bool FindColumn(const DatabaseLayout& layout, const std::string& given, int& column, std::string& error);

}  // namespace vrt
