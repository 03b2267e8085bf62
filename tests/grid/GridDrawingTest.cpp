/*
 * Draws pages of marks onto Screen objects and reads single cells or whole rows back, to pin where
 * marks, guide dots, titles, cursor markers and a highlighted block land and in which colours. A
 * layout gives the geometry, ScreenOfColumn picks the group of columns that is shown together, and
 * the drawing calls take both along with a page. Grid row r lies on screen row r + 1, because
 * screen row 1 holds the column titles; the name line and its headings follow the last grid row.
 * Where two draws share one Screen their order matters, since the second is checked for what it
 * leaves of the first.
 */
#include "grid/GridDrawing.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestDatabase.h"

namespace vrt {
namespace {

// A page with cell (row, column) marked where marks says so.
PageRecord PageWith(const DatabaseLayout& layout, const std::vector<std::pair<int, int>>& marks, char other = ' ') {
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    // The fill has to come before the marks, or it would overwrite them. Passing a byte other than
    // a blank gives unmarked cells a value that drawing must still treat as no mark.
    for (std::string& cells : page.rowCells) cells.assign(cells.size(), other);
    // The pairs count from 1 and the strings from 0, so {2, 1} sets rowCells[1][0]. There is no
    // range check: a pair must lie inside the layout.
    for (auto [row, column] : marks) page.rowCells[row - 1][column - 1] = static_cast<char>(MarkedCell);
    page.name = FitField("LEE, ANN", NameWidth);
    page.department = FitField("SALES", DepartmentWidth);
    return page;
}

// The mark's character comes back as '?' in this text, so tests that need the exact code use
// ReadScreenChar instead.
std::string Row(const Screen& screen, int row) { return ScreenRowText(screen, row); }

TEST(GridDrawing, MarksGuideLinesAndTheNameLine) {
    // Three columns of width 4 from column 8: blocks at 8, 12, 16; marks at 9, 13, 17.
    DatabaseLayout layout = MakeLayout(3, 8, 3, 4);
    Screen screen;
    const PageRecord page = PageWith(layout, {{1, 2}, {2, 1}, {2, 3}}, '\x07');
    DrawPageGrid(screen, layout, ScreenOfColumn(layout, 1), page);
    // substr(7) starts at screen column 8, the grid's first, so index 5 is column 13, where grid
    // column 2 has its mark. Grid row 1 has no guide line, hence blanks elsewhere.
    EXPECT_EQ(Row(screen, 2).substr(7), std::string("     ?") + std::string(67, ' '));
    EXPECT_EQ(Row(screen, 3).substr(7), std::string(".?... ...?. ") + std::string(61, ' '))
        << "dots from the grid's first column to the last block's next-to-last column";
    // Grid row 3 has no marks, so its cells all hold the filler byte 7.
    EXPECT_EQ(Row(screen, 4).substr(7), std::string(73, ' ')) << "any byte but 2 shows as no mark";
    EXPECT_EQ(ReadScreenChar(screen, 3, 9), MarkCharacter);
    EXPECT_EQ(ReadScreenColour(screen, 3, 9), 14) << "marks yellow on black";
    EXPECT_EQ(ReadScreenColour(screen, 3, 8), 7) << "guide line light grey";
    EXPECT_EQ(ReadScreenChar(screen, 3, 13), 32) << "an empty cell is a blank gap in the line";
    // An attribute holds the background in its high four bits. Dividing by 16 checks that alone
    // and leaves the foreground of a blank, which cannot be seen, open.
    EXPECT_EQ(ReadScreenColour(screen, 3, 13) / 16, 0) << "on black";
    // Three grid rows put the name line on row 5. The department starts at column 28: 27 cells, 5
    // letters and 48 blanks make 80.
    EXPECT_EQ(Row(screen, 5), "LEE, ANN                   SALES" + std::string(48, ' '));
    EXPECT_EQ(ReadScreenColour(screen, 5, 1), 0x1F);
    // Columns 26 and 27 are the gap between the two fields, bright white on black, while the
    // fields are on blue. Column 57 is far beyond the end of SALES, so the blue must cover the
    // padding too.
    EXPECT_EQ(ReadScreenColour(screen, 5, 26), 0x0F);
    EXPECT_EQ(ReadScreenColour(screen, 5, 27), 0x0F);
    EXPECT_EQ(ReadScreenColour(screen, 5, 28), 0x1F);
    EXPECT_EQ(ReadScreenColour(screen, 5, 57), 0x1F);
    EXPECT_EQ(Row(screen, 6), " LAST, FIRST NAME           DEPARTMENT" + std::string(42, ' '));
    EXPECT_EQ(ReadScreenColour(screen, 6, 2), 0x0F);
    EXPECT_EQ(ReadScreenColour(screen, 6, 29), 0x0F);
    // Row 1 is among the rows that must stay blank: DrawPageGrid leaves the column titles to
    // DrawColumnTitles.
    for (int row = 1; row <= ScreenRows; ++row) {
        if (row < 2 || row > 6) {
            EXPECT_EQ(Row(screen, row), std::string(80, ' ')) << "row " << row;
        }
    }
}

TEST(GridDrawing, ZeroBytesOfAPageNeverWrittenShowAsBlanks) {
    DatabaseLayout layout = MakeLayout(2, 8, 3, 4);
    Screen screen;
    DrawPageGrid(screen, layout, ScreenOfColumn(layout, 1), ZeroPage(2, 3));
    // With two grid rows the name line is row 4. Comparing codes makes sure that the zero bytes of
    // the name and department become real blanks.
    for (int column = 1; column <= 57; ++column) EXPECT_EQ(ReadScreenChar(screen, 4, column), ' ') << column;
    EXPECT_EQ(Row(screen, 3).substr(7, 12), ". ... ... . ");
}

TEST(GridDrawing, AShorterColumnScreenLeavesNoDotOfTheLongerOne) {
    // Ten columns of width 17 from 12: four to a screen; the third holds two.
    DatabaseLayout layout = MakeLayout(2, 12, 10, 17);
    Screen screen;
    const PageRecord page = PageWith(layout, {{2, 10}});
    DrawColumnTitles(screen, layout, ScreenOfColumn(layout, 1), false);
    DrawPageGrid(screen, layout, ScreenOfColumn(layout, 1), page);
    // Column 45 is the last of the second block, 29 to 45. The third screen's own dots stop at 44,
    // so this is the first dot that could be left over.
    EXPECT_EQ(ReadScreenChar(screen, 3, 45), '.');
    const ColumnScreen third = ScreenOfColumn(layout, 9);
    DrawColumnTitles(screen, layout, third, true);
    DrawPageGrid(screen, layout, third, page);
    const int end = EndColumn(layout, third);
    // The end is one past the last block: 12 + 2 x 17 = 46. It is an ASSERT because the offsets
    // below are computed from it.
    ASSERT_EQ(end, 46);
    std::string guide = std::string(33, '.');
    guide[20 - 12] = ' ';                                // column 9's mark column 20, no mark
    guide[36 - 12] = static_cast<char>(MarkCharacter);  // column 10's mark column 36
    EXPECT_EQ(ScreenRowText(screen, 3).substr(11, 34), std::string(guide).replace(36 - 12, 1, "?") + " ")
        << "the guide line is 2 x 17 - 1 dots long";
    EXPECT_EQ(Row(screen, 3).substr(end - 1), std::string(81 - end, ' '));
    EXPECT_EQ(Row(screen, 1).substr(end - 1), std::string(81 - end, ' ')) << "old titles blanked";
    // The titles are the column numbers, centred in their blocks: "9" at 12 + 16 / 2 = 20, and
    // "10" at 29 + 15 / 2 = 36, rounded down.
    EXPECT_EQ(Row(screen, 1).substr(11, 34), std::string(8, ' ') + "9" + std::string(15, ' ') + "10" + std::string(8, ' '));
}

TEST(GridDrawing, TitlesWithoutBlankingLeaveTheRowAlone) {
    DatabaseLayout layout = MakeLayout(1, 8, 2, 4);
    layout.columnTitles = {"AB", ""};
    Screen screen;
    MoveCursor(screen, 1, 1);
    WriteText(screen, std::string(80, 'x'));
    DrawColumnTitles(screen, layout, ScreenOfColumn(layout, 1), false);
    // "AB" is centred in the block from column 8, at 8 + (4 - 2) / 2 = 9, so column 8 keeps its x.
    EXPECT_EQ(Row(screen, 1), std::string(8, 'x') + "AB" + std::string(70, 'x')) << "an empty title writes nothing";
    EXPECT_EQ(ReadScreenColour(screen, 1, 9), 11);
    DrawColumnTitles(screen, layout, ScreenOfColumn(layout, 1), true);
    EXPECT_EQ(Row(screen, 1), std::string(7, 'x') + " AB" + std::string(69, ' ') + "x")
        << "blanking runs from the grid's first column to column 79";
}

TEST(GridDrawing, RowTitlesAreCutWhereTheGridBegins) {
    const struct {
        int rowTitleWidth;
        std::string title;
        std::string shown;
    } cases[] = {
        {8, "Apples", "Apples"},
        {8, "Bananas", "Bananas"},
        {8, "Cherries", "Cherrie"},
        {8, std::string(80, 'x'), std::string(7, 'x')},
        {8, std::string(1 << 20, 'x'), std::string(7, 'x')},  // a hand-edited file's title line of a megabyte
        {30, std::string(200, 'y'), std::string(29, 'y')},
        {1, "Z", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.rowTitleWidth) + ", title of " + std::to_string(c.title.size()));
        DatabaseLayout layout = MakeLayout(3, c.rowTitleWidth, 2, 4);
        // Index 1 is grid row 2, on screen row 3, with a titled row above and below it to show any
        // spill.
        layout.rowTitles[1] = c.title;
        Screen screen;
        // The editor's help and indicator rows, which a scroll would move.
        for (int row = 21; row <= ScreenRows; ++row) {
            MoveCursor(screen, row, 1);
            WriteText(screen, "help " + std::to_string(row));
        }
        DrawRowTitles(screen, layout);
        DrawPageGrid(screen, layout, ScreenOfColumn(layout, 1), PageWith(layout, {}));
        // The cells left of the grid, which the titles have to themselves.
        const std::size_t titleCells = static_cast<std::size_t>(c.rowTitleWidth - 1);
        auto left = [&](std::string text) {
            text.resize(titleCells, ' ');
            return text;
        };
        EXPECT_EQ(Row(screen, 3).substr(0, titleCells), left(c.shown));
        // With a width of 1 the grid starts in column 1, so there is no title cell whose colour
        // could be read.
        if (titleCells > 0) {
            EXPECT_EQ(ReadScreenColour(screen, 3, 1), 15) << "titles in white";
        }
        EXPECT_EQ(Row(screen, 3).back(), ' ') << "nothing of the title right of the grid";
        EXPECT_EQ(Row(screen, 2).substr(0, titleCells), left("R1")) << "the rows around it keep their titles";
        EXPECT_EQ(Row(screen, 4).substr(0, titleCells), left("R3"));
        for (int row = 21; row <= ScreenRows; ++row) {
            EXPECT_EQ(Row(screen, row).substr(0, 7), "help " + std::to_string(row)) << "row " << row;
        }
    }
}

TEST(GridDrawing, CursorMarkersStandBesideTheMarkAndNeverOnOne) {
    const struct {
        int rowTitleWidth, columnWidth, columns, cursorRow, cursorColumn;
        // Expected screen positions of the two markers. In the first case the mark is at column
        // 14, so they stand at 13 and 15 on the cursor's row. Blocks one column wide have no gaps:
        // with the mark at 12, one marker goes to row 1 above it and the other to the cursor's row
        // at 10 + 70 = 80, just past the grid.
        int rows[2], columnsAt[2];
    } cases[] = {
        {10, 10, 7, 1, 1, {2, 2}, {13, 15}},
        {4, 2, 40, 3, 2, {4, 4}, {5, 7}},    // the free columns between neighbouring marks
        {4, 3, 5, 1, 2, {2, 2}, {7, 9}},
        {10, 1, 100, 2, 3, {1, 3}, {12, 80}},  // above the column, and right of a full grid
        {10, 1, 5, 1, 5, {1, 2}, {14, 15}},
    };
    for (const auto& c : cases) {
        DatabaseLayout layout = MakeLayout(3, c.rowTitleWidth, c.columns, c.columnWidth);
        const ColumnScreen shown = ScreenOfColumn(layout, c.cursorColumn);
        const MarkerCells cells = CursorMarkerCells(layout, shown, c.cursorRow, c.cursorColumn);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(cells.row[i], c.rows[i]) << "CW " << c.columnWidth << " marker " << i;
            EXPECT_EQ(cells.column[i], c.columnsAt[i]) << "CW " << c.columnWidth << " marker " << i;
        }
    }
}

