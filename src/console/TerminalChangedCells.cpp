// Frames of changed cells sent without curses' update.
//
// curses' update sets a cell's foreground and background with two sequences
// whenever its colour pair differs from the cell sent before, even when one
// of the two stays, and it sends unchanged cells again, each in its own
// colours, where two changes on a row are a few columns apart, counting
// characters where a glyph may take three bytes. For a frame of scattered
// cells in many colours, as the main menu's decoration makes, or of marks
// changing all over a grid, that is most of the bytes. Such a frame is sent
// here instead: a few cells in an order that lets them share colours
// (OrderForSending), many in reading order; setting only the colour that
// changes; moving, or writing the cells on the way again, whichever takes
// fewer bytes; erasing a blank end of a row at once where the terminal
// erases in the colours set. It uses the terminal's own capabilities through
// putp, and the glyphs go through the same standard output that putp writes
// to.
//
// curses stays right about the screen: the cells go into curscr as well as
// stdscr, so that its next update finds them sent; the frame ends in the
// terminal's own colours, in which curses leaves the terminal after each of
// its updates; and its last step is a cursor move through mvcur, which tells
// curses where the cursor is.

#define NCURSES_WIDECHAR 1

#include "console/TerminalChangedCells.h"

#include <ncursesw/curses.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "console/Cp437.h"
#include "console/TerminalDraw.h"

namespace vrt {

namespace {

constexpr int CellCount = ScreenRows * ScreenColumns;

// Every frame but a whole redraw is sent by the driver: even one that
// changes the whole screen (opening a screen) takes about two thirds of the
// bytes of curses' update, which sets both colours at every change. A frame
// of more than MaxCellsOrdered goes in reading order, which is near the
// cheapest for many cells of few colours, without the search.
constexpr std::size_t MaxCellsSentDirectly = CellCount;
constexpr std::size_t MaxCellsOrdered = 96;
// Bridging over more cells than this is never cheaper than a move.
constexpr int MaxBridgeCells = 8;
// A blank end of a row is erased at once when more of its cells change.
constexpr std::size_t EraseAfterCells = 3;

struct ChangedCellsState {
    bool sendsFewCells = false;
    const char* cursorAddress = nullptr;  // cup, cub1 and op
    const char* cursorLeft = nullptr;
    const char* eraseLine = nullptr;  // el, where it erases in the colours set (bce)
    const char* ownColours = nullptr;
    std::array<std::string, 16> foregroundSequences;  // per PC colour
    std::array<std::string, 8> backgroundSequences;
    std::array<bool, 256> glyphOneColumn{};  // per cell code
    std::array<int, 256> glyphBytes{};       // per cell code: its UTF-8 length
    SendCosts sendCosts;                     // made for the first such frame
    std::vector<std::string> columnSequences;  // [column]; empty when there are none
    std::vector<std::string> rightSequences;   // [n]; empty when there are none
};

ChangedCellsState frames;

bool HasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::string Sequence(const char* value) { return value == nullptr ? std::string() : std::string(value); }

// The lengths of the moves, worked out once for every cell of the screen.
void MakeSendCosts() {
    SendCosts& costs = frames.sendCosts;
    costs.columns = ScreenColumns;
    costs.address.resize(CellCount);
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            costs.address[row * ScreenColumns + column] = static_cast<int>(std::strlen(tiparm(frames.cursorAddress, row, column)));
        }
    }
    frames.columnSequences.clear();
    if (HasCapability("hpa")) {
        for (int column = 0; column < ScreenColumns; ++column) {
            frames.columnSequences.push_back(Sequence(tiparm(tigetstr("hpa"), column)));
        }
    }
    // n columns right: cuf n, or cuf1 n times where that is shorter.
    frames.rightSequences.clear();
    const bool hasCuf = HasCapability("cuf");
    const std::string one = HasCapability("cuf1") ? Sequence(tigetstr("cuf1")) : std::string();
    if (hasCuf || !one.empty()) {
        frames.rightSequences.emplace_back();
        for (int n = 1; n < ScreenColumns; ++n) {
            std::string repeated;
            for (int i = 0; i < n && !one.empty(); ++i) repeated += one;
            const std::string parameter = hasCuf ? Sequence(tiparm(tigetstr("cuf"), n)) : std::string();
            frames.rightSequences.push_back(
                parameter.empty() || (!repeated.empty() && repeated.size() <= parameter.size()) ? repeated : parameter);
        }
    }
    costs.columnAddress.clear();
    for (const std::string& sequence : frames.columnSequences) costs.columnAddress.push_back(static_cast<int>(sequence.size()));
    costs.right.clear();
    for (const std::string& sequence : frames.rightSequences) costs.right.push_back(static_cast<int>(sequence.size()));
    costs.left = frames.cursorLeft != nullptr ? static_cast<int>(std::strlen(frames.cursorLeft)) : 0;
    for (int colour = 0; colour < 16; ++colour) {
        costs.foreground[colour] = static_cast<int>(frames.foregroundSequences[colour].size());
        if (colour < 8) costs.background[colour] = static_cast<int>(frames.backgroundSequences[colour].size());
    }
}

