/*
 * Drives the page editor through scripted keys and checks what it leaves on the 80-column screen
 * and in the bytes of the page file T.@#@. A test builds an EditorRun for a layout, may write the
 * page file, queues keys and calls Runs(), which gives true when Esc ended the editor and false
 * when the keys ran out while it was still editing. The beforeKey hook runs just before a key is
 * delivered, so a test can look at the screen or change the file between two keys. Expected files
 * are spelled out byte by byte, because blanks and zero bytes mean different things here.
 */
#include "editor/PageEditor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "EditorRun.h"
#include "grid/GridDrawing.h"
#include "support/FaultInjection.h"
#include "support/FindKeys.h"

namespace vrt {
namespace {

// Rows of the editor's screen for a layout of R rows.
constexpr int IndicatorRow = 24;

// The "page" in this text counts screens of columns, not records: "Record 1 of 1   page 2  " is
// the second column screen of the only record. The 24 characters include the trailing blanks, so
// expected texts must be padded to that length.
std::string Indicator(const EditorRun& run) { return run.Row(IndicatorRow).substr(0, 24); }

// 2 rows by 3 columns of width 4 from column 8: marks at 9, 13, 17; 61-byte records.
DatabaseLayout SmallLayout() { return MakeLayout(2, 8, 3, 4); }

// A record as the editor stores it; name and department stay zero bytes until Tab sets them.
std::string Record(const std::string& row1, const std::string& row2, const std::string& name = std::string(25, '\0'),
                   const std::string& department = std::string(30, '\0')) {
    // Nothing pads the parts, so the caller must give rows of three characters, a name of 25 and a
    // department of 30: 3 + 3 + 25 + 30 = 61 bytes.
    return row1 + row2 + name + department;
}

TEST(PageEditor, EntryOnAnEmptyPageFileShowsOneBlankPageAndLeavesTheFileEmpty) {
    EditorRun run(SmallLayout());
    run.Keys({KeyEsc});
    std::string cursorRow;
    // The row is taken while the editor still waits for Esc, so the cursor's stars are on it:
    // columns 8 and 10, either side of the mark position 9 of cell (1, 1).
    run.beforeKey = [&](const std::string&) { cursorRow = run.Row(2).substr(0, 20); };
    ASSERT_TRUE(run.Runs());
    EXPECT_EQ(cursorRow, "R1     * *          ");
    EXPECT_EQ(Indicator(run), "Record 1 of 1   page 1  ");
    EXPECT_EQ(run.Row(1).substr(7, 12), " 1   2   3  ");
    EXPECT_EQ(run.Row(3).substr(0, 20), "R2     . ... ... .  ");
    EXPECT_EQ(run.Row(4).substr(0, 57), std::string(57, ' '));
    EXPECT_EQ(run.Row(5).substr(0, 40), " LAST, FIRST NAME           DEPARTMENT  ");
    EXPECT_EQ(run.File(), "");
    EXPECT_FALSE(IsOpen(run.pageFile)) << "Esc closes the page file";
}

// The help lines as they always were, with the keys they had no words for
// named in their blank columns, in black on cyan.
TEST(PageEditor, HelpLinesFillRows21To23AndNameTheOtherKeysInTheirBlankColumns) {
    EditorRun run(SmallLayout());
    run.Keys({KeyEsc});
    ASSERT_TRUE(run.Runs());
    EXPECT_EQ(run.Row(21), " Move * * cursor with [arrow keys], Press [Enter] to select or unselect ? Ctrl+Z");
    EXPECT_EQ(run.Row(22), " Use [Page Up/Down] to move in database. [Insert/Delete] to insert/delete pages.");
    EXPECT_EQ(run.Row(23), " [Tab] to edit NAME and DEPARTMENT; [Esc] to Exit Editor.F2 F3[F1] InformationF4");
    // Colours are text attribute bytes, the background in the high four bits and the foreground in
    // the low four: 0x70 is black on grey, 0x0A bright green on black, 0x0E yellow on black and
    // 0x30 black on cyan. Row() gives the mark's character as '?', which is why column 73 is
    // checked again with Char().
    EXPECT_EQ(run.Colour(21, 1), 0x70);
    EXPECT_EQ(run.Colour(21, 7), 0x0A);
    EXPECT_EQ(run.Colour(21, 9), 0x0A);
    EXPECT_EQ(run.Colour(21, 10), 0x70);
    EXPECT_EQ(run.Char(21, 73), MarkCharacter);
    EXPECT_EQ(run.Colour(21, 73), 0x0E);
    EXPECT_EQ(run.Colour(21, 74), 0x70);
    EXPECT_EQ(run.Colour(22, 80), 0x70);
    EXPECT_EQ(run.Colour(23, 57), 0x70);
    EXPECT_EQ(run.Colour(23, 60), 0x70) << "a grey blank between F2 and F3";
    EXPECT_EQ(run.Colour(23, 63), 0x70);
    EXPECT_EQ(run.Colour(23, 78), 0x70);
    const struct {
        int row, column;
        std::string text;
    } named[] = {{21, 75, "Ctrl+Z"}, {23, 58, "F2"}, {23, 61, "F3"}, {23, 79, "F4"}};
    for (const auto& key : named) {
        // Screen columns count from 1 and string positions from 0, hence the column - 1. The inner
        // loop then checks the colour over the whole length of the key's name, so a name coloured
        // in part fails.
        EXPECT_EQ(run.Row(key.row).substr(static_cast<std::size_t>(key.column - 1), key.text.size()), key.text);
        for (int column = key.column; column < key.column + static_cast<int>(key.text.size()); ++column) {
            EXPECT_EQ(run.Colour(key.row, column), 0x30) << key.text << " at column " << column;
        }
    }
    EXPECT_EQ(run.Colour(24, 1), 0x1F) << "the indicator in white on blue";
}

TEST(PageEditor, EnterWritesTheMarkAtOnceAndAgainTakesItAway) {
    // The last case also shows the cursor stopping at the edge: four Rights from column 1 of three
    // end on column 3, which is marked, and one Left then gives column 2, so the row is "
    // \x02\x02". A mark taken away leaves a blank, not the zero byte of a page never written.
    const struct {
        std::vector<std::string> keys;
        std::string file;
    } cases[] = {
        {{KeyEnter}, Record("\x02  ", "   ")},
        {{KeyEnter, KeyEnter}, Record("   ", "   ")},
        {{KeyRight, KeyDown, KeyEnter}, Record("   ", " \x02 ")},
        {{KeyRight, KeyRight, KeyRight, KeyRight, KeyEnter, KeyLeft, KeyEnter}, Record(" \x02\x02", "   ")},
    };
    for (const auto& c : cases) {
        EditorRun run(SmallLayout());
        run.Keys(c.keys);
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), c.file) << c.keys.size() << " keys";
        EXPECT_TRUE(IsOpen(run.pageFile)) << "still editing";
    }
}

