#pragma once
// A terminal of 24 rows never shows row 25, where the messages go: a message
// just put there is shown over row 24 until the next key is read, then row 24
// comes back. Terminals of 25 rows or more show the model as it is.

#include "console/terminal/output/TerminalMoves.h"

namespace vrt {

struct LastRowState {
    bool over = false;  // row 25 stands over row 24, on a terminal of 24 rows
};

// The model handed to present, after the one handed before it: a change of
// row 25 to a message puts it over row 24; row 25 gone blank takes it away.
void NoteModel(LastRowState& lastRow, const ScreenCells& before, const ScreenCells& after);
// A key was read: row 24 shows again. True when that changes what is shown.
bool NoteKeyRead(LastRowState& lastRow);
// What a terminal of this many rows is to show of the model: the model
// itself, or a copy in overlaid with row 25 over row 24.
const ScreenCells& CellsToShow(const LastRowState& lastRow, const ScreenCells& model, int rows, ScreenCells& overlaid);

}  // namespace vrt
