#include "editor/NameLineEditor.h"

#include <algorithm>
#include <string>

#include "console/Keyboard.h"
#include "console/Keys.h"

namespace vrt {

namespace {

constexpr int HelpRow = 21;
constexpr const char* FirstHelpLine = " [Tab] or left/right arrow keys to change fields or position of cursor ";
constexpr const char* SecondHelpLine = " [Delete] and [Backspace] keys, type text. Press [Enter] or [Esc] when done. ";
constexpr int HelpForeground = 0;
constexpr int HelpBackground = 7;
constexpr int HelpMarkForeground = 12;

constexpr char CursorSymbol = '\x02';
constexpr int CursorSymbolForeground = 12;
// Each half of a blink: slow enough to be seen in a terminal that shows at
// most about 60 frames a second, quick enough to find the cursor by.
constexpr double BlinkPhaseMs = 250;

constexpr int DoneForeground = 14;
constexpr int DoneBackground = 0;

// Where the two fields stand and where the cursor is. The cursor column runs
// from 1 to nameWidth in the name and from departmentStart to one past the
// department's last column; it never stands between the fields.
struct FieldLine {
    int row = 1;
    int nameWidth = 1;
    int departmentStart = 1;
    int departmentWidth = 1;
    int foreground = 15;
    int background = 1;
    int column = 1;
};

// The cursor symbol and the character it covers, so that the character can be
// put back: the symbol lives only on the screen, never in the texts.
struct CursorBlink {
    bool shown = false;
    int column = 1;
    int coveredCode = 32;
    int coveredAttribute = 7;
    double phaseStartMs = 0;
};

bool InName(const FieldLine& line) { return line.column <= line.nameWidth; }
bool InDepartment(const FieldLine& line) { return line.column >= line.departmentStart; }
bool BetweenFields(const FieldLine& line) { return !InName(line) && !InDepartment(line); }

// Writes text at the cursor and blanks after it up to column 80, in one colour.
void WriteToRowEnd(Screen& screen, const std::string& text, int foreground) {
    SetColour(screen, foreground, HelpBackground);
    WriteText(screen, text);
    WriteText(screen, std::string(ScreenColumns + 1 - screen.cursorColumn, ' '));
}

// Every help row is written to column 80, so nothing of the page editor's
// help, which is 80 columns wide, shows beside it.
void DrawHelp(Screen& screen) {
    MoveCursor(screen, HelpRow, 1);
    SetColour(screen, HelpForeground, HelpBackground);
    WriteText(screen, FirstHelpLine);
    WriteToRowEnd(screen, std::string(1, CursorSymbol), HelpMarkForeground);
    MoveCursor(screen, HelpRow + 1, 1);
    WriteToRowEnd(screen, SecondHelpLine, HelpForeground);
    MoveCursor(screen, HelpRow + 2, 1);
    WriteToRowEnd(screen, "", HelpForeground);
}

void RedrawFields(Screen& screen, const FieldLine& line, const std::string& name, const std::string& department) {
    SetColour(screen, line.foreground, line.background);
    MoveCursor(screen, line.row, 1);
    WriteText(screen, name);
    MoveCursor(screen, line.row, line.departmentStart);
    WriteText(screen, department);
}

// The character at index goes, the rest moves left and a blank fills the end.
void RemoveAt(std::string& text, int index) {
    if (index < 0 || index >= static_cast<int>(text.size())) return;
    text.erase(index, 1);
    text += ' ';
}

// The character goes in at index and the last one falls off the end; at an
// index past the end nothing changes. True when that costs a character: the
// one typed, past the end, or a last one that was not a blank.
bool InsertAt(std::string& text, int index, char c) {
    if (index < 0 || index >= static_cast<int>(text.size())) return true;
    const bool lost = text.back() != ' ';
    text.insert(text.begin() + index, c);
    text.pop_back();
    return lost;
}

void ShowSymbol(Screen& screen, const FieldLine& line, CursorBlink& blink) {
    blink.column = line.column;
    blink.coveredCode = ReadScreenChar(screen, line.row, line.column);
    blink.coveredAttribute = ReadScreenColour(screen, line.row, line.column);
    SetColour(screen, CursorSymbolForeground, line.background);
    MoveCursor(screen, line.row, line.column);
    WriteText(screen, std::string(1, CursorSymbol));
    blink.shown = true;
}

// The covered cell comes back in its own colours: inside the fields those are
// the field's, and the column past the department keeps what the editor drew.
void HideSymbol(Screen& screen, const FieldLine& line, CursorBlink& blink) {
    if (!blink.shown) return;
    const int attribute = blink.coveredAttribute;
    SetColour(screen, (attribute & 15) + (attribute >= 128 ? 16 : 0), (attribute >> 4) & 7);
    MoveCursor(screen, line.row, blink.column);
    WriteText(screen, std::string(1, static_cast<char>(blink.coveredCode)));
    blink.shown = false;
}

// Shows the symbol at once and starts its "on" half again, so the cursor is
// in view while keys come in.
void RestartBlink(Console& console, const FieldLine& line, CursorBlink& blink) {
    ShowSymbol(console.screen, line, blink);
    blink.phaseStartMs = console.platform.monotonicMs();
}

void BlinkWhenDue(Console& console, const FieldLine& line, CursorBlink& blink) {
    const double now = console.platform.monotonicMs();
    if (now - blink.phaseStartMs < BlinkPhaseMs) return;
    if (blink.shown) {
        HideSymbol(console.screen, line, blink);
    } else {
        ShowSymbol(console.screen, line, blink);
    }
    blink.phaseStartMs = now;
}

void MoveLeft(FieldLine& line) {
    line.column = std::max(line.column - 1, 1);
    if (BetweenFields(line)) line.column = line.nameWidth;
}

void MoveRight(FieldLine& line) {
    line.column = std::min(line.column + 1, line.departmentStart + line.departmentWidth - 1);
    if (BetweenFields(line)) line.column = line.departmentStart;
}

void SwitchField(FieldLine& line) {
    line.column = InName(line) ? line.departmentStart : 1;
}

void DeleteAtCursor(Screen& screen, const FieldLine& line, std::string& name, std::string& department) {
    if (InName(line)) RemoveAt(name, line.column - 1);
    if (InDepartment(line)) RemoveAt(department, line.column - line.departmentStart);
    RedrawFields(screen, line, name, department);
}

// Takes out the character left of the cursor, within the cursor's field only;
// the cursor never goes back from the department into the name.
void DeleteLeftOfCursor(Screen& screen, FieldLine& line, std::string& name, std::string& department) {
    if (InName(line) && line.column > 1) RemoveAt(name, line.column - 2);
    if (InDepartment(line) && line.column > line.departmentStart) {
        RemoveAt(department, line.column - line.departmentStart - 1);
    }
    RedrawFields(screen, line, name, department);
    line.column = std::max(line.column - 1, 1);
    if (BetweenFields(line)) line.column = line.departmentStart;
}

// In the name the cursor stops on its last column, so typing there keeps
// replacing it; in the department it may go one past the end, where what is
// typed is dropped. True when the field lost a character to the one typed.
bool TypeCharacter(Screen& screen, FieldLine& line, std::string& name, std::string& department, char c) {
    bool lost = false;
    if (InName(line)) {
        lost = InsertAt(name, line.column - 1, c);
        RedrawFields(screen, line, name, department);
        line.column = std::min(line.column + 1, line.nameWidth);
    } else {
        lost = InsertAt(department, line.column - line.departmentStart, c);
        RedrawFields(screen, line, name, department);
        line.column = std::min(line.column + 1, line.departmentStart + line.departmentWidth);
    }
    return lost;
}

// A key that stands for a character of the texts: one byte, no control
// code. A control byte stored in a name would reach the page file and the
// text export as it is.
bool IsTextCharacter(const std::string& key) {
    if (key.size() != 1) return false;
    const unsigned char code = static_cast<unsigned char>(key[0]);
    return code >= 32 && code != 127;
}

// Whether a character typed at the cursor costs none: the cursor's field
// ends in a blank, and the cursor is not past the department's end.
bool HasRoom(const FieldLine& line, const std::string& name, const std::string& department) {
    if (InName(line)) return !name.empty() && name.back() == ' ';
    const int index = line.column - line.departmentStart;
    return index < static_cast<int>(department.size()) && department.back() == ' ';
}

// A paste typed as its characters at the cursor, line ends and the other
// control codes left out. A character goes in only while it costs none; one
// that would push a letter off its field's end or fall past the department's
// end is refused, and so is one that code page 437 lacks. True when any was.
bool TypePaste(Screen& screen, FieldLine& line, std::string& name, std::string& department,
               const std::string& text) {
    bool refused = false;
    for (const char c : text) {
        if (c == PastedNotInCodePage) {
            refused = true;
        } else if (!IsTextCharacter(std::string(1, c))) {
            continue;
        } else if (HasRoom(line, name, department)) {
            TypeCharacter(screen, line, name, department, c);
        } else {
            refused = true;
        }
    }
    return refused;
}

void RemoveLeadingBlanks(std::string& text) { text.erase(0, text.find_first_not_of(' ')); }

}  // namespace

void EditNameAndDepartment(Console& console, std::string& name, std::string& department, int rows, float,
                           int background, int foreground, int nameWidth, int departmentWidth,
                           int& departmentColumn) {
    Screen& screen = console.screen;
    DrawHelp(screen);
    SetColour(screen, foreground, background);
    FieldLine line;
    line.row = rows + 2;
    line.nameWidth = nameWidth;
    line.departmentStart = nameWidth + 3;
    line.departmentWidth = departmentWidth;
    line.foreground = foreground;
    line.background = background;
    departmentColumn = line.departmentStart;

    // What Ctrl+Z gives back.
    const std::string openedName = name;
    const std::string openedDepartment = department;
    CursorBlink blink;
    RestartBlink(console, line, blink);
    // Keys typed ahead are kept: pasted text and keys that arrive together
    // over a slow link are all taken, one per pass.
    for (;;) {
        const std::string key = PollKey(console, {.pastes = true});
        if (key.empty()) {
            BlinkWhenDue(console, line, blink);
            continue;
        }
        HideSymbol(screen, line, blink);
        bool refused = false;
        if (key == KeyLeft) {
            MoveLeft(line);
        } else if (key == KeyRight) {
            MoveRight(line);
        } else if (key == KeyDelete) {
            DeleteAtCursor(screen, line, name, department);
        } else if (key == KeyBackspace) {
            DeleteLeftOfCursor(screen, line, name, department);
        } else if (key == KeyEnter || key == KeyEsc) {
            break;
        } else if (key == KeyTab) {
            SwitchField(line);
        } else if (key == KeyCtrlZ) {
            name = openedName;
            department = openedDepartment;
            RedrawFields(screen, line, name, department);
        } else if (IsTextCharacter(key)) {
            refused = TypeCharacter(screen, line, name, department, key[0]);
        } else if (key == KeyNotInCodePage) {
            refused = true;
        } else if (IsPaste(key)) {
            refused = TypePaste(screen, line, name, department, PastedText(key));
        }
        // Other control codes and extended keys are ignored, without the tone.
        RestartBlink(console, line, blink);
        if (refused) ErrorBuzz(console);
    }
    RemoveLeadingBlanks(name);
    RemoveLeadingBlanks(department);
    SetColour(screen, DoneForeground, DoneBackground);
}

}  // namespace vrt
