// The page editor in a real terminal, used as a user uses it: marks set and
// cleared with Enter, a name typed and a department pasted, pages inserted
// and deleted, a grid of blocks one column wide and a grid wider than the
// screen. Every change is checked in the page file byte for byte, and what
// was stored is shown again by the next editor and the next run.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Tab] to edit NAME and DEPARTMENT";
constexpr const char* NameLineHelp = "[Tab] or left/right arrow keys";
constexpr const char* InformationHeading = "*  INFORMATION  *";
constexpr const char* DeleteQuestion = "Delete y/n ?";
constexpr const char* MarkGlyph = "\xe2\x98\xbb";  // code 2 of code page 437 in UTF-8
constexpr int NameWidth = 25;
constexpr int DepartmentWidth = 30;
constexpr int DepartmentColumn = NameWidth + 3;
constexpr char Marked = 2;
constexpr char Empty = 32;
constexpr char Unwritten = 0;

// ---- databases and pages -----------------------------------------------------

struct Database {
    std::string name;  // NAME of NAME.VRT and of its page file NAME.@#@
    std::vector<std::string> rowTitles;
    std::vector<std::string> columnTitles;
    int columnWidth = 1;

    int rows() const { return static_cast<int>(rowTitles.size()); }
    int columns() const { return static_cast<int>(columnTitles.size()); }
    std::string pageFile() const { return name + ".@#@"; }
};

// A number as the parameter file writes it: " 17 ".
std::string Number(int value) {
    std::string text(1, ' ');
    text += std::to_string(value);
    text += ' ';
    return text;
}

// The pointer file and the parameter file, as the setup screen writes them:
// the row title width is the longest row title plus 3.
void WriteDatabase(const std::string& dir, const Database& db) {
    std::size_t longest = 0;
    for (const std::string& title : db.rowTitles) longest = std::max(longest, title.size());
    std::string parameters = db.pageFile() + "\r\n" + Number(db.rows()) + "\r\n" +
                             Number(static_cast<int>(longest) + 3) + "\r\n" + Number(db.columns()) + "\r\n" +
                             Number(db.columnWidth) + "\r\n";
    for (const std::string& title : db.rowTitles) parameters += title + "\r\n";
    for (const std::string& title : db.columnTitles) parameters += title + "\r\n";
    WriteFile(dir + "/vRT.dbs", db.name + ".VRT\r\n");
    WriteFile(dir + "/" + db.name + ".VRT", parameters);
}

