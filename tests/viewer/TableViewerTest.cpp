#include "viewer/TableViewer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ViewerRun.h"
#include "grid/Notice.h"
#include "support/FindKeys.h"

namespace vrt {
namespace {

constexpr std::uint8_t HelpAttribute = 0 + 16 * 7;
constexpr std::uint8_t IndicatorAttribute = 15 + 16 * 1;
constexpr std::uint8_t WindowBodyAttribute = 0 + 16 * 7;

// The words of a row, in order.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::vector<std::string> Titles(int first, int last) {
    std::vector<std::string> titles;
    for (int column = first; column <= last; ++column) titles.push_back("C" + std::to_string(column));
    return titles;
}

// A row of blanks with the texts at their columns.
std::string RowOf(const std::vector<std::pair<int, std::string>>& texts) {
    std::string row(ScreenColumns, ' ');
    for (const auto& [column, text] : texts) row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return row;
}

int CountMarks(const std::string& row) { return static_cast<int>(std::count(row.begin(), row.end(), '@')); }

TEST(TableViewer, HelpLinesFillRows21To23InBlackOnGrey) {
    const std::string lines[] = {
        std::string(" Use cursor keys [") + '\x1b' + "][" + '\x1a' + "] to move sideways and [" + '\x19' + "][" +
            '\x18' + "] down/up through database.   ",
        " Press [F5] to save database as text file VRT.TXT for word processing/printing. ",
        " Press [Esc] to Exit Viewer.     [F1] for Information.  [F3] Find  [F6] Totals  ",
    };
    ViewerRun run(TestLayout(2, 4, 3, 4));
    run.WritePages(PageFileBytes({TestPage(run.layout, "A", "B")}));
    EXPECT_FALSE(run.Returns());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(lines[i].size(), 80u) << "help line " << i + 1;
        for (int column = 1; column <= 80; ++column) {
            SCOPED_TRACE("row " + std::to_string(21 + i) + " column " + std::to_string(column));
            const int expected = static_cast<unsigned char>(lines[i][column - 1]);
            EXPECT_EQ(ReadScreenChar(run.console.screen, 21 + i, column), expected);
            EXPECT_EQ(ReadScreenColour(run.console.screen, 21 + i, column), HelpAttribute);
        }
    }
}

// Three rows, three columns of 4 beside row titles of 6: one screen holds 18
// columns, so only these three are shown and nothing stands right of them.
TEST(TableViewer, ShowsTheFirstPageWithOnlyItsColumns) {
    ViewerRun run(TestLayout(3, 6, 3, 4, {"A", "BB", "CCC"}));
    run.WritePages(PageFileBytes({TestPage(run.layout, "SMITH, J", "SALES", {{1, 2}, {2, 1}, {2, 3}, {3, 3}}),
                                  TestPage(run.layout, "LEE, A", "FARM")}));
    SetColour(run.console.screen, 7, 0);
    ClearScreen(run.console.screen);
    EXPECT_FALSE(run.Returns());

    EXPECT_EQ(run.Row(1), RowOf({{7, "A"}, {11, "BB"}, {14, "CCC"}}));
    // Marks stand at the second column of each block; on even rows the guide
    // dots run from the row title width to one short of the grid's end,
    // broken where a cell has no mark.
    EXPECT_EQ(run.Row(2), RowOf({{1, "R1"}, {11, "@"}}));
    EXPECT_EQ(run.Row(3), RowOf({{1, "R2"}, {6, ".@... ...@."}}));
    EXPECT_EQ(run.Row(4), RowOf({{1, "R3"}, {15, "@"}}));
    EXPECT_EQ(run.Row(5), RowOf({{1, "SMITH, J"}, {28, "SALES"}}));
    EXPECT_EQ(run.Row(6), RowOf({{2, "LAST, FIRST NAME"}, {29, "DEPARTMENT"}}));
    for (int row = 7; row <= 20; ++row) EXPECT_EQ(run.Row(row), RowOf({})) << "row " << row;
    EXPECT_EQ(run.Row(24).substr(0, NoticeColumn - 1),
              RowOf({{1, "Record 1 of 2   page 1 "}}).substr(0, NoticeColumn - 1));
    EXPECT_EQ(run.Row(25), RowOf({}));
    for (int column = 1; column <= 23; ++column) {
        EXPECT_EQ(ReadScreenColour(run.console.screen, 24, column), IndicatorAttribute) << "column " << column;
    }
    EXPECT_EQ(CurrentAttribute(run.console.screen), 7) << "colours after the indicator";
}

