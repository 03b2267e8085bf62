#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "console/Platform.h"

namespace vrt {

// The longest line either entry takes; a character typed beyond it buzzes.
constexpr std::size_t LongestLine = 255;

// Writes the prompt and "? ", then returns one field typed up to Enter:
// blanks around it dropped, a double-quoted field without its quotes. A comma
// outside quotes is refused with "Redo from start" and the prompt again.
// With stayOnLine the cursor stays after the typed text, else a line break follows.
std::string PromptedEntry(Console& console, std::string_view prompt, bool stayOnLine);
// Returns everything typed up to Enter, unchanged.
std::string PlainLineEntry(Console& console, bool stayOnLine);

}  // namespace vrt
