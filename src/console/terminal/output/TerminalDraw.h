#pragma once
// Cells into curses' windows, in the colours the terminal has: the colour
// mode and the colour pairs, made as they are first needed.

#include <array>
#include <vector>

#include "console/Screen.h"
#include "console/terminal/TerminalColours.h"

namespace vrt {

// Chooses the colour mode for the terminal and sets up pair 0; the other
// pairs are made when first drawn.
void InitColours();
ColourMode ColoursInUse();

// Cells of the model (indices into it, in reading order) into the window
// curses sends from; with `sent`, also into curses' record of what the
// terminal shows, for cells sent without curses.
void DrawCells(const std::array<Cell, ScreenRows * ScreenColumns>& cells, const std::vector<int>& indices, bool sent);

}  // namespace vrt