// 25 columns of 7 beside titles of 10: ten columns a screen. Every cell of
// row 1 is marked, so its marks count the columns shown.
TEST(TableViewer, SidewaysMovesAScreenAtATimeAndBlanksWhatTheLastOneLeaves) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int first;
        int last;
        int columnScreen;
    } cases[] = {
        {"no key", {}, 1, 10, 1},
        {"Right", {KeyRight}, 11, 20, 2},
        {"Right, Right", {KeyRight, KeyRight}, 21, 25, 3},
        {"Right past the last screen", {KeyRight, KeyRight, KeyRight}, 21, 25, 3},
        {"Right three times, Left", {KeyRight, KeyRight, KeyRight, KeyLeft}, 11, 20, 2},
        {"Left past the first screen", {KeyRight, KeyLeft, KeyLeft}, 1, 10, 1},
        {"Left on the first screen", {KeyLeft}, 1, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(TestLayout(2, 10, 25, 7));
        std::vector<std::pair<int, int>> marks;
        for (int column = 1; column <= 25; ++column) marks.push_back({1, column});
        run.WritePages(PageFileBytes({TestPage(run.layout, "A", "B", marks)}));
        run.Keys(c.keys);
        EXPECT_FALSE(run.Returns());

        const int end = 10 + (c.last - c.first + 1) * 7;  // the first column right of the grid
        EXPECT_EQ(Words(run.Row(1)), Titles(c.first, c.last));
        EXPECT_EQ(CountMarks(run.Row(2)), c.last - c.first + 1);
        for (int row : {1, 2}) EXPECT_EQ(run.Row(row).substr(end - 1), std::string(81 - end, ' ')) << "row " << row;
        // Row 3 is an even grid row: its guide dots end one column short of the grid's end.
        EXPECT_EQ(run.Row(3).substr(end - 3), "." + std::string(82 - end, ' '));
        EXPECT_EQ(run.Row(24).substr(0, 23), "Record 1 of 1   page " + std::to_string(c.columnScreen) + " ");
    }
}

// Three pages; before a chosen key is read the test rewrites a record on
// disk, so what the screen shows tells whether the viewer read it again.
TEST(TableViewer, PagingStopsAtBothEndsAndReadsTheLastPageAgain) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
        int changedKey;     // before this key is read ...
        int changedRecord;  // ... this record gets the name CHANGED
        std::string nameShown;
        int pageShown;
    } cases[] = {
        {"Page Down", {KeyPageDown}, 0, 0, "TWO", 2},
        {"Down twice", {KeyDown, KeyDown}, 0, 0, "THREE", 3},
        {"Down on the last page", {KeyDown, KeyDown, KeyDown}, 3, 3, "CHANGED", 3},
        {"Page Down on the last page", {KeyDown, KeyDown, KeyPageDown}, 3, 3, "CHANGED", 3},
        {"Up", {KeyDown, KeyDown, KeyUp}, 0, 0, "TWO", 2},
        {"Page Up to the first", {KeyDown, KeyPageUp}, 0, 0, "ONE", 1},
        {"Up on the first page", {KeyUp}, 1, 1, "ONE", 1},
        {"Page Up on the first page", {KeyDown, KeyUp, KeyPageUp}, 3, 1, "ONE", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(TestLayout(1, 4, 2, 4));
        run.WritePages(PageFileBytes({TestPage(run.layout, "ONE", "D"), TestPage(run.layout, "TWO", "D"),
                                      TestPage(run.layout, "THREE", "D")}));
        if (c.changedKey != 0) {
            run.beforeKey[c.changedKey] = [&run, record = c.changedRecord] {
                run.RewriteRecord(record, TestPage(run.layout, "CHANGED", "D"));
            };
        }
        run.Keys(c.keys);
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(Words(run.Row(3)), (std::vector<std::string>{c.nameShown, "D"}));
        EXPECT_EQ(run.Row(24).substr(0, 23), "Record " + std::to_string(c.pageShown) + " of 3   page 1 ");
    }
}

