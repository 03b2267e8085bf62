#pragma once
// F6 in the table viewer: the totals, how many pages mark each cell, in place
// of a page, with a cell cursor; Enter lists the pages that mark the cell
// under it.

#include "console/Platform.h"
#include "storage/DatabaseLayout.h"
#include "storage/PageFile.h"

namespace vrt {

// The cell under the totals' cursor, row and column from 1.
struct TotalsCursor {
    int row = 1;
    int column = 1;
    bool operator==(const TotalsCursor&) const = default;
};

// Where the viewer goes on: page 0 is back to the page shown before, as it
// was; else that page, on the column screen of the cursor's column.
// layoutReplaced: the database was set up anew or given a new layout in another window, and the
// viewer goes too. pageFileReplaced: another window put a new page file in
// place; the viewer opens it and shows the totals again, at the cursor.
struct TotalsExit {
    long long page = 0;
    TotalsCursor cursor;
    bool layoutReplaced = false;
    bool pageFileReplaced = false;
};

// Counts the marks of every page of the open file and shows the counts in
// the grid, the cursor where asked (kept in the grid), until F6 or Esc or a
// page chosen in the list of a cell. A click on a cell is Enter there. While
// the cursor is where it was asked to be, the list opens on the line of
// listedPage (the first line for 0). Every cell of the screen is then as it
// was before; what the viewer is to show next is returned. Reads the page
// file only. An Enter that finds the parameter file giving another layout
// lists nothing and leaves at once, the note for the menu saying why. A
// change of the watched files counts the pages again, and draws the counts
// and the indicator again where they changed.
TotalsExit ShowTotalsScreen(Console& console, const DatabaseLayout& layout, const PageFile& pageFile,
                            TotalsCursor cursor, long long listedPage = 0);

}  // namespace vrt
