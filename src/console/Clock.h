#pragma once
#include "console/Platform.h"

namespace vrt {

constexpr double TicksPerSecond = 1193182.0 / 65536.0;  // about 18.2
constexpr double SecondsPerDay = 86400.0;

// Seconds since midnight, advancing in whole clock ticks.
float TimeOfDay(Console& console);
// The rate of an empty loop, in iterations per millisecond. Measured for the
// record and handed to the screens that delay; the delays themselves run on
// the monotonic clock, so the figure never decides how long a wait lasts.
float CalibrateDelay(Console& console);
// Waits about ms milliseconds, sleeping in small steps.
void DelayMs(Console& console, double ms);
// Waits until TimeOfDay reads a value other than the one it reads now.
void WaitForNextTick(Console& console);
// Waits until TimeOfDay differs from its value now by seconds or more, in
// either direction (so a wrap at midnight ends the wait too). Reads no keys.
void WaitSeconds(Console& console, double seconds);

}  // namespace vrt
