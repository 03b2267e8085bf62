/*
 * Keeps one flag for whether the last row covers the row above: NoteModel sets or clears it as
 * models arrive, NoteKeyRead clears it, and CellsToShow reads it to pick the model or the overlaid
 * copy.
 */
#include "console/terminal/output/TerminalLastRow.h"

#include <algorithm>

namespace vrt {

namespace {

constexpr int LastRowStart = (ScreenRows - 1) * ScreenColumns;
constexpr int RowAboveStart = (ScreenRows - 2) * ScreenColumns;

// No character and no background to be seen.
bool Blank(const Cell& cell) { return (cell.code == ' ' || cell.code == 0) && (cell.attribute & 0x70) == 0; }

}  // namespace

void NoteModel(LastRowState& lastRow, const ScreenCells& before, const ScreenCells& after) {
    const auto row = after.begin() + LastRowStart;
    // The blank test comes first because a row just cleared also differs from before. An unchanged
    // message leaves the flag alone, so one dismissed by a key stays away.
    if (std::none_of(row, row + ScreenColumns, [](const Cell& cell) { return !Blank(cell); })) {
        lastRow.over = false;
    } else if (!std::equal(row, row + ScreenColumns, before.begin() + LastRowStart)) {
        lastRow.over = true;
    }
}

bool NoteKeyRead(LastRowState& lastRow) {
    const bool wasOver = lastRow.over;
    lastRow.over = false;
    return wasOver;
}

const ScreenCells& CellsToShow(const LastRowState& lastRow, const ScreenCells& model, int rows, ScreenCells& overlaid) {
    if (!lastRow.over || rows != ScreenRows - 1) return model;
    overlaid = model;
    std::copy(model.begin() + LastRowStart, model.end(), overlaid.begin() + RowAboveStart);
    return overlaid;
}

}  // namespace vrt