// Keys that arrive at the same moment are all waiting at one poll: each is
// taken, in order.
TEST(TableViewer, KeysThatArriveTogetherAreEachTakenInOrder) {
    const struct {
        std::vector<std::string> keys;
        std::string nameShown;
        int pageShown;
    } cases[] = {
        {{KeyDown, KeyDown}, "THREE", 3},
        {{KeyPageDown, KeyPageDown, KeyUp}, "TWO", 2},
        {{KeyDown, KeyDown, KeyDown, KeyPageUp, KeyPageUp}, "ONE", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameShown);
        ViewerRun run(TestLayout(1, 4, 2, 4));
        run.WritePages(PageFileBytes({TestPage(run.layout, "ONE", "D"), TestPage(run.layout, "TWO", "D"),
                                      TestPage(run.layout, "THREE", "D")}));
        Type(run.script, c.keys[0]);
        for (std::size_t i = 1; i < c.keys.size(); ++i) Type(run.script, c.keys[i], 0);
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(Words(run.Row(3)), (std::vector<std::string>{c.nameShown, "D"}));
        EXPECT_EQ(run.Row(24).substr(0, 23), "Record " + std::to_string(c.pageShown) + " of 3   page 1 ");
        EXPECT_EQ(run.script.keysDiscarded, 0);
    }
}

// The row is filled first, as a row the main loop left would be: the
// indicator writes over it without blanking, and a longer indicator drawn
// before leaves its last cell when a shorter one follows.
TEST(TableViewer, IndicatorWritesOverTheRowWithoutBlankingIt) {
    ViewerRun run(TestLayout(1, 4, 2, 4));
    std::vector<PageRecord> pages;
    for (int n = 1; n <= 10; ++n) pages.push_back(TestPage(run.layout, "P" + std::to_string(n), "D"));
    run.WritePages(PageFileBytes(pages));
    SetColour(run.console.screen, 12, 3);
    MoveCursor(run.console.screen, 24, 1);
    WriteText(run.console.screen, std::string(43, 'Z'));
    run.Keys(std::vector<std::string>(9, KeyPageDown));
    run.Keys({KeyPageUp});
    EXPECT_FALSE(run.Returns());

    const std::string shorter = "Record 9 of 10   page 1 ";
    EXPECT_EQ(run.Row(24).substr(0, 43), shorter + " " + std::string(43 - 25, 'Z'));
    EXPECT_EQ(ReadScreenColour(run.console.screen, 24, 25), IndicatorAttribute) << "the cell the longer one left";
    EXPECT_EQ(ReadScreenColour(run.console.screen, 24, 26), 12 + 16 * 3);
}

