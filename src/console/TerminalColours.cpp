/*
 * Maps PC attribute bytes to terminal colours and styles, and plans the order in which a few
 * changed cells are sent. The mode chosen from the terminal's capabilities steers both the colour
 * numbers and the pair numbers, so the pair counts tested there must agree with the numbering used
 * for styles. Ordering prices each candidate cell as its move plus its colour changes. Nothing
 * here keeps state between calls.
 */
#include "console/TerminalColours.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vrt {

namespace {

// PC colour order (blue before red) against ANSI (red before blue).
constexpr std::array<int, 8> AnsiBase{0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<int, 16> Xterm{16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};

}  // namespace

ColourMode ChooseColourMode(bool hasColours, int colours, int colourPairs) {
    if (!hasColours || colours < 8 || colourPairs < 64) return ColourMode::Monochrome;
    // One pair more than the mode needs must exist, because pair 0 is left out of its numbering:
    // 129 pairs pass, while 128 fall back to Eight even with 256 colours.
    const bool enoughPairs = colourPairs > ColourPairsNeeded(ColourMode::Sixteen);
    if (colours >= 256 && enoughPairs) return ColourMode::Xterm256;
    if (colours >= 16 && enoughPairs) return ColourMode::Sixteen;
    return ColourMode::Eight;
}

int ColourPairsNeeded(ColourMode mode) {
    switch (mode) {
    case ColourMode::Monochrome: return 0;
    case ColourMode::Eight: return 63;
    default: return 128;
    }
}

int TerminalColour(ColourMode mode, int pcColour) {
    pcColour &= 15;
    switch (mode) {
    case ColourMode::Xterm256: return Xterm[pcColour];
    // The brightness bit passes through unchanged: PC colour 9 gives AnsiBase[1] + 8 = 12.
    case ColourMode::Sixteen: return AnsiBase[pcColour & 7] + (pcColour & 8);
    default: return AnsiBase[pcColour & 7];
    }
}

CellStyle StyleForAttribute(ColourMode mode, std::uint8_t attribute) {
    const int foreground = attribute & 15;
    const int background = (attribute >> 4) & 7;
    CellStyle style;
    style.blink = (attribute & 128) != 0;
    switch (mode) {
    case ColourMode::Monochrome:
        style.bold = foreground >= 8;
        style.reverse = background != 0;
        break;
    // The exclusive or only reorders the eight numbers of each background, so pairs stay distinct:
    // 0x07 gives 0, 0x00 gives 7 and 0x1F gives 15 ^ 7 = 8. A bright foreground shares its base
    // colour's pair and differs by bold.
    case ColourMode::Eight:
        // 64 combinations in pairs 0-63; light grey on black is pair 0, the
        // terminal's assumed default colours.
        style.pair = (background * 8 + (foreground & 7)) ^ 7;
        style.foreground = TerminalColour(mode, foreground);
        style.background = TerminalColour(mode, background);
        style.bold = foreground >= 8;
        break;
    default:
        // Runs from 1 to 128: 0x1E gives 1 + 16 + 14 = 31, and 0x7F gives 1 + 112 + 15 = 128.
        style.pair = 1 + background * 16 + foreground;
        style.foreground = TerminalColour(mode, foreground);
        style.background = TerminalColour(mode, background);
        break;
    }
    return style;
}

CursorMove CheapestMove(const SendCosts& costs, int fromRow, int fromColumn, int toRow, int toColumn,
                        int bridgeBytes) {
    if (fromRow == toRow && fromColumn == toColumn) return {};
    CursorMove best{MoveKind::Address, costs.address[static_cast<std::size_t>(toRow * costs.columns + toColumn)]};
    if (fromRow != toRow || fromRow < 0 || fromColumn >= costs.columns) return best;
    const auto consider = [&best](MoveKind kind, int bytes) {
        // Zero bytes means the move is not available, as when costs.left is 0 and the product
        // below stays 0. The strict comparison keeps the earlier kind on a tie, so addressing wins
        // over an equally long move.
        if (bytes > 0 && bytes < best.bytes) best = {kind, bytes};
    };
    if (!costs.columnAddress.empty()) consider(MoveKind::Column, costs.columnAddress[static_cast<std::size_t>(toColumn)]);
    if (toColumn > fromColumn && !costs.right.empty()) {
        consider(MoveKind::Right, costs.right[static_cast<std::size_t>(toColumn - fromColumn)]);
    }
    if (toColumn > fromColumn && bridgeBytes >= 0) consider(MoveKind::Bridge, bridgeBytes);
    if (toColumn < fromColumn) consider(MoveKind::Left, costs.left * (fromColumn - toColumn));
    return best;
}

// A greedy search: each round prices every cell still left, so the work grows with the square of
// the count, and the total is not guaranteed to be the least possible.
std::vector<CellToSend> OrderForSending(std::vector<CellToSend> cells, const SendCosts& costs) {
    std::stable_sort(cells.begin(), cells.end(), [](const CellToSend& a, const CellToSend& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    int row = -1;
    int column = 0;
    int foreground = -1;  // the terminal's own colours
    int background = -1;
    for (std::size_t next = 0; next < cells.size(); ++next) {
        std::size_t cheapest = next;
        int cheapestBytes = std::numeric_limits<int>::max();
        for (std::size_t i = next; i < cells.size(); ++i) {
            const CellToSend& cell = cells[i];
            const int cellForeground = cell.attribute & 15;
            const int cellBackground = (cell.attribute >> 4) & 7;
            // No bridge cost is passed, so this can exceed what a sender that bridges really
            // spends.
            int bytes = CheapestMove(costs, row, column, cell.row, cell.column).bytes;
            if (cellForeground != foreground) bytes += costs.foreground[static_cast<std::size_t>(cellForeground)];
            if (cellBackground != background) bytes += costs.background[static_cast<std::size_t>(cellBackground)];
            if (bytes < cheapestBytes) {
                cheapest = i;
                cheapestBytes = bytes;
            }
        }
        // The cells not yet sent stay in reading order, for the ties.
        const CellToSend chosen = cells[cheapest];
        for (std::size_t i = cheapest; i > next; --i) cells[i] = cells[i - 1];
        cells[next] = chosen;
        row = chosen.row;
        // This may equal costs.columns after the last column, where CheapestMove offers addressing
        // only.
        column = chosen.column + 1;
        foreground = chosen.attribute & 15;
        background = (chosen.attribute >> 4) & 7;
    }
    return cells;
}

}  // namespace vrt
