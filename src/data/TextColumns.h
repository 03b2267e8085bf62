#pragma once
// Aligned columns of UTF-8 text for a terminal, where every code page 437
// glyph takes one column.

#include <cstddef>
#include <string>

namespace vrt {

// The columns a UTF-8 text takes.
std::size_t Width(const std::string& text);
// Appends text filled with blanks to width, on the left when right is set.
void Pad(std::string& line, const std::string& text, std::size_t width, bool right);

}  // namespace vrt
