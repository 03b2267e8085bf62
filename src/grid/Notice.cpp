/*
 * Rebuilds the notice text from its stored bytes and a seeded random sequence, then writes it.
 */
#include "grid/Notice.h"

#include <cmath>

#include "common/Numbers.h"

namespace vrt {

// Made from the text by the notice test, which prints the bytes for a new text.
const std::array<std::uint8_t, NoticeLength> ScrambledNotice{
    21, 107, 115, 148, 39, 64,  101, 89,  107, 104, 99, 149, 46,  175, 150, 29, 109, 146, 137,
    180, 132, 81, 66, 24, 125, 92, 124, 127, 28, 134, 109, 20, 110, 81, 108, 137, 61,
};

std::string ShowNotice(Console& console) {
    // Must come before the loop, which draws one number per byte in table order; an extra draw
    // would shift all later characters. The generator is shared, so later draws continue this
    // sequence until another reseed.
    console.platform.reseed(NoticeSeed);
    std::string text;
    for (std::uint8_t stored : ScrambledNotice) {
        const double r = console.platform.random();
        const double code = stored - std::floor(r * NoticeMultiplier) + NoticeAddend;
        text += static_cast<char>(static_cast<int>(RoundHalfEven(code)));
    }
    WriteNotice(console.screen, text);
    return text;
}

void WriteNotice(Screen& screen, const std::string& text) {
    SetColour(screen, 7, 0);
    MoveCursor(screen, NoticeRow, NoticeColumn);
    WriteText(screen, text);
}

}  // namespace vrt
