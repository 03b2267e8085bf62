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

// before, the name and after on one row; a name too long for it is cut,
// with "..." at the cut, so that the reason after it stays in view.
std::string LineNaming(const std::string& before, const std::string& name, const std::string& after) {
    const std::size_t room = ScreenColumns > before.size() + after.size() ? ScreenColumns - before.size() - after.size() : 0;
    if (name.size() <= room) return before + name + after;
    return before + name.substr(0, room > 3 ? room - 3 : 0) + "..." + after;
}

}  // namespace

void ShowWriteFailure(Console& console, const std::string& fileName, int error) {
    ShowFailureLine(console, LineNaming("Could not write ", fileName, std::string(": ") + std::strerror(error)));
}

void ShowEditedElsewhere(Console& console, const std::string& verb, const std::string& databaseName) {
    ShowFailureLine(console, LineNaming("Cannot " + verb + " ", databaseName, ": it is being edited elsewhere"));
}

}  // namespace vrt
