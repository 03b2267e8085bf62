#pragma once
// The random characters that sparkle around the main menu while it waits.

#include "console/Platform.h"

namespace vrt {

// The frame of the menu; the decoration never lands strictly inside it.
constexpr int MenuBoxTop = 7;
constexpr int MenuBoxBottom = 20;
constexpr int MenuBoxLeft = 18;
constexpr int MenuBoxRight = 63;

// About as fast as a PC of its day drew them: the band keeps changing while
// the terminal gets tens of kilobytes a second rather than megabytes.
constexpr double DecorationCharactersPerSecond = 2000;

struct MenuDecoration {
    double nextMs = 0;  // when the next character is due on the monotonic clock
};

// Writes the characters that have come due since the last call (40 ms'
// worth at most), each in random colours at a random cell of the edge band.
void DecorateDueCells(Console& console, MenuDecoration& decoration);

}  // namespace vrt
