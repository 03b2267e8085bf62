#pragma once
// How the PC's colour attributes are shown in a terminal, and in which order
// a frame of a few changed cells is sent: pure functions, so that they can be
// tested without one.

#include <array>
#include <cstdint>
#include <vector>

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

// What the terminal's cursor moves and colour changes cost in bytes.
struct SendCosts {
    int columns = 0;
    std::vector<int> address;        // [row * columns + column]: cursor addressing
    std::vector<int> columnAddress;  // [column]: to a column of the same row; empty when there is none
    std::vector<int> right;          // [n]: n columns to the right; empty when there is none
    int left = 0;                    // one column to the left; 0 when there is none
    std::array<int, 16> foreground{};  // [PC colour]: setting it as the foreground
    std::array<int, 8> background{};
};

// Bridge writes the cells between again, as they are, instead of moving.
enum class MoveKind { None, Address, Column, Right, Left, Bridge };

struct CursorMove {
    MoveKind kind = MoveKind::None;
    int bytes = 0;
};

// The cheapest way from the cursor to a cell (rows and columns from 0). A
// row below 0 is a cursor not known; a column of `columns` is one waiting to
// wrap after the last column, which only addressing leaves safely. Left goes
// one column at a time. bridgeBytes is what writing the cells from the
// cursor up to the cell again costs, -1 where they cannot be (another
// colour on the way): for a few cells of one-byte glyphs that is the
// cheapest move right.
CursorMove CheapestMove(const SendCosts& costs, int fromRow, int fromColumn, int toRow, int toColumn,
                        int bridgeBytes = -1);

struct CellToSend {
    int row = 0;
    int column = 0;
    std::uint8_t attribute = 0;
};

// The order in which to send a frame's cells in few bytes. It starts with the
// cursor not known and the terminal's own colours; each next cell is the one
// cheapest to reach from the last (after it the cursor stands one column on),
// its move and the colours that change counted together, so that cells of
// one colour follow each other where that saves more than the longer moves
// cost. Ties go to the cell nearest the top left, in reading order.
std::vector<CellToSend> OrderForSending(std::vector<CellToSend> cells, const SendCosts& costs);

}  // namespace vrt
