#include "console/terminal/output/TerminalFrameBytes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/terminal/output/TerminalSendOrder.h"

namespace vrt {

namespace {

// Up to this many cells the order is searched; beyond, reading order with
// erases of blank row ends does about as well, without the search. The
// viewer's Page Down changes 100 to 120 cells, which the search sends in a
// tenth fewer bytes; it takes about 2 us a cell, so that a frame of the
// largest size still answers its key in well under a millisecond.
constexpr std::size_t MaxCellsOrdered = 128;
// A blank end of a row is erased at once when more of its cells change.
constexpr std::size_t EraseAfterCells = 3;

bool IsBlank(Cell cell) { return (cell.code == ' ' || cell.code == 0) && (cell.attribute & 128) == 0; }

// For each row, the first column from which on every cell is blank on the
// background of the last one; ScreenColumns when the last cell is not blank.
std::array<int, ScreenRows> BlankEnds(const ScreenCells& wanted) {
    std::array<int, ScreenRows> ends{};
    for (int row = 0; row < ScreenRows; ++row) {
        const Cell* cells = &wanted[static_cast<std::size_t>(row * ScreenColumns)];
        const int background = cells[ScreenColumns - 1].attribute >> 4;
        int end = ScreenColumns;
        while (end > 0 && IsBlank(cells[end - 1]) && (cells[end - 1].attribute >> 4) == background) --end;
        ends[static_cast<std::size_t>(row)] = end;
    }
    return ends;
}

bool WrapsCanStop(const TerminalSequences& terminal) {
    return !terminal.wrapOff.empty() && !terminal.wrapOn.empty();
}

// The terminal's last cell in insert mode: written in the column before,
// then the cell before it written there in insert mode, which pushes it on.
void AppendLastCellInserted(std::string& out, const TerminalSequences& terminal, const ScreenCells& wanted,
                            CursorState& cursor, int index) {
    const int row = index / ScreenColumns;
    const int column = index % ScreenColumns;
    const Cell last = wanted[static_cast<std::size_t>(index)];
    const Cell before = wanted[static_cast<std::size_t>(index) - 1];
    AppendMove(out, terminal, wanted, row, column - 1, CheapestMove(terminal, wanted, cursor, row, column - 1));
    AppendColours(out, terminal, cursor.colours, last.attribute);
    out += terminal.glyphs[last.code];
    cursor = {row, column, last.attribute};
    AppendMove(out, terminal, wanted, row, column - 1, CheapestMove(terminal, wanted, cursor, row, column - 1));
    AppendColours(out, terminal, cursor.colours, before.attribute);
    out += terminal.insertOn;
    out += terminal.glyphs[before.code];
    out += terminal.insertOff;
    cursor = {row, column, before.attribute};
}

// The cells in this order; with erases, a row's changed cells from its blank
// end on (which reading order keeps together) go in one erase where more
// than a few of them change.
FrameBytes Encode(const TerminalSequences& terminal, const ScreenCells& wanted, const std::vector<int>& order,
                  bool erases, int lastCell) {
    const std::array<int, ScreenRows> blankEnds = erases ? BlankEnds(wanted) : std::array<int, ScreenRows>{};
    FrameBytes frame;
    frame.bytes.reserve(order.size() * 4 + 64);
    CursorState cursor;
    for (std::size_t next = 0; next < order.size(); ++next) {
        const int row = order[next] / ScreenColumns;
        const int column = order[next] % ScreenColumns;
        const Cell cell = wanted[static_cast<std::size_t>(order[next])];
        if (order[next] == lastCell && !WrapsCanStop(terminal)) {
            AppendLastCellInserted(frame.bytes, terminal, wanted, cursor, lastCell);
            continue;
        }
        // Most cells of a frame that changes much follow the one before, in
        // its colours.
        if (cursor.row != row || cursor.column != column) {
            AppendMove(frame.bytes, terminal, wanted, row, column, CheapestMove(terminal, wanted, cursor, row, column));
        }
        if (cursor.colours != cell.attribute) AppendColours(frame.bytes, terminal, cursor.colours, cell.attribute);
        cursor = {row, column + 1, cell.attribute};
        std::size_t rowEnd = next;
        if (erases && column >= blankEnds[static_cast<std::size_t>(row)]) {
            while (rowEnd < order.size() && order[rowEnd] / ScreenColumns == row) ++rowEnd;
        }
        if (rowEnd - next > EraseAfterCells) {
            frame.bytes += terminal.eraseLine;
            cursor.column = column;
            next = rowEnd - 1;
            continue;
        }
        if (order[next] == lastCell) {
            // With the wrap off the cursor stays on the last column.
            frame.bytes += terminal.wrapOff;
            frame.bytes += terminal.glyphs[cell.code];
            frame.bytes += terminal.wrapOn;
            cursor.column = column;
            continue;
        }
        frame.bytes += terminal.glyphs[cell.code];
    }
    frame.bytes += terminal.ownColours;
    frame.row = cursor.row;
    frame.column = cursor.column;
    return frame;
}

// The changed cells as the search sees them: runs of neighbouring cells of
// a row in one attribute, in reading order, which are best written one
// after the other. A run takes in the few cells up to the next changed cell
// of its row where they are in its attribute and writing them again costs
// no more than moving over them: the search then has fewer points.
constexpr int MaxCellsBetween = 3;
struct Runs {
    std::vector<int> first;            // the screen index of each run's first cell
    std::vector<int> length;           // in cells
    std::vector<int> glyphBytes;       // of all its cells
    std::vector<BridgeBefore> bridge;  // to its first cell
};

// The glyph bytes of the cells between the last run's end and this cell,
// which the bridge to the cell writes again, where the run takes them in;
// -1 where it does not.
int BridgedBytes(const TerminalSequences& terminal, const ScreenCells& wanted, const Runs& runs,
                 const BridgeBefore& bridge, int index) {
    if (runs.first.empty()) return -1;
    const int end = runs.first.back() + runs.length.back();
    const int between = index - end;
    if (between > MaxCellsBetween || between > bridge.reach || end / ScreenColumns != index / ScreenColumns) return -1;
    const std::uint8_t attribute = wanted[static_cast<std::size_t>(end) - 1].attribute;
    if (wanted[static_cast<std::size_t>(index)].attribute != attribute || bridge.colours != attribute) return -1;
    const int bytes = bridge.bytes[static_cast<std::size_t>(between)];
    const AlongMove& move =
        terminal.lengths.along[static_cast<std::size_t>(end % ScreenColumns * ScreenColumns + index % ScreenColumns)];
    return bytes <= move.bytes ? bytes : -1;
}

Runs RunsOf(const TerminalSequences& terminal, const ScreenCells& wanted, const std::vector<int>& reading) {
    Runs runs;
    for (std::size_t next = 0; next < reading.size(); ++next) {
        const int index = reading[next];
        const Cell cell = wanted[static_cast<std::size_t>(index)];
        const bool continues = !runs.first.empty() && index == runs.first.back() + runs.length.back() &&
                               index % ScreenColumns != 0 &&
                               wanted[static_cast<std::size_t>(index) - 1].attribute == cell.attribute;
        if (continues) {
            ++runs.length.back();
            runs.glyphBytes.back() += terminal.lengths.glyph[cell.code];
            continue;
        }
        const BridgeBefore bridge = BridgeTo(terminal, wanted, index / ScreenColumns, index % ScreenColumns);
        if (const int between = BridgedBytes(terminal, wanted, runs, bridge, index); between >= 0) {
            runs.length.back() = index - runs.first.back() + 1;
            runs.glyphBytes.back() += between + terminal.lengths.glyph[cell.code];
            continue;
        }
        runs.first.push_back(index);
        runs.length.push_back(1);
        runs.glyphBytes.push_back(terminal.lengths.glyph[cell.code]);
        runs.bridge.push_back(bridge);
    }
    return runs;
}

// The cost of going from one run (the start where there is none) to another
// and writing it: the move, the colours that change and the glyphs.
int StepCost(const TerminalSequences& terminal, const ScreenCells& wanted, const Runs& runs, int from, int to,
             int lastCell) {
    CursorState cursor;
    if (from >= 0) {
        const int last = runs.first[static_cast<std::size_t>(from)] + runs.length[static_cast<std::size_t>(from)] - 1;
        // The terminal's last cell leaves the cursor on it.
        cursor = {last / ScreenColumns, last % ScreenColumns + (last == lastCell ? 0 : 1),
                  wanted[static_cast<std::size_t>(last)].attribute};
    }
    const int at = runs.first[static_cast<std::size_t>(to)];
    const CursorMove move = CheapestMove(terminal, runs.bridge[static_cast<std::size_t>(to)], cursor,
                                         at / ScreenColumns, at % ScreenColumns);
    return move.bytes + ColourBytes(terminal, cursor.colours, wanted[static_cast<std::size_t>(at)].attribute) +
           runs.glyphBytes[static_cast<std::size_t>(to)];
}

// For each run (by its first cell, in reading order), the runs that may
// come before it cheaply: the nearest on its row to the left and to the
// right, on the rows above (a line feed keeps the column) and on the row
// below, and the start.
PointLists NearBefore(const std::vector<int>& reading) {
    const int n = static_cast<int>(reading.size());
    std::array<int, ScreenRows + 1> rowStart{};  // [row]: the first cell of the row or after it
    for (int row = 0, next = 0; row <= ScreenRows; ++row) {
        while (next < n && reading[static_cast<std::size_t>(next)] / ScreenColumns < row) ++next;
        rowStart[static_cast<std::size_t>(row)] = next;
    }
    PointLists near;
    near.items.reserve(static_cast<std::size_t>(n) * 14);
    for (int point = 0; point < n; ++point) {
        const int row = reading[static_cast<std::size_t>(point)] / ScreenColumns;
        const int column = reading[static_cast<std::size_t>(point)] % ScreenColumns;
        near.items.push_back(n);
        // Up to `left` cells of a row before the column and `right` from it on.
        const auto take = [&](int onRow, int left, int right) {
            if (onRow < 0 || onRow >= ScreenRows) return;
            const int begin = rowStart[static_cast<std::size_t>(onRow)];
            const int end = rowStart[static_cast<std::size_t>(onRow) + 1];
            const int split = static_cast<int>(
                std::lower_bound(reading.begin() + begin, reading.begin() + end, onRow * ScreenColumns + column) -
                reading.begin());
            for (int i = std::max(begin, split - left); i < std::min(end, split + right); ++i) near.items.push_back(i);
        };
        take(row, 3, 2);  // the point itself among them is left out by the search
        for (int above = 1; above <= 3; ++above) take(row - above, 1, 1);
        take(row + 1, 1, 1);
        near.first.push_back(static_cast<int>(near.items.size()));
    }
    return near;
}

}  // namespace

bool WritesLastCell(const TerminalSequences& terminal, const ScreenCells& wanted, int lastCell) {
    if (lastCell < 0) return false;
    if (WrapsCanStop(terminal)) return true;
    if (terminal.insertOn.empty() || terminal.insertOff.empty() || lastCell % ScreenColumns == 0) return false;
    // The cell before is written again in its colours alone.
    const Cell before = wanted[static_cast<std::size_t>(lastCell) - 1];
    return terminal.oneColumn[before.code] && (before.attribute & 128) == 0;
}

FrameBytes EncodeFrame(const TerminalSequences& terminal, const ScreenCells& wanted, const std::vector<int>& changed,
                       bool mayErase, int lastCell) {
    std::vector<int> reading = changed;
    if (!std::is_sorted(reading.begin(), reading.end())) std::sort(reading.begin(), reading.end());
    FrameBytes frame = Encode(terminal, wanted, reading, mayErase && !terminal.eraseLine.empty(), lastCell);
    if (changed.size() <= MaxCellsOrdered) {
        const Runs runs = RunsOf(terminal, wanted, reading);
        const int n = static_cast<int>(runs.first.size());
        PathCosts costs{n,
                        [&](int from, int to) { return StepCost(terminal, wanted, runs, from == n ? -1 : from, to, lastCell); },
                        {},
                        NearBefore(runs.first)};
        // Anew: in colours already set, from the end of another path; that
        // is an address, or often a byte less by a move up and along the row.
        for (int run = 0; run < n; ++run) {
            costs.restart.push_back(
                terminal.lengths.address[static_cast<std::size_t>(runs.first[static_cast<std::size_t>(run)])] - 1 +
                runs.glyphBytes[static_cast<std::size_t>(run)]);
        }
        std::vector<int> order;
        order.reserve(reading.size());
        for (int run : ShortPath(costs)) {
            for (int cell = 0; cell < runs.length[static_cast<std::size_t>(run)]; ++cell) {
                order.push_back(runs.first[static_cast<std::size_t>(run)] + cell);
            }
        }
        FrameBytes searched = Encode(terminal, wanted, order, false, lastCell);
        if (searched.bytes.size() < frame.bytes.size()) frame = std::move(searched);
    }
    return frame;
}

}  // namespace vrt
