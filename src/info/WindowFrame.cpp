/*
 * Opens a window over the screen and later restores what was there. Opening copies the covered
 * rectangle into the caller's SavedWindowCells before drawing anything, and closing writes that
 * copy back, so the caller must keep the same object in between. The text rows stay solid blue
 * until WriteWindowLine fills them.
 */
#include "info/WindowFrame.h"

#include <string>

namespace vrt {

namespace {

constexpr int BlockColumns = WindowRightColumn - WindowLeftColumn + 1;
constexpr char FullBlock = '\xdb';

// Row by row, 57 cells each: row 3, column 10 is index 0 and row 4, column 10 is index 57.
int SavedIndex(int row, int column) { return (row - WindowTopRow) * BlockColumns + (column - WindowLeftColumn); }

void SaveCells(const Screen& screen, SavedWindowCells& saved) {
    for (int row = WindowTopRow; row <= WindowShadowRow; ++row) {
        for (int column = WindowLeftColumn; column <= WindowRightColumn; ++column) {
            SavedCell& cell = saved[SavedIndex(row, column)];
            cell.code = ReadScreenChar(screen, row, column);
            int attribute = ReadScreenColour(screen, row, column);
            const bool blinking = attribute >= 128;
            if (blinking) attribute -= 128;
            cell.background = attribute / 16;
            // Attribute 158 has the blink bit set: 158 - 128 = 30 gives background 1 and
            // foreground 14, stored as 30 so that SetColour brings the blink back.
            cell.foreground = attribute % 16 + (blinking ? 16 : 0);
        }
    }
}

// The characters from column first to last of a row, to be written back dimmed.
std::string CharactersAt(const Screen& screen, int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) text += static_cast<char>(ReadScreenChar(screen, row, column));
    return text;
}

void DrawBodyAndShadow(Screen& screen) {
    for (int row = WindowTopRow; row <= WindowHintRow; ++row) {
        MoveCursor(screen, row, WindowLeftColumn);
        // The background does not show under a full block, so only blue is set.
        SetColour(screen, 1);
        WriteText(screen, std::string(WindowWidth, FullBlock));
        if (row > WindowTopRow) {
            SetColour(screen, 7, 0);
            // The body's 55 blocks leave the cursor at column 65, where the shadow starts, so no
            // move is needed. The characters are read from the screen just before being rewritten
            // in grey; the top row has no shadow.
            WriteText(screen, CharactersAt(screen, row, WindowRightColumn - 1, WindowRightColumn));
        }
    }
    MoveCursor(screen, WindowShadowRow, WindowLeftColumn + 2);
    SetColour(screen, 7, 0);
    WriteText(screen, CharactersAt(screen, WindowShadowRow, WindowLeftColumn + 2, WindowRightColumn));
}

}  // namespace

void OpenWindowFrame(Screen& screen, SavedWindowCells& saved, std::string_view hint) {
    SaveCells(screen, saved);
    DrawBodyAndShadow(screen);
    MoveCursor(screen, WindowHintRow, WindowLeftColumn);
    SetColour(screen, 14, 7);
    WriteText(screen, hint);
}

// Text is neither padded nor cut, so a shorter one leaves old cells showing and a longer one runs
// into the shadow.
void WriteWindowLine(Screen& screen, int n, std::string_view text, int foreground, int background) {
    MoveCursor(screen, WindowTopRow + n, WindowLeftColumn);
    SetColour(screen, foreground, background);
    WriteText(screen, text);
}

void CloseWindowFrame(Screen& screen, const SavedWindowCells& saved) {
    for (int row = WindowTopRow; row <= WindowShadowRow; ++row) {
        for (int column = WindowLeftColumn; column <= WindowRightColumn; ++column) {
            const SavedCell& cell = saved[SavedIndex(row, column)];
            MoveCursor(screen, row, column);
            // Set for every cell, since neighbours may have had different colours.
            SetColour(screen, cell.foreground, cell.background);
            WriteText(screen, std::string(1, static_cast<char>(cell.code)));
        }
    }
}

}  // namespace vrt
