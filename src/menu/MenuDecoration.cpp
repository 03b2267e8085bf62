#include "menu/MenuDecoration.h"

#include <string>

#include "common/Numbers.h"
#include "console/Failure.h"

namespace vrt {

namespace {

constexpr double CharacterIntervalMs = 1000.0 / DecorationCharactersPerSecond;
// The characters come due one by one but are drawn in batches of this many
// milliseconds' worth, about two frames of the terminal (which asks for
// changes once a frame): a frame of twice the cells shares more colours
// between them, and the terminal gets half the frames, each with its own
// colour set-up and reset, for the same sparkle.
constexpr double DecorationBatchMs = 30;
// At the start and after a pause (a sweep, the information window) the owed
// characters are forgotten beyond this, so the band does not burst. It is
// longer than a batch.
constexpr double LongestCatchUpMs = 40;

int RandomBelow(Platform& platform, int count) {
    return static_cast<int>(IntegerPart(platform.random() * count));
}

bool InsideBox(int row, int column) {
    return MenuBoxTop < row && row < MenuBoxBottom && MenuBoxLeft < column && column < MenuBoxRight;
}

void DecorateOneCell(Console& console) {
    Platform& platform = console.platform;
    Screen& screen = console.screen;
    const int foreground = RandomBelow(platform, 16);
    const int background = RandomBelow(platform, 16);
    SetColour(screen, foreground, background);
    int row = 0;
    int column = 0;
    do {
        row = RandomBelow(platform, ScreenRows) + 1;
        column = RandomBelow(platform, ScreenColumns) + 1;
    } while (InsideBox(row, column));
    const int code = static_cast<int>(RoundHalfEven(platform.random() * 180 + 30));
    // A note on row 25 (a change cut off and put right) stays readable; the
    // draw is the same, so the sparkle elsewhere is too.
    if (row == ScreenRows && NoteShown(console)) return;
    MoveCursor(screen, row, column);
    WriteText(screen, std::string(1, static_cast<char>(code)));
}

}  // namespace

void DecorateDueCells(Console& console, MenuDecoration& decoration) {
    const double now = console.platform.monotonicMs();
    if (now - decoration.nextMs > LongestCatchUpMs) decoration.nextMs = now - LongestCatchUpMs;
    if (now - decoration.nextMs < DecorationBatchMs) return;
    for (; decoration.nextMs <= now; decoration.nextMs += CharacterIntervalMs) DecorateOneCell(console);
}

}  // namespace vrt
