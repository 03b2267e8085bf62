#pragma once
// Cells into curses' windows, in the colours the terminal has: the colour
// mode and the colour pairs, made as they are first needed.

#include "console/Screen.h"
#include "console/TerminalColours.h"

namespace vrt {

// Chooses the colour mode for the terminal and sets up pair 0; the other
// pairs are made when first drawn.
void InitColours();
ColourMode ColoursInUse();

// A cell (rows and columns from 0) into the window curses sends from.
void DrawCell(int row, int column, Cell cell);
// Into that window and into curses' record of what the terminal shows: for
// a cell sent without curses.
void DrawSentCell(int row, int column, Cell cell);

}  // namespace vrt
