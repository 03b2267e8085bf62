#include "grid/TotalsDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/Notice.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

// Counts for the layout's cells, given row by row; largest as counting sets it.
MarkCounts CountsOf(const DatabaseLayout& layout, const std::vector<long long>& counts) {
    MarkCounts totals;
    totals.rowCount = layout.rowCount;
    totals.columnCount = layout.columnCount;
    totals.counts = counts;
    for (long long count : counts) totals.largest = std::max(totals.largest, count);
    return totals;
}

TEST(TotalsDrawing, LevelsAreQuartersOfTheLargestCount) {
    const struct {
        long long count, largest;
        int level;
    } cases[] = {
        {0, 0, 0}, {0, 8, 0}, {1, 8, 1}, {2, 8, 1}, {3, 8, 2}, {4, 8, 2}, {5, 8, 3},
        {6, 8, 3}, {7, 8, 4}, {8, 8, 4}, {1, 1, 4}, {1, 1000000, 1}, {250001, 1000000, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TotalsLevel(c.count, c.largest), c.level) << c.count << " of " << c.largest;
    }
}

TEST(TotalsDrawing, ACountTooWideShowsTheLargestThatFitsAndAPlus) {
    const struct {
        long long count;
        int width;
        std::string text;
    } cases[] = {
        {7, 1, "7"},     {10, 1, "+"},    {10, 2, "10"},     {100, 2, "9+"},
        {999, 3, "999"}, {1000, 3, "99+"}, {123456, 34, "123456"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountText(c.count, c.width), c.text) << c.count << " in " << c.width;
    }
}

// Three columns of width 4 from column 8: blocks at 8, 12 and 16, each count
// right-aligned in the block's last three columns.
TEST(TotalsDrawing, CountsStandRightAlignedOverTheGuideLinesInTheirQuartersColours) {
    const DatabaseLayout layout = MakeLayout(3, 8, 3, 4);
    const MarkCounts totals = CountsOf(layout, {5, 0, 123, 1000, 24, 0, 0, 0, 250});
    Screen screen;
    DrawTotalsGrid(screen, layout, ScreenOfColumn(layout, 1), totals);
    EXPECT_EQ(ScreenRowText(screen, 2).substr(7), "   5     123" + std::string(61, ' '));
    EXPECT_EQ(ScreenRowText(screen, 3).substr(7), ".99+..24... " + std::string(61, ' '))
        << "the guide line stays where a count does not stand";
    EXPECT_EQ(ScreenRowText(screen, 4).substr(7), "         250" + std::string(61, ' '));
    const struct {
        int row, column, attribute;
    } colours[] = {
        {2, 11, 9},   // 5 of 1000: the first quarter, light blue
        {2, 17, 9},   // 123
        {3, 9, 12},   // 1000: the last, light red
        {3, 14, 9},   // 24
        {3, 12, 9},   // its block's dots too
        {4, 17, 9},   // 250: a quarter exactly
        {3, 16, 7},   // the guide line of a cell no page marks, grey
        {3, 19, 14},  // the blank after the guide line, in the marks' colour
    };
    for (const auto& c : colours) {
        EXPECT_EQ(ReadScreenColour(screen, c.row, c.column), c.attribute) << "row " << c.row << " column " << c.column;
    }
    EXPECT_EQ(ScreenRowText(screen, 5), "TOTALS" + std::string(74, ' '));
    EXPECT_EQ(ReadScreenColour(screen, 5, 1), 0x1F);
    EXPECT_EQ(ReadScreenColour(screen, 5, 57), 0x1F) << "the department field, empty";
    EXPECT_EQ(ScreenRowText(screen, 6), " LAST, FIRST NAME           DEPARTMENT" + std::string(42, ' '));
}