void PutUtf8(char32_t c) {
    if (c < 0x80) {
        std::putchar(static_cast<int>(c));
    } else if (c < 0x800) {
        std::putchar(static_cast<int>(0xC0 | (c >> 6)));
        std::putchar(static_cast<int>(0x80 | (c & 0x3F)));
    } else {
        std::putchar(static_cast<int>(0xE0 | (c >> 12)));
        std::putchar(static_cast<int>(0x80 | ((c >> 6) & 0x3F)));
        std::putchar(static_cast<int>(0x80 | (c & 0x3F)));
    }
}

bool IsBlank(Cell cell) { return (cell.code == ' ' || cell.code == 0) && (cell.attribute & 128) == 0; }

// For each row, the first column from which on every cell is blank on the
// background of the last one; ScreenColumns when the last cell is not blank.
std::array<int, ScreenRows> BlankEnds(const ScreenCells& wanted) {
    std::array<int, ScreenRows> ends{};
    for (int row = 0; row < ScreenRows; ++row) {
        const Cell* cells = &wanted[row * ScreenColumns];
        const int background = cells[ScreenColumns - 1].attribute >> 4;
        int end = ScreenColumns;
        while (end > 0 && IsBlank(cells[end - 1]) && (cells[end - 1].attribute >> 4) == background) --end;
        ends[row] = end;
    }
    return ends;
}

}  // namespace

// Where every cell uses a colour pair of its own and the terminal's own
// colours are pair 0, a frame's colours can be set one by one and reset
// with op at its end; msgr says the cursor may move while they are set.
void PrepareChangedCells(ColourMode mode) {
    frames.sendsFewCells = false;
    if (mode != ColourMode::Xterm256 && mode != ColourMode::Sixteen) return;
    if (!HasCapability("setaf") || !HasCapability("setab") || !HasCapability("op") || tigetflag("msgr") != 1) return;
    for (int colour = 0; colour < 16; ++colour) {
        frames.foregroundSequences[colour] = Sequence(tiparm(tigetstr("setaf"), TerminalColour(mode, colour)));
        if (colour < 8) {
            frames.backgroundSequences[colour] = Sequence(tiparm(tigetstr("setab"), TerminalColour(mode, colour)));
        }
    }
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        frames.glyphOneColumn[code] = wcwidth(static_cast<wchar_t>(glyph)) == 1;
        frames.glyphBytes[code] = glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : 3;
    }
    frames.cursorAddress = tigetstr("cup");
    frames.cursorLeft = HasCapability("cub1") ? tigetstr("cub1") : nullptr;
    frames.eraseLine = HasCapability("el") && tigetflag("bce") == 1 ? tigetstr("el") : nullptr;
    frames.ownColours = tigetstr("op");
    frames.sendCosts = SendCosts{};
    frames.sendsFewCells = true;
}

// Whether these changed cells (indices into the screen) can be sent here: few,
// none blinking (only colours are set here), every glyph one column wide, and
// not the terminal's last cell, where writing may scroll.
bool CanSendDirectly(const ScreenCells& wanted, const std::vector<int>& changed, int rows, int columns) {
    if (!frames.sendsFewCells || changed.empty() || changed.size() > MaxCellsSentDirectly) return false;
    for (int index : changed) {
        const Cell cell = wanted[index];
        const int row = index / ScreenColumns;
        const int column = index % ScreenColumns;
        if ((cell.attribute & 128) != 0 || !frames.glyphOneColumn[cell.code]) return false;
        if (row == rows - 1 && column == columns - 1) return false;
    }
    return true;
}

