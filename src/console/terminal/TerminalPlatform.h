#pragma once
// The real platform: the screen model presented in the terminal with
// ncursesw, keys decoded into key values, the wall and monotonic clocks,
// the tone, and a random generator.

#include "console/Platform.h"

namespace vrt {

struct TerminalOptions {
    // The mouse's clicks and wheel come as keys; false leaves the mouse to
    // the terminal, to select text with.
    bool mouse = true;
};

// Takes over the terminal (alternate screen, key decoding, pastes in
// brackets, mouse reports, colours, the handlers that restore it on every way
// out) and returns the platform.
Platform StartTerminal(const TerminalOptions& options = {});
// Presents the last frame and gives the terminal back as it was.
void StopTerminal();

}  // namespace vrt
