#pragma once
// Code page 437, the character set of the PC text screen, in Unicode.

#include <cstdint>

namespace vrt {

// The glyph that a cell code shows: the graphic glyphs for 1-31 and 127,
// a blank for 0, the PC's letters, lines and symbols for 128-255.
char32_t Cp437ToUnicode(std::uint8_t code);
// The code whose glyph is this character (a blank gives 32), or -1 when code
// page 437 has no such glyph. Control characters have none.
int UnicodeToCp437(char32_t character);

}  // namespace vrt
