#include "console/Failure.h"

#include <cstring>

#include "console/Keyboard.h"

namespace vrt {

void ShowWriteFailure(Console& console, const std::string& fileName, int error) {
    Screen& screen = console.screen;
    const int row = screen.cursorRow;
    const int column = screen.cursorColumn;
    const int foreground = screen.foreground;
    const int background = screen.background;
    std::string line = "Could not write " + fileName + ": " + std::strerror(error);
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

}  // namespace vrt
