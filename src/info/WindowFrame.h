#pragma once
// The frame of the information window, which other windows use too: a body
// of 55 columns by 11 rows from row 3, column 10, in black on light grey,
// with the last row for the window's keys in yellow, and a shadow two
// columns wide right of it and one row under it that dims what it covers.
// Every cell the frame covers is saved when it opens and put back exactly,
// blink included, when it closes.

#include <array>
#include <string_view>

#include "console/Screen.h"

namespace vrt {

constexpr int WindowLeftColumn = 10;
constexpr int WindowTopRow = 3;
constexpr int WindowWidth = 55;
constexpr int WindowTextRows = 10;                            // rows 3 to 12
constexpr int WindowHintRow = WindowTopRow + WindowTextRows;  // the last body row
constexpr int WindowShadowRow = WindowHintRow + 1;
constexpr int WindowRightColumn = WindowLeftColumn + WindowWidth + 1;  // two shadow columns right of the body

// What a covered cell held, in the colours that SetColour takes back:
// a blinking cell has its foreground raised by 16.
struct SavedCell {
    int code = 32;
    int foreground = 7;
    int background = 0;
};

using SavedWindowCells =
    std::array<SavedCell, (WindowShadowRow - WindowTopRow + 1) * (WindowRightColumn - WindowLeftColumn + 1)>;

// Saves what the frame covers, then draws the body and the shadow and the
// hint (WindowWidth characters) in yellow on its row.
void OpenWindowFrame(Screen& screen, SavedWindowCells& saved, std::string_view hint);
// Writes text (WindowWidth characters) on text row n (from 0) of the body,
// in the colours given.
void WriteWindowLine(Screen& screen, int n, std::string_view text, int foreground = 0, int background = 7);
// Puts back every cell the frame covered; the colours are left as the last
// cell put back had them.
void CloseWindowFrame(Screen& screen, const SavedWindowCells& saved);

}  // namespace vrt
