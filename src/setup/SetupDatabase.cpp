#include "setup/SetupDatabase.h"

#include "console/Keyboard.h"

namespace vrt {

// Placeholder until the setup screen is built.
void SetupDatabase(Console& console, int, DatabaseLayout&) {
    SetColour(console.screen, 15, 0);
    ClearScreen(console.screen);
    WriteLine(console.screen, "The setup screen is not built yet. Press any key.");
    WaitForKey(console);
}

}  // namespace vrt
