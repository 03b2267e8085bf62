#pragma once
// The bytes of a frame of changed cells, sent without curses' update: the
// cells in the order that takes the fewest bytes found, each reached by the
// cheapest cursor move, with only the colour that changes set, ending in the
// terminal's own colours. Pure, so that tests can decode what it sends.

#include <string>
#include <vector>

#include "console/terminal/output/TerminalMoves.h"

namespace vrt {

struct FrameBytes {
    std::string bytes;
    // Where the cursor stands at the end (column ScreenColumns: waiting to
    // wrap after the last column).
    int row = 0;
    int column = 0;
};

// Whether the terminal can have its last cell written, at this index of the
// screen, without scrolling.
bool WritesLastCell(const TerminalSequences& terminal, const ScreenCells& wanted, int lastCell);

// The frame for these changed cells (indices into the screen, none blinking,
// each one column wide; the terminal's last cell, at the index lastCell, -1
// when the terminal's last cell is not on the screen, only where
// WritesLastCell). The cursor is taken as not known at the start and the
// terminal's own colours as set. mayErase: an erase to the end of a row ends
// at the model's last column.
FrameBytes EncodeFrame(const TerminalSequences& terminal, const ScreenCells& wanted, const std::vector<int>& changed,
                       bool mayErase, int lastCell = -1);

}  // namespace vrt
