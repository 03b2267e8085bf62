#pragma once
// Frames of a few changed cells, sent in fewer bytes than curses' update
// would take them, with curses kept right about the screen.

#include <array>
#include <vector>

#include "console/Screen.h"
#include "console/TerminalColours.h"

namespace vrt {

using ScreenCells = std::array<Cell, ScreenRows * ScreenColumns>;

// Takes what the terminal can do for such frames in this colour mode; call
// once curses runs.
void PrepareChangedCells(ColourMode mode);
// Whether these changed cells (indices into the screen) can be sent so, on a
// terminal of rows by columns.
bool CanSendDirectly(const ScreenCells& wanted, const std::vector<int>& changed, int rows, int columns);
// Sends them and flushes.
void SendDirectly(const ScreenCells& wanted, const std::vector<int>& changed, int columns);

}  // namespace vrt
