/*
 * Maps PC colour attributes to what a terminal can show, keeping no state. The mode chosen from
 * the terminal's capabilities is handed to the other functions and fixes both pair numbers and
 * colour numbers, so pairs set up under one mode don't fit another.
 */
#include "console/terminal/TerminalColours.h"

#include <array>

namespace vrt {

namespace {

// PC colour order (blue before red) against ANSI (red before blue).
constexpr std::array<int, 8> AnsiBase{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 16> Xterm{16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};

}  // namespace

ColourMode ChooseColourMode(bool hasColours, int colours, int colourPairs) {
    if (!hasColours || colours < 8 || colourPairs < 64) return ColourMode::Monochrome;
    // Strictly greater, because pair 0 counts towards the total but isn't used by these modes:
    // pairs 1 to 128 need 129.
    const bool enoughPairs = colourPairs > ColourPairsNeeded(ColourMode::Sixteen);
    if (colours >= 256 && enoughPairs) return ColourMode::Xterm256;
    if (colours >= 16 && enoughPairs) return ColourMode::Sixteen;
    return ColourMode::Eight;
}

int ColourPairsNeeded(ColourMode mode) {
    switch (mode) {
    case ColourMode::Monochrome: return 0;
    case ColourMode::Eight: return 63;
    default: return 128;
    }
}

int TerminalColour(ColourMode mode, int pcColour) {
    pcColour &= 15;
    switch (mode) {
    case ColourMode::Xterm256: return Xterm[pcColour];
    // Bit 3 is kept as it is: PC colour 9 gives 4 + 8 = 12.
    case ColourMode::Sixteen: return AnsiBase[pcColour & 7] + (pcColour & 8);
    default: return AnsiBase[pcColour & 7];
    }
}

CellStyle StyleForAttribute(ColourMode mode, std::uint8_t attribute) {
    const int foreground = attribute & 15;
    // Three bits only, as the top one is blink.
    const int background = (attribute >> 4) & 7;
    CellStyle style;
    style.blink = (attribute & 128) != 0;
    switch (mode) {
    case ColourMode::Monochrome:
        style.bold = foreground >= 8;
        style.reverse = background != 0;
        break;
    case ColourMode::Eight:
        // 64 combinations in pairs 0-63; light grey on black is pair 0, the
        // terminal's assumed default colours.
        style.pair = (background * 8 + (foreground & 7)) ^ 7;
        style.foreground = TerminalColour(mode, foreground);
        style.background = TerminalColour(mode, background);
        // Foregrounds 7 and 15 share a pair, so bold alone tells them apart.
        style.bold = foreground >= 8;
        break;
    default:
        // Ranges from 1 to 128: attribute 0x1F gives 1 + 16 + 15 = 32.
        style.pair = 1 + background * 16 + foreground;
        style.foreground = TerminalColour(mode, foreground);
        style.background = TerminalColour(mode, background);
        break;
    }
    return style;
}

}  // namespace vrt
