#pragma once
// What the page editor keeps while it runs; the page insertion and deletion
// change it too. Nothing of it outlives one call of the editor.

#include <string>

#include "grid/GridGeometry.h"

namespace vrt {

struct EditorState {
    long long currentPage = 1;
    long long pageCount = 1;
    int cursorRow = 1;  // grid coordinates
    int cursorColumn = 1;
    ColumnScreen shown;
    std::string notice;  // unscrambled, for redrawing
    long long journalSeen = 0;  // the journal's bytes whose changes this window has taken in
    std::string watchedPages;   // the page file's spelling that is watched
    long long nameLinePage = 0; // the page whose name line this window has claimed
    // The block that Shift with an arrow stretches, from the cell where it
    // began to the cursor; Esc, a plain arrow or a click drops it.
    bool blockShown = false;
    int anchorRow = 1;
    int anchorColumn = 1;
};

// The block as drawn and changed: empty while none is shown.
inline CellBlock BlockOf(const EditorState& state) {
    if (!state.blockShown) return {};
    return BlockBetween(state.anchorRow, state.anchorColumn, state.cursorRow, state.cursorColumn);
}

}  // namespace vrt
