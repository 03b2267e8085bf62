/*
 * Reads the time and waits, on two clocks of the platform. DelayMs and CalibrateDelay use the
 * monotonic clock, while the other waits compare readings of TimeOfDay, which moves in steps of
 * about 55 ms. Each wait presents the screen first, so that what was drawn is seen while it
 * sleeps.
 */
#include "console/Clock.h"

#include <cmath>

namespace vrt {

namespace {
// Clock waits sleep this long between readings: short enough to see a tick
// edge within a millisecond, long enough to cost no CPU.
constexpr double WaitStepMs = 1.0;
}  // namespace

float TimeOfDay(Console& console) {
    const double seconds = std::fmod(console.platform.secondsSinceMidnight(), SecondsPerDay);
    // One second is 18.2 ticks, cut to 18, and so reads as about 0.989.
    const double ticks = std::floor(seconds * TicksPerSecond);
    return static_cast<float>(ticks / TicksPerSecond);
}

float CalibrateDelay(Console& console) {
    Platform& platform = console.platform;
    constexpr double SampleMs = 0.02;
    // Volatile, so that the compiler cannot drop the counting loop.
    volatile std::uint64_t count = 0;
    const double start = platform.monotonicMs();
    double elapsed = 0;
    // Ends only once SampleMs has passed, so the division below never meets a zero.
    do {
        for (int i = 0; i < 1000; ++i) count = count + 1;
        elapsed = platform.monotonicMs() - start;
    } while (elapsed < SampleMs);
    return static_cast<float>(static_cast<double>(count) / elapsed);
}

void DelayMs(Console& console, double ms) {
    Platform& platform = console.platform;
    platform.present(console.screen);
    const double end = platform.monotonicMs() + ms;
    for (double now = platform.monotonicMs(); now < end; now = platform.monotonicMs()) {
        platform.sleepMs(end - now < WaitStepMs ? end - now : WaitStepMs);
    }
}

void WaitForNextTick(Console& console) {
    console.platform.present(console.screen);
    // Readings within one tick give the same float, so comparing for equality is exact.
    const float start = TimeOfDay(console);
    while (TimeOfDay(console) == start) console.platform.sleepMs(WaitStepMs);
}

void WaitSeconds(Console& console, double seconds) {
    console.platform.present(console.screen);
    // The difference grows by whole ticks: 2 seconds is 36.4 ticks, so the wait ends at the 37th.
    const float start = TimeOfDay(console);
    while (std::fabs(TimeOfDay(console) - start) < seconds) console.platform.sleepMs(WaitStepMs);
}

}  // namespace vrt