TEST(PageEditor, APageReadFromPastTheEndStoresOnlyTheShownColumns) {
    // Ten columns of width 17: columns 1 to 4 on the first column screen.
    EditorRun run(MakeLayout(1, 12, 10, 17));
    run.Keys({KeyEnter});
    EXPECT_FALSE(run.Runs());
    // The four columns on the screen are stored as a mark and three blanks, while columns 5 to 10
    // keep the zero bytes that a record past the end is read as: 4 + 6 + 55 = 65 bytes.
    EXPECT_EQ(run.File(), std::string("\x02   ") + std::string(6, '\0') + std::string(55, '\0'))
        << "hidden columns, name and department stay zero bytes";
}

TEST(PageEditor, MarksOfOtherColumnScreensKeepTheFilesBytes) {
    EditorRun run(MakeLayout(1, 12, 10, 17));
    // Letters stand in for cells here because no cell value equals them, so any byte that the
    // editor rewrites shows up in the comparison.
    WriteFile("T.@#@", std::string("abcdefghij") + std::string(55, 'n'));
    // Right four times reaches column 5, the first of the second column screen.
    run.Keys({KeyRight, KeyRight, KeyRight, KeyRight, KeyEnter});
    EXPECT_FALSE(run.Runs());
    // Enter turns the "e" of column 5 into a mark, and the whole column screen 5 to 8 is stored
    // with it, so "fgh", which are no marks, become blanks. Columns 1 to 4 and 9 to 10 are on
    // other screens and must keep "abcd" and "ij".
    EXPECT_EQ(run.File(), std::string("abcd\x02   ij") + std::string(55, 'n'));
    EXPECT_EQ(Indicator(run), "Record 1 of 1   page 2  ");
    EXPECT_EQ(run.Row(1).substr(11, 68), std::string(8, ' ') + "5" + std::string(16, ' ') + "6" + std::string(16, ' ') +
                                             "7" + std::string(16, ' ') + "8" + std::string(8, ' '));
}

