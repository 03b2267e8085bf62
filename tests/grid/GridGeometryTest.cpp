#include "grid/GridGeometry.h"

#include <gtest/gtest.h>

#include "support/TestDatabase.h"

namespace vrt {
namespace {

TEST(GridGeometry, ColumnScreensBlocksMarksAndEnds) {
    const struct {
        int rowTitleWidth, columnWidth, columns, column;
        int perScreen, screen, first, last, block, mark, end;
    } cases[] = {
        // Wide odd blocks: an exact half goes to the even screen column.
        {12, 17, 4, 1, 4, 1, 1, 4, 12, 20, 80},
        {12, 17, 4, 2, 4, 1, 1, 4, 29, 36, 80},
        {12, 17, 4, 3, 4, 1, 1, 4, 46, 54, 80},
        {12, 17, 4, 4, 4, 1, 1, 4, 63, 70, 80},
        // Even blocks: the mark stands at CW / 2 - 1 into the block.
        {10, 10, 7, 1, 7, 1, 1, 7, 10, 14, 80},
        {10, 10, 7, 7, 7, 1, 1, 7, 70, 74, 80},
        // CW = 2 and CW = 1: the mark at the block start.
        {4, 2, 40, 1, 38, 1, 1, 38, 4, 4, 80},
        {4, 2, 40, 39, 38, 2, 39, 40, 4, 4, 8},
        {10, 1, 100, 1, 70, 1, 1, 70, 10, 10, 80},
        {10, 1, 100, 2, 70, 1, 1, 70, 11, 11, 80},
        {10, 1, 100, 3, 70, 1, 1, 70, 12, 12, 80},
        {10, 1, 100, 71, 70, 2, 71, 100, 10, 10, 40},
        // CW = 3: the mark's offset alternates between 0 and 1.
        {4, 3, 5, 1, 25, 1, 1, 5, 4, 4, 19},
        {4, 3, 5, 2, 25, 1, 1, 5, 7, 8, 19},
        // Ten columns, four to a screen: the third screen holds 9 and 10.
        {12, 17, 10, 9, 4, 3, 9, 10, 12, 20, 46},
        {12, 17, 10, 10, 4, 3, 9, 10, 29, 36, 46},
        {12, 17, 10, 8, 4, 2, 5, 8, 63, 70, 80},
        // Fewer columns than fit: one screen of them only.
        {8, 4, 3, 3, 18, 1, 1, 3, 16, 17, 20},
        // The widest block that fits beside the widest row titles.
        {43, 35, 2, 2, 1, 2, 2, 2, 43, 60, 78},
    };
    for (const auto& c : cases) {
        const DatabaseLayout layout = MakeLayout(1, c.rowTitleWidth, c.columns, c.columnWidth);
        const ColumnScreen shown = ScreenOfColumn(layout, c.column);
        SCOPED_TRACE("TW " + std::to_string(c.rowTitleWidth) + " CW " + std::to_string(c.columnWidth) + " C " +
                     std::to_string(c.columns) + " column " + std::to_string(c.column));
        EXPECT_EQ(ColumnsPerScreen(layout), c.perScreen);
        EXPECT_EQ(shown.number, c.screen);
        EXPECT_EQ(shown.firstColumn, c.first);
        EXPECT_EQ(shown.lastColumn, c.last);
        EXPECT_EQ(BlockStart(layout, c.column), c.block);
        EXPECT_EQ(MarkColumn(layout, c.column), c.mark);
        EXPECT_EQ(EndColumn(layout, shown), c.end);
    }
}

TEST(GridGeometry, TitlesAreCentredInTheirBlocks) {
    const struct {
        int columnWidth;
        const char* title;
        int column;
    } cases[] = {
        {17, "SEVENxx", 17},    // 12 + (17 - 7) / 2
        {17, "SIXxxx", 17},     // 12 + 11 / 2, rounded down
        {4, "abc", 12},         // CW - 1 characters start at the block start
        {4, "ab", 13},
        {4, "", 14},
        {4, "abcdefg", 12},     // a longer title from a hand-made file is cut to its block
    };
    for (const auto& c : cases) {
        DatabaseLayout layout = MakeLayout(1, 12, 2, c.columnWidth);
        layout.columnTitles[0] = c.title;
        EXPECT_EQ(TitleColumn(layout, 1), c.column) << c.title;
        EXPECT_LE(ShownTitle(layout, 1).size(), static_cast<std::size_t>(c.columnWidth)) << c.title;
    }
}

TEST(GridGeometry, ColumnScreenCount) {
    EXPECT_EQ(ColumnScreenCount(MakeLayout(1, 12, 10, 17)), 3);
    EXPECT_EQ(ColumnScreenCount(MakeLayout(1, 12, 8, 17)), 2);
    EXPECT_EQ(ColumnScreenCount(MakeLayout(1, 10, 100, 1)), 2);
    EXPECT_EQ(ColumnScreenCount(MakeLayout(1, 4, 1, 1)), 1);
}

// A screen cell lies on the grid cell whose block of columnWidth screen
// columns holds it, on the grid rows under the titles; anywhere else it is
// on none.
TEST(GridGeometry, TheCellUnderAScreenCell) {
    const struct {
        const char* what;
        int rowTitleWidth, columnWidth, columns, shownColumn;  // the column screen that shows shownColumn
        int screenRow, screenColumn;
        bool onCell;
        int row, column;
    } cases[] = {
        {"the first screen column of the first block", 8, 4, 3, 1, 2, 8, true, 1, 1},
        {"the last screen column of the first block", 8, 4, 3, 1, 2, 11, true, 1, 1},
        {"the first of the second", 8, 4, 3, 1, 3, 12, true, 2, 2},
        {"the last column of the last block", 8, 4, 3, 1, 4, 19, true, 3, 3},
        {"right of the last block", 8, 4, 3, 1, 2, 20, false, 0, 0},
        {"on the row titles", 8, 4, 3, 1, 2, 7, false, 0, 0},
        {"on the column titles", 8, 4, 3, 1, 1, 9, false, 0, 0},
        {"on the name line", 8, 4, 3, 1, 5, 9, false, 0, 0},
        {"the second column screen", 12, 17, 10, 5, 2, 12, true, 1, 5},
        {"the second column screen's last block", 12, 17, 10, 5, 4, 79, true, 3, 8},
        {"the short last column screen, right of its blocks", 12, 17, 10, 9, 2, 46, false, 0, 0},
        {"blocks one column wide", 10, 1, 100, 71, 18, 39, true, 17, 100},
        {"one column wide, right of the grid", 10, 1, 100, 71, 18, 40, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DatabaseLayout layout = MakeLayout(c.columnWidth == 1 ? 17 : 3, c.rowTitleWidth, c.columns, c.columnWidth);
        int row = 0;
        int column = 0;
        EXPECT_EQ(CellAtScreen(layout, ScreenOfColumn(layout, c.shownColumn), c.screenRow, c.screenColumn, row, column),
                  c.onCell);
        if (!c.onCell) continue;
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

TEST(GridGeometry, ABlockBetweenTwoCornersInAnyOrder) {
    const CellBlock block = BlockBetween(5, 2, 1, 7);
    EXPECT_EQ(block.firstRow, 1);
    EXPECT_EQ(block.lastRow, 5);
    EXPECT_EQ(block.firstColumn, 2);
    EXPECT_EQ(block.lastColumn, 7);
    EXPECT_FALSE(IsEmpty(block));
    EXPECT_FALSE(IsEmpty(BlockBetween(3, 3, 3, 3))) << "one cell";
    EXPECT_TRUE(IsEmpty(CellBlock{})) << "no block at all";
}

}  // namespace
}  // namespace vrt
