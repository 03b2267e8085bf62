#include "info/InformationWindow.h"

#include <array>
#include <string>

#include "console/Keyboard.h"
#include "console/Keys.h"
#include "info/InformationText.h"

namespace vrt {

namespace {

constexpr int LeftColumn = 10;
constexpr int TopRow = 3;
constexpr int ShownLines = 10;
constexpr int HintRow = TopRow + ShownLines;  // the last body row
constexpr int ShadowRow = HintRow + 1;
constexpr int RightColumn = LeftColumn + InformationLineWidth + 1;  // two shadow columns right of the body
constexpr int BlockColumns = RightColumn - LeftColumn + 1;
constexpr int BlockRows = ShadowRow - TopRow + 1;
constexpr int LastTopLine = InformationLineCount - ShownLines + 1;
constexpr char FullBlock = '\xdb';

// What a covered cell held, in the colours that SetColour takes back:
// a blinking cell has its foreground raised by 16.
struct SavedCell {
    int code = 32;
    int foreground = 7;
    int background = 0;
};

using SavedBlock = std::array<SavedCell, BlockRows * BlockColumns>;

int SavedIndex(int row, int column) { return (row - TopRow) * BlockColumns + (column - LeftColumn); }

void SaveBlock(const Screen& screen, SavedBlock& block) {
    for (int row = TopRow; row <= ShadowRow; ++row) {
        for (int column = LeftColumn; column <= RightColumn; ++column) {
            SavedCell& cell = block[SavedIndex(row, column)];
            cell.code = ReadScreenChar(screen, row, column);
            int attribute = ReadScreenColour(screen, row, column);
            const bool blinking = attribute >= 128;
            if (blinking) attribute -= 128;
            cell.background = attribute / 16;
            cell.foreground = attribute % 16 + (blinking ? 16 : 0);
        }
    }
}

void RestoreBlock(Screen& screen, const SavedBlock& block) {
    for (int row = TopRow; row <= ShadowRow; ++row) {
        for (int column = LeftColumn; column <= RightColumn; ++column) {
            const SavedCell& cell = block[SavedIndex(row, column)];
            MoveCursor(screen, row, column);
            SetColour(screen, cell.foreground, cell.background);
            WriteText(screen, std::string(1, static_cast<char>(cell.code)));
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
    for (int row = TopRow; row <= HintRow; ++row) {
        MoveCursor(screen, row, LeftColumn);
        // The background does not show under a full block, so only blue is set.
        SetColour(screen, 1);
        WriteText(screen, std::string(InformationLineWidth, FullBlock));
        if (row > TopRow) {
            SetColour(screen, 7, 0);
            WriteText(screen, CharactersAt(screen, row, RightColumn - 1, RightColumn));
        }
    }
    MoveCursor(screen, ShadowRow, LeftColumn + 2);
    SetColour(screen, 7, 0);
    WriteText(screen, CharactersAt(screen, ShadowRow, LeftColumn + 2, RightColumn));
}

// Ten lines from topLine on; keys typed while they are written are dropped,
// so a held key moves the text one step per redraw.
void ShowLines(Console& console, int topLine) {
    Screen& screen = console.screen;
    for (int n = 0; n < ShownLines; ++n) {
        MoveCursor(screen, TopRow + n, LeftColumn);
        SetColour(screen, 0, 7);
        WriteText(screen, InformationText[topLine + n - 1]);
        DiscardTypedAhead(console);
    }
}

}  // namespace

void ShowInformationWindow(Console& console) {
    Screen& screen = console.screen;
    SavedBlock block;
    SaveBlock(screen, block);
    DrawBodyAndShadow(screen);
    MoveCursor(screen, HintRow, LeftColumn);
    SetColour(screen, 14, 7);
    WriteText(screen, InformationHint);

    int topLine = 1;
    for (;;) {
        ShowLines(console, topLine);
        const std::string key = WaitForKey(console);
        if (key == KeyF1 || key == KeyEnter) {
            DiscardTypedAhead(console);
            break;
        }
        if (key == KeyDown) topLine += 1;
        if (key == KeyUp) topLine -= 1;
        if (key == KeyPageUp) topLine -= ShownLines;
        if (key == KeyPageDown) topLine += ShownLines;
        if (topLine < 1) topLine = 1;
        if (topLine > LastTopLine) topLine = LastTopLine;
    }
    RestoreBlock(screen, block);
}

}  // namespace vrt
