#define NCURSES_WIDECHAR 1

#include "console/TerminalDraw.h"

#include <ncursesw/curses.h>

#include <array>

#include "console/Cp437.h"

namespace vrt {

namespace {

struct ColourState {
    ColourMode mode = ColourMode::Monochrome;
    std::array<bool, 256> pairReady{};  // colour pairs made so far
};

ColourState colours;

void EnsurePair(const CellStyle& style) {
    if (colours.mode == ColourMode::Monochrome || colours.pairReady[style.pair]) return;
    init_pair(static_cast<short>(style.pair), static_cast<short>(style.foreground), static_cast<short>(style.background));
    colours.pairReady[style.pair] = true;
}

void DrawCellInto(WINDOW* window, int row, int column, Cell cell) {
    const CellStyle style = StyleForAttribute(colours.mode, cell.attribute);
    EnsurePair(style);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.code)), L'\0'};
    cchar_t character;
    setcchar(&character, text, attributes, static_cast<short>(style.pair), nullptr);
    mvwadd_wch(window, row, column, &character);  // the last cell of the screen reports ERR but is drawn
}

}  // namespace

void InitColours() {
    const bool hasColours = has_colors() && start_color() == OK;
    colours.mode = ChooseColourMode(hasColours, hasColours ? COLORS : 0, hasColours ? COLOR_PAIRS : 0);
    colours.pairReady.fill(false);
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

void DrawCell(int row, int column, Cell cell) { DrawCellInto(stdscr, row, column, cell); }

void DrawSentCell(int row, int column, Cell cell) {
    DrawCellInto(stdscr, row, column, cell);
    DrawCellInto(curscr, row, column, cell);
}

}  // namespace vrt
