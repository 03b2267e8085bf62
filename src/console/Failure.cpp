#include "console/Failure.h"

#include <cstring>

#include "console/Keyboard.h"

namespace vrt {

namespace {

// The whole of row 25, so that no older text stays beside it; the cursor and
// the colours are put back for the screen to go on.
void ShowFailureLine(Console& console, std::string line) {
    Screen& screen = console.screen;
    const int row = screen.cursorRow;
    const int column = screen.cursorColumn;
    const int foreground = screen.foreground;
    const int background = screen.background;
    line.resize(ScreenColumns, ' ');
    SetColour(screen, 12, 0);
    MoveCursor(screen, ScreenRows, 1);
    WriteText(screen, line);
    screen.cursorRow = row;
    screen.cursorColumn = column;
    screen.foreground = foreground;
    screen.background = background;
    ErrorBuzz(console);
}

}  // namespace

void ShowWriteFailure(Console& console, const std::string& fileName, int error) {
    ShowFailureLine(console, "Could not write " + fileName + ": " + std::strerror(error));
}

void ShowEditedElsewhere(Console& console, const std::string& verb, const std::string& databaseName) {
    ShowFailureLine(console, "Cannot " + verb + " " + databaseName + ": it is being edited elsewhere");
}

}  // namespace vrt