TEST(PageEditor, RightAcrossAMultipleOfTheColumnsPerScreenMovesTheColumnScreen) {
    // With four columns to a screen, ten columns make the screens 1 to 4, 5 to 8 and 9 to 10.
    // Eight Rights reach column 9, the first place of screen 3, so the left star is at 19 as for
    // column 5; twelve stop at column 10, the second place, at 35. Four Rights and a Left come
    // back to column 4 on screen 1.
    const struct {
        int rights, lefts;
        std::string indicator;
        int markerColumn;  // left marker of the cursor, on screen row 2
    } cases[] = {
        {3, 0, "Record 1 of 1   page 1  ", 69},
        {4, 0, "Record 1 of 1   page 2  ", 19},
        {8, 0, "Record 1 of 1   page 3  ", 19},
        {12, 0, "Record 1 of 1   page 3  ", 35},  // stops at column 10
        {4, 1, "Record 1 of 1   page 1  ", 69},
    };
    for (const auto& c : cases) {
        EditorRun run(MakeLayout(1, 12, 10, 17));
        for (int i = 0; i < c.rights; ++i) run.Keys({KeyRight});
        for (int i = 0; i < c.lefts; ++i) run.Keys({KeyLeft});
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(Indicator(run), c.indicator) << c.rights << " right, " << c.lefts << " left";
        EXPECT_EQ(run.Char(2, c.markerColumn), '*') << c.rights << " right, " << c.lefts << " left";
        // The two stars stand two columns apart, with the cell's mark position between them.
        EXPECT_EQ(run.Char(2, c.markerColumn + 2), '*') << c.rights << " right, " << c.lefts << " left";
        EXPECT_EQ(run.File(), "") << "moving writes nothing";
    }
}

TEST(PageEditor, PageUpOnPageOneReadsNothingAndPageDownOnTheLastReadsItAgain) {
    const std::string page1 = Record("   ", "   ", FitField("ONE", 25));
    const std::string page2 = Record("   ", "   ", FitField("TWO", 25));
    const std::string changed = Record("\x02\x02\x02", "   ", FitField("CHANGED", 25));
    // The file is changed behind the editor's back just before the last key, so the name shown at
    // the end tells whether that key read the record again. Page Up on page 1 still shows "ONE",
    // while Page Down on the last page stays there and shows "CHANGED".
    const struct {
        std::vector<std::string> keys;
        std::string changedPage;  // which record is changed on disk just before the last key
        std::string name;         // the name shown at the end
    } cases[] = {
        {{KeyPageUp}, "1", "ONE"},
        {{KeyPageDown, KeyPageDown}, "2", "CHANGED"},
        {{KeyPageDown, KeyPageUp}, "1", "CHANGED"},
    };
    for (const auto& c : cases) {
        EditorRun run(SmallLayout());
        WriteFile("T.@#@", page1 + page2);
        run.Keys(c.keys);
        std::size_t seen = 0;
        run.beforeKey = [&](const std::string&) {
            // Counts the keys as they are delivered and does nothing until the last: with two keys
            // the first call has seen = 1 and returns, and the second writes the changed file
            // before its key is acted on.
            if (++seen < c.keys.size()) return;
            WriteFile("T.@#@", c.changedPage == "1" ? changed + page2 : page1 + changed);
        };
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.Row(4).substr(0, 25), FitField(c.name, 25)) << c.keys.size() << " keys, page " << c.changedPage;
    }
}

TEST(PageEditor, TabStoresTheNameAndDepartmentAlsoWhenLeftWithEsc) {
    // Both endings must store what was typed. Runs() is false for Esc as well, since that Esc
    // closes the name line and the editor goes on.
    for (const std::string& end : {KeyEnter, KeyEsc}) {
        EditorRun run(SmallLayout());
        run.Keys({KeyEnter, KeyTab});
        TypeText(run.script, "LEE, ANN", 0.1);
        run.Keys({KeyTab});
        TypeText(run.script, "SALES", 0.1);
        run.Keys({end});
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), Record("\x02  ", "   ", FitField("LEE, ANN", 25), FitField("SALES", 30)));
        // On the screen the department starts at column 28, two blanks after the 25 characters of
        // the name, so the name is fitted to 27 here; in the file the two fields touch.
        EXPECT_EQ(run.Row(4).substr(0, 57), FitField("LEE, ANN", 27) + FitField("SALES", 30));
        EXPECT_EQ(run.Row(21).substr(0, 8), " Move * ") << "the editor's help is back";
    }
}