TEST(TableViewer, FirstAndTheLetterHOpenTheInformationWindowButUpDoesNot) {
    const struct {
        const char* name;
        std::string key;
        bool opens;
    } cases[] = {
        {"F1", KeyF1, true},
        {"h", "h", true},
        {"H", "H", true},
        {"Up (0 and H)", KeyUp, false},
        {"j", "j", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(TestLayout(12, 4, 2, 4));
        run.WritePages(PageFileBytes({TestPage(run.layout, "A", "B")}));
        run.Keys({c.key});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(ReadScreenColour(run.console.screen, 8, 30) == WindowBodyAttribute, c.opens);
    }
}

TEST(TableViewer, ClosedInformationWindowLeavesTheScreenAsItWas) {
    Screen before;
    for (const bool withWindow : {false, true}) {
        ViewerRun run(TestLayout(12, 4, 20, 4));
        run.WritePages(PageFileBytes({TestPage(run.layout, "A", "B", {{3, 5}, {4, 6}})}));
        run.Keys({KeyRight});
        if (withWindow) run.Keys({"h", KeyEnter});
        EXPECT_FALSE(run.Returns());
        if (!withWindow) {
            before = run.console.screen;
            continue;
        }
        for (int row = 1; row <= ScreenRows; ++row)
            for (int column = 1; column <= ScreenColumns; ++column)
                ASSERT_EQ(CellAt(run.console.screen, row, column), CellAt(before, row, column))
                    << "row " << row << " column " << column;
    }
}

// Every key the viewer knows, and some it does not, then Esc: the page file
// keeps its bytes and its time, and the page buffer holds the page shown.
TEST(TableViewer, NeverWritesThePageFileAndReturnsOnEscWithThePageShown) {
    ViewerRun run(TestLayout(3, 4, 30, 4));
    const std::string bytes = PageFileBytes({TestPage(run.layout, "ONE", "D", {{1, 1}}),
                                             TestPage(run.layout, "TWO", "D", {{2, 25}}),
                                             TestPage(run.layout, "THREE", "D")});
    run.WritePages(bytes);
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, TestPageFileName, past, 0), 0);
    run.Keys({KeyDown, KeyPageDown, KeyPageDown, KeyUp, KeyPageUp, KeyRight, KeyLeft, KeyF1, KeyF1, "h", KeyEnter,
              KeyF5});
    Pause(run.script, 1500);  // the export holds for a second
    run.Keys({KeyInsert, KeyDelete, KeyTab, KeyEnter, KeyBackspace, "x", " ", KeyDown, KeyEsc});
    ASSERT_TRUE(run.Returns());

    EXPECT_EQ(ReadFile(TestPageFileName), bytes);
    struct stat status {};
    ASSERT_EQ(stat(TestPageFileName, &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, past[1].tv_sec);
    EXPECT_EQ(status.st_mtim.tv_nsec, 0);
    EXPECT_EQ(run.page.name, FitField("TWO", NameWidth));
    EXPECT_EQ(run.Row(24).substr(0, 23), "Record 2 of 3   page 1 ");
    EXPECT_TRUE(run.script.keys.empty());
}

// Another window puts a new page file in place of the open one by a rename
// (or deletes it, or makes one where there was none) just before a key: the
// viewer reads the new file and counts its pages, the current page kept
// within them. Pages of the old file are OLD1, OLD2, ..., of the new NEW1, ...
TEST(TableViewer, FollowsAPageFileReplacedByARename) {
    constexpr int Deleted = -1;
    const struct {
        const char* what;
        int oldPages;  // 0: no page file when the viewer starts
        int newPages;
        std::vector<std::string> keys;  // the file is replaced before the last one
        std::string nameShown;          // "" for an empty page
        int pageShown;
        int pageCount;
    } cases[] = {
        {"more pages, Down", 3, 5, {KeyDown, KeyDown}, "NEW3", 3, 5},
        {"more pages, Page Down on what was the last", 2, 4, {KeyDown, KeyPageDown}, "NEW3", 3, 4},
        {"fewer pages, Down beyond the new count", 5, 2, {KeyDown, KeyDown, KeyDown, KeyDown, KeyDown}, "NEW2", 2, 2},
        {"fewer pages, Up beyond the new count", 5, 2, {KeyDown, KeyDown, KeyDown, KeyDown, KeyUp}, "NEW2", 2, 2},
        {"fewer pages, Page Up within them", 5, 4, {KeyDown, KeyDown, KeyDown, KeyPageUp}, "NEW3", 3, 4},
        {"Up on the first page reads the new first", 2, 3, {KeyUp}, "NEW1", 1, 3},
        {"deleted", 3, Deleted, {KeyDown, KeyDown}, "", 1, 1},
        {"made where there was none", 0, 3, {KeyDown}, "NEW2", 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 4, 2, 4));
        if (c.oldPages > 0) {
            run.WritePages(NumberedPages(run.layout, "OLD", c.oldPages));
        } else {
            run.OpenForViewing();
        }
        run.beforeKey[static_cast<int>(c.keys.size())] = [&run, &c] {
            if (c.newPages == Deleted) {
                ASSERT_EQ(unlink(TestPageFileName), 0);
            } else {
                run.ReplacePages(NumberedPages(run.layout, "NEW", c.newPages));
            }
        };
        run.Keys(c.keys);
        EXPECT_FALSE(run.Returns());

        const std::vector<std::string> expected =
            c.nameShown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.nameShown, "D"};
        EXPECT_EQ(Words(run.Row(3)), expected);
        EXPECT_EQ(run.Row(24).substr(0, 23), "Record " + std::to_string(c.pageShown) + " of " +
                                                 std::to_string(c.pageCount) + "   page 1 ");
        EXPECT_EQ(run.Row(25), RowOf({}));
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

