#include "editor/NameLineEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

constexpr int CursorSymbol = 2;
// What the screen holds before the editor starts, wherever the fields are not.
constexpr Cell Untouched{'.', 0x47};

const std::string Name = "ABCDEFGHIJKLMNOPQRSTUVWXY";
const std::string Department = "abcdefghijklmnopqrstuvwxyz0123";

std::string Padded(const std::string& text, int width) {
    std::string padded = text;
    padded.resize(width, ' ');
    return padded;
}

// A key pressed a number of times in a row.
struct Press {
    std::string key;
    int times = 1;
};

std::vector<Press> Then(std::vector<Press> presses, const std::vector<Press>& more) {
    presses.insert(presses.end(), more.begin(), more.end());
    return presses;
}

using ScreenLine = std::array<Cell, ScreenColumns>;

// One frame as presented: when, after how many keys, and the field row.
struct Frame {
    double atMs;
    int keysRead;
    ScreenLine row;
};

// The columns of a row where the cursor symbol stands.
std::vector<int> SymbolColumns(const ScreenLine& row) {
    std::vector<int> columns;
    for (int column = 1; column <= ScreenColumns; ++column) {
        if (row[column - 1].code == CursorSymbol) columns.push_back(column);
    }
    return columns;
}

// One edit on a scripted keyboard, with the fields drawn as the page editor
// shows them, and every frame of the field row recorded; fresh for every case.
struct EditRun {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    int rows = 3;
    int background = 1;
    int foreground = 15;
    int nameWidth = 25;
    int departmentWidth = 30;
    std::string name;
    std::string department;
    int departmentColumn = 0;
    std::vector<Frame> frames;
    std::vector<int> tones;  // how many keys had been read at each tone