// Differs from a mark put on a page never written, which leaves name and department as zero bytes:
// here the name line is stored whole, so the department that was not typed becomes 30 blanks, and
// the cells become blanks too.
TEST(PageEditor, TabOnAPageNeverWrittenStoresBlanksNotZeroBytes) {
    EditorRun run(SmallLayout());
    run.Keys({KeyTab});
    TypeText(run.script, "LEE", 0.1);
    run.Keys({KeyEnter});
    EXPECT_FALSE(run.Runs());
    EXPECT_EQ(run.File(), Record("   ", "   ", FitField("LEE", 25), std::string(30, ' ')));
}

// Keys that arrive at the same moment, as a held key or a slow link delivers
// them, are all waiting at one poll: each is taken, in order.
TEST(PageEditor, KeysThatArriveTogetherAreEachTakenInOrder) {
    // The expected cells depend on the order of the keys. In the second case Enter marks column 1,
    // Right and Enter mark column 2, and Left and Enter take the first mark away again, leaving "
    // \x02 "; a key lost or swapped would leave other marks.
    const struct {
        std::vector<std::string> keys;
        std::string file;
    } cases[] = {
        {{KeyRight, KeyRight, KeyDown, KeyEnter}, Record("   ", "  \x02")},
        {{KeyEnter, KeyRight, KeyEnter, KeyLeft, KeyEnter}, Record(" \x02 ", "   ")},
        {{KeyDown, KeyUp, KeyRight, KeyEnter, KeyRight, KeyEnter}, Record(" \x02\x02", "   ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        EditorRun run(SmallLayout());
        Type(run.script, c.keys[0]);
        // The delay of 0 puts every later key at the same moment as the first, so they wait
        // together. The counts below then show that none was thrown away after the first was
        // taken.
        for (std::size_t i = 1; i < c.keys.size(); ++i) Type(run.script, c.keys[i], 0);
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), c.file);
        EXPECT_EQ(run.script.keysRead, static_cast<int>(c.keys.size()));
        EXPECT_EQ(run.script.keysDiscarded, 0);
    }
}

TEST(PageEditor, WidthOneKeepsTheNeighboursMarks) {
    EditorRun run(MakeLayout(1, 10, 5, 1));
    // Visits columns 1, 3, 2 and 4 in that order, so the mark at 2 is set between two that are
    // already there, and the cursor ends on column 4.
    run.Keys({KeyEnter, KeyRight, KeyRight, KeyEnter, KeyLeft, KeyEnter, KeyRight, KeyRight, KeyEnter});
    EXPECT_FALSE(run.Runs());
    EXPECT_EQ(run.File(), std::string("\x02\x02\x02\x02 ") + std::string(55, '\0'));
    // At width 1 the cells have no gap between them, so stars beside the cursor would cover the
    // neighbours' marks. They stand outside the grid instead: columns 10 to 13 hold the four
    // marks, 14 is the empty fifth cell and the star is at 15, with the other star above column 4
    // in the header.
    EXPECT_EQ(run.Row(2).substr(9, 6), "???? *") << "marker right of the grid";
    EXPECT_EQ(run.Row(1).substr(9, 6), "   *  ") << "marker above column 4";
}

TEST(PageEditor, HAndF1OpenTheInformationWindowAndTheScreenComesBack) {
    for (const std::string& key : {KeyF1, std::string("h"), std::string("H")}) {
        EditorRun run(SmallLayout());
        run.Keys({KeyEnter, key, KeyF1, "x"});
        // Before the key, and while the window is open (just before the F1 that closes it).
        Screen before, during;
        // Counts keys already delivered: at 1 the Enter has been handled and the window key is
        // next, and at 2 the window is open and the F1 that closes it is next.
        int delivered = 0;
        run.beforeKey = [&](const std::string&) {
            if (delivered == 1) before = run.console.screen;
            if (delivered == 2) during = run.console.screen;
            ++delivered;
        };
        EXPECT_FALSE(run.Runs());
        EXPECT_NE(ScreenRowText(during, 5), ScreenRowText(before, 5)) << "key " << key << ": the window showed";
        // The comparison takes in the whole screen, including the mark set before the window
        // opened, and the "x" typed after it closed must change nothing either.
        EXPECT_EQ(run.console.screen.cells, before.cells) << "key " << key;
    }
}

