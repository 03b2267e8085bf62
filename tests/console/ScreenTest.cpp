/*
 * Checks the 25 by 80 text screen through its cells and its cursor: colours, line fitting, the
 * delayed wrap after column 80, scrolling and refused moves. Most of the scrolling tests begin
 * with a different letter in each row, so the letter found in a row tells which row it came from.
 * Rows and columns count from 1. Text, colours and cursor live in the Screen value, so a test
 * prepares it with SetColour and MoveCursor before it writes.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/Screen.h"

namespace vrt {
namespace {

// A screen whose rows 1 to 25 hold the letters A to Y, so scrolling shows.
Screen LetteredScreen() {
    Screen screen;
    for (int row = 1; row <= ScreenRows; ++row) {
        // Each row is placed with MoveCursor, since ending row 24 with WriteLine would scroll row
        // 1 away.
        MoveCursor(screen, row, 1);
        WriteText(screen, std::string(ScreenColumns, static_cast<char>('A' + row - 1)));
    }
    return screen;
}

TEST(SetColour, BlinkingForegroundsAndHighBackgrounds) {
    struct Case { int foreground, background, attribute; };
    // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
    // blinking in bit 7. So 31 on 7 gives 15 + 0x70 + 0x80 = 0xFF, and background 15 shows as 7.
    const Case cases[] = {
        {7, 0, 0x07}, {15, 1, 0x1F}, {0, 7, 0x70},
        {16, 0, 0x80}, {31, 7, 0xFF},   // 16-31 blink
        {14, 8, 0x0E}, {10, 15, 0x7A},  // 8-15 show minus 8
    };
    for (const Case& c : cases) {
        Screen screen;
        SetColour(screen, c.foreground, c.background);
        WriteText(screen, "x");
        EXPECT_EQ(ReadScreenColour(screen, 1, 1), c.attribute) << c.foreground << " on " << c.background;
    }
}

TEST(SetColour, OneNumberKeepsBackgroundAndRefusedValuesAreSkipped) {
    Screen screen;
    SetColour(screen, 15, 5);
    SetColour(screen, 10);
    // Neither value of this call or the next is accepted, so the colours stay at 10 on 5, which is
    // 0x5A.
    SetColour(screen, 32, -1);
    SetColour(screen, -1, 16);
    WriteText(screen, "x");
    EXPECT_EQ(ReadScreenColour(screen, 1, 1), 0x5A);
}

TEST(WriteText, LineFittingRule) {
    struct Case { int column; int length; int row, startColumn; };
    // Ten characters from column 71 end in column 80; from column 72 they would end in 81. From
    // column 1 a new row would give no more room, so the text is not moved.
    const Case cases[] = {
        {71, 10, 1, 71},   // exactly fits
        {72, 10, 2, 1},    // too long: starts on the next row
        {1, 85, 1, 1},     // from column 1 it simply continues on the next row
    };
    for (const Case& c : cases) {
        Screen screen;
        MoveCursor(screen, 1, c.column);
        WriteText(screen, std::string(c.length, 'x'));
        EXPECT_EQ(ReadScreenChar(screen, c.row, c.startColumn), 'x') << c.column << "+" << c.length;
        // The cell to the left must be blank, or the text began too early. Column 1 has no such
        // cell.
        if (c.startColumn > 1) {
            EXPECT_EQ(ReadScreenChar(screen, c.row, c.startColumn - 1), ' ');
        }
    }
    Screen screen;
    MoveCursor(screen, 1, 1);
    WriteText(screen, std::string(85, 'y'));
    EXPECT_EQ(ReadScreenChar(screen, 2, 5), 'y');
    EXPECT_EQ(ReadScreenChar(screen, 2, 6), ' ');
    EXPECT_EQ(screen.cursorRow, 2);
    EXPECT_EQ(screen.cursorColumn, 6);
}

TEST(WriteText, WrapAfterColumn80WaitsForTheNextCharacter) {
    Screen screen = LetteredScreen();
    MoveCursor(screen, 3, 80);
    WriteText(screen, "1");
    EXPECT_EQ(ReadScreenChar(screen, 4, 1), 'D') << "the cursor has not moved on yet";
    WriteText(screen, "2");
    EXPECT_EQ(ReadScreenChar(screen, 4, 1), '2');
    EXPECT_EQ(screen.cursorColumn, 2);

    Screen pending = LetteredScreen();
    MoveCursor(pending, 3, 80);
    WriteText(pending, "1");
    // CursorRow changes the screen: only after this call does the cursor's column read 1.
    EXPECT_EQ(CursorRow(pending), 4) << "asking for the row completes the pending move";
    EXPECT_EQ(pending.cursorColumn, 1);
}

TEST(WriteText, Row25Column80DoesNotScroll) {
    Screen screen = LetteredScreen();
    MoveCursor(screen, 25, 1);
    // The wrap after the last cell stays pending, so nothing scrolls while no more text follows.
    WriteText(screen, std::string(ScreenColumns, 'z'));
    EXPECT_EQ(ReadScreenChar(screen, 1, 1), 'A');
    EXPECT_EQ(ReadScreenChar(screen, 25, 80), 'z');
}

TEST(WriteLine, ScrollsRowsOneTo24OnlyFromRows24And25) {
    for (int row : {24, 25}) {
        Screen screen = LetteredScreen();
        SetColour(screen, 15, 1);
        MoveCursor(screen, row, 1);
        WriteLine(screen);
        // Rows 2 to 24 have moved up by one: B is now in row 1 and X, once in row 24, in row 23.
        EXPECT_EQ(ReadScreenChar(screen, 1, 1), 'B') << row;
        EXPECT_EQ(ReadScreenChar(screen, 23, 1), 'X') << row;
        EXPECT_EQ(ReadScreenChar(screen, 24, 1), ' ') << row;
        EXPECT_EQ(ReadScreenColour(screen, 24, 80), 0x1F) << "the new row takes the current colours";
        EXPECT_EQ(ReadScreenChar(screen, 25, 1), 'Y') << "row 25 never scrolls";
        EXPECT_EQ(screen.cursorRow, 24);
        EXPECT_EQ(screen.cursorColumn, 1);
    }
    Screen screen = LetteredScreen();
    MoveCursor(screen, 23, 40);
    WriteLine(screen, "ab");
    EXPECT_EQ(ReadScreenChar(screen, 1, 1), 'A') << "rows 1 to 23 only move the cursor";
    EXPECT_EQ(screen.cursorRow, 24);
}

TEST(WriteLine, PendingWrapAndLineBreakAreOneMove) {
    Screen screen;
    MoveCursor(screen, 5, 1);
    // The full row leaves a wrap pending, and the line break completes it instead of adding
    // another: the cursor goes to row 6, not 7.
    WriteLine(screen, std::string(ScreenColumns, 'x'));
    EXPECT_EQ(screen.cursorRow, 6);
    EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(WriteText, FittingBreakOnRow24Scrolls) {
    Screen screen = LetteredScreen();
    MoveCursor(screen, 24, 75);
    // From column 75 the text would end in column 84, so it moves to a new row. Below row 24 that
    // means a scroll first, and the text then starts in row 24, column 1.
    WriteText(screen, "0123456789");
    EXPECT_EQ(ReadScreenChar(screen, 23, 75), 'X');
    EXPECT_EQ(ScreenRowText(screen, 24).substr(0, 10), "0123456789");
    EXPECT_EQ(ReadScreenChar(screen, 25, 1), 'Y');
}

TEST(ClearScreen, FillsWithCurrentColoursAndHomesCursor) {
    Screen screen = LetteredScreen();
    SetColour(screen, 0, 5);
    ClearScreen(screen);
    for (int row : {1, 13, 25}) {
        EXPECT_EQ(ReadScreenChar(screen, row, 80), ' ');
        EXPECT_EQ(ReadScreenColour(screen, row, 80), 0x50);
    }
    EXPECT_EQ(screen.cursorRow, 1);
    EXPECT_EQ(screen.cursorColumn, 1);
}

TEST(MoveCursor, OutsideTheScreenIsRefused) {
    Screen screen;
    MoveCursor(screen, 4, 9);
    // A move is refused as a whole: the valid column 1 is not taken either.
    MoveCursor(screen, 26, 1);
    MoveCursor(screen, 1, 0);
    EXPECT_EQ(screen.cursorRow, 4);
    EXPECT_EQ(screen.cursorColumn, 9);
    // Reading outside the screen gives 0, which a blank cell, holding ' ', does not.
    EXPECT_EQ(ReadScreenChar(screen, 0, 1), 0);
}

}  // namespace
}  // namespace vrt