TEST(GridDrawing, EveryMarkSurvivesTheMarkersAtEveryWidth) {
    for (int width : {1, 2, 3, 4, 5}) {
        // All twelve columns fit one screen even at width 5, as 6 + 12 x 5 = 66, so each cursor
        // position is checked against every mark.
        DatabaseLayout layout = MakeLayout(2, 6, 12, width);
        std::vector<std::pair<int, int>> all;
        for (int row = 1; row <= 2; ++row) {
            for (int column = 1; column <= 12; ++column) all.push_back({row, column});
        }
        const PageRecord page = PageWith(layout, all);
        for (int column = 1; column <= 12; ++column) {
            Screen screen;
            const ColumnScreen shown = ScreenOfColumn(layout, column);
            DrawPageGrid(screen, layout, shown, page);
            DrawCursorMarkers(screen, layout, shown, 2, column);
            // The first half finds the marker left of the mark; the second finds the one on the
            // title row, which width 1 uses.
            EXPECT_EQ(ReadScreenChar(screen, 3, MarkColumn(layout, column) - 1) == '*' ||
                          ReadScreenChar(screen, 1, MarkColumn(layout, column)) == '*',
                      true)
                << "width " << width << " column " << column << ": a marker is shown";
            EraseCursorMarkers(screen, layout, shown, 2, column);
            for (int row = 1; row <= 2; ++row) {
                for (int other = shown.firstColumn; other <= shown.lastColumn; ++other) {
                    // Marks are read only after the erase, so a marker that was drawn over a mark,
                    // or an erase that blanked one, would both show here.
                    EXPECT_EQ(ReadScreenChar(screen, row + 1, MarkColumn(layout, other)), MarkCharacter)
                        << "width " << width << " cursor at " << column << ": mark " << row << "," << other;
                }
            }
        }
    }
}