// The first write is the journal's entry, the second the page's record: the
// message names the file whose write failed.
TEST(PageEditor, AFailedWriteIsShownAndTheScreenShowsWhatTheFileHolds) {
    for (const auto& [write, said] : {std::pair{1, "Could not write T.JNL: No space left on device"},
                                      std::pair{2, "Could not write T.@#@: No space left on device"}}) {
        SCOPED_TRACE(said);
        EditorRun run(SmallLayout());
        const InjectedFault fault(FileCall::Pwrite, write, ENOSPC);
        run.Keys({KeyEnter});
        int markAtBuzz = -1;
        // The original buzz is kept and called from the replacement, so the script's count of
        // buzzes, checked at the end, still goes up. The -1 above would remain if no buzz came at
        // all.
        auto buzz = run.platform.buzz;
        run.platform.buzz = [&] {
            markAtBuzz = run.Char(2, 9);
            buzz();
        };
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(markAtBuzz, ' ') << "the message comes once the screen no longer shows the mark";
        EXPECT_EQ(run.Row(25).substr(0, 46), said);
        EXPECT_EQ(run.Colour(25, 1), 0x0C);
        EXPECT_EQ(run.Char(2, 9), ' ') << "the mark that was not stored is not shown";
        EXPECT_EQ(run.script.buzzes, 1);
    }
}

// ---- find ------------------------------------------------------------------

// Pages of the layout named as given, of the department D.
std::string NamedPages(const DatabaseLayout& layout, const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) bytes += EncodeRecord(TestPage(layout, name, "D"));
    return bytes;
}

