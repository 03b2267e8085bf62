#include "setup/GridQuestions.h"

#include <string>

#include "common/Numbers.h"
#include "console/Keyboard.h"
#include "entry/LineEntry.h"
#include "entry/ReadNumber.h"

namespace vrt {

namespace {

enum class Conversion { Rounded, IntegerPart };

// The answer converted to a 16-bit integer; 0, which every question
// refuses, when it does not fit.
int Converted(const std::string& entry, Conversion conversion) {
    const double number = ReadNumber(entry);
    const double value = conversion == Conversion::Rounded ? RoundHalfEven(number) : IntegerPart(number);
    return FitsInt16(value) ? static_cast<int>(value) : 0;
}

// Asks until the answer lies in low..high; each refusal buzzes and asks again
// on the cursor's row, cleared first so that no digit of the refused answer
// stays behind the new one.
int AskInRange(Console& console, const char* prompt, Conversion conversion, int low, int high) {
    Screen& screen = console.screen;
    for (;;) {
        MoveCursor(screen, CursorRow(screen), 2);
        const int value = Converted(PromptedEntry(console, prompt, true), conversion);
        if (value >= low && value <= high) return value;
        ErrorBuzz(console);
        const int row = CursorRow(screen);
        MoveCursor(screen, row, 2);
        WriteText(screen, std::string(ScreenColumns - 1, ' '));
        MoveCursor(screen, row, 2);
    }
}

// The column width says why it refused, after the typed text, and asks again
// on the next row.
int AskColumnWidth(Console& console, int rowTitleWidth) {
    Screen& screen = console.screen;
    const int limit = GridRightEdge + 1 - rowTitleWidth;
    for (;;) {
        MoveCursor(screen, CursorRow(screen), 2);
        const std::string entry = PromptedEntry(console, "Enter width of each column", true);
        const int value = Converted(entry, Conversion::IntegerPart);
        if (value >= 1 && value < limit) return value;
        ErrorBuzz(console);
        SetColour(screen, 12);
        if (value < 1) {
            WriteLine(screen, " More than 0");
        } else {
            WriteText(screen, " Less than");
            WriteLine(screen, FormatNumber(limit));
        }
        SetColour(screen, 11);
    }
}

}  // namespace

void AskGridSizes(Console& console, DatabaseLayout& layout) {
    Screen& screen = console.screen;
    layout.rowCount = AskInRange(console, "Enter number of Rows (1 to 17)", Conversion::Rounded, 1, MaxRows);
    WriteLine(screen);
    const int longestRowTitle = AskInRange(console, "Enter length of longest title in Rows ( <41 )",
                                           Conversion::IntegerPart, 1, LongestRowTitleLimit);
    layout.rowTitleWidth = longestRowTitle + RowTitleMargin;
    WriteLine(screen);
    layout.columnCount =
        AskInRange(console, "Enter number of Columns (1 to 100)", Conversion::IntegerPart, 1, MaxColumns);
    WriteLine(screen);
    layout.columnWidth = AskColumnWidth(console, layout.rowTitleWidth);
}

}  // namespace vrt