std::string Field(const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

// A page as the test expects the page file to hold it.
struct Page {
    Page(const Database& db, char cell, char text)
        : columns(db.columns()),
          cells(static_cast<std::size_t>(db.rows() * db.columns()), cell),
          name(NameWidth, text),
          department(DepartmentWidth, text) {}

    char& At(int row, int column) { return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)]; }
    Page& Mark(int row, int column) {
        At(row, column) = Marked;
        return *this;
    }
    Page& Named(const std::string& person, const std::string& unit) {
        name = Field(person, NameWidth);
        department = Field(unit, DepartmentWidth);
        return *this;
    }
    std::string Bytes() const { return cells + name + department; }
    // The marks of columns first to last, row by row: X marked, . not.
    std::vector<std::string> Marks(int first, int last) const {
        std::vector<std::string> rows;
        for (std::size_t at = 0; at < cells.size(); at += static_cast<std::size_t>(columns)) {
            std::string row;
            for (int column = first; column <= last; ++column)
                row += cells[at + static_cast<std::size_t>(column - 1)] == Marked ? 'X' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    int columns;
    std::string cells;
    std::string name;
    std::string department;
};

std::string Records(const std::vector<Page>& pages) {
    std::string bytes;
    for (const Page& page : pages) bytes += page.Bytes();
    return bytes;
}

// ---- the screen ------------------------------------------------------------

// The screen cell by cell (a glyph may be several bytes of UTF-8), padded
// with blanks to 80 x 25, since a capture drops trailing blanks.
class Cells {
public:
    explicit Cells(Tmux& tmux) : lines_(tmux.Lines()) {
        lines_.resize(25);
        for (const std::string& line : lines_) {
            std::vector<std::string> row;
            for (std::size_t i = 0; i < line.size();) {
                const unsigned char c = static_cast<unsigned char>(line[i]);
                const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
                row.push_back(line.substr(i, length));
                i += length;
            }
            row.resize(80, " ");
            cells_.push_back(row);
        }
    }
    const std::string& At(int row, int column) const {
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    std::string Text(int row, int column, int length) const {
        std::string text;
        for (int c = column; c < column + length; ++c) text += At(row, c);
        return text;
    }
    // The marks shown for grid rows 1 to rows at the given screen columns,
    // in the form of Page::Marks.
    std::vector<std::string> Marks(int rows, const std::vector<int>& markColumns) const {
        std::vector<std::string> shown;
        for (int row = 1; row <= rows; ++row) {
            std::string text;
            for (int column : markColumns) text += At(row + 1, column) == MarkGlyph ? 'X' : '.';
            shown.push_back(text);
        }
        return shown;
    }
    std::string Dump() const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        return text;
    }

private:
    std::vector<std::string> lines_;
    std::vector<std::vector<std::string>> cells_;
};

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits until two captures 40 ms apart agree: the page indicator follows a
// change one frame later, and the next key must not arrive before it.
std::string Settled(Tmux& tmux) {
    std::string screen = tmux.Screen();
    for (int i = 0; i < 50; ++i) {
        SleepMs(40);
        std::string again = tmux.Screen();
        if (again == screen) break;
        screen = std::move(again);
    }
    return screen;
}

// One key to the grid, then waits for its effect to be on the screen, so
// that each step is checked on the screen it made.
::testing::AssertionResult Press(Tmux& tmux, const std::string& key) {
    const std::string before = tmux.Screen();
    tmux.SendKey(key);
    for (int waited = 0; waited < 3000; waited += 10) {
        if (tmux.Screen() != before) {
            Settled(tmux);
            return ::testing::AssertionSuccess();
        }
        SleepMs(10);
    }
    return ::testing::AssertionFailure() << key << " changed nothing on the screen:\n" << before;
}

::testing::AssertionResult Press(Tmux& tmux, const std::string& key, int times) {
    for (int i = 0; i < times; ++i) {
        if (::testing::AssertionResult pressed = Press(tmux, key); !pressed) return pressed;
    }
    return ::testing::AssertionSuccess();
}

// From the main menu into the editor of the current database.
::testing::AssertionResult OpenEditor(Tmux& tmux) {
    if (!tmux.WaitFor(MenuPrompt)) return ::testing::AssertionFailure() << "no menu:\n" << tmux.Screen();
    tmux.SendKey("2");
    if (!tmux.WaitFor(EditorHelp) || !tmux.WaitUntilGone(MenuPrompt))
        return ::testing::AssertionFailure() << "no editor:\n" << tmux.Screen();
    Settled(tmux);
    return ::testing::AssertionSuccess();
}

// Starts the program on the files another run left.
void CopyFiles(const Tmux& from, const Tmux& to) {
    for (const std::string& name : ListDirectory(from.dir())) WriteFile(to.File(name), ReadFile(from.File(name)));
}

// ---- marks, name and department ----------------------------------------------

const Database Fruit{"FRUIT", {"Apple", "Banana", "Cherry"}, {"c1", "c2", "c3", "c4"}, 6};
// Row titles 9 wide, blocks of 6: each mark in the middle of its block.
const std::vector<int> FruitMarkColumns{11, 17, 23, 29};

TEST(Editor, MarksNameAndDepartmentAreStoredAtOnceAndShownAgain) {
    Tmux tmux;
    WriteDatabase(tmux.dir(), Fruit);
    const std::string pageFile = tmux.File(Fruit.pageFile());
    tmux.StartVrt();
    ASSERT_TRUE(OpenEditor(tmux));
    {
        const Cells screen(tmux);
        EXPECT_EQ(screen.Text(1, 11, 20), "c1    c2    c3    c4") << screen.Dump();
        EXPECT_EQ(screen.Text(2, 1, 12), "Apple    * *") << screen.Dump();
        EXPECT_EQ(screen.Text(24, 1, 22), "Record 1 of 1   page 1") << screen.Dump();
        EXPECT_EQ(screen.Text(6, 1, 38), " LAST, FIRST NAME           DEPARTMENT") << screen.Dump();
    }
    EXPECT_EQ(ReadFile(pageFile), "") << "opening the editor creates the page file and writes nothing";

    // The first change writes the whole page: every cell shown, and the
    // never-written name and department as they were.
    Page page(Fruit, Empty, Unwritten);
    const struct {
        std::vector<std::string> moves;
        int row, column;
        bool marked;
    } toggles[] = {
        {{}, 1, 1, true},
        {{"Right", "Down"}, 2, 2, true},
        {{"Right", "Right"}, 2, 4, true},
        {{}, 2, 4, false},
        {{"Down"}, 3, 4, true},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE("cell " + std::to_string(t.row) + "," + std::to_string(t.column));
        for (const std::string& move : t.moves) ASSERT_TRUE(Press(tmux, move));
        const int markColumn = FruitMarkColumns[static_cast<std::size_t>(t.column - 1)];
        EXPECT_EQ(Cells(tmux).Text(t.row + 1, markColumn - 1, 3), std::string("*") + (t.marked ? " " : MarkGlyph) + "*");
        ASSERT_TRUE(Press(tmux, "Enter"));
        page.At(t.row, t.column) = t.marked ? Marked : Empty;
        const Cells screen(tmux);
        EXPECT_EQ(screen.Marks(3, FruitMarkColumns), page.Marks(1, 4)) << screen.Dump();
        EXPECT_EQ(ReadFile(pageFile), page.Bytes()) << "the mark is on disk once it is shown";
    }

    // The name typed in one burst and the department pasted: every letter arrives.
    tmux.SendKey("Tab");
    ASSERT_TRUE(tmux.WaitFor(NameLineHelp)) << tmux.Screen();
    tmux.SendText("Smith, John");
    tmux.SendKey("Tab");
    tmux.Command({"set-buffer", "-b", "department", "Sales & Marketing, Floor 3"});
    tmux.Command({"paste-buffer", "-b", "department", "-t", "e2e"});
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    Settled(tmux);
    page.Named("Smith, John", "Sales & Marketing, Floor 3");
    EXPECT_EQ(ReadFile(pageFile), page.Bytes());
    const std::string nameLine = Field("Smith, John", NameWidth) + "  " + Field("Sales & Marketing, Floor 3", DepartmentWidth);
    EXPECT_EQ(Cells(tmux).Text(5, 1, DepartmentColumn + DepartmentWidth - 1), nameLine) << tmux.Screen();

    // The information window covers the grid and gives it back as it was.
    const std::string grid = Cells(tmux).Dump();
    tmux.SendKey("h");
    ASSERT_TRUE(tmux.WaitFor(InformationHeading)) << tmux.Screen();
    tmux.SendKey("F1");
    ASSERT_TRUE(tmux.WaitUntilGone(InformationHeading)) << tmux.Screen();
    Settled(tmux);
    EXPECT_EQ(Cells(tmux).Dump(), grid);

    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    EXPECT_EQ(ReadFile(pageFile), page.Bytes()) << "leaving writes nothing";

    // The editor opened again, and then the next run of the program, show
    // what was stored, the cursor back on the first cell.
    auto expectStoredPage = [&](Tmux& run) {
        const Cells screen(run);
        EXPECT_EQ(screen.Marks(3, FruitMarkColumns), page.Marks(1, 4)) << screen.Dump();
        EXPECT_EQ(screen.Text(5, 1, DepartmentColumn + DepartmentWidth - 1), nameLine) << screen.Dump();
        EXPECT_EQ(screen.Text(24, 1, 22), "Record 1 of 1   page 1") << screen.Dump();
        EXPECT_EQ(screen.Text(2, 10, 3), std::string("*") + MarkGlyph + "*") << screen.Dump();
    };
    ASSERT_TRUE(OpenEditor(tmux));
    expectStoredPage(tmux);
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();

    Tmux next;
    CopyFiles(tmux, next);
    next.StartVrt();
    ASSERT_TRUE(OpenEditor(next));
    expectStoredPage(next);
    EXPECT_EQ(ReadFile(next.File(Fruit.pageFile())), page.Bytes());
}

// ---- inserting and deleting pages ------------------------------------------------

const Database Staff{"STAFF", {"A", "B"}, {"x", "y", "z"}, 4};
const std::vector<int> StaffMarkColumns{5, 9, 13};

// The file starts as an older program left it after a deletion, ending in
// a record of zero bytes: that record is a page like any other.
TEST(Editor, InsertAndDeleteMoveTheLaterPagesAndDeleteShortensTheFile) {
    Tmux tmux;
    WriteDatabase(tmux.dir(), Staff);
    const std::string pageFile = tmux.File(Staff.pageFile());
    const Page one = Page(Staff, Empty, ' ').Mark(1, 1).Named("Page one", "First");
    const Page two = Page(Staff, Empty, ' ').Mark(1, 2).Mark(2, 3).Named("Page two", "Second");
    const Page three = Page(Staff, Empty, ' ').Mark(2, 1).Named("Page three", "Third");
    const Page blank(Staff, Empty, ' ');
    const Page zero(Staff, Unwritten, Unwritten);
    WriteFile(pageFile, Records({one, two, three, zero}));
    tmux.StartVrt();
    ASSERT_TRUE(OpenEditor(tmux));

    // Which page is shown: the indicator, the marks and the name line.
    auto expectShown = [&](const std::string& indicator, const Page& page) {
        ASSERT_TRUE(tmux.WaitFor(indicator)) << tmux.Screen();
        const Cells screen(tmux);
        EXPECT_EQ(screen.Text(24, 1, static_cast<int>(indicator.size())), indicator) << screen.Dump();
        EXPECT_EQ(screen.Marks(2, StaffMarkColumns), page.Marks(1, 3)) << screen.Dump();
        EXPECT_EQ(screen.Text(4, 1, NameWidth), page.name) << screen.Dump();
    };
    expectShown("Record 1 of 4", one);
    ASSERT_TRUE(Press(tmux, "NPage"));
    expectShown("Record 2 of 4", two);

    ASSERT_TRUE(Press(tmux, "IC"));
    expectShown("Record 2 of 5", blank);
    EXPECT_EQ(ReadFile(pageFile), Records({one, blank, two, three, zero}));
    ASSERT_TRUE(Press(tmux, "Enter"));
    EXPECT_EQ(ReadFile(pageFile), Records({one, Page(blank).Mark(1, 1), two, three, zero}));
    // Esc ends the name line as Enter does, and what was typed is kept.
    tmux.SendKey("Tab");
    ASSERT_TRUE(tmux.WaitFor(NameLineHelp)) << tmux.Screen();
    tmux.SendText("Newcomer");
    tmux.SendKey("Tab");
    tmux.SendText("Hall");
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    Settled(tmux);
    const Page inserted = Page(blank).Mark(1, 1).Named("Newcomer", "Hall");
    EXPECT_EQ(ReadFile(pageFile), Records({one, inserted, two, three, zero}));
    ASSERT_TRUE(Press(tmux, "NPage"));
    expectShown("Record 3 of 5", two);

    // Only an answer starting with y or Y deletes.
    const struct {
        std::string answer;
        bool deletes;
    } answers[] = {{"n", false}, {"", false}, {"Yes", true}};
    for (const auto& a : answers) {
        SCOPED_TRACE("answer \"" + a.answer + "\"");
        ASSERT_TRUE(Press(tmux, "DC"));
        ASSERT_TRUE(tmux.WaitFor(DeleteQuestion)) << tmux.Screen();
        EXPECT_EQ(Cells(tmux).Text(24, 28, 12), DeleteQuestion) << tmux.Screen();
        if (!a.answer.empty()) tmux.SendText(a.answer);
        tmux.SendKey("Enter");
        ASSERT_TRUE(tmux.WaitUntilGone(DeleteQuestion)) << tmux.Screen();
        Settled(tmux);
        if (!a.deletes) {
            expectShown("Record 3 of 5", two);
            EXPECT_EQ(ReadFile(pageFile), Records({one, inserted, two, three, zero}));
        }
    }
    // The later pages moved one record towards the front and the file is a
    // record shorter.
    expectShown("Record 3 of 4", three);
    EXPECT_EQ(ReadFile(pageFile), Records({one, inserted, three, zero}));

    auto deletePage = [&] {
        ASSERT_TRUE(Press(tmux, "DC"));
        ASSERT_TRUE(tmux.WaitFor(DeleteQuestion)) << tmux.Screen();
        tmux.SendText("y");
        tmux.SendKey("Enter");
        ASSERT_TRUE(tmux.WaitUntilGone(DeleteQuestion)) << tmux.Screen();
    };
    // The page of zero bytes shows as a blank one.
    ASSERT_NO_FATAL_FAILURE(deletePage());
    expectShown("Record 3 of 3", blank);
    EXPECT_EQ(ReadFile(pageFile), Records({one, inserted, zero}));
    // Deleting the last page shows the one before it.
    ASSERT_NO_FATAL_FAILURE(deletePage());
    expectShown("Record 2 of 2", inserted);
    EXPECT_EQ(ReadFile(pageFile), Records({one, inserted}));
    ASSERT_TRUE(Press(tmux, "PPage"));
    expectShown("Record 1 of 2", one);

    // The next editor counts the pages from the file's length.
    tmux.SendKey("Escape");
    ASSERT_TRUE(OpenEditor(tmux));
    expectShown("Record 1 of 2", one);
    EXPECT_EQ(ReadFile(pageFile), Records({one, inserted}));
}

// ---- blocks one column wide ----------------------------------------------------

const Database Narrow{"NARROW", {"r1", "r2", "r3"}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 1};
// Row titles 5 wide: columns 1 to 10 at screen columns 5 to 14, the grid's right edge at 15.
const std::vector<int> NarrowMarkColumns{5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr int NarrowEnd = 15;

TEST(Editor, NeighbouringMarksOneColumnWideAllStay) {
    Tmux tmux;
    WriteDatabase(tmux.dir(), Narrow);
    const std::string pageFile = tmux.File(Narrow.pageFile());
    tmux.StartVrt();
    ASSERT_TRUE(OpenEditor(tmux));
    {
        // The markers stand above the cursor's column and right of the grid on its row.
        const Cells screen(tmux);
        EXPECT_EQ(screen.Text(1, 5, 10), "*bcdefghij") << screen.Dump();
        EXPECT_EQ(screen.At(2, NarrowEnd), "*") << screen.Dump();
    }

    Page page(Narrow, Empty, Unwritten);
    const struct {
        std::vector<std::string> moves;
        int row, column;
        bool marked;
    } toggles[] = {
        {{}, 1, 1, true},
        {{"Right"}, 1, 2, true},
        {{"Right"}, 1, 3, true},
        {{"Down", "Left"}, 2, 2, true},
        {{"Up"}, 1, 2, false},
        {{"Down", "Down", "Left"}, 3, 1, true},
    };
    for (const auto& t : toggles) {
        SCOPED_TRACE("cell " + std::to_string(t.row) + "," + std::to_string(t.column));
        for (const std::string& move : t.moves) ASSERT_TRUE(Press(tmux, move));
        ASSERT_TRUE(Press(tmux, "Enter"));
        page.At(t.row, t.column) = t.marked ? Marked : Empty;
        const Cells screen(tmux);
        EXPECT_EQ(screen.Marks(3, NarrowMarkColumns), page.Marks(1, 10)) << screen.Dump();
        EXPECT_EQ(ReadFile(pageFile), page.Bytes());
        // The markers have left the title and the row the cursor was on.
        std::string titles = "abcdefghij";
        titles[static_cast<std::size_t>(t.column - 1)] = '*';
        EXPECT_EQ(screen.Text(1, 5, 10), titles) << screen.Dump();
        for (int row = 1; row <= 3; ++row) EXPECT_EQ(screen.At(row + 1, NarrowEnd), row == t.row ? "*" : " ") << screen.Dump();
    }
}

// ---- a grid wider than the screen ----------------------------------------------

// Row titles 8 wide, blocks of 10: seven columns on a screen, so columns 8
// to 12 are on the second, which ends at screen column 58. All 17 rows, so
// that moving between the screens changes many cells.
const Database Wide{"WIDE",
                    {"Row 1", "Row 2", "Row 3", "Row 4", "Row 5", "Row 6", "Row 7", "Row 8", "Row 9", "Row a",
                     "Row b", "Row c", "Row d", "Row e", "Row f", "Row g", "Row h"},
                    {"Col 1", "Col 2", "Col 3", "Col 4", "Col 5", "Col 6", "Col 7", "Col 8", "Col 9", "Col 10",
                     "Col 11", "Col 12"},
                    10};
const std::vector<int> FirstScreenMarkColumns{12, 22, 32, 42, 52, 62, 72};
const std::vector<int> SecondScreenMarkColumns{12, 22, 32, 42, 52};

// In a terminal that erases in the colours set (xterm's) as well as in one
// that does not, since the blank end of a row is then erased at once.
void MovingPastTheScreensLastColumn(const std::string& term) {
    SCOPED_TRACE(term);
    Tmux::Options options;
    options.term = term;
    Tmux tmux(options);
    WriteDatabase(tmux.dir(), Wide);
    const std::string pageFile = tmux.File(Wide.pageFile());
    // Row 2 of the first column screen was never written: its zero bytes
    // must stay while the other screen's cells change.
    Page page(Wide, Empty, ' ');
    for (int column = 1; column <= 7; ++column) page.At(2, column) = Unwritten;
    page.Mark(1, 7).Mark(1, 8).Mark(2, 12).Named("Keep me", "Here");
    WriteFile(pageFile, page.Bytes());
    tmux.StartVrt();
    ASSERT_TRUE(OpenEditor(tmux));

    auto expectFirstScreen = [&] {
        ASSERT_TRUE(tmux.WaitFor("Record 1 of 1   page 1")) << tmux.Screen();
        const Cells screen(tmux);
        EXPECT_EQ(screen.Marks(Wide.rows(), FirstScreenMarkColumns), page.Marks(1, 7)) << screen.Dump();
        EXPECT_EQ(screen.Text(1, 10, 5), "Col 1") << screen.Dump();
        EXPECT_EQ(screen.Text(1, 70, 5), "Col 7") << screen.Dump();
        EXPECT_EQ(screen.Text(3, 69, 9), "..* *... ") << "the guide line and the cursor\n" << screen.Dump();
    };
    ASSERT_TRUE(Press(tmux, "Down"));
    ASSERT_TRUE(Press(tmux, "Right", 6));
    expectFirstScreen();

    ASSERT_TRUE(Press(tmux, "Right"));
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 1   page 2")) << tmux.Screen();
    {
        const Cells screen(tmux);
        EXPECT_EQ(screen.Marks(Wide.rows(), SecondScreenMarkColumns), page.Marks(8, 12)) << screen.Dump();
        EXPECT_EQ(screen.Text(1, 10, 5), "Col 8") << screen.Dump();
        EXPECT_EQ(screen.Text(1, 50, 6), "Col 12") << screen.Dump();
        EXPECT_EQ(screen.Text(3, 9, 5), "..* *") << screen.Dump();
        // Nothing of the first screen is left right of the second one.
        for (int row = 1; row <= 18; ++row) EXPECT_EQ(screen.Text(row, 58, 23), std::string(23, ' ')) << screen.Dump();
    }

    ASSERT_TRUE(Press(tmux, "Right", 2));
    ASSERT_TRUE(Press(tmux, "Enter"));
    page.Mark(2, 10);
    EXPECT_EQ(Cells(tmux).Marks(Wide.rows(), SecondScreenMarkColumns), page.Marks(8, 12)) << tmux.Screen();
    EXPECT_EQ(ReadFile(pageFile), page.Bytes()) << "only the cell under the cursor changes";

    ASSERT_TRUE(Press(tmux, "Left", 3));
    expectFirstScreen();
    EXPECT_EQ(ReadFile(pageFile), page.Bytes());
}

TEST(Editor, MovingPastTheScreensLastColumnShowsTheNextColumnScreen) {
    for (const char* term : {"tmux-256color", "xterm-256color"}) MovingPastTheScreensLastColumn(term);
}

}  // namespace
}  // namespace e2e
