#include "console/Failure.h"

#include <cstring>

#include "console/Keyboard.h"

namespace vrt {

void ShowWriteFailure(Console& console, const std::string& fileName, int error) {
    Screen& screen = console.screen;
    const Screen before = screen;
    std::string line = "Could not write " + fileName + ": " + std::strerror(error);
    line.resize(ScreenColumns, ' ');
    SetColour(screen, 12, 0);
    MoveCursor(screen, ScreenRows, 1);
    WriteText(screen, line);
    screen.cursorRow = before.cursorRow;
    screen.cursorColumn = before.cursorColumn;
    screen.foreground = before.foreground;
    screen.background = before.background;
    ErrorBuzz(console);
}

}  // namespace vrt
