#pragma once
// The random characters that sparkle around the main menu while it waits.

#include "console/Platform.h"

namespace vrt {

// The frame of the menu; the decoration never lands strictly inside it.
constexpr int MenuBoxTop = 7;
constexpr int MenuBoxBottom = 20;
constexpr int MenuBoxLeft = 18;
constexpr int MenuBoxRight = 63;

// The band keeps changing all over, while the terminal gets under 30 KB a
// second rather than megabytes: each character costs a cursor move, a colour
// change and its glyph, about 19 bytes in 256 colours.
constexpr double DecorationCharactersPerSecond = 1500;

struct MenuDecoration {
    double nextMs = 0;  // when the next character is due on the monotonic clock
};

// Writes the characters that have come due (40 ms' worth at most), each in
// random colours at a random cell of the edge band, once 30 ms' worth are.
void DecorateDueCells(Console& console, MenuDecoration& decoration);

}  // namespace vrt