TEST(PageEditor, FindGoesToAPageByNumberOrByName) {
    const std::vector<std::string> five = {"SMITH, J", "MILLER, A", "LEE, B", "NOVAK, C", "MILLER, D"};
    // A find starts on the page after the current one and goes round at the end: "miller" from
    // page 1 gives 2, an empty text repeats it and gives 5, and once more gives 2. Every page has
    // the department D, so "d" from page 2 stops at page 3. The lower-case texts show that case
    // does not matter.
    const struct {
        const char* name;
        DatabaseLayout layout;
        std::vector<std::string> pages;
        std::vector<std::string> keys;
        std::string indicator;
        std::string shownName;  // at the start of the name line
        std::string row25;      // its start; "" for blank
    } cases[] = {
        {"an empty file, page 1", SmallLayout(), {}, Find("1"), "Record 1 of 1 ", "      ", ""},
        {"an empty file, a text", SmallLayout(), {}, Find("lee"), "Record 1 of 1 ", "      ",
         "No name or department holds \"lee\""},
        {"one page finds itself", SmallLayout(), {"ANN"}, Find("an"), "Record 1 of 1 ", "ANN   ", ""},
        {"one page, page 2 is text", SmallLayout(), {"ANN"}, Find("2"), "Record 1 of 1 ", "ANN   ",
         "There is no page 2 (1 to 1)"},
        {"17 x 100 of width 1, by number", MakeLayout(17, 4, 100, 1), five, Find("4"), "Record 4 of 5 ", "NOVAK,", ""},
        {"17 x 100 of width 1, by name", MakeLayout(17, 4, 100, 1), five, Find("novak"), "Record 4 of 5 ", "NOVAK,",
         ""},
        {"17 x 100 of width 35, by number", MakeLayout(17, 43, 100, 35), five, Find("3"), "Record 3 of 5 ", "LEE, B",
         ""},
        {"17 x 100 of width 35, by department", MakeLayout(17, 43, 100, 35), five, Then({KeyPageDown}, Find("d")),
         "Record 3 of 5 ", "LEE, B", ""},
        {"Ctrl+F", SmallLayout(), five, Find("lee", KeyEnter, KeyCtrlF), "Record 3 of 5 ", "LEE, B", ""},
        {"repeated names, the next", SmallLayout(), five, Find("miller"), "Record 2 of 5 ", "MILLER", ""},
        {"repeated names, again", SmallLayout(), five, Then(Find("miller"), Find("")), "Record 5 of 5 ", "MILLER, D",
         ""},
        {"repeated names, round", SmallLayout(), five, Then(Then(Find("miller"), Find("")), Find("", KeyEnter, KeyCtrlF)),
         "Record 2 of 5 ", "MILLER, A", ""},
        {"Esc keeps the page", SmallLayout(), five, Then({KeyPageDown}, Find("novak", KeyEsc)), "Record 2 of 5 ",
         "MILLER, A", ""},
        {"nothing found keeps the page", SmallLayout(), five, Then({KeyPageDown}, Find("jones")), "Record 2 of 5 ",
         "MILLER, A", "No name or department holds \"jones\""},
        {"after a find Page Down goes on from it", SmallLayout(), five, Then(Find("lee"), {KeyPageDown}),
         "Record 4 of 5 ", "NOVAK,", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRun run(c.layout);
        const std::string bytes = NamedPages(c.layout, c.pages);
        WriteFile("T.@#@", bytes);
        run.Keys(c.keys);
        EXPECT_FALSE(run.Runs()) << "Esc ends the find, not the editor";
        EXPECT_EQ(run.Row(IndicatorRow).substr(0, 14), c.indicator);
        EXPECT_EQ(run.Row(IndicatorRow).substr(43), " vrt - grids of people, page by page ") << "the notice is back";
        EXPECT_EQ(run.Row(c.layout.rowCount + 2).substr(0, c.shownName.size()), c.shownName);
        EXPECT_EQ(run.Row(25).substr(0, c.row25.size()), c.row25);
        // An empty expected text would match the start of any row, so for those cases the whole of
        // row 25 is compared with blanks.
        if (c.row25.empty()) {
            EXPECT_EQ(run.Row(25), std::string(80, ' '));
        }
        // A find that fails buzzes once, along with its message; one that succeeds or is left with
        // Esc makes no sound.
        EXPECT_EQ(run.script.buzzes, c.row25.empty() ? 0 : 1);
        EXPECT_EQ(run.File(), bytes) << "a find writes nothing";
    }
}

// After a find the cursor's cell is marked on the page found, in the column
// screen shown, with the cursor's stars where they were.
TEST(PageEditor, MarksAfterAFindGoToThePageFound) {
    // The two widths put the cursor's stars in different places, and 100 columns of width 35 also
    // need many column screens where width 1 does not.
    for (const DatabaseLayout& layout : {MakeLayout(17, 4, 100, 1), MakeLayout(17, 43, 100, 35)}) {
        SCOPED_TRACE(layout.columnWidth);
        EditorRun run(layout);
        const std::vector<std::string> names = {"SMITH, J", "MILLER, A", "LEE, B"};
        WriteFile("T.@#@", NamedPages(layout, names));
        run.Keys(Then(Then({KeyDown, KeyRight}, Find("lee")), {KeyEnter}));
        Screen beforeFind;
        run.beforeKey = [&](const std::string& key) {
            if (key == KeyF3) beforeFind = run.console.screen;
        };
        EXPECT_FALSE(run.Runs());
        PageFile check;
        // The records are read back through a second, view-only open of the file, apart from the
        // editor's own, which is still open because no Esc was sent.
        ASSERT_TRUE(OpenPageFile(check, "T.@#@", layout.rowCount, layout.columnCount, PageAccess::View));
        PageRecord page;
        for (long long n = 1; n <= 3; ++n) {
            ReadRecord(check, n, page);
            // Down and Right put the cursor on cell (2, 2) before the find, so that cell alone may
            // be marked, and on page 3 alone. Comparing whole encoded records on all three pages
            // also catches a mark left on the page where the find began.
            const std::vector<std::pair<int, int>> marks = n == 3 ? std::vector<std::pair<int, int>>{{2, 2}}
                                                                   : std::vector<std::pair<int, int>>{};
            EXPECT_EQ(EncodeRecord(page), EncodeRecord(TestPage(layout, names[n - 1], "D", marks))) << "page " << n;
        }
        ClosePageFile(check);
        const MarkerCells stars = CursorMarkerCells(layout, ScreenOfColumn(layout, 2), 2, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(run.Char(stars.row[i], stars.column[i]), '*');
            EXPECT_EQ(ReadScreenChar(beforeFind, stars.row[i], stars.column[i]), '*');
        }
    }
}

}  // namespace
}  // namespace vrt
