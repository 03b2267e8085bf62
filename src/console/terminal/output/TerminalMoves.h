#pragma once
// The cursor moves of a terminal and what they cost: the cheapest way from
// one cell to another out of the sequences its terminfo entry gives. Pure
// functions, so that they can be tested without a terminal.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/Screen.h"

namespace vrt {

using ScreenCells = std::array<Cell, ScreenRows * ScreenColumns>;

// A way along a row: tabs, then the last part from the column `from`.
enum class AlongRow : std::uint8_t { None, Column, Right, Left, Bridge };

// Small, as a table of them is read for every move.
struct AlongMove {
    std::int16_t bytes = 0;
    std::int8_t tabs = 0;
    AlongRow kind = AlongRow::None;
    std::int8_t from = 0;
};

// The length of a way there is not; sums of a few stay far from overflow.
constexpr int NoWay = 1 << 12;

// The sequences a terminal has for a frame of changed cells, as bytes. An
// empty one is one it lacks, or one that is not safe to send (a line feed
// where the terminal driver adds a carriage return to it, a tab where it
// turns tabs into blanks).
struct TerminalSequences {
    std::vector<std::string> address;        // [row * ScreenColumns + column]: cup
    std::vector<std::string> column;         // [column]: hpa, within the row; empty when there is none
    std::vector<std::string> right;          // [n]: n columns right, cuf or cuf1 n times; empty when there are none
    std::vector<std::string> left;           // [n]: n columns left, cub or cub1 n times
    std::vector<std::string> up;             // [n]: n rows up, cuu or cuu1 n times
    std::vector<std::string> down;           // [n]: n rows down, cud or cud1 n times
    std::vector<std::string> row;            // [row]: vpa, keeping the column
    std::string carriageReturn;              // to column 1: cr
    std::string tab;                         // to the next tab stop: ht
    int tabWidth = 0;                        // tab stops every so many columns (it); 0: tabs are not used
    std::array<std::string, 16> foreground;  // [PC colour]: setaf
    std::array<std::string, 8> background;   // setab
    // Both are SGR sequences (CSI parameters m): a change of both goes in one
    // sequence, their parameters joined.
    bool coloursJoin = false;
    std::string eraseLine;                   // el, where it erases in the colours set (bce)
    std::string ownColours;                  // op: the terminal's own colours, in which each frame ends
    // Writing the terminal's last cell without scrolling: with the margin's
    // wrap off and on again (rmam, smam); or in insert mode (smir, rmir), the
    // cell written in the column before and the cell before pushed in front.
    std::string wrapOff;
    std::string wrapOn;
    std::string insertOn;
    std::string insertOff;
    std::array<std::string, 256> glyphs;  // [cell code]: UTF-8
    std::array<bool, 256> oneColumn{};    // [cell code]: the glyph takes one column
    // Made by TabulateMoves from the above: the cheapest way along a row
    // without writing cells again, and the lengths of the sequences above
    // (NoWay where there is none).
    struct Lengths {
        std::vector<AlongMove> along;  // [from * ScreenColumns + to]
        std::array<std::int16_t, ScreenRows * ScreenColumns> address{};
        std::array<std::int16_t, ScreenRows> up{};    // [n]
        std::array<std::int16_t, ScreenRows> down{};  // [n]
        std::array<std::int16_t, ScreenRows> row{};
        int carriageReturn = 0;
        std::array<std::int8_t, 256> glyph{};
    } lengths;
};

// Fills in the lengths; call once the sequences are set.
void TabulateMoves(TerminalSequences& terminal);

// How the cursor goes from one cell to another: addressed, or a vertical
// part (rows down or up, or the row addressed; then a carriage return if
// any) followed by a way along the row.
struct CursorMove {
    int bytes = 0;
    bool address = false;
    int down = 0;
    int up = 0;
    bool rowAddress = false;
    bool carriageReturn = false;
    int tabs = 0;
    AlongRow along = AlongRow::None;
    int alongFrom = 0;  // the column where the last part starts (Right, Left, Bridge)
};

// What the cursor knows before a move: where it stands (row -1: not known;
// column ScreenColumns: waiting to wrap after the last column, which only
// addressing leaves safely) and the attribute whose colours are set (-1:
// the terminal's own). Writing the cells between again instead of moving
// (a bridge) takes cells in exactly those colours, of one column each, on
// the screen as wanted.
struct CursorState {
    int row = -1;
    int column = 0;
    int colours = -1;
};

// Writing again the cells just before a cell, as a way to it: they are to
// be in the colours of the cell right before it, each one column wide.
// bytes[k] is what the last k of them take, for k up to reach; bridging
// more cells than MaxBridgeCells is never cheaper than a move.
constexpr int MaxBridgeCells = 8;
struct BridgeBefore {
    int colours = -1;
    int reach = 0;
    std::array<int, MaxBridgeCells + 1> bytes{};
};
BridgeBefore BridgeTo(const TerminalSequences& terminal, const ScreenCells& wanted, int row, int column);

// The cheapest move to a cell (rows and columns from 0) of the wanted
// screen, given the bridge to it.
CursorMove CheapestMove(const TerminalSequences& terminal, const BridgeBefore& bridge, const CursorState& from,
                        int toRow, int toColumn);
CursorMove CheapestMove(const TerminalSequences& terminal, const ScreenCells& wanted, const CursorState& from,
                        int toRow, int toColumn);
// Its bytes, appended to out.
void AppendMove(std::string& out, const TerminalSequences& terminal, const ScreenCells& wanted, int toRow, int toColumn,
                const CursorMove& move);

// The bytes of setting a cell's colours where these are set (-1: the
// terminal's own): only the foreground or the background that changes.
int ColourBytes(const TerminalSequences& terminal, int colours, std::uint8_t attribute);
void AppendColours(std::string& out, const TerminalSequences& terminal, int colours, std::uint8_t attribute);

}  // namespace vrt
