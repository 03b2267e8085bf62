/*
 * Converts between grid cells and screen positions by arithmetic on the layout's widths and
 * counts, without drawing or storing anything. Columns are split into column screens of
 * ColumnsPerScreen each, and the functions that number screens or place blocks all use that
 * figure, so they agree. Rows and columns count from 1.
 */
#include "grid/GridGeometry.h"

#include <algorithm>

#include "common/Numbers.h"
#include "common/ScreenSize.h"

namespace vrt {

// The corners may come in either order: (5, 2) and (3, 7) give rows 3 to 5 and columns 2 to 7,
// both ends included.
CellBlock BlockBetween(int row, int column, int otherRow, int otherColumn) {
    return {std::min(row, otherRow), std::max(row, otherRow), std::min(column, otherColumn),
            std::max(column, otherColumn)};
}

bool IsEmpty(const CellBlock& block) { return block.lastRow < block.firstRow || block.lastColumn < block.firstColumn; }

// Never less than 1, since callers divide by it.
int ColumnsPerScreen(const DatabaseLayout& layout) {
    if (layout.columnWidth < 1) return 1;
    return std::max(1, (ScreenColumns - layout.rowTitleWidth) / layout.columnWidth);
}

int ColumnScreenCount(const DatabaseLayout& layout) {
    const int perScreen = ColumnsPerScreen(layout);
    // Rounds up: 25 columns at 10 per screen make 3 screens.
    return (std::max(layout.columnCount, 1) + perScreen - 1) / perScreen;
}

ColumnScreen ScreenOfColumn(const DatabaseLayout& layout, int column) {
    const int perScreen = ColumnsPerScreen(layout);
    ColumnScreen shown;
    // With 10 per screen, column 14 is on screen 2, which runs from 11 to 20 or to the layout's
    // last column if that is sooner.
    shown.number = (column - 1) / perScreen + 1;
    shown.firstColumn = (shown.number - 1) * perScreen + 1;
    shown.lastColumn = std::min(shown.number * perScreen, layout.columnCount);
    return shown;
}

int BlockStart(const DatabaseLayout& layout, int column) {
    const int slot = (column - 1) % ColumnsPerScreen(layout);
    return slot * layout.columnWidth + layout.rowTitleWidth;
}

int MarkColumn(const DatabaseLayout& layout, int column) {
    const int start = BlockStart(layout, column);
    // A width of 4 starting at 10 gives 11. A width of 1 gives half a column before the start,
    // which the max below corrects.
    const double middle = start + layout.columnWidth / 2.0 - 1;
    return std::max(start, static_cast<int>(RoundHalfEven(middle)));
}

std::string ShownTitle(const DatabaseLayout& layout, int column) {
    const std::string& title = layout.columnTitles[static_cast<std::size_t>(column - 1)];
    return title.substr(0, static_cast<std::size_t>(std::max(layout.columnWidth, 0)));
}

int TitleColumn(const DatabaseLayout& layout, int column) {
    const int length = static_cast<int>(ShownTitle(layout, column).size());
    return BlockStart(layout, column) + (layout.columnWidth - length) / 2;
}

// The first screen column right of the blocks, not the last one within them.
int EndColumn(const DatabaseLayout& layout, const ColumnScreen& shown) {
    return layout.rowTitleWidth + (shown.lastColumn - shown.firstColumn + 1) * layout.columnWidth;
}

bool CellAtScreen(const DatabaseLayout& layout, const ColumnScreen& shown, int screenRow, int screenColumn, int& row,
                  int& column) {
    // Grid row i stands on screen row i + 1, under the titles.
    const int gridRow = screenRow - 1;
    if (gridRow < 1 || gridRow > layout.rowCount || layout.columnWidth < 1) return false;
    // Leaves row and column untouched when the position is outside the blocks.
    if (screenColumn < layout.rowTitleWidth || screenColumn >= EndColumn(layout, shown)) return false;
    row = gridRow;
    column = shown.firstColumn + (screenColumn - layout.rowTitleWidth) / layout.columnWidth;
    return true;
}

}  // namespace vrt
