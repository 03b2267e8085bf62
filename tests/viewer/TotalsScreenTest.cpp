// F6 in the table viewer: the totals of the cells, the cursor over them, and
// the window of the pages that mark a cell, all run through the viewer with
// scripted keys.

#include "viewer/TotalsScreen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ViewerRun.h"
#include "grid/GridGeometry.h"
#include "viewer/WhoWindow.h"

namespace vrt {
namespace {

constexpr std::uint8_t MarkerAttribute = 10;
constexpr std::uint8_t BodyAttribute = 0 + 16 * 7;
constexpr std::uint8_t ChosenAttribute = 15 + 16 * 1;

// A row of blanks with the texts at their columns.
std::string RowOf(const std::vector<std::pair<int, std::string>>& texts) {
    std::string row(ScreenColumns, ' ');
    for (const auto& [column, text] : texts) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

// The 55 characters of the window's body on a row.
std::string BodyText(const Screen& screen, int row) { return ScreenRowText(screen, row).substr(9, 55); }

// A page's line in the window: a blank, the number in five, two blanks, the
// name in 25, two blanks, the department; 55 in all.
std::string ListLine(long long number, const std::string& name, const std::string& department) {
    std::string text = std::to_string(number);
    text = " " + std::string(5 - text.size(), ' ') + text + "  " + FitField(name, NameWidth) + "  " + department;
    return FitField(text, 55);
}

// The cursor's markers on the totals' rows 1 to 20.
int StarsOnTheTotals(const ViewerRun& run) {
    int stars = 0;
    for (int row = 1; row <= 20; ++row) {
        const std::string text = run.Row(row);
        stars += static_cast<int>(std::count(text.begin(), text.end(), '*'));
    }
    return stars;
}

bool SameScreen(const Screen& a, const Screen& b, std::string& where) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            if (!(CellAt(a, row, column) == CellAt(b, row, column))) {
                where = "row " + std::to_string(row) + " column " + std::to_string(column);
                return false;
            }
        }
    }
    return true;
}

// Three rows, three columns of width 4 beside row titles of 6: blocks at 6,
// 10 and 14, counts ending at columns 9, 13 and 17. The name SMITH, J is on
// two pages.
struct SmallDatabase {
    DatabaseLayout layout = TestLayout(3, 6, 3, 4, {"A", "BB", "CCC"});
    std::vector<PageRecord> pages{
        TestPage(layout, "SMITH, J", "SALES", {{1, 1}, {2, 2}}),
        TestPage(layout, "LEE, A", "FARM", {{1, 1}}),
        TestPage(layout, "SMITH, J", "SHOP", {{1, 1}, {3, 3}}),
    };
};

