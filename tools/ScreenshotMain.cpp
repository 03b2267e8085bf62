// vrt as make screenshots runs it: the same program in the terminal, on a
// clock of its own, so that the screens that change with time (the main
// menu's decoration, seeded from the time of day and drawn as the monotonic
// clock runs, and the name line's blinking cursor) look the same in every run.
//
// The clock starts at a fixed time of day and moves only when the program
// waits: by what it sleeps, and by one frame each time it asks for a key,
// until SettleMs have passed since the last key. Then it stands still, and
// the screen with it, until the next key. While the clock still moves, asking
// for a key reads no input, so when a key press arrives cannot change what the
// screen shows. Not installed: only the pictures need it.

#include <cstdint>
#include <string>

#include "app/Program.h"
#include "console/Clock.h"
#include "console/terminal/TerminalPlatform.h"

namespace {

// Ten in the morning, half a clock tick on, so that the time of day the menu
// takes its seed from is well inside one tick.
constexpr double StartSecondsSinceMidnight = 10 * 3600 + 0.5 / vrt::TicksPerSecond;
constexpr double FrameMs = 1000.0 / 60;
// What a screen shows after this long without a key is what the picture shows.
constexpr double SettleMs = 1200;
// Before the first key is asked for, each reading moves the clock on by this
// much, so that the delay calibration, which reads until time has passed, ends.
constexpr double ReadingStepMs = 0.001;
constexpr std::uint32_t RandomSeed = 1;

struct ScreenshotClock {
    vrt::Platform real;
    double nowMs = 0;
    double sinceKeyMs = 0;
    bool askedForKey = false;
};

}  // namespace

int main() {
    ScreenshotClock clock{vrt::StartTerminal()};
    clock.real.reseed(RandomSeed);
    vrt::Platform platform = clock.real;
    platform.monotonicMs = [&clock] {
        if (!clock.askedForKey) clock.nowMs += ReadingStepMs;
        return clock.nowMs;
    };
    platform.secondsSinceMidnight = [&clock] { return StartSecondsSinceMidnight + clock.nowMs / 1000; };
    platform.sleepMs = [&clock](double ms) {
        clock.real.sleepMs(ms);
        if (ms > 0) clock.nowMs += ms;
    };
    platform.pollKey = [&clock] {
        clock.askedForKey = true;
        if (clock.sinceKeyMs < SettleMs) {
            clock.nowMs += FrameMs;
            clock.sinceKeyMs += FrameMs;
            return std::string();
        }
        std::string key = clock.real.pollKey();
        if (!key.empty()) clock.sinceKeyMs = 0;
        return key;
    };
    vrt::Console console{vrt::Screen{}, platform};
    vrt::RunProgram(console);
    vrt::StopTerminal();
    return 0;
}
