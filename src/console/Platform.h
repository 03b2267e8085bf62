#pragma once
// The outside world as one plain record of operations: the keyboard, the
// clock, the tone, the random generator and the presentation of the screen.
// The terminal driver fills it for real use, the scripted platform for tests.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/Screen.h"

namespace vrt {

struct Platform {
    // The next key value ("" when none, one byte, or 0 and a code letter).
    // May wait a couple of milliseconds for input so that polling loops idle.
    std::function<std::string()> pollKey;
    // Blocks until a key arrives and returns it, with everything presented
    // shown first; signals and resizes are acted on while it waits. For
    // screens with nothing on a timer: waiting costs no wake-ups.
    std::function<std::string()> waitKey;
    // The files whose changes end a wait of waitKey with KeyFilesChanged, in
    // place of the earlier list; an empty list stops watching. Where the system
    // cannot tell of changes (a network file system), nothing is watched and
    // a screen sees the files as they are at its next key.
    std::function<void(const std::vector<std::string>& paths)> watchFiles;
    std::function<void()> discardTypedAhead;
    // While true, Ctrl+Z reaches the program as the key KeyCtrlZ; while false,
    // as at the start, it suspends the program as job control does everywhere.
    std::function<void(bool taken)> takeSuspendKey;
    // Wall-clock seconds since local midnight, as finely as the system gives.
    std::function<double()> secondsSinceMidnight;
    // Milliseconds on a clock that never jumps.
    std::function<double()> monotonicMs;
    std::function<void(double ms)> sleepMs;
    // The error tone. It returns at once: the tone holds up no key after it.
    std::function<void()> buzz;
    // Reals in [0, 1), and a restart of their sequence from a seed.
    std::function<double()> random;
    std::function<void(std::uint32_t seed)> reseed;
    // Shows the model; called before every wait. The answer to a key goes out
    // at once, changes by the clock alone at most about 60 times a second.
    std::function<void(const Screen&)> present;
};

// What every screen works on: the screen model and the outside world.
// The failure that row 25 shows: which file could not be written, and the
// cells that the message covers, given back once the file is written.
struct FailureLine {
    std::string fileName;  // "" when row 25 shows none
    std::array<Cell, ScreenColumns> under{};
    std::array<Cell, ScreenColumns> shown{};  // the message, to tell whether it is still there
};

struct Console {
    Screen screen;
    Platform& platform;
    FailureLine failure = {};
    // The text the last find of the editor or the viewer looked for, which
    // Enter on an empty find line looks for again while the program runs.
    std::string lastFind = {};
    // A note for row 25 of the next screen drawn, made before it was.
    std::string pendingNote = {};
};

}  // namespace vrt
