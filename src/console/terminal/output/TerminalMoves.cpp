/*
 * Prices cursor moves and colour changes in bytes, and writes out the ones chosen. TabulateMoves
 * measures the terminal's sequences into length tables, which must be filled before BridgeTo or
 * CheapestMove reads them. CheapestMove weighs a direct address against a vertical step followed
 * by a way along the row, and returns only a description of the winner, which AppendMove turns
 * into bytes. ColourBytes and AppendColours split the work on colours in the same way. Each
 * pricing function has to agree with its writing counterpart, or orders of cells are compared by
 * wrong totals.
 */
#include "console/terminal/output/TerminalMoves.h"

#include <algorithm>
#include <array>

namespace vrt {

namespace {

// A sequence of a table by its index, as its length; NoWay where there is none.
int Bytes(const std::vector<std::string>& table, int index) {
    const bool lacking =
        index < 0 || index >= static_cast<int>(table.size()) || table[static_cast<std::size_t>(index)].empty();
    return lacking ? NoWay : static_cast<int>(table[static_cast<std::size_t>(index)].size());
}

// A missing sequence has to cost NoWay and not its length of 0, or a terminal without a carriage
// return would seem to offer one for free.
int Bytes(const std::string& sequence) { return sequence.empty() ? NoWay : static_cast<int>(sequence.size()); }

// Only a strictly cheaper way replaces the best, so on a tie the one considered first stays. The
// best starts at NoWay, so a sum with a NoWay part in it is turned down here, before the narrowing
// casts.
void Consider(AlongMove& best, int bytes, int tabs, AlongRow kind, int from) {
    if (bytes < best.bytes) {
        best = {static_cast<std::int16_t>(bytes), static_cast<std::int8_t>(tabs), kind, static_cast<std::int8_t>(from)};
    }
}

// The cheapest way along a row from one column to another without writing
// cells again, neither the column of a pending wrap.
AlongMove CheapestPlainAlong(const TerminalSequences& terminal, int from, int to) {
    if (from == to) return {};
    AlongMove best{NoWay, 0, AlongRow::Column, static_cast<std::int8_t>(to)};
    Consider(best, Bytes(terminal.column, to), 0, AlongRow::Column, to);
    if (to > from) {
        Consider(best, Bytes(terminal.right, to - from), 0, AlongRow::Right, from);
    } else {
        Consider(best, Bytes(terminal.left, from - to), 0, AlongRow::Left, from);
    }
    const int width = terminal.tabWidth;
    if (width > 0 && !terminal.tab.empty()) {
        const int tab = static_cast<int>(terminal.tab.size());
        // Tabs to the last stop at or before the cell, then right.
        const int stop = to / width * width;
        // Counts the stops passed, not the columns. With a width of 8, going from 3 to 18 gives
        // stop 16 and 2 - 0 = 2 tabs, then 2 to the right. From 10 to 15 the stop is 8, already
        // behind the cursor, so there are 0 tabs and this way is dropped.
        const int tabs = stop / width - from / width;
        if (tabs > 0) {
            Consider(best, tabs * tab + (to == stop ? 0 : Bytes(terminal.right, to - stop)), tabs,
                     to == stop ? AlongRow::None : AlongRow::Right, stop);
        }
        // Tabs to the first stop after it, then left.
        const int past = (to / width + 1) * width;
        // From 10 to 15 with a width of 8, past is 16 and 2 - 1 = 1 tab leads there, then 1 to the
        // left. A stop at ScreenColumns or beyond is no column of the row, so it is not used.
        const int tabsPast = past / width - from / width;
        if (past < ScreenColumns && tabsPast > 0) {
            Consider(best, tabsPast * tab + Bytes(terminal.left, past - to), tabsPast, AlongRow::Left, past);
        }
    }
    return best;
}

}  // namespace

// Walks left from the cell and keeps running sums: bytes[k] is what writing the k cells just
// before it costs. With glyphs of 1 byte at column 9 and 3 bytes at column 8, a bridge to column
// 10 has bytes[1] = 1 and bytes[2] = 4.
BridgeBefore BridgeTo(const TerminalSequences& terminal, const ScreenCells& wanted, int row, int column) {
    BridgeBefore bridge;
    if (column == 0) return bridge;
    const Cell* cells = &wanted[static_cast<std::size_t>(row * ScreenColumns)];
    bridge.colours = cells[column - 1].attribute;
    while (bridge.reach < MaxBridgeCells && bridge.reach < column) {
        const Cell cell = cells[column - bridge.reach - 1];
        // A bridge is written without changing colours and counts on one column per glyph, so the
        // first cell that breaks either rule ends it, even if cells further left would fit.
        if (cell.attribute != bridge.colours || !terminal.oneColumn[cell.code]) break;
        bridge.bytes[static_cast<std::size_t>(bridge.reach) + 1] =
            bridge.bytes[static_cast<std::size_t>(bridge.reach)] + terminal.lengths.glyph[cell.code];
        ++bridge.reach;
    }
    return bridge;
}

CursorMove CheapestMove(const TerminalSequences& terminal, const BridgeBefore& bridge, const CursorState& from,
                        int toRow, int toColumn) {
    if (from.row == toRow && from.column == toColumn) return {};
    const TerminalSequences::Lengths& lengths = terminal.lengths;
    CursorMove best;
    best.address = true;
    best.bytes = lengths.address[static_cast<std::size_t>(toRow * ScreenColumns + toColumn)];
    // With the position unknown or a wrap pending, relative moves have no dependable start, so
    // only the address is left. This also keeps from.column within the table of ways along the
    // row.
    if (from.row < 0 || from.column >= ScreenColumns) return best;
    const int rows = toRow - from.row;
    int vertical = 0;
    bool rowAddress = false;
    if (rows != 0) {
        vertical =
            rows > 0 ? lengths.down[static_cast<std::size_t>(rows)] : lengths.up[static_cast<std::size_t>(-rows)];
        // A row address replaces the relative step only when strictly shorter; both leave the
        // column as it was, so the way along the row is priced the same after either.
        rowAddress = lengths.row[static_cast<std::size_t>(toRow)] < vertical;
        if (rowAddress) vertical = lengths.row[static_cast<std::size_t>(toRow)];
    }
    // The way along the row can only add bytes, so nothing below could still beat the address.
    if (vertical >= best.bytes) return best;
    // The way along the row: from the cursor's column, or from column 0
    // after a carriage return.
    const int carriageReturn = lengths.carriageReturn;
    // The table is indexed by start column times ScreenColumns plus target column; its first
    // ScreenColumns entries are therefore the ways from column 0, used after a carriage return.
    const AlongMove* along = &lengths.along[static_cast<std::size_t>(from.column * ScreenColumns + toColumn)];
    const AlongMove* fromStart = &lengths.along[static_cast<std::size_t>(toColumn)];
    bool withReturn = fromStart->bytes + carriageReturn < along->bytes;
    int alongBytes = withReturn ? fromStart->bytes + carriageReturn : along->bytes;
    if (withReturn) along = fromStart;
    // Writing the cells before the cell again, where they are in the colours
    // set: from the cursor or column 0, straight or from the last tab stop
    // before the cell. Where that takes as many bytes as a move it is taken,
    // and the cells from the cursor on where they take one more: text keeps
    // its blanks in what the terminal keeps for copying (VTE keeps a tab
    // over blank cells as a tab).
    AlongMove bridged;
    // Cells written again take whatever colours are set, so these must be known and equal to those
    // of the cells bridged.
    if (from.colours >= 0 && from.colours == bridge.colours && bridge.reach > 0) {
        const int width = terminal.tab.empty() ? 0 : terminal.tabWidth;
        const int stop = width > 0 ? toColumn / width * width : 0;
        const int tab = static_cast<int>(terminal.tab.size());
        for (const bool afterReturn : {false, true}) {
            const int fromColumn = afterReturn ? 0 : from.column;
            const int before = afterReturn ? carriageReturn : 0;
            const auto consider = [&](int bytes, int tabs, int start, int spare) {
                const int cost = before + bytes;
                // Against a plain way a bridge wins ties, and may cost `spare` bytes more; against
                // an earlier bridge it must be strictly cheaper. If moving right takes 4 bytes,
                // writing 5 cells of one byte each from the cursor is still taken at 5, and a
                // later candidate then has to cost 4 or less.
                if (along->kind == AlongRow::Bridge ? cost >= alongBytes : cost > alongBytes + spare) return;
                alongBytes = cost;
                bridged = {static_cast<std::int16_t>(bytes), static_cast<std::int8_t>(tabs), AlongRow::Bridge,
                           static_cast<std::int8_t>(start)};
                along = &bridged;
                withReturn = afterReturn;
            };
            if (fromColumn < toColumn && toColumn - fromColumn <= bridge.reach) {
                consider(bridge.bytes[static_cast<std::size_t>(toColumn - fromColumn)], 0, fromColumn,
                         afterReturn ? 0 : 1);
            }
            const int tabs = width > 0 ? stop / width - fromColumn / width : 0;
            // From column 3 to 18 with a width of 8, two tabs reach 16 and the cells at 16 and 17
            // are written again. A target on the stop itself has no cells to bridge and is covered
            // by the plain ways.
            if (tabs > 0 && stop < toColumn && toColumn - stop <= bridge.reach) {
                consider(tabs * tab + bridge.bytes[static_cast<std::size_t>(toColumn - stop)], tabs, stop, 0);
            }
        }
    }
    const int bytes = vertical + alongBytes;
    if (bytes >= best.bytes) return best;
    best = CursorMove{};
    best.bytes = bytes;
    // The sign of rows picks one direction: -2 gives up 2 and down 0. Both stay 0 with a row
    // address, or AppendMove would move vertically twice.
    best.down = rowAddress ? 0 : std::max(rows, 0);
    best.up = rowAddress ? 0 : std::max(-rows, 0);
    best.rowAddress = rowAddress;
    best.carriageReturn = withReturn;
    best.tabs = along->tabs;
    best.along = along->kind;
    best.alongFrom = along->from;
    return best;
}

CursorMove CheapestMove(const TerminalSequences& terminal, const ScreenCells& wanted, const CursorState& from,
                        int toRow, int toColumn) {
    return CheapestMove(terminal, BridgeTo(terminal, wanted, toRow, toColumn), from, toRow, toColumn);
}

// Must run again whenever the sequences or the tab width change, since pricing reads these lengths
// while AppendMove sends the strings themselves. Running it again is fine: the ways along the row
// are cleared first and the other entries overwritten.
void TabulateMoves(TerminalSequences& terminal) {
    TerminalSequences::Lengths& lengths = terminal.lengths;
    lengths.along.clear();
    for (int from = 0; from < ScreenColumns; ++from) {
        for (int to = 0; to < ScreenColumns; ++to) lengths.along.push_back(CheapestPlainAlong(terminal, from, to));
    }
    for (int cell = 0; cell < ScreenRows * ScreenColumns; ++cell) {
        lengths.address[static_cast<std::size_t>(cell)] = static_cast<std::int16_t>(Bytes(terminal.address, cell));
    }
    for (int n = 0; n < ScreenRows; ++n) {
        lengths.up[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(Bytes(terminal.up, n));
        lengths.down[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(Bytes(terminal.down, n));
        lengths.row[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(Bytes(terminal.row, n));
    }
    lengths.carriageReturn = Bytes(terminal.carriageReturn);
    for (int code = 0; code < 256; ++code) {
        lengths.glyph[static_cast<std::size_t>(code)] =
            static_cast<std::int8_t>(terminal.glyphs[static_cast<std::size_t>(code)].size());
    }
}

// The parts go out in the order CheapestMove assumed. The vertical step comes first so that
// bridged glyphs land on the target row, and the carriage return comes before the tabs, which are
// counted from column 0 after it. Colours for the target cell are to be appended after the move,
// as a bridge relies on the old ones.
void AppendMove(std::string& out, const TerminalSequences& terminal, const ScreenCells& wanted, int toRow, int toColumn,
                const CursorMove& move) {
    if (move.address) {
        out += terminal.address[static_cast<std::size_t>(toRow * ScreenColumns + toColumn)];
        return;
    }
    if (move.rowAddress) out += terminal.row[static_cast<std::size_t>(toRow)];
    if (move.down > 0) out += terminal.down[static_cast<std::size_t>(move.down)];
    if (move.up > 0) out += terminal.up[static_cast<std::size_t>(move.up)];
    if (move.carriageReturn) out += terminal.carriageReturn;
    for (int i = 0; i < move.tabs; ++i) out += terminal.tab;
    switch (move.along) {
    case AlongRow::None: break;
    case AlongRow::Column: out += terminal.column[static_cast<std::size_t>(toColumn)]; break;
    case AlongRow::Right: out += terminal.right[static_cast<std::size_t>(toColumn - move.alongFrom)]; break;
    case AlongRow::Left: out += terminal.left[static_cast<std::size_t>(move.alongFrom - toColumn)]; break;
    case AlongRow::Bridge:
        // These are the glyphs of the wanted screen, so the cells passed over end up right whether
        // or not they had been sent before.
        for (int column = move.alongFrom; column < toColumn; ++column) {
            out += terminal.glyphs[wanted[static_cast<std::size_t>(toRow * ScreenColumns + column)].code];
        }
        break;
    }
}

// Joining two SGR sequences drops a CSI and a final m for one semicolon.
constexpr int JoinedBytes = 2;

// A negative `colours` means nothing is known to be set, so both parts are sent. Otherwise the low
// four bits and the next three are compared separately, and bit 7 is ignored. From 0x07 to 0x1F
// both differ: two sequences of 5 bytes cost 10, or 8 when joined.
int ColourBytes(const TerminalSequences& terminal, int colours, std::uint8_t attribute) {
    const bool foreground = colours < 0 || (colours & 15) != (attribute & 15);
    const bool background = colours < 0 || ((colours >> 4) & 7) != ((attribute >> 4) & 7);
    int bytes = 0;
    if (foreground) bytes += static_cast<int>(terminal.foreground[attribute & 15].size());
    if (background) bytes += static_cast<int>(terminal.background[(attribute >> 4) & 7].size());
    if (foreground && background && terminal.coloursJoin) bytes -= JoinedBytes;
    return bytes;
}

// Uses the same tests as ColourBytes, so that the bytes sent match the price; a change to one has
// to be made in the other.
void AppendColours(std::string& out, const TerminalSequences& terminal, int colours, std::uint8_t attribute) {
    const bool foreground = colours < 0 || (colours & 15) != (attribute & 15);
    const bool background = colours < 0 || ((colours >> 4) & 7) != ((attribute >> 4) & 7);
    const std::string& setForeground = terminal.foreground[attribute & 15];
    const std::string& setBackground = terminal.background[(attribute >> 4) & 7];
    if (foreground && background && terminal.coloursJoin) {
        // CSI f m and CSI b m as CSI f;b m.
        out.append(setForeground, 0, setForeground.size() - 1);
        out += ';';
        out.append(setBackground, 2, std::string::npos);
        return;
    }
    if (foreground) out += setForeground;
    if (background) out += setBackground;
}

}  // namespace vrt
