#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/Platform.h"

namespace vrt {

// The longest line either entry takes; a character typed beyond it buzzes.
// In every entry a paste is typed as its text, with its line ends and other
// control codes left out, so that it never ends the entry; whatever of it is
// refused sounds one tone.
constexpr std::size_t LongestLine = 255;

// Writes the prompt and "? ", then returns one field typed up to Enter:
// blanks around it dropped, a double-quoted field without its quotes. A comma
// outside quotes is refused with "Redo from start" and the prompt again.
// With stayOnLine the cursor stays after the typed text, else a line break follows.
std::string PromptedEntry(Console& console, std::string_view prompt, bool stayOnLine);
// The one field of a typed line as PromptedEntry takes it; none when a comma
// stands outside quotes. A field that opens with a quote runs to the closing
// quote (or the end), and what follows the closing quote is dropped unless it
// holds a comma; an unquoted field loses the blanks around it.
std::optional<std::string> PromptedField(const std::string& typed);
// Returns everything typed up to Enter, unchanged. At Enter the screen keeps
// only the first shown characters of it, the cursor after them, so that a
// caller that keeps no more shows what it keeps.
std::string PlainLineEntry(Console& console, bool stayOnLine, std::size_t shown = std::string::npos);
// Everything typed up to Enter, unchanged, as PlainLineEntry takes it but
// of at most longest characters, the cursor staying after it; none when Esc
// is pressed.
std::optional<std::string> CancellableLineEntry(Console& console, std::size_t longest);

}  // namespace vrt