// Width 1: blank for none, then the four shades, each in its quarter's
// colour; the second row's guide line keeps its dots where nothing marks.
TEST(TotalsDrawing, BlocksOneColumnWideShowShadesByQuarters) {
    const DatabaseLayout layout = MakeLayout(2, 4, 5, 1);
    const MarkCounts totals = CountsOf(layout, {0, 1, 2, 3, 4, 0, 0, 4, 0, 0});
    Screen screen;
    DrawTotalsGrid(screen, layout, ScreenOfColumn(layout, 1), totals);
    const int codes[] = {' ', 176, 177, 178, 219};
    const int attributes[] = {-1, 9, 11, 14, 12};
    for (int column = 1; column <= 5; ++column) {
        EXPECT_EQ(ReadScreenChar(screen, 2, 3 + column), codes[column - 1]) << "column " << column;
        if (attributes[column - 1] >= 0) {
            EXPECT_EQ(ReadScreenColour(screen, 2, 3 + column), attributes[column - 1]) << "column " << column;
        }
    }
    EXPECT_EQ(ScreenRowText(screen, 3).substr(3, 6), "..?.  ");
    EXPECT_EQ(ReadScreenChar(screen, 3, 6), 219);
}

// A shorter column screen drawn over a longer one leaves nothing of it.
TEST(TotalsDrawing, AShorterColumnScreenBlanksWhatTheLongerLeft) {
    const DatabaseLayout layout = MakeLayout(1, 10, 30, 7);  // ten columns a screen, the last holds ten too
    std::vector<long long> counts(30, 0);
    for (int column = 1; column <= 30; ++column) counts[static_cast<std::size_t>(column - 1)] = column;
    DatabaseLayout shorter = MakeLayout(1, 10, 25, 7);
    Screen screen;
    DrawTotalsGrid(screen, layout, ScreenOfColumn(layout, 11), CountsOf(layout, counts));
    counts.resize(25);
    DrawTotalsGrid(screen, shorter, ScreenOfColumn(shorter, 21), CountsOf(shorter, counts));
    std::string expected = std::string(9, ' ');
    for (int column = 21; column <= 25; ++column) expected += "     " + std::to_string(column);
    EXPECT_EQ(ScreenRowText(screen, 2), expected + std::string(80 - expected.size(), ' '));
}

// The markers stand in the gaps either side of a count, so that no count is
// covered at any width, whichever cell the cursor is on.
TEST(TotalsDrawing, MarkersNeverCoverACount) {
    for (int width : {1, 2, 3, 4, 35}) {
        const DatabaseLayout layout = MakeLayout(2, 6, 12, width);
        // Counts as wide as their fields, or wider (a plus then), all of the top quarter.
        const MarkCounts totals = CountsOf(layout, std::vector<long long>(24, 99999));
        for (int column = 1; column <= 12; ++column) {
            const ColumnScreen shown = ScreenOfColumn(layout, column);
            Screen clean;
            DrawTotalsGrid(clean, layout, shown, totals);
            Screen screen = clean;
            const MarkerCells cells = TotalsMarkerCells(layout, shown, 2, column);
            DrawMarkerCells(screen, cells);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(ReadScreenChar(screen, cells.row[i], cells.column[i]), '*') << "width " << width;
            }
            for (int other = shown.firstColumn; other <= shown.lastColumn; ++other) {
                for (int at = CountColumn(layout, other); at < CountColumn(layout, other) + CountWidth(layout); ++at) {
                    EXPECT_EQ(CellAt(screen, 3, at), CellAt(clean, 3, at))
                        << "width " << width << " cursor at " << column << ": column " << other << " at " << at;
                }
            }
        }
    }
}

TEST(TotalsDrawing, TheIndicatorSaysHowManyPagesAndBlanksUpToTheNotice) {
    const struct {
        long long pages;
        std::string text;
    } cases[] = {{1, "Totals of 1 page"}, {3, "Totals of 3 pages"}, {100000, "Totals of 100000 pages"}};
    for (const auto& c : cases) {
        Screen screen;
        MoveCursor(screen, IndicatorRow, 1);
        WriteText(screen, std::string(80, 'x'));
        DrawTotalsIndicator(screen, c.pages);
        const std::string row = ScreenRowText(screen, IndicatorRow);
        EXPECT_EQ(row.substr(0, NoticeColumn - 1), c.text + std::string(NoticeColumn - 1 - c.text.size(), ' '));
        EXPECT_EQ(row.substr(NoticeColumn - 1), std::string(81 - NoticeColumn, 'x')) << "the notice's cells are left";
        EXPECT_EQ(ReadScreenColour(screen, IndicatorRow, 1), 0x1F);
        EXPECT_EQ(ReadScreenColour(screen, IndicatorRow, static_cast<int>(c.text.size()) + 1), 0x07);
    }
}

}  // namespace
}  // namespace vrt