    int FieldRow() const { return rows + 2; }
    int DepartmentStart() const { return nameWidth + 3; }
    void Keys(const std::vector<Press>& presses) {
        for (const Press& press : presses) {
            for (int n = 0; n < press.times; ++n) Type(script, press.key);
        }
    }
    // Edits the texts, blank-padded to their widths, until the Enter typed
    // after the keys; false if the editor still waited when the keys ran out.
    bool Run(const std::string& nameText, const std::string& departmentText) {
        name = Padded(nameText, nameWidth);
        department = Padded(departmentText, departmentWidth);
        Screen& screen = console.screen;
        screen.cells.fill(Untouched);
        SetColour(screen, foreground, background);  // as the page editor draws them
        MoveCursor(screen, FieldRow(), 1);
        WriteText(screen, name);
        MoveCursor(screen, FieldRow(), DepartmentStart());
        WriteText(screen, department);
        Type(script, KeyEnter);
        platform.present = [this](const Screen& shown) {
            Frame frame{script.nowMs, script.keysRead, {}};
            for (int column = 1; column <= ScreenColumns; ++column) {
                frame.row[column - 1] = CellAt(shown, FieldRow(), column);
            }
            frames.push_back(frame);
        };
        platform.buzz = [this, counted = platform.buzz] {
            tones.push_back(script.keysRead);
            counted();
        };
        try {
            EditNameAndDepartment(console, name, department, rows, 1000.0f, background, foreground, nameWidth,
                                  departmentWidth, departmentColumn);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    // The codes of the field row from column on, as they stand.
    std::string Text(int column, int length) const {
        std::string text;
        for (int n = 0; n < length; ++n) {
            text += static_cast<char>(ReadScreenChar(console.screen, FieldRow(), column + n));
        }
        return text;
    }
    // What a field shows, as the editor gives the text back.
    std::string ShownField(int column, int width) const {
        std::string text = Text(column, width);
        return text.erase(0, text.find_first_not_of(' '));
    }
};

// The field row after the edit: the fields show the edited texts, nothing
// else on the row changed (the column after the department may only have been
// written back in the editing colours), and no cursor symbol is left.
void ExpectFieldRowAfterEdit(const EditRun& run) {
    const Screen& screen = run.console.screen;
    const int row = run.FieldRow();
    const int end = run.DepartmentStart() + run.departmentWidth;
    EXPECT_EQ(run.ShownField(1, run.nameWidth), run.name);
    EXPECT_EQ(run.ShownField(run.DepartmentStart(), run.departmentWidth), run.department);
    for (int column = run.nameWidth + 1; column < run.DepartmentStart(); ++column) {
        EXPECT_EQ(CellAt(screen, row, column), Untouched) << "column " << column;
    }
    EXPECT_EQ(CellAt(screen, row, end).code, Untouched.code) << "column " << end;
    for (int column = end + 1; column <= ScreenColumns; ++column) {
        EXPECT_EQ(CellAt(screen, row, column), Untouched) << "column " << column;
    }
    ScreenLine shown;
    for (int column = 1; column <= ScreenColumns; ++column) shown[column - 1] = CellAt(screen, row, column);
    EXPECT_TRUE(SymbolColumns(shown).empty()) << "the cursor symbol is left on the screen";
}

// ---- keys ----

TEST(NameLineEditor, KeysEditTheFieldsAndMoveTheCursor) {
    const std::vector<Press> ToLastColumn = {{KeyTab}, {KeyRight, 29}};
    const std::vector<Press> PastTheEnd = {{KeyTab}, {KeyRight, 29}, {"!"}};
    const std::string TypedAtEnd = Department.substr(0, 29) + "!";
    const struct {
        const char* what;
        std::string name;
        std::string department;
        std::vector<Press> keys;
        std::string editedName;
        std::string editedDepartment;
        int column;  // where the cursor stands after the last key
    } cases[] = {
        {"entry at column 1", Name, Department, {}, Name, Department, 1},
        {"Tab to the department", Name, Department, {{KeyTab}}, Name, Department, 28},
        {"Tab back to the name", Name, Department, {{KeyTab}, {KeyTab}}, Name, Department, 1},
        {"Tab from inside the name", Name, Department, {{KeyRight, 5}, {KeyTab}}, Name, Department, 28},
        {"Tab from inside the department", Name, Department, {{KeyTab}, {KeyRight, 5}, {KeyTab}}, Name, Department, 1},
        {"Left at 28 goes to 25", Name, Department, {{KeyTab}, {KeyLeft}}, Name, Department, 25},
        {"Right at 25 goes to 28", Name, Department, {{KeyRight, 24}, {KeyRight}}, Name, Department, 28},
        {"Left at 1 stays", Name, Department, {{KeyLeft}}, Name, Department, 1},
        {"Right at 57 stays", Name, Department, Then(ToLastColumn, {{KeyRight}}), Name, Department, 57},
        {"typing at 1 shifts the name right", Name, Department, {{"x"}}, "x" + Name.substr(0, 24), Department, 2},
        {"typing inside the name", Name, Department, {{KeyRight, 2}, {"x"}}, "ABx" + Name.substr(2, 22), Department,
         4},
        {"typing at 25 keeps replacing the 25th", Name, Department, {{KeyRight, 24}, {"1"}, {"2"}, {"3"}},
         Name.substr(0, 24) + "3", Department, 25},
        {"typing at 28 shifts the department right", Name, Department, {{KeyTab}, {"#"}}, Name,
         "#" + Department.substr(0, 29), 29},
        {"typing at 57 fills the 30th and goes to 58", Name, Department, PastTheEnd, Name, TypedAtEnd, 58},
        {"typing at 58 changes nothing", Name, Department, Then(PastTheEnd, {{"?"}, {"?"}}), Name, TypedAtEnd, 58},
        {"Backspace at 58 takes the 30th", Name, Department, Then(PastTheEnd, {{KeyBackspace}}), Name,
         Department.substr(0, 29) + " ", 57},
        {"Right at 58 goes to 57", Name, Department, Then(PastTheEnd, {{KeyRight}}), Name, TypedAtEnd, 57},
        {"Delete at 58 takes nothing", Name, Department, Then(PastTheEnd, {{KeyDelete}}), Name, TypedAtEnd, 58},
        {"Delete at 1 shifts the name left", Name, Department, {{KeyDelete}}, Name.substr(1) + " ", Department, 1},
        {"Delete at 25 blanks the 25th", Name, Department, {{KeyRight, 24}, {KeyDelete}}, Name.substr(0, 24) + " ",
         Department, 25},
        {"Delete inside the department", Name, Department, {{KeyTab}, {KeyRight, 2}, {KeyDelete}}, Name,
         "ab" + Department.substr(3) + " ", 30},
        {"Delete at 57 blanks the 30th", Name, Department, Then(ToLastColumn, {{KeyDelete}}), Name,
         Department.substr(0, 29) + " ", 57},
        {"Backspace inside the name", Name, Department, {{KeyRight, 2}, {KeyBackspace}}, "A" + Name.substr(2) + " ",
         Department, 2},
        {"Backspace at 29 takes the department's first", Name, Department, {{KeyTab}, {KeyRight}, {KeyBackspace}},
         Name, Department.substr(1) + " ", 28},
        {"Backspace at 1 changes nothing", Name, Department, {{KeyBackspace}}, Name, Department, 1},
        {"Backspace at 28 changes nothing", Name, Department, {{KeyTab}, {KeyBackspace}}, Name, Department, 28},
        {"other extended keys do nothing", Name, Department,
         {{KeyRight}, {KeyUp}, {KeyDown}, {KeyPageUp}, {KeyPageDown}, {KeyInsert}, {KeyF1}, {KeyF5}}, Name,
         Department, 2},
        {"code page 437 letters go in as typed", Name, Department, {{"\x81"}, {"\xe1"}},
         "\x81\xe1" + Name.substr(0, 23), Department, 3},
        {"Shift with an arrow moves as the arrow", Name, Department, {{KeyShiftRight, 2}, {KeyShiftLeft}, {"x"}},
         "Ax" + Name.substr(1, 23), Department, 3},
        {"Esc ends like Enter, with the texts changed", Name, Department, {{"a"}, {KeyEsc}, {"b"}},
         "a" + Name.substr(0, 24), Department, 2},
        {"leading blanks go, trailing blanks stay", "  ab", "   cd", {}, Padded("ab", 23), Padded("cd", 27), 1},
        {"a blank typed in front goes at the end", "ab", "", {{" "}}, Padded("ab", 24), "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditRun run;
        run.Keys(c.keys);
        ASSERT_TRUE(run.Run(c.name, c.department));
        EXPECT_EQ(run.name, c.editedName);
        EXPECT_EQ(run.department, c.editedDepartment);
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(SymbolColumns(run.frames.back().row), std::vector<int>{c.column})
            << "the cursor as shown when the edit ended";
        ExpectFieldRowAfterEdit(run);
    }
}

// Every control code other than the keys the line acts on (Ctrl+Z among
// them, which gives the fields back as they were), typed among
// letters in both fields: only the letters go in and move the cursor, no
// frame shows the code in a field, and no tone sounds, as for the other
// keys the line ignores.
TEST(NameLineEditor, ControlCodesAmongLettersAreIgnored) {
    std::vector<char> codes;
    for (int code = 0; code < 32; ++code) {
        if (code != '\t' && code != '\r' && code != '\x1b' && code != '\b' && code != '\x1a') {
            codes.push_back(static_cast<char>(code));
        }
    }
    codes.push_back('\x7f');
    for (const char code : codes) {
        SCOPED_TRACE("code " + std::to_string(static_cast<int>(code)));
        const std::string typed(1, code);
        EditRun run;
        run.Keys({{typed}, {"a"}, {typed, 2}, {"b"}, {KeyTab}, {typed}, {"c"}, {KeyRight}, {typed}});
        ASSERT_TRUE(run.Run("", "xy"));
        EXPECT_EQ(run.name, Padded("ab", 25));
        EXPECT_EQ(run.department, Padded("cxy", 30));
        EXPECT_EQ(run.script.buzzes, 0);
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(SymbolColumns(run.frames.back().row), std::vector<int>{30});
        for (const Frame& frame : run.frames) {
            for (int column = 1; column <= 57; ++column) {
                if (column == 26 || column == 27) continue;
                // Code 2 is the cursor symbol's own: one of it is the cursor.
                if (code == CursorSymbol && SymbolColumns(frame.row).size() <= 1) continue;
                ASSERT_NE(frame.row[column - 1].code, static_cast<unsigned char>(code))
                    << "column " << column << " after " << frame.keysRead << " keys";
            }
        }
        ExpectFieldRowAfterEdit(run);
    }
}

// The tone sounds at the key that loses a character, the typed one or one
// it pushes out, and at a character code page 437 lacks; what is kept is as
// without the tone.
// Ctrl+Z takes back everything typed since Tab, in both fields, and shows
// the fields as they were; what is typed after it counts again.
TEST(NameLineEditor, CtrlZGivesBothFieldsBackAsTabOpenedThem) {
    EditRun run;
    run.Keys({{"Q"}, {KeyDelete, 3}, {KeyTab}, {"W"}, {KeyCtrlZ}, {KeyRight}, {"x"}});
    ASSERT_TRUE(run.Run("ABERNATHY", "WARD 2"));
    EXPECT_EQ(run.name, Padded("ABERNATHY", 25));
    EXPECT_EQ(run.department, Padded("WAxRD 2", 30));
    ASSERT_FALSE(run.frames.empty());
    EXPECT_EQ(run.script.buzzes, 0);
}

TEST(NameLineEditor, TheToneSoundsAtEveryKeyThatLosesACharacter) {
    const std::vector<Press> ToDepartmentEnd = {{KeyTab}, {KeyRight, 29}};
    const struct {
        const char* what;
        std::string name;
        std::string department;
        std::vector<Press> keys;
        std::string editedName;
        std::string editedDepartment;
        std::vector<int> tones;  // keys read at each tone
    } cases[] = {
        {"25 letters fill an empty name", "", "", {{"n", 25}}, std::string(25, 'n'), "", {}},
        {"the 26th and 27th replace the 25th", "", "", {{"n", 25}, {"x"}, {"y"}}, std::string(24, 'n') + "y", "",
         {26, 27}},
        {"typing over a blank 25th", "AB", "", {{KeyRight, 24}, {"1"}, {"2"}, {"3"}}, Padded("AB", 24) + "3", "",
         {26, 27}},
        {"a blank typed over a letter in the 25th", Name, "", {{KeyRight, 24}, {" "}}, Name.substr(0, 24) + " ", "",
         {25}},
        {"typing in front of a full name pushes its last out", Name, "", {{"x"}, {"y"}}, "xy" + Name.substr(0, 23),
         "", {1, 2}},
        {"a name with blanks at its end takes letters in front", "ABC", "", {{"x"}, {"y"}}, Padded("xyABC", 25), "",
         {}},
        {"30 letters fill an empty department", "", "", {{KeyTab}, {"d", 30}}, "", std::string(30, 'd'), {}},
        {"letters past the department's end are dropped", "", "", {{KeyTab}, {"d", 32}}, "", std::string(30, 'd'),
         {32, 33}},
        {"typing in front of a full department pushes its last out", "", Department, {{KeyTab}, {"#"}}, "",
         "#" + Department.substr(0, 29), {2}},
        {"typing into a full department's 30th, then past it", "", Department, Then(ToDepartmentEnd, {{"!"}, {"?"}}),
         "", Department.substr(0, 29) + "!", {31, 32}},
        {"a character code page 437 lacks, in either field", "", "",
         {{"a"}, {KeyNotInCodePage}, {"b"}, {KeyTab}, {KeyNotInCodePage, 2}, {"c"}}, "ab", "c", {2, 5, 6}},
        {"moving, Delete and Backspace never sound it", Name, Department,
         {{KeyRight}, {KeyDelete}, {KeyLeft}, {KeyBackspace}, {KeyTab}, {KeyDelete}, {KeyLeft}, {KeyRight, 40}},
         "A" + Name.substr(2) + " ", Department.substr(1) + " ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditRun run;
        run.Keys(c.keys);
        ASSERT_TRUE(run.Run(c.name, c.department));
        // A field left all blank comes back empty, as it has no text after its leading blanks.
        EXPECT_EQ(run.name, c.editedName.empty() ? "" : Padded(c.editedName, 25));
        EXPECT_EQ(run.department, c.editedDepartment.empty() ? "" : Padded(c.editedDepartment, 30));
        EXPECT_EQ(run.script.buzzes, static_cast<int>(c.tones.size()));
        EXPECT_EQ(run.tones, c.tones);
        ExpectFieldRowAfterEdit(run);
    }
}

// A paste goes in at the cursor as typed characters would, its line ends,
// Tab and other control codes left out, but only while a character costs
// none: what would push a letter off its field or fall past the
// department's end is refused, with one tone for the paste, and it never
// spills from the name into the department.
TEST(NameLineEditor, APasteGoesInAsFarAsItFitsWithOneTone) {
    const std::string notInCodePage(1, PastedNotInCodePage);
    const struct {
        const char* what;
        std::string name;
        std::string department;
        std::vector<Press> keys;
        std::string editedName;
        std::string editedDepartment;
        std::vector<int> tones;  // keys read at each tone
        int column;              // of the cursor at the end
    } cases[] = {
        {"into an empty name, its line end left out", "", "", {{PasteKey("Smith\r\n")}}, "Smith", "", {}, 6},
        {"in front of a short name", "ABC", "", {{PasteKey("xy")}}, "xyABC", "", {}, 3},
        {"longer than the name", "", "", {{PasteKey(std::string(40, 'n'))}}, std::string(25, 'n'), "", {1}, 25},
        {"into a full name", Name, "", {{KeyRight, 3}, {PasteKey("xyz")}}, Name, "", {4}, 4},
        {"as far as the blanks at the name's end go", "ABC", "", {{PasteKey(std::string(30, 'z'))}},
         std::string(22, 'z') + "ABC", "", {1}, 23},
        {"Tab in it changes no field", "", "dept", {{PasteKey("a\tb")}}, "ab", "dept", {}, 3},
        {"into the department", "", "", {{KeyTab}, {PasteKey("Sales\r\nand more")}}, "", "Salesand more", {}, 41},
        {"past the department's end", "", "", {{KeyTab}, {PasteKey(std::string(35, 'd'))}}, "",
         std::string(30, 'd'), {2}, 58},
        {"a character the code page lacks", "", "", {{PasteKey("a" + notInCodePage + "b")}}, "ab", "", {1}, 3},
        {"one tone a paste", "", "", {{PasteKey(std::string(26, 'a'))}, {PasteKey("b")}}, std::string(25, 'a'), "",
         {1, 2}, 25},
        {"Ctrl+Z takes it back", "ANN", "", {{PasteKey("xyz")}, {KeyCtrlZ}}, "ANN", "", {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditRun run;
        run.Keys(c.keys);
        ASSERT_TRUE(run.Run(c.name, c.department));
        EXPECT_EQ(run.name, c.editedName.empty() ? "" : Padded(c.editedName, 25));
        EXPECT_EQ(run.department, c.editedDepartment.empty() ? "" : Padded(c.editedDepartment, 30));
        EXPECT_EQ(run.tones, c.tones);
        ASSERT_FALSE(run.frames.empty());
        EXPECT_EQ(SymbolColumns(run.frames.back().row), std::vector<int>{c.column});
        ExpectFieldRowAfterEdit(run);
    }
}

// The fields and the cursor follow the widths and colours they are given.
TEST(NameLineEditor, OtherWidthsAndColoursMoveAndPaintTheFields) {
    const struct {
        std::vector<Press> keys;
        std::string editedName;
        std::string editedDepartment;
        int column;
    } cases[] = {
        {{{KeyTab}, {"#"}}, "ABCDEFGHIJ", "#vwxy", 14},
        {{{KeyTab}, {KeyRight, 4}, {"!"}, {"?"}}, "ABCDEFGHIJ", "vwxy!", 18},
        {{{KeyRight, 9}, {"1"}, {"2"}}, "ABCDEFGHI2", "vwxyz", 10},
        {{{KeyRight, 10}, {"#"}}, "ABCDEFGHIJ", "#vwxy", 14},
        {{{KeyTab}, {KeyLeft}, {"#"}}, "ABCDEFGHI#", "vwxyz", 10},
        {{{KeyTab}, {KeyBackspace}, {"#"}}, "ABCDEFGHIJ", "#vwxy", 14},
    };
    for (const auto& c : cases) {
        EditRun run;
        run.rows = 17;
        run.background = 2;
        run.foreground = 14;
        run.nameWidth = 10;
        run.departmentWidth = 5;
        run.Keys(c.keys);
        ASSERT_TRUE(run.Run("ABCDEFGHIJ", "vwxyz"));
        EXPECT_EQ(run.name, c.editedName);
        EXPECT_EQ(run.department, c.editedDepartment);
        EXPECT_EQ(run.departmentColumn, 13);
        ASSERT_FALSE(run.frames.empty());
        const ScreenLine& last = run.frames.back().row;
        ASSERT_EQ(SymbolColumns(last), std::vector<int>{c.column});
        EXPECT_EQ(last[c.column - 1].attribute, 0x2C) << "the symbol in light red on green";
        for (int column : {1, 10, 13, 17}) {
            EXPECT_EQ(ReadScreenColour(run.console.screen, 19, column), 0x2E) << "column " << column;
        }
        ExpectFieldRowAfterEdit(run);
    }
}

// ---- the screen around the edit ----

TEST(NameLineEditor, DrawsTheHelpLinesAndLeavesTheColoursForThePageEditor) {
    const std::string firstHelp = " [Tab] or left/right arrow keys to change fields or position of cursor ";
    const std::string secondHelp = " [Delete] and [Backspace] keys, type text. Press [Enter] or [Esc] when done. ";
    ASSERT_EQ(firstHelp.size(), 71u);
    ASSERT_EQ(secondHelp.size(), 77u);
    std::array<std::vector<Cell>, 3> help;
    for (char c : firstHelp) help[0].push_back({static_cast<std::uint8_t>(c), 0x70});
    // Each row runs to column 80 in the colours it ends in, so nothing of the
    // page editor's help stays beside it.
    help[0].push_back({2, 0x7C});
    help[0].insert(help[0].end(), 8, Cell{' ', 0x7C});
    for (char c : secondHelp) help[1].push_back({static_cast<std::uint8_t>(c), 0x70});
    help[1].insert(help[1].end(), 3, Cell{' ', 0x70});
    help[2].assign(80, Cell{' ', 0x70});
    for (const std::vector<Cell>& row : help) ASSERT_EQ(row.size(), 80u);

    for (int rows : {1, 17}) {
        SCOPED_TRACE("rows " + std::to_string(rows));
        EditRun run;
        run.rows = rows;
        run.departmentColumn = -1;
        run.Keys({{"x"}});
        ASSERT_TRUE(run.Run(Name, Department));
        const Screen& screen = run.console.screen;
        for (int row = 21; row <= 23; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                EXPECT_EQ(CellAt(screen, row, column), help[row - 21][column - 1])
                    << "row " << row << " column " << column;
            }
        }
        const int fieldRow = rows + 2;
        for (int row = 1; row <= ScreenRows; ++row) {
            if (row == fieldRow || (row >= 21 && row <= 23)) continue;
            EXPECT_EQ(ScreenRowText(screen, row), std::string(ScreenColumns, '.')) << "row " << row;
        }
        EXPECT_EQ(run.Text(1, 25), "x" + Name.substr(0, 24));
        EXPECT_EQ(run.Text(28, 30), Department);
        for (int column = 1; column <= 57; ++column) {
            if (column == 26 || column == 27) continue;
            EXPECT_EQ(ReadScreenColour(screen, fieldRow, column), 0x1F) << "column " << column;
        }
        EXPECT_EQ(screen.foreground, 14);
        EXPECT_EQ(screen.background, 0);
        EXPECT_EQ(run.departmentColumn, 28);
    }
}

// ---- typed-ahead keys and the cursor's blink ----

TEST(NameLineEditor, KeysTypedAheadAllArriveInOrder) {
    EditRun run;
    TypeText(run.script, "Smith", 0.1);
    Type(run.script, KeyTab, 0.1);
    TypeText(run.script, "Sales and marketing", 0.1);
    ASSERT_TRUE(run.Run("", ""));
    EXPECT_EQ(run.name, Padded("Smith", 25));
    EXPECT_EQ(run.department, Padded("Sales and marketing", 30));
    EXPECT_EQ(run.script.keysDiscarded, 0);
    ExpectFieldRowAfterEdit(run);
}

// The symbol is on for 250 ms and off for 250 ms, starting on at entry and
// again at every key. The key comes while it is off, so it must come on at once.
TEST(NameLineEditor, CursorBlinksAtAQuarterSecondAndComesOnAtEveryKey) {
    constexpr double PhaseMs = 250;
    constexpr double SlackMs = 3;  // a pass takes about a millisecond on the scripted clock
    EditRun run;
    Type(run.script, KeyRight, 900);
    Pause(run.script, 1100);
    ASSERT_TRUE(run.Run(Name, Department));
    ASSERT_FALSE(run.frames.empty());
    EXPECT_EQ(SymbolColumns(run.frames.front().row), std::vector<int>{1}) << "on from the first frame";

    double keyReadMs = 0;
    int checked = 0;
    int changes = 0;
    bool wasOn = true;
    for (const Frame& frame : run.frames) {
        const bool afterKey = frame.keysRead > 0;
        if (afterKey && keyReadMs == 0) keyReadMs = frame.atMs;
        const double sinceMs = afterKey ? frame.atMs - keyReadMs : frame.atMs;
        const double intoPhase = std::fmod(sinceMs, PhaseMs);
        if ((sinceMs > SlackMs && intoPhase < SlackMs) || intoPhase > PhaseMs - SlackMs) continue;
        const bool on = static_cast<int>(sinceMs / PhaseMs) % 2 == 0;
        const int column = afterKey ? 2 : 1;
        const Cell& cell = frame.row[column - 1];
        if (on) {
            EXPECT_EQ(SymbolColumns(frame.row), std::vector<int>{column}) << "at " << frame.atMs << " ms";
            EXPECT_EQ(cell.attribute, 0x1C) << "at " << frame.atMs << " ms";
        } else {
            EXPECT_TRUE(SymbolColumns(frame.row).empty()) << "at " << frame.atMs << " ms";
            EXPECT_EQ(cell.code, Name[column - 1]) << "at " << frame.atMs << " ms";
            EXPECT_EQ(cell.attribute, 0x1F) << "at " << frame.atMs << " ms";
        }
        if (on != wasOn) ++changes;
        wasOn = on;
        ++checked;
    }
    // Up to the key at 900 ms: on, off, on, off; from the key: on, off, on, off, on.
    EXPECT_GT(checked, 1900);
    EXPECT_EQ(changes, 8);
    ExpectFieldRowAfterEdit(run);
    EXPECT_EQ(CellAt(run.console.screen, run.FieldRow(), 2), (Cell{'B', 0x1F}));
}

}  // namespace
}  // namespace vrt
