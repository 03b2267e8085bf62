/*
 * Draws a notice over the cleared screen and returns on the first key, whose value is dropped.
 */
#include "app/Placeholder.h"

#include <string>

#include "console/Keyboard.h"

namespace vrt {

void ShowPlaceholder(Console& console, std::string_view screenName) {
    Screen& screen = console.screen;
    // Set before the clear, which paints its blanks in the current colours.
    SetColour(screen, 15, 0);
    ClearScreen(screen);
    WriteLine(screen, std::string("The ") + std::string(screenName) + " is not built yet.");
    SetColour(screen, 7, 0);
    WriteLine(screen, "Press any key to return to the main menu");
    WaitForKey(console);
}

}  // namespace vrt
