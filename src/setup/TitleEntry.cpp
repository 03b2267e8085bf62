#include "setup/TitleEntry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/Numbers.h"
#include "console/Keyboard.h"
#include "entry/LineEntry.h"

namespace vrt {

namespace {

// Blanks the next line and puts the prompt at its column 2, in a colour
// that changes from title to title.
std::string AskTitle(Console& console, const char* prompt, int number, int keep) {
    Screen& screen = console.screen;
    MoveCursor(screen, CursorRow(screen), 2);
    // Eighty blanks do not fit after column 1, so they start on the next line
    // and leave the cursor past its end.
    WriteText(screen, std::string(ScreenColumns, ' '));
    MoveCursor(screen, CursorRow(screen) - 1, 2);
    SetColour(screen, number % 5 + 10);
    WriteText(screen, prompt + FormatNumber(number));
    std::string title = PlainLineEntry(console, true, static_cast<std::size_t>(std::max(keep, 0)));
    // The entry takes the whole line, so a title too long for its width is
    // only cut here; the tone at Enter says that it was, and the line shows
    // the title as it is kept.
    if (static_cast<int>(title.size()) > keep) {
        title.resize(keep);
        ErrorBuzz(console);
    }
    return title;
}

std::vector<std::string> AskTitles(Console& console, const char* prompt, int count, int keep) {
    std::vector<std::string> titles;
    for (int number = 1; number <= count; ++number) titles.push_back(AskTitle(console, prompt, number, keep));
    return titles;
}

}  // namespace

void EnterTitles(Console& console, DatabaseLayout& layout) {
    layout.rowTitles = AskTitles(console, "Enter Title of Row", layout.rowCount, layout.rowTitleWidth - RowTitleMargin);
    layout.columnTitles =
        AskTitles(console, "Enter Title of Column", layout.columnCount, layout.columnWidth - ColumnTitleMargin);
}

}  // namespace vrt
