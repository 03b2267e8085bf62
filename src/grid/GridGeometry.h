#pragma once
// Where a database's columns stand on the 80-column screen. The grid's columns
// are shown a column screen at a time: as many blocks of columnWidth screen
// columns as fit from the row titles' width to the right edge.

#include <string>

#include "storage/DatabaseLayout.h"

namespace vrt {

// The columns on screen: the column screen's number and its first and last
// grid column.
struct ColumnScreen {
    int number = 1;
    int firstColumn = 1;
    int lastColumn = 1;
};

// A block of grid cells, rows and columns from first to last; empty when
// lastRow is below firstRow.
struct CellBlock {
    int firstRow = 1;
    int lastRow = 0;
    int firstColumn = 1;
    int lastColumn = 0;
};
// The block with two of its corners at the cells given, in any order.
CellBlock BlockBetween(int row, int column, int otherRow, int otherColumn);
bool IsEmpty(const CellBlock& block);

// How many grid columns one column screen holds (at least 1).
int ColumnsPerScreen(const DatabaseLayout& layout);
int ColumnScreenCount(const DatabaseLayout& layout);
// The column screen that shows grid column.
ColumnScreen ScreenOfColumn(const DatabaseLayout& layout, int column);
// The screen column where grid column's block of columnWidth cells begins.
int BlockStart(const DatabaseLayout& layout, int column);
// The screen column of grid column's mark: the middle of its block, an exact
// half rounded to the even column, never left of the block.
int MarkColumn(const DatabaseLayout& layout, int column);
// Grid column's title as shown: cut to its block, so that a title from a
// hand-edited file cannot run into the next block or off the row.
std::string ShownTitle(const DatabaseLayout& layout, int column);
// The screen column where grid column's title starts, centred in its block.
int TitleColumn(const DatabaseLayout& layout, int column);
// The first screen column right of the last block shown.
int EndColumn(const DatabaseLayout& layout, const ColumnScreen& shown);
// The grid cell whose block covers the screen cell (row and column from 1),
// among the columns shown; false where the screen cell is on no grid cell.
bool CellAtScreen(const DatabaseLayout& layout, const ColumnScreen& shown, int screenRow, int screenColumn, int& row,
                  int& column);

}  // namespace vrt