void SendDirectly(const ScreenCells& wanted, const std::vector<int>& changed, int columns) {
    if (frames.sendCosts.address.empty()) MakeSendCosts();
    std::vector<CellToSend> cells;
    cells.reserve(changed.size());
    for (int index : changed) {
        const Cell cell = wanted[index];
        cells.push_back({index / ScreenColumns, index % ScreenColumns, cell.attribute});
        DrawSentCell(index / ScreenColumns, index % ScreenColumns, cell);
    }
    int row = -1;
    int column = 0;
    int foreground = -1;
    int background = -1;
    // What writing the cells from the cursor up to toColumn again costs: their
    // glyphs, when they are all in the colours set; else -1.
    const auto bridgeBytes = [&](int toColumn) {
        if (row < 0 || column >= toColumn || toColumn - column > MaxBridgeCells) return -1;
        int bytes = 0;
        for (int between = column; between < toColumn; ++between) {
            const Cell cell = wanted[row * ScreenColumns + between];
            if ((cell.attribute & 15) != foreground || ((cell.attribute >> 4) & 15) != background ||
                !frames.glyphOneColumn[cell.code]) {
                return -1;
            }
            bytes += frames.glyphBytes[cell.code];
        }
        return bytes;
    };
    if (cells.size() <= MaxCellsOrdered) cells = OrderForSending(std::move(cells), frames.sendCosts);
    // In reading order, the changed cells of a blank end of a row follow each
    // other: erased at once, where the terminal erases in the colours set and
    // no columns lie beyond the screen's.
    const bool erases = cells.size() > MaxCellsOrdered && frames.eraseLine != nullptr && columns == ScreenColumns;
    const std::array<int, ScreenRows> blankEnds = erases ? BlankEnds(wanted) : std::array<int, ScreenRows>{};
    for (std::size_t next = 0; next < cells.size(); ++next) {
        const CellToSend& cell = cells[next];
        std::size_t rowEnd = next;
        if (erases && cell.column >= blankEnds[static_cast<std::size_t>(cell.row)]) {
            while (rowEnd < cells.size() && cells[rowEnd].row == cell.row) ++rowEnd;
        }
        const CursorMove move =
            CheapestMove(frames.sendCosts, row, column, cell.row, cell.column, row == cell.row ? bridgeBytes(cell.column) : -1);
        switch (move.kind) {
        case MoveKind::None: break;
        case MoveKind::Address: putp(tiparm(frames.cursorAddress, cell.row, cell.column)); break;
        case MoveKind::Column: putp(frames.columnSequences[cell.column].c_str()); break;
        case MoveKind::Right: putp(frames.rightSequences[cell.column - column].c_str()); break;
        case MoveKind::Left:
            for (int i = cell.column; i < column; ++i) putp(frames.cursorLeft);
            break;
        case MoveKind::Bridge:
            for (int between = column; between < cell.column; ++between) {
                PutUtf8(Cp437ToUnicode(wanted[cell.row * ScreenColumns + between].code));
            }
            break;
        }
        if ((cell.attribute & 15) != foreground) {
            foreground = cell.attribute & 15;
            putp(frames.foregroundSequences[foreground].c_str());
        }
        if (((cell.attribute >> 4) & 7) != background) {
            background = (cell.attribute >> 4) & 7;
            putp(frames.backgroundSequences[background].c_str());
        }
        row = cell.row;
        if (rowEnd - next > EraseAfterCells) {
            putp(frames.eraseLine);
            column = cell.column;
            next = rowEnd - 1;
            continue;
        }
        PutUtf8(Cp437ToUnicode(wanted[cell.row * ScreenColumns + cell.column].code));
        column = cell.column + 1;
    }
    putp(frames.ownColours);
    // Back onto the last cell: mvcur sends the move and keeps where it left
    // the cursor. Like putp it writes to standard output, which curses'
    // update does not use, so the frame is out before curses sends anything
    // again. A cursor waiting to wrap after the last column is given as not
    // known: mvcur would leave that state with a carriage return and a new
    // line sent through curses' own output instead, after the frame.
    if (column >= columns) {
        mvcur(-1, -1, row, column - 1);
    } else {
        // After an erase the cursor may stand at the row's start.
        mvcur(row, column, row, std::max(column - 1, 0));
    }
    // A signal that breaks off this write (standard output then drops the
    // rest) is one that has the screen redrawn whole or ends the program.
    std::fflush(stdout);
}

}  // namespace vrt
