#pragma once
// The in-memory 80 x 25 text screen: the single truth of what is shown.
// Screens write into it and read it back; a terminal driver only presents it.

#include <array>
#include <cstdint>
#include <string_view>

#include "common/ScreenSize.h"

namespace vrt {

// A cell as the PC stored it: the code page 437 byte and the attribute byte
// (foreground 0-15, background 0-7 times 16, plus 128 when blinking).
struct Cell {
    std::uint8_t code = 32;
    std::uint8_t attribute = 7;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    std::array<Cell, ScreenRows * ScreenColumns> cells{};
    int cursorRow = 1;
    int cursorColumn = 1;  // 81 while a wrap after column 80 is pending
    bool cursorVisible = false;  // the terminal shows its cursor there
    int foreground = 7;    // 0-31; 16-31 blink
    int background = 0;    // 0-15; 8-15 show as minus 8
    std::uint64_t version = 0;  // bumped on every change of a cell
};

inline Cell& CellAt(Screen& screen, int row, int column) {
    return screen.cells[(row - 1) * ScreenColumns + (column - 1)];
}
inline const Cell& CellAt(const Screen& screen, int row, int column) {
    return screen.cells[(row - 1) * ScreenColumns + (column - 1)];
}

// The attribute byte that the current colours give.
std::uint8_t CurrentAttribute(const Screen& screen);

void SetColour(Screen& screen, int foreground);
void SetColour(Screen& screen, int foreground, int background);
void MoveCursor(Screen& screen, int row, int column);
void WriteText(Screen& screen, std::string_view text);
void WriteLine(Screen& screen, std::string_view text = {});
int CursorRow(Screen& screen);
void ClearScreen(Screen& screen);
int ReadScreenChar(const Screen& screen, int row, int column);
int ReadScreenColour(const Screen& screen, int row, int column);

// The 25 rows as text, one line each, for tests and tools (codes below 32 and
// above 126 show as '?', 0 as a blank).
std::string ScreenRowText(const Screen& screen, int row);

}  // namespace vrt