// A block is drawn over the grid in black on grey, every screen column of
// its cells' blocks, the marks and the guide line's dots as they were; the
// columns of other column screens are not drawn, and nothing outside it
// changes.
TEST(GridDrawing, ABlockIsDrawnInReverseWithItsMarksAndDots) {
    constexpr std::uint8_t Reverse = 0x70;
    const struct {
        const char* what;
        DatabaseLayout layout;
        int shownColumn;
        // Given as first row, last row, first column, last column, counted in grid cells over the
        // whole layout, so a block may reach beyond the shown screen. For columns 3 to 6 with 5 to
        // 8 shown, only 5 and 6 are visible: screen columns 12 to 12 + 2 x 17 - 1 = 45.
        CellBlock block;
        int firstScreenColumn, lastScreenColumn;  // what the block covers on its rows; 0 for nothing
    } cases[] = {
        {"one cell", MakeLayout(3, 8, 3, 4), 1, {2, 2, 2, 2}, 12, 15},
        {"the whole grid", MakeLayout(3, 8, 3, 4), 1, {1, 3, 1, 3}, 8, 19},
        {"columns on this screen and the next", MakeLayout(2, 12, 10, 17), 1, {1, 2, 3, 6}, 46, 79},
        {"from the screen before into this one", MakeLayout(2, 12, 10, 17), 5, {1, 1, 3, 6}, 12, 45},
        {"wholly on another screen", MakeLayout(2, 12, 10, 17), 9, {1, 2, 3, 6}, 0, 0},
        {"blocks one column wide", MakeLayout(17, 10, 100, 1), 71, {16, 17, 99, 100}, 38, 39},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColumnScreen shown = ScreenOfColumn(c.layout, c.shownColumn);
        std::vector<std::pair<int, int>> marks;
        for (int row = 1; row <= c.layout.rowCount; ++row) {
            // Marking every other column puts both marks and empty cells under the blocks that
            // span several columns.
            for (int column = 1; column <= c.layout.columnCount; column += 2) marks.push_back({row, column});
        }
        const PageRecord page = PageWith(c.layout, marks);
        Screen plain;
        // The same page without a block is the reference: the highlighted drawing may differ from
        // it in attributes only, and only inside the block.
        DrawPageGrid(plain, c.layout, shown, page);
        Screen drawn;
        DrawPageGrid(drawn, c.layout, shown, page, c.block);
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                // A first screen column of 0 switches the block off for the case where none of it
                // is visible. Otherwise row - 1 turns the screen row into a grid row for
                // comparison with the block.
                const bool inBlock = c.firstScreenColumn > 0 && row - 1 >= c.block.firstRow &&
                                     row - 1 <= c.block.lastRow && column >= c.firstScreenColumn &&
                                     column <= c.lastScreenColumn;
                const Cell& cell = CellAt(drawn, row, column);
                ASSERT_EQ(cell.code, CellAt(plain, row, column).code) << "row " << row << " column " << column;
                ASSERT_EQ(cell.attribute, inBlock ? Reverse : CellAt(plain, row, column).attribute)
                    << "row " << row << " column " << column;
            }
        }
    }
}

}  // namespace
}  // namespace vrt