TEST(TotalsScreen, F6ShowsHowManyPagesMarkEachCell) {
    const DatabaseLayout layout = TestLayout(3, 6, 3, 4, {"A", "BB", "CCC"});
    const struct {
        const char* name;
        bool withFile;
        std::vector<PageRecord> pages;
        std::vector<std::string> gridRows;  // screen rows 2 to 4
        std::string indicator;
    } cases[] = {
        {"no page file", false, {}, {RowOf({{1, "R1"}}), RowOf({{1, "R2"}, {6, "........... "}}), RowOf({{1, "R3"}})},
         "Totals of 1 page"},
        {"an empty page file",
         true,
         {},
         {RowOf({{1, "R1"}}), RowOf({{1, "R2"}, {6, "........... "}}), RowOf({{1, "R3"}})},
         "Totals of 1 page"},
        {"one page",
         true,
         {TestPage(layout, "ONE", "D", {{2, 3}, {3, 1}})},
         {RowOf({{1, "R1"}}), RowOf({{1, "R2"}, {6, "...........1"}}), RowOf({{1, "R3"}, {9, "1"}})},
         "Totals of 1 page"},
        {"repeated names",
         true,
         SmallDatabase().pages,
         {RowOf({{1, "R1"}, {9, "3"}}), RowOf({{1, "R2"}, {6, ".......1... "}}), RowOf({{1, "R3"}, {17, "1"}})},
         "Totals of 3 pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(layout);
        if (c.withFile) {
            run.WritePages(PageFileBytes(c.pages));
        } else {
            run.OpenForViewing();
        }
        run.Keys({KeyF6});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(run.Row(1), RowOf({{7, "A"}, {11, "BB"}, {14, "CCC"}}));
        for (int row = 2; row <= 4; ++row) {
            std::string shown = run.Row(row);
            // The cursor's markers, on row 1 of column 1.
            if (row == 2) {
                EXPECT_EQ(shown[5], '*');
                EXPECT_EQ(shown[9], '*');
                EXPECT_EQ(ReadScreenColour(run.console.screen, 2, 6), MarkerAttribute);
                shown[5] = shown[9] = ' ';
            }
            EXPECT_EQ(shown, c.gridRows[static_cast<std::size_t>(row - 2)]) << "row " << row;
        }
        EXPECT_EQ(run.Row(5), RowOf({{1, "TOTALS"}}));
        EXPECT_EQ(run.Row(6), RowOf({{2, "LAST, FIRST NAME"}, {29, "DEPARTMENT"}}));
        EXPECT_EQ(run.Row(24).substr(0, 43), c.indicator + std::string(43 - c.indicator.size(), ' '));
        EXPECT_NE(run.Row(22).find("[Enter] to list the pages that mark the cell"), std::string::npos) << run.Row(22);
        EXPECT_NE(run.Row(23).find("[F6] or [Esc] to go back"), std::string::npos) << run.Row(23);
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

// Leaving the totals, or closing a window over them, puts every cell of the
// screen back as it was; the viewer then goes on from the page it showed.
TEST(TotalsScreen, LeavingTheTotalsOrClosingAWindowLeavesTheScreenAsItWas) {
    const struct {
        const char* name;
        std::vector<std::string> before;  // keys in the viewer
        std::vector<std::string> keys;    // then these, which must leave the screen as the first keys left it
        std::vector<std::string> after;   // then these in both runs
    } cases[] = {
        {"F6, F6", {KeyDown}, {KeyF6, KeyF6}, {KeyDown}},
        {"F6, Esc", {KeyDown}, {KeyF6, KeyEsc}, {KeyUp}},
        {"F6, the cursor moved, Esc", {KeyDown}, {KeyF6, KeyRight, KeyDown, KeyDown, KeyRight, KeyEsc}, {KeyDown}},
        {"F6, other keys, F6", {}, {KeyF6, KeyPageDown, KeyPageUp, KeyF5, KeyTab, "x", KeyF6}, {KeyDown}},
        {"a list opened and closed", {KeyDown}, {KeyF6, KeyEnter, KeyDown, KeyEsc, KeyEsc}, {}},
        {"the information window over the totals", {}, {KeyF6, KeyF1, KeyEnter, KeyF6}, {KeyPageDown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screens[2];
        for (int withTotals = 0; withTotals < 2; ++withTotals) {
            ViewerRun run(SmallDatabase().layout);
            run.WritePages(PageFileBytes(SmallDatabase().pages));
            run.Keys(c.before);
            if (withTotals == 1) run.Keys(c.keys);
            run.Keys(c.after);
            EXPECT_FALSE(run.Returns());
            screens[withTotals] = run.console.screen;
        }
        std::string where;
        EXPECT_TRUE(SameScreen(screens[1], screens[0], where)) << where;
    }
}

// The window closed with Esc leaves the totals as they were, the cursor
// where it stood.
TEST(TotalsScreen, EscInTheListLeavesTheTotalsAsTheyWere) {
    Screen screens[2];
    for (int withList = 0; withList < 2; ++withList) {
        ViewerRun run(SmallDatabase().layout);
        run.WritePages(PageFileBytes(SmallDatabase().pages));
        run.Keys({KeyF6, KeyDown, KeyRight});
        if (withList == 1) run.Keys({KeyEnter, KeyPageDown, KeyUp, KeyEsc});
        EXPECT_FALSE(run.Returns());
        screens[withList] = run.console.screen;
    }
    std::string where;
    EXPECT_TRUE(SameScreen(screens[1], screens[0], where)) << where;
}

// The cursor moves a cell at a time and stops at the grid's edges.
TEST(TotalsScreen, ArrowsMoveTheCursorOverTheCellsWithinTheGrid) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int row;        // screen row of the markers
        int columns[2];
    } cases[] = {
        {"no key", {}, 2, {6, 10}},
        {"Right", {KeyRight}, 2, {10, 14}},
        {"Right to the last column", {KeyRight, KeyRight}, 2, {14, 18}},
        {"Right past the last column", {KeyRight, KeyRight, KeyRight}, 2, {14, 18}},
        {"Left past the first column", {KeyRight, KeyLeft, KeyLeft}, 2, {6, 10}},
        {"Down", {KeyDown}, 3, {6, 10}},
        {"Down past the last row", {KeyDown, KeyDown, KeyDown, KeyRight}, 4, {10, 14}},
        {"Up past the first row", {KeyDown, KeyUp, KeyUp}, 2, {6, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(SmallDatabase().layout);
        run.WritePages(PageFileBytes(SmallDatabase().pages));
        run.Keys({KeyF6});
        run.Keys(c.keys);
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(StarsOnTheTotals(run), 2);
        for (int column : c.columns) EXPECT_EQ(run.Row(c.row)[static_cast<std::size_t>(column - 1)], '*') << column;
        // The counts are all still there.
        EXPECT_EQ(run.Row(2)[8], '3');
        EXPECT_EQ(run.Row(3)[12], '1');
        EXPECT_EQ(run.Row(4)[16], '1');
    }
}

// Grids that reach column 80: a marker there, right of the grid, goes when
// the cursor moves on.
TEST(TotalsScreen, TheMarkersLeaveNothingBehindOnAFullRow) {
    const struct {
        int rowTitleWidth;
        int columnWidth;
    } cases[] = {{4, 1}, {10, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.columnWidth));
        ViewerRun run(TestLayout(17, c.rowTitleWidth, 100, c.columnWidth));
        ASSERT_EQ(EndColumn(run.layout, ScreenOfColumn(run.layout, 1)), 80);
        run.WritePages(PageFileBytes({TestPage(run.layout, "A", "B", {{1, 1}, {2, 2}})}));
        run.Keys({KeyF6, KeyDown, KeyRight, KeyDown, KeyRight, KeyRight, KeyUp});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(StarsOnTheTotals(run), 2);
    }
}

// Enter lists the pages that mark the cell under the cursor; Enter on one
// shows it in the viewer, on the column screen of the cell.
TEST(TotalsScreen, EnterListsThePagesOfTheCellAndShowsTheOneChosen) {
    ViewerRun run(SmallDatabase().layout);
    run.WritePages(PageFileBytes(SmallDatabase().pages));
    Screen list;
    run.beforeKey[3] = [&run, &list] { list = run.console.screen; };
    run.Keys({KeyF6, KeyEnter, KeyDown, KeyDown, KeyEnter});
    EXPECT_FALSE(run.Returns());

    EXPECT_EQ(BodyText(list, 3), FitField(" 3 pages mark R1 / A", 55));
    EXPECT_EQ(BodyText(list, 4), ListLine(1, "SMITH, J", "SALES"));
    EXPECT_EQ(BodyText(list, 5), ListLine(2, "LEE, A", "FARM"));
    EXPECT_EQ(BodyText(list, 6), ListLine(3, "SMITH, J", "SHOP"));
    for (int row = 7; row <= 12; ++row) EXPECT_EQ(BodyText(list, row), std::string(55, ' ')) << "row " << row;
    std::string hint;
    for (int column = 10; column <= 64; ++column) hint += static_cast<char>(ReadScreenChar(list, 13, column));
    EXPECT_EQ(hint, std::string(WhoHint));
    EXPECT_EQ(ReadScreenColour(list, 13, 20), 14 + 16 * 7) << "the keys in yellow, as the information window's";
    EXPECT_EQ(ReadScreenColour(list, 4, 20), ChosenAttribute) << "the first page chosen";
    EXPECT_EQ(ReadScreenColour(list, 5, 20), BodyAttribute);

    // The third page, SMITH, J of SHOP, shown as the viewer shows a page.
    EXPECT_EQ(run.Row(24).substr(0, 23), "Record 3 of 3   page 1 ");
    EXPECT_EQ(run.Row(5), RowOf({{1, "SMITH, J"}, {28, "SHOP"}}));
    EXPECT_EQ(run.Row(2), RowOf({{1, "R1"}, {7, "@"}}));
    EXPECT_EQ(run.Row(4), RowOf({{1, "R3"}, {15, "@"}}));
    EXPECT_NE(run.Row(21).find("down/up through database"), std::string::npos) << "the viewer's help is back";
    EXPECT_EQ(run.page.name, FitField("SMITH, J", NameWidth));
    EXPECT_EQ(run.script.buzzes, 0);
}

// A cell no page marks has nothing to list: the error tone, and the totals
// stay.
TEST(TotalsScreen, EnterOnACellNoPageMarksSoundsTheTone) {
    ViewerRun run(SmallDatabase().layout);
    run.WritePages(PageFileBytes(SmallDatabase().pages));
    run.Keys({KeyF6, KeyRight, KeyEnter});
    EXPECT_FALSE(run.Returns());
    EXPECT_EQ(run.script.buzzes, 1);
    EXPECT_NE(ReadScreenColour(run.console.screen, 4, 20), BodyAttribute) << "no window";
    EXPECT_EQ(run.Row(5), RowOf({{1, "TOTALS"}}));
}

// 25 pages P1 ... P25 mark cell (1, 1): nine lines show at a time.
TEST(TotalsScreen, ListKeysChooseThePageThatEnterShows) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int topShown;  // the page on the first line when Enter is pressed
        int chosen;
    } cases[] = {
        {"no key", {}, 1, 1},
        {"Down", {KeyDown}, 1, 2},
        {"Down, Down, Up", {KeyDown, KeyDown, KeyUp}, 1, 2},
        {"Up on the first", {KeyUp}, 1, 1},
        {"Down past the ninth line", std::vector<std::string>(9, KeyDown), 2, 10},
        {"Page Down", {KeyPageDown}, 10, 10},
        {"Page Down twice", {KeyPageDown, KeyPageDown}, 17, 19},
        {"Page Down past the end", {KeyPageDown, KeyPageDown, KeyPageDown}, 17, 25},
        {"Down past the last", std::vector<std::string>(30, KeyDown), 17, 25},
        {"Page Down, Page Up", {KeyPageDown, KeyPageUp}, 1, 1},
        {"Page Up on the first", {KeyDown, KeyPageUp}, 1, 1},
        {"other keys", {"x", KeyF5, KeyLeft, KeyF6, KeyTab}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(SmallDatabase().layout);
        std::vector<PageRecord> pages;
        for (int n = 1; n <= 25; ++n) pages.push_back(TestPage(run.layout, "P" + std::to_string(n), "D", {{1, 1}}));
        run.WritePages(PageFileBytes(pages));
        Screen list;
        const int enter = 3 + static_cast<int>(c.keys.size());
        run.beforeKey[enter] = [&run, &list] { list = run.console.screen; };
        run.Keys({KeyF6, KeyEnter});
        run.Keys(c.keys);
        run.Keys({KeyEnter});
        EXPECT_FALSE(run.Returns());

        EXPECT_EQ(BodyText(list, 4), ListLine(c.topShown, "P" + std::to_string(c.topShown), "D"));
        const int chosenRow = 4 + c.chosen - c.topShown;
        EXPECT_EQ(ReadScreenColour(list, chosenRow, 20), ChosenAttribute);
        EXPECT_EQ(BodyText(list, chosenRow), ListLine(c.chosen, "P" + std::to_string(c.chosen), "D"));
        const std::string indicator = "Record " + std::to_string(c.chosen) + " of 25   page 1 ";
        EXPECT_EQ(run.Row(24).substr(0, indicator.size()), indicator);
        EXPECT_EQ(run.page.name, FitField("P" + std::to_string(c.chosen), NameWidth));
    }
}

// 17 rows by 100 columns: width 1 beside row titles of 4 (76 columns a
// screen), and width 35 beside row titles of 10 (two a screen). The cursor
// goes to cell (17, 100) on the last column screen; the page chosen there is
// shown on that column screen.
TEST(TotalsScreen, TheLargestGridsAtWidthsOneAndThirtyFive) {
    const struct {
        const char* name;
        int rowTitleWidth;
        int columnWidth;
        int lastScreen;
    } cases[] = {{"width 1", 4, 1, 2}, {"width 35", 10, 35, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(TestLayout(17, c.rowTitleWidth, 100, c.columnWidth));
        std::vector<PageRecord> pages;
        for (int n = 1; n <= 8; ++n) {
            std::vector<std::pair<int, int>> marks{{1, 1}};
            if (n % 2 == 0) marks.push_back({17, 100});
            if (n <= 2) marks.push_back({17, 99});
            pages.push_back(TestPage(run.layout, "N" + std::to_string(n), "D", marks));
        }
        run.WritePages(PageFileBytes(pages));
        Screen totals;
        run.beforeKey[2 + 99 + 16] = [&run, &totals] { totals = run.console.screen; };
        run.Keys({KeyF6});
        run.Keys(std::vector<std::string>(99, KeyRight));
        run.Keys(std::vector<std::string>(16, KeyDown));
        run.Keys({KeyEnter, KeyDown, KeyDown, KeyEnter});
        EXPECT_FALSE(run.Returns());

        const ColumnScreen last = ScreenOfColumn(run.layout, 100);
        ASSERT_EQ(last.number, c.lastScreen);
        // Row 18 of the totals: 2 of 8 at column 99, 4 of 8 at column 100.
        const std::string row = ScreenRowText(totals, 18);
        if (c.columnWidth == 1) {
            EXPECT_EQ(ReadScreenChar(totals, 18, MarkColumn(run.layout, 99)), 176) << "a quarter: light shade";
            EXPECT_EQ(ReadScreenChar(totals, 18, MarkColumn(run.layout, 100)), 177) << "a half: medium shade";
            EXPECT_EQ(ReadScreenChar(totals, 1, MarkColumn(run.layout, 100)), '*');
        } else {
            // Column 99's block from column 10, column 100's from 45: the
            // count in the block's last column.
            EXPECT_EQ(row.substr(10, 34), std::string(33, ' ') + "2");
            EXPECT_EQ(row.substr(45, 34), std::string(33, ' ') + "4");
            EXPECT_EQ(ReadScreenChar(totals, 18, BlockStart(run.layout, 100)), '*');
        }
        EXPECT_EQ(ReadScreenChar(totals, 18, EndColumn(run.layout, last)), '*');
        EXPECT_EQ(ReadScreenColour(totals, 18, EndColumn(run.layout, last)), MarkerAttribute);

        // Pages 2, 4, 6 and 8 mark (17, 100): the third is page 6.
        EXPECT_EQ(run.Row(24).substr(0, 21 + std::to_string(c.lastScreen).size()),
                  "Record 6 of 8   page " + std::to_string(c.lastScreen));
        EXPECT_EQ(run.Row(19).substr(0, 2), "N6");
        EXPECT_EQ(ReadScreenChar(run.console.screen, 18, MarkColumn(run.layout, 100)), MarkCharacter);
    }
}

// The totals read the page file only: its bytes and its time stay.
TEST(TotalsScreen, NeverWritesThePageFile) {
    ViewerRun run(SmallDatabase().layout);
    const std::string bytes = PageFileBytes(SmallDatabase().pages);
    run.WritePages(bytes);
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, TestPageFileName, past, 0), 0);
    run.Keys({KeyF6, KeyRight, KeyEnter, KeyLeft, KeyEnter, KeyDown, KeyPageDown, KeyEnter, KeyF6, KeyF6, KeyEsc});
    ASSERT_TRUE(run.Returns());
    EXPECT_EQ(ReadFile(TestPageFileName), bytes);
    struct stat status {};
    ASSERT_EQ(stat(TestPageFileName, &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{TestPageFileName});
}

// Back in the viewer from a page chosen in the list of cell (2, 3), F6
// opens the totals on that cell again, and Enter its list on that page's
// line. Left by Esc, or opened afresh, they start at the first cell of the
// column screen, and the list at its first line.
TEST(TotalsScreen, BackFromAListedPageTheTotalsAndTheListOpenWhereTheyWereLeft) {
    const DatabaseLayout layout = TestLayout(3, 6, 3, 4);
    std::vector<PageRecord> pages;
    for (int n = 1; n <= 4; ++n) pages.push_back(TestPage(layout, "P" + std::to_string(n), "D", {{1, 1}, {2, 3}}));
    // Cell (2, 3)'s block starts at column 14, cell (1, 1)'s at 6; the
    // totals' stars stand either side of its count.
    const std::vector<std::string> toCell23AndPage3 = {KeyF6,  KeyDown, KeyRight, KeyRight,
                                                       KeyEnter, KeyDown, KeyDown, KeyEnter};
    const struct {
        const char* what;
        std::vector<std::string> between;  // in the viewer, back from page 3
        int starRow, starColumn;           // the totals' left star after F6
        std::string heading;
        int chosen;  // the page chosen when the list opens
    } cases[] = {
        {"at once", {}, 3, 14, " 4 pages mark R2 / C3", 3},
        {"after moving through the pages", {KeyPageUp, KeyPageUp}, 3, 14, " 4 pages mark R2 / C3", 3},
        {"after the totals were left by Esc", {KeyF6, KeyEsc}, 2, 6, " 4 pages mark R1 / C1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(layout);
        run.WritePages(PageFileBytes(pages));
        run.Keys(toCell23AndPage3);
        run.Keys(c.between);
        const int f6 = static_cast<int>(toCell23AndPage3.size() + c.between.size()) + 1;
        Screen totals;
        Screen list;
        run.beforeKey[f6 + 1] = [&run, &totals] { totals = run.console.screen; };
        run.beforeKey[f6 + 2] = [&run, &list] { list = run.console.screen; };
        run.Keys({KeyF6, KeyEnter, "x"});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(ReadScreenChar(totals, c.starRow, c.starColumn), '*');
        EXPECT_EQ(ReadScreenChar(totals, c.starRow, c.starColumn + 4), '*');
        EXPECT_EQ(BodyText(list, 3), FitField(c.heading, 55));
        const int chosenRow = 3 + c.chosen;
        EXPECT_EQ(ReadScreenColour(list, chosenRow, 20), ChosenAttribute);
        EXPECT_EQ(BodyText(list, chosenRow), ListLine(c.chosen, "P" + std::to_string(c.chosen), "D"));
    }
}

}  // namespace
}  // namespace vrt
