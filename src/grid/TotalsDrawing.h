#pragma once
// The totals of the cells as the grid shows them: in place of a page's
// marks, how many pages mark each cell, in the same geometry and column
// screens. Blocks two or more columns wide hold the count; blocks one column
// wide a shade by quarters of the largest count. Counts and shades take the
// colour of their quarter, from light blue to light red, which sixteen
// colours show apart.

#include <string>

#include "console/Screen.h"
#include "grid/GridDrawing.h"
#include "storage/MarkCounts.h"

namespace vrt {

// The shades of code page 437 for the four quarters: light, medium, dark,
// full block.
constexpr int ShadeCharacters[4] = {176, 177, 178, 219};

// 0 for a count of 0, else 1 to 4: the quarter of the largest count it lies
// in (a quarter's upper end belongs to it).
int TotalsLevel(long long count, long long largest);
// The PC colour of a level from 1 to 4.
int TotalsColour(int level);
// A count of 1 or more as width characters, right-aligned; one too wide for
// them shows the largest number that fits followed by "+" ("9+" in two).
std::string CountText(long long count, int width);

// Where a cell's count stands: after the block's first column, which stays
// a gap for the cursor markers, to the block's end; with blocks one column
// wide the block itself.
int CountColumn(const DatabaseLayout& layout, int column);
int CountWidth(const DatabaseLayout& layout);

// Writes every grid row for the columns shown: the row's guide line or
// blanks, with each counted cell's count or shade over it (a cell no page
// marks shows only the line); the block of a count, its dots or blanks
// included, is in the count's colour. Then "TOTALS" in the name field, an
// empty department and their labels.
void DrawTotalsGrid(Screen& screen, const DatabaseLayout& layout, const ColumnScreen& shown, const MarkCounts& totals);
// "Totals of N pages" at row 24, column 1 in white on blue, and blanks after
// it up to the notice.
void DrawTotalsIndicator(Screen& screen, long long pageCount);

// Where the two cursor markers of a cell stand on the totals: in the gaps
// either side of its count (the next block's gap, or right of the grid); with
// blocks one column wide where the page editor puts them.
MarkerCells TotalsMarkerCells(const DatabaseLayout& layout, const ColumnScreen& shown, int cursorRow,
                              int cursorColumn);

}  // namespace vrt
