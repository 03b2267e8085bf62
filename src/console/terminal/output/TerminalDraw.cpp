#define NCURSES_WIDECHAR 1

#include "console/terminal/output/TerminalDraw.h"

#include <ncursesw/curses.h>

#include <array>

#include "console/Cp437.h"

namespace vrt {

namespace {

// How a cell attribute is drawn: curses' attributes and colour pair.
struct DrawnStyle {
    bool ready = false;
    attr_t attributes = A_NORMAL;
    short pair = 0;
};

struct ColourState {
    ColourMode mode = ColourMode::Monochrome;
    std::array<bool, 256> pairReady{};         // colour pairs made so far
    std::array<DrawnStyle, 256> styles{};      // [attribute], made as first drawn
};

ColourState colours;

void EnsurePair(const CellStyle& style) {
    if (colours.mode == ColourMode::Monochrome || colours.pairReady[style.pair]) return;
    init_pair(static_cast<short>(style.pair), static_cast<short>(style.foreground), static_cast<short>(style.background));
    colours.pairReady[style.pair] = true;
}

const DrawnStyle& StyleOf(std::uint8_t attribute) {
    DrawnStyle& drawn = colours.styles[attribute];
    if (drawn.ready) return drawn;
    const CellStyle style = StyleForAttribute(colours.mode, attribute);
    EnsurePair(style);
    drawn.attributes = A_NORMAL;
    if (style.bold) drawn.attributes |= A_BOLD;
    if (style.blink) drawn.attributes |= A_BLINK;
    if (style.reverse) drawn.attributes |= A_REVERSE;
    drawn.pair = static_cast<short>(style.pair);
    drawn.ready = true;
    return drawn;
}

}  // namespace

void InitColours() {
    const bool hasColours = has_colors() && start_color() == OK;
    colours.mode = ChooseColourMode(hasColours, hasColours ? COLORS : 0, hasColours ? COLOR_PAIRS : 0);
    colours.pairReady.fill(false);
    colours.styles.fill(DrawnStyle{});
    if (colours.mode == ColourMode::Monochrome) return;
    // Where no combination is pair 0, pair 0 is left the terminal's own
    // colours: curses returns to pair 0 at the end of every frame, and then
    // sends only the reset instead of also setting white on black.
    if (colours.mode != ColourMode::Eight) use_default_colors();
    // Pair 0 stands for one of the combinations and must be set before anything
    // is drawn; the others are made when first drawn, which saves start-up time.
    for (int attribute = 0; attribute < 128; ++attribute) {
        const CellStyle style = StyleForAttribute(colours.mode, static_cast<std::uint8_t>(attribute));
        if (style.pair == 0) {
            assume_default_colors(style.foreground, style.background);
            colours.pairReady[0] = true;
            break;
        }
    }
}

ColourMode ColoursInUse() { return colours.mode; }

void DrawCells(const std::array<Cell, ScreenRows * ScreenColumns>& cells, const std::vector<int>& indices, bool sent) {
    // A run of neighbouring cells of a row goes in with one call, which copies
    // them without the cursor and wrapping work of adding them one by one.
    std::array<cchar_t, ScreenColumns> run;
    for (std::size_t next = 0; next < indices.size();) {
        const int first = indices[next];
        const int row = first / ScreenColumns;
        int length = 0;
        while (next < indices.size() && indices[next] == first + length && indices[next] / ScreenColumns == row) {
            const Cell cell = cells[static_cast<std::size_t>(indices[next])];
            const DrawnStyle& style = StyleOf(cell.attribute);
            const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.code)), L'\0'};
            setcchar(&run[static_cast<std::size_t>(length)], text, style.attributes, style.pair, nullptr);
            ++length;
            ++next;
        }
        mvwadd_wchnstr(stdscr, row, first % ScreenColumns, run.data(), length);
        if (sent) mvwadd_wchnstr(curscr, row, first % ScreenColumns, run.data(), length);
    }
}

}  // namespace vrt
