/*
 * Writes text into the cell array at a cursor, in the current colours, with wrapping and
 * scrolling. Filling column 80 leaves the cursor at column 81, and that wrap is carried out only
 * by the next character, line break or CursorRow call; MoveCursor to a valid place or ClearScreen
 * drops it. Functions here that change cells also raise the version.
 */
#include "console/Screen.h"

#include <algorithm>
#include <string>

namespace vrt {

// Foreground 28 on background 9 gives 12 + 16 + 128 = 156: 16 and up sets the blink bit, and the
// background keeps its low three bits.
std::uint8_t CurrentAttribute(const Screen& screen) {
    int attribute = (screen.foreground & 15) | ((screen.background & 7) << 4);
    if (screen.foreground >= 16) attribute |= 128;
    return static_cast<std::uint8_t>(attribute);
}

void SetColour(Screen& screen, int foreground) {
    // A colour the console refuses is skipped and the old one stays.
    if (foreground >= 0 && foreground <= 31) screen.foreground = foreground;
}

// Each colour is checked by itself, so a refused foreground does not hold back a valid background.
void SetColour(Screen& screen, int foreground, int background) {
    SetColour(screen, foreground);
    if (background >= 0 && background <= 15) screen.background = background;
}

void MoveCursor(Screen& screen, int row, int column) {
    // A place off the screen leaves the cursor where it was, a pending wrap included.
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return;
    screen.cursorRow = row;
    screen.cursorColumn = column;
}

static void ScrollUp(Screen& screen) {
    auto first = screen.cells.begin();
    // Rows 2 to 24 move up one; copying forwards is right for the overlap, as the target starts
    // before the source.
    std::copy(first + ScreenColumns, first + ScrollingRows * ScreenColumns, first);
    const Cell blank{32, CurrentAttribute(screen)};
    std::fill(first + (ScrollingRows - 1) * ScreenColumns, first + ScrollingRows * ScreenColumns, blank);
    ++screen.version;
}

// A line break: down one row, or on rows 24 and 25 a scroll of rows 1 to 24
// that leaves the cursor at the start of row 24.
static void LineBreak(Screen& screen) {
    // From row 25 the cursor goes back up to row 24, so row 25 keeps its text.
    if (screen.cursorRow >= ScrollingRows) {
        ScrollUp(screen);
        screen.cursorRow = ScrollingRows;
    } else {
        ++screen.cursorRow;
    }
    screen.cursorColumn = 1;
}

void WriteText(Screen& screen, std::string_view text) {
    const int cellsLeft = ScreenColumns - screen.cursorColumn + 1;
    // Text too long for the rest of the row starts on a new one: at column 71 ten cells are left,
    // so eleven characters break first. From column 1 it just wraps.
    if (static_cast<int>(text.size()) > cellsLeft && screen.cursorColumn != 1) LineBreak(screen);
    const std::uint8_t attribute = CurrentAttribute(screen);
    for (char c : text) {
        // Wrapping before a character rather than after it lets row 25 be filled to column 80
        // without a scroll.
        if (screen.cursorColumn > ScreenColumns) LineBreak(screen);
        CellAt(screen, screen.cursorRow, screen.cursorColumn) = Cell{static_cast<std::uint8_t>(c), attribute};
        ++screen.cursorColumn;
    }
    if (!text.empty()) ++screen.version;
}

void WriteLine(Screen& screen, std::string_view text) {
    WriteText(screen, text);
    // A wrap still pending after column 80 and the line break are one move.
    LineBreak(screen);
}

// Carries out a pending wrap before answering, so asking for the row can scroll the screen.
int CursorRow(Screen& screen) {
    if (screen.cursorColumn > ScreenColumns) LineBreak(screen);
    return screen.cursorRow;
}

void ClearScreen(Screen& screen) {
    screen.cells.fill(Cell{32, CurrentAttribute(screen)});
    screen.cursorRow = 1;
    screen.cursorColumn = 1;
    ++screen.version;
}

int ReadScreenChar(const Screen& screen, int row, int column) {
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return 0;
    return CellAt(screen, row, column).code;
}

int ReadScreenColour(const Screen& screen, int row, int column) {
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return 0;
    return CellAt(screen, row, column).attribute;
}

std::string ScreenRowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= ScreenColumns; ++column) {
        const int code = CellAt(screen, row, column).code;
        text += code == 0 ? ' ' : (code < 32 || code > 126) ? '?' : static_cast<char>(code);
    }
    return text;
}

}  // namespace vrt