// The page file's name comes to lead to a link or a pipe: the viewer shows
// an empty file and says why once, with the tone, however many keys follow;
// once a regular file is back it is shown and the reason goes from row 25.
TEST(TableViewer, APageFileReplacedByALinkOrAPipeIsShownEmptyAndSaysWhy) {
    const struct {
        const char* what;
        std::function<void()> replace;
        std::string reason;
    } cases[] = {
        {"a symbolic link to a page file",
         [] {
             std::filesystem::create_symlink("OTHER.@#@", "LINK");
             ASSERT_EQ(std::rename("LINK", TestPageFileName), 0);
         },
         "a symbolic link"},
        {"a pipe",
         [] {
             ASSERT_EQ(mkfifo("PIPE", 0644), 0);
             ASSERT_EQ(std::rename("PIPE", TestPageFileName), 0);
         },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 4, 2, 4));
        run.WritePages(NumberedPages(run.layout, "OLD", 3));
        WriteFile("OTHER.@#@", NumberedPages(run.layout, "LINKED", 4));
        std::vector<std::string> seen;  // the name row and row 25 before the file is good again
        run.beforeKey[2] = c.replace;
        run.beforeKey[5] = [&run, &seen] {
            seen = {run.Row(3), run.Row(24).substr(0, 23), run.Row(25)};
            run.ReplacePages(NumberedPages(run.layout, "NEW", 3));
        };
        run.Keys({KeyDown, KeyDown, KeyDown, KeyUp, KeyDown});
        EXPECT_FALSE(run.Returns());

        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(Words(seen[0]), std::vector<std::string>{});
        EXPECT_EQ(seen[1], "Record 1 of 1   page 1 ");
        const std::string line = "Cannot use " + std::string(TestPageFileName) + ": " + c.reason;
        EXPECT_EQ(seen[2], line + std::string(ScreenColumns - line.size(), ' '));
        EXPECT_EQ(run.script.buzzes, 1);
        EXPECT_EQ(Words(run.Row(3)), (std::vector<std::string>{"NEW2", "D"}));
        EXPECT_EQ(run.Row(24).substr(0, 23), "Record 2 of 3   page 1 ");
        EXPECT_EQ(run.Row(25), RowOf({}));
        EXPECT_EQ(ReadFile("OTHER.@#@"), NumberedPages(run.layout, "LINKED", 4));
    }
}

// Without a page file the viewer shows one empty page, and neither paging
// nor the export makes the file.
TEST(TableViewer, NeverCreatesAMissingPageFile) {
    ViewerRun run(TestLayout(1, 4, 2, 4));
    run.OpenForViewing();
    run.Keys({KeyDown, KeyPageDown, KeyUp, KeyPageUp, KeyF5});
    Pause(run.script, 1500);
    run.Keys({KeyDown, KeyEsc});
    ASSERT_TRUE(run.Returns());

    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"VRT.TXT"});
    EXPECT_EQ(ReadFile("VRT.TXT"), "     C1  C2 \r\nR1          \r\n - \r\n\r\n");
    EXPECT_EQ(Words(run.Row(3)), std::vector<std::string>{});
    EXPECT_EQ(run.Row(24).substr(0, 23), "Record 1 of 1   page 1 ");
    EXPECT_EQ(run.Row(25), RowOf({}));
}

// ---- find ------------------------------------------------------------------

// Page n marks the cells of grid row 1 whose column is n modulo 5, so that
// the marks shown tell the pages apart on every column screen.
bool MarkedOnPage(long long n, int column) { return column % 5 == n % 5; }

