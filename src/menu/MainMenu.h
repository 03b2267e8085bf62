#pragma once
#include <string>

#include "console/Platform.h"

namespace vrt {

// The home screen: returns the choice, 1 setup, 2 edit, 3 view, 4 exit.
// haveDatabase is passed along but not used.
int MainMenu(Console& console, const std::string& parameterFileName, int haveDatabase);

}  // namespace vrt
