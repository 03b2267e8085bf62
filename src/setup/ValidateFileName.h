#pragma once
#include <string>

#include "console/Platform.h"

namespace vrt {

constexpr int NewDatabaseName = 1;       // the create path: any well-formed name
constexpr int ExistingDatabaseName = 2;  // the change path: a file with data must exist

// Blanks and the double quote come last; the list is also the tail of a message.
constexpr const char* ForbiddenNameCharacters = "?*=<>;:[]+~|/\\ \"";

// The message for the first of the name rules that name breaks, or "" when
// it keeps them all. Looks only at the text.
std::string NameRuleBroken(const std::string& name, int mode);
// Checks a typed parameter file name: 0 for good, 1 for bad. Sets the
// foreground to 12; a bad name gets the buzz, its message on a line at the
// cursor, a two-second hold that reads no keys, and the foreground 11. In
// mode 2 the file must exist and hold data; an empty one is deleted.
int ValidateFileName(Console& console, const std::string& name, int mode);

}  // namespace vrt