std::string Pages(const DatabaseLayout& layout, const std::vector<std::pair<std::string, std::string>>& pages) {
    std::vector<PageRecord> records;
    for (const auto& [name, department] : pages) {
        std::vector<std::pair<int, int>> marks;
        for (int column = 1; column <= layout.columnCount; ++column) {
            if (MarkedOnPage(static_cast<long long>(records.size()) + 1, column)) marks.push_back({1, column});
        }
        records.push_back(TestPage(layout, name, department, marks));
    }
    return PageFileBytes(records);
}

TEST(TableViewer, FindShowsThePageOfANumberOrOfAText) {
    const std::vector<std::pair<std::string, std::string>> five = {
        {"SMITH, J", "SALES"}, {"MILLER, A", "FARM"}, {"LEE, B", "SALES"}, {"NOVAK, C", "FARM"}, {"MILLER, D", "OPS"}};
    const struct {
        const char* name;
        DatabaseLayout layout;
        std::vector<std::pair<std::string, std::string>> pages;  // none: no page file at all
        std::vector<std::string> keys;
        std::string indicator;
        std::string shownName;
        std::string row25;
    } cases[] = {
        {"no page file, page 1", TestLayout(2, 4, 3, 4), {}, Find("1"), "Record 1 of 1   page 1", "      ", ""},
        {"no page file, a text", TestLayout(2, 4, 3, 4), {}, Find("ann"), "Record 1 of 1   page 1", "      ",
         "No name or department holds \"ann\""},
        {"one page", TestLayout(2, 4, 3, 4), {{"ANN", "X"}}, Find("ann"), "Record 1 of 1   page 1", "ANN   ", ""},
        {"17 x 100 of width 1, by number", TestLayout(17, 4, 100, 1), five, Find("5"), "Record 5 of 5   page 1",
         "MILLER, D", ""},
        {"17 x 100 of width 1, a column screen kept", TestLayout(17, 4, 100, 1), five,
         Then({KeyRight}, Find("novak")), "Record 4 of 5   page 2", "NOVAK, C", ""},
        {"17 x 100 of width 35, by department", TestLayout(17, 43, 100, 35), five, Find("farm"),
         "Record 2 of 5   page 1", "MILLER, A", ""},
        {"17 x 100 of width 35, a column screen kept", TestLayout(17, 43, 100, 35), five,
         Then({KeyRight, KeyRight}, Find("4")), "Record 4 of 5   page 3", "NOVAK, C", ""},
        {"Ctrl+F", TestLayout(2, 4, 3, 4), five, Find("ops", KeyEnter, KeyCtrlF), "Record 5 of 5   page 1",
         "MILLER, D", ""},
        {"repeated, round", TestLayout(2, 4, 3, 4), five, Then(Then(Find("miller"), Find("")), Find("")),
         "Record 2 of 5   page 1", "MILLER, A", ""},
        {"Esc", TestLayout(2, 4, 3, 4), five, Then({KeyDown}, Find("lee", KeyEsc)), "Record 2 of 5   page 1",
         "MILLER, A", ""},
        {"not found", TestLayout(2, 4, 3, 4), five, Then({KeyDown}, Find("jones")), "Record 2 of 5   page 1",
         "MILLER, A", "No name or department holds \"jones\""},
        {"then Page Down", TestLayout(2, 4, 3, 4), five, Then(Find("lee"), {KeyPageDown}), "Record 4 of 5   page 1",
         "NOVAK, C", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(c.layout);
        const std::string bytes = Pages(c.layout, c.pages);
        if (c.pages.empty()) {
            run.OpenForViewing();
        } else {
            run.WritePages(bytes);
        }
        run.Keys(Then(c.keys, {KeyEsc}));
        ASSERT_TRUE(run.Returns());
        EXPECT_EQ(run.Row(24).substr(0, c.indicator.size()), c.indicator);
        EXPECT_EQ(run.Row(24).substr(NoticeColumn - 1), " vrt - grids of people, page by page ");
        EXPECT_EQ(run.Row(c.layout.rowCount + 2).substr(0, c.shownName.size()), c.shownName);
        EXPECT_EQ(run.Row(25), RowOf({{1, c.row25}}));
        EXPECT_EQ(run.script.buzzes, c.row25.empty() ? 0 : 1);
        EXPECT_EQ(ZerosAsBlanks(run.page.name).substr(0, c.shownName.size()), c.shownName) << "the page kept";
        long long shownPage = 0;
        int columnScreen = 0;
        ASSERT_EQ(std::sscanf(c.indicator.c_str(), "Record %lld of %*d page %d", &shownPage, &columnScreen), 2);
        const int perScreen = ColumnsPerScreen(c.layout);
        int marks = 0;
        for (int column = (columnScreen - 1) * perScreen + 1;
             column <= std::min(columnScreen * perScreen, c.layout.columnCount); ++column) {
            marks += !c.pages.empty() && MarkedOnPage(shownPage, column);
        }
        EXPECT_EQ(CountMarks(run.Row(2)), marks) << "the marks of the page shown";
        EXPECT_EQ(DirectoryNames(), c.pages.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{TestPageFileName})
            << "the viewer writes nothing";
        if (!c.pages.empty()) {
            EXPECT_EQ(ReadFile(TestPageFileName), bytes);
        }
    }
}

// A page file put in place of the open one is searched as it is now.
TEST(TableViewer, FindLooksInAPageFileReplacedSince) {
    ViewerRun run(TestLayout(2, 4, 3, 4));
    run.WritePages(Pages(run.layout, {{"ANN", "A"}, {"BO", "B"}}));
    run.Keys(Then(Find("cy"), {KeyEsc}));
    run.beforeKey[1] = [&run] { run.ReplacePages(Pages(run.layout, {{"ANN", "A"}, {"BO", "B"}, {"CY", "C"}})); };
    ASSERT_TRUE(run.Returns());
    EXPECT_EQ(run.Row(24).substr(0, 13), "Record 3 of 3");
    EXPECT_EQ(run.Row(4).substr(0, 2), "CY");
    EXPECT_EQ(run.script.buzzes, 0);
}

}  // namespace
}  // namespace vrt

