#pragma once
// How the PC's colour attributes are shown in a terminal: pure functions, so
// that they can be tested without one.

#include <cstdint>

namespace vrt {

enum class ColourMode {
    Monochrome,  // no colours: bold for bright foregrounds, reverse for backgrounds
    Eight,       // 8 colours and 64 pairs: bright foregrounds are bold
    Sixteen,     // the 16 ANSI colours in PC order
    Xterm256,    // the nearest xterm-256 colours
};

// The mode for a terminal with these capabilities.
ColourMode ChooseColourMode(bool hasColours, int colours, int colourPairs);

// The colour pairs a mode needs besides pair 0.
int ColourPairsNeeded(ColourMode mode);

// The terminal's colour number for a PC colour 0-15 (in the 8-colour mode
// the base colour of a bright one).
int TerminalColour(ColourMode mode, int pcColour);

// How one cell's attribute byte is drawn: a colour pair (whose colours are
// given too), and the bold, blink and reverse attributes.
struct CellStyle {
    int pair = 0;
    int foreground = 0;  // the pair's terminal colours
    int background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
CellStyle StyleForAttribute(ColourMode mode, std::uint8_t attribute);

}  // namespace vrt
