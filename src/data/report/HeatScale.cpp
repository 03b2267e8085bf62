/*
 * Maps counts to steps of a fixed colour table and writes colours as CSS.
 */
#include "data/report/HeatScale.h"

#include <cstdio>

namespace vrt {

namespace {

// White, then yellow through green to a deep blue.
constexpr Rgb Colours[HeatSteps] = {
    {0xff, 0xff, 0xff}, {0xed, 0xf8, 0xb1}, {0xc7, 0xe9, 0xb4}, {0x7f, 0xcd, 0xbb}, {0x41, 0xb6, 0xc4},
    {0x1d, 0x91, 0xc0}, {0x22, 0x5e, 0xa8}, {0x25, 0x34, 0x94}, {0x08, 0x1d, 0x58},
};

}  // namespace

int HeatStep(long long count, long long most) {
    if (count <= 0 || most <= 0) return 0;
    const long long shades = HeatSteps - 1;
    // Rounded up, so one page is enough to leave step 0: with most 20, a count of 1 gives 27 / 20
    // = 1, 10 gives 4 and 20 gives 8.
    return static_cast<int>((count * shades + most - 1) / most);
}

// step must be 0 to HeatSteps - 1; it is not checked.
Rgb HeatColour(int step) { return Colours[step]; }

bool DarkStep(int step) { return step >= 5; }

std::string CssColour(Rgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

}  // namespace vrt