namespace vrt {
namespace {

// Another window's editor putting a page in or taking one out, entered in
// the journal as the editor enters it.
void EditElsewhere(const DatabaseLayout& layout, bool insert, long long n) {
    PageFile other;
    ASSERT_TRUE(OpenPageFile(other, TestPageFileName, layout.rowCount, layout.columnCount));
    ASSERT_TRUE(OpenJournal(other.journal, layout.parameterFileName, true));
    const FileResult result = insert ? InsertRecord(other, n, TestPage(layout, "NEW", "D")) : DeleteRecord(other, n);
    EXPECT_TRUE(result) << result.error;
    ClosePageFile(other);
}

// The viewer on page 3 of five keeps showing that page while another window
// puts pages in and takes them out; a page deleted under it is replaced by
// the one that took its place, and row 25 says so.
TEST(TableViewer, KeepsShowingThePageAsOtherWindowsPutPagesInAndTakeThemOut) {
    const struct {
        const char* what;
        bool insert;
        long long n;
        const char* nameShown;
        const char* indicator;
        std::string row25;
    } cases[] = {
        {"a page put in before it", true, 1, "P3", "Record 4 of 6", ""},
        {"a page put in after it", true, 4, "P3", "Record 3 of 6", ""},
        {"a page taken out before it", false, 2, "P3", "Record 2 of 4", ""},
        {"the page itself taken out", false, 3, "P4", "Record 3 of 4", "Page 3 (P3) was deleted in another window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 4, 2, 4));
        run.WritePages(NumberedPages(run.layout, "P", 5));
        run.beforeKey[3] = [&] { EditElsewhere(run.layout, c.insert, c.n); };
        run.Keys({KeyDown, KeyDown, KeyFilesChanged});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(Words(run.Row(3)), (std::vector<std::string>{c.nameShown, "D"}));
        EXPECT_EQ(run.Row(24).substr(0, 13), c.indicator);
        EXPECT_EQ(run.Row(25).substr(0, c.row25.size()), c.row25);
    }
}

}  // namespace
}  // namespace vrt
