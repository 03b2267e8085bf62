#include "entry/LineEntry.h"

#include <optional>
#include <string>
#include <vector>

#include "console/Keyboard.h"
#include "console/Keys.h"

namespace vrt {

namespace {

constexpr std::string_view Blanks = " ";

struct CellPosition {
    int row;
    int column;
};

// The line as typed so far and where each of its characters stands on the
// screen, so that Backspace finds the last one across wrapped and scrolled rows.
struct TypedLine {
    std::string text;
    std::vector<CellPosition> cells;
};

bool IsTextByte(char c) {
    const unsigned char code = static_cast<unsigned char>(c);
    return code >= 32 && code != 127;
}

bool IsTypedCharacter(const std::string& key) { return key.size() == 1 && IsTextByte(key[0]); }

// Writes one typed character at the cursor with the console's wrapping and
// scrolling, and keeps the recorded positions in step with a scroll.
void EchoCharacter(Screen& screen, TypedLine& line, char c) {
    const bool scrolls = screen.cursorColumn > ScreenColumns && screen.cursorRow >= ScrollingRows;
    WriteText(screen, std::string(1, c));
    if (scrolls) {
        for (CellPosition& cell : line.cells) {
            if (cell.row <= ScrollingRows) --cell.row;
        }
    }
    line.text += c;
    line.cells.push_back({screen.cursorRow, screen.cursorColumn - 1});
}

// Blanks the last typed character in the current colours and puts the cursor
// where it stood, so the next character takes its place.
void EraseLastCharacter(Screen& screen, TypedLine& line) {
    const CellPosition cell = line.cells.back();
    line.cells.pop_back();
    line.text.pop_back();
    MoveCursor(screen, cell.row, cell.column);
    WriteText(screen, " ");
    MoveCursor(screen, cell.row, cell.column);
}

// A paste typed as its characters, each as if typed alone, but with line
// ends and the other control codes left out, so that it never ends the line.
// Whatever is refused (past longest, or a character code page 437 lacks)
// sounds one tone for the whole paste.
void TypePaste(Console& console, TypedLine& line, std::size_t longest, const std::string& text) {
    bool refused = false;
    for (const char c : text) {
        if (c == PastedNotInCodePage) {
            refused = true;
        } else if (!IsTextByte(c)) {
            continue;
        } else if (line.text.size() < longest) {
            EchoCharacter(console.screen, line, c);
        } else {
            refused = true;
        }
    }
    if (refused) ErrorBuzz(console);
}

// Reads keys until Enter and returns the line. Enter ends it; Backspace takes
// back the last character; a character beyond longest, and one that code
// page 437 lacks, buzzes and is dropped; Tab, other control bytes and
// extended keys are ignored, and so is Esc unless escCancels: then it ends
// the line with none. A paste is typed as its text (TypePaste). The terminal shows its cursor where the next character
// goes while the line is typed. At Enter the characters past shown are taken
// off the screen, though not off the line returned.
std::optional<std::string> ReadTypedLine(Console& console, std::size_t longest, bool escCancels,
                                         std::size_t shown = std::string::npos) {
    Screen& screen = console.screen;
    TypedLine line;
    screen.cursorVisible = true;
    for (;;) {
        const std::string key = WaitForKey(console, {.pastes = true});
        if (key == KeyEnter) {
            screen.cursorVisible = false;
            std::string typed = line.text;
            while (line.text.size() > shown) EraseLastCharacter(screen, line);
            return typed;
        }
        if (escCancels && key == KeyEsc) {
            screen.cursorVisible = false;
            return std::nullopt;
        }
        if (key == KeyBackspace) {
            if (!line.text.empty()) EraseLastCharacter(screen, line);
        } else if (IsTypedCharacter(key)) {
            if (line.text.size() < longest) {
                EchoCharacter(screen, line, key[0]);
            } else {
                ErrorBuzz(console);
            }
        } else if (key == KeyNotInCodePage) {
            ErrorBuzz(console);
        } else if (IsPaste(key)) {
            TypePaste(console, line, longest, PastedText(key));
        }
    }
}

}  // namespace

std::optional<std::string> PromptedField(const std::string& typed) {
    const size_t first = typed.find_first_not_of(Blanks);
    if (first == std::string::npos) return std::string();
    if (typed[first] == '"') {
        const size_t closing = typed.find('"', first + 1);
        if (closing == std::string::npos) return typed.substr(first + 1);
        if (typed.find(',', closing + 1) != std::string::npos) return std::nullopt;
        return typed.substr(first + 1, closing - first - 1);
    }
    if (typed.find(',') != std::string::npos) return std::nullopt;
    const size_t last = typed.find_last_not_of(Blanks);
    return typed.substr(first, last - first + 1);
}

std::string PromptedEntry(Console& console, std::string_view prompt, bool stayOnLine) {
    Screen& screen = console.screen;
    WriteText(screen, prompt);
    WriteText(screen, "? ");
    for (;;) {
        const std::optional<std::string> field = PromptedField(*ReadTypedLine(console, LongestLine, false));
        if (field) {
            if (!stayOnLine) WriteLine(screen);
            return *field;
        }
        WriteLine(screen);
        WriteLine(screen, "Redo from start");
        WriteText(screen, prompt);
        WriteText(screen, "? ");
    }
}

std::string PlainLineEntry(Console& console, bool stayOnLine, std::size_t shown) {
    std::string typed = *ReadTypedLine(console, LongestLine, false, shown);
    if (!stayOnLine) WriteLine(console.screen);
    return typed;
}

std::optional<std::string> CancellableLineEntry(Console& console, std::size_t longest) {
    return ReadTypedLine(console, longest, true);
}

}  // namespace vrt
