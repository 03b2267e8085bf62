#include "app/MainMenu.h"

#include "app/Placeholder.h"
#include "console/Keyboard.h"

namespace vrt {

// Placeholder until the real menu is built: a bare list of the choices.
int MainMenu(Console& console, const std::string& parameterFileName, int) {
    Screen& screen = console.screen;
    ClearScreen(screen);
    SetColour(screen, 15, 0);
    WriteLine(screen, "The main menu is not built yet. 1 setup, 2 edit, 3 view, 4 exit: " + parameterFileName);
    for (;;) {
        const std::string key = WaitForKey(console);
        if (key.size() == 1 && key[0] >= '1' && key[0] <= '4') return key[0] - '0';
        if (key == "\r") return 3;
    }
}

}  // namespace vrt
