#pragma once
#include <string>

#include "console/Platform.h"

namespace vrt {

// Tells the user that a file could not be written: one line on row 25 in
// light red, naming the file and the system's reason, with the error buzz.
// The cursor and the colours are left as they were, so the screen goes on.
void ShowWriteFailure(Console& console, const std::string& fileName, int error);

}  // namespace vrt
