/*
 * Runs the clock and the waits against a scripted platform, where time is the number script.nowMs.
 * The tests set midnightOffset to choose the time of day, then either move nowMs themselves or let
 * a wait move it and read how far it went.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "console/Clock.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

// Members are built in this order: the platform is made from the script, and the console from the
// platform.
struct ClockFixture : testing::Test {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
};

TEST_F(ClockFixture, TimeOfDayAdvancesInWholeTicks) {
    script.midnightOffset = 100.0;
    const float first = TimeOfDay(console);
    const double ticks = first * TicksPerSecond;
    EXPECT_NEAR(ticks, std::round(ticks), 1e-3);
    WaitForNextTick(console);
    const float next = TimeOfDay(console);
    EXPECT_NEAR(next - first, 1.0 / TicksPerSecond, 1e-3);
}

TEST_F(ClockFixture, TimeOfDayWrapsAtMidnight) {
    script.midnightOffset = SecondsPerDay - 0.5;
    EXPECT_GT(TimeOfDay(console), 86399.0f);
    // From half a second before midnight, 1000 ms lead to half a second after it.
    script.nowMs += 1000;
    EXPECT_LT(TimeOfDay(console), 1.0f);
}

TEST_F(ClockFixture, WaitSecondsHoldsForTwoSeconds) {
    script.midnightOffset = 100.0;
    WaitSeconds(console, 2.0);
    // The time of day moves in whole ticks, so the wait may end a little early or late.
    EXPECT_GE(script.nowMs, 1900.0);
    EXPECT_LE(script.nowMs, 2100.0);
}

TEST_F(ClockFixture, WaitSecondsEndsWhenTheClockWrapsAtMidnight) {
    script.midnightOffset = SecondsPerDay - 1.0;
    WaitSeconds(console, 2.0);
    EXPECT_LT(script.nowMs, 1100.0) << "the jump back to 0 counts as time gone by";
}

TEST_F(ClockFixture, DelayMsSleepsOnTheMonotonicClock) {
    const double start = script.nowMs;
    DelayMs(console, 15);
    EXPECT_GE(script.nowMs - start, 15.0);
    EXPECT_LT(script.nowMs - start, 16.0);
}

TEST_F(ClockFixture, CalibrationGivesAPositiveRateQuickly) {
    const double start = script.nowMs;
    const float loopsPerMs = CalibrateDelay(console);
    EXPECT_GT(loopsPerMs, 0.0f);
    EXPECT_LT(script.nowMs - start, 5.0);
}

}  // namespace
}  // namespace vrt
