#include "console/TerminalColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vrt {
namespace {

std::uint8_t Attribute(int foreground, int background, bool blink = false) {
    return static_cast<std::uint8_t>(foreground | background << 4 | (blink ? 128 : 0));
}

TEST(TerminalColours, ModeFollowsTheTerminalsColours) {
    EXPECT_EQ(ChooseColourMode(true, 256, 65536), ColourMode::Xterm256);
    EXPECT_EQ(ChooseColourMode(true, 256, 32767), ColourMode::Xterm256);
    EXPECT_EQ(ChooseColourMode(true, 16, 256), ColourMode::Sixteen);
    EXPECT_EQ(ChooseColourMode(true, 8, 64), ColourMode::Eight);  // linux, xterm, screen
    EXPECT_EQ(ChooseColourMode(true, 256, 64), ColourMode::Eight);  // too few pairs
    EXPECT_EQ(ChooseColourMode(true, 16, 128), ColourMode::Eight);
    EXPECT_EQ(ChooseColourMode(false, 0, 0), ColourMode::Monochrome);
    EXPECT_EQ(ChooseColourMode(true, 8, 8), ColourMode::Monochrome);
}

TEST(TerminalColours, XtermIndicesAreTheNearestToThePcPalette) {
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(TerminalColour(ColourMode::Xterm256, colour), expected[colour]) << colour;
    }
}

TEST(TerminalColours, SixteenColoursAreAnsiInPcOrder) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(TerminalColour(ColourMode::Sixteen, colour), expected[colour]) << colour;
    }
}

TEST(TerminalColours, EightColoursShowBrightForegroundsAsBold) {
    const CellStyle white = StyleForAttribute(ColourMode::Eight, Attribute(15, 0));
    EXPECT_EQ(white.foreground, 7);
    EXPECT_EQ(white.background, 0);
    EXPECT_TRUE(white.bold);
    const CellStyle lightGreen = StyleForAttribute(ColourMode::Eight, Attribute(10, 1));
    EXPECT_EQ(lightGreen.foreground, 2);
    EXPECT_EQ(lightGreen.background, 4);
    EXPECT_TRUE(lightGreen.bold);
    const CellStyle brown = StyleForAttribute(ColourMode::Eight, Attribute(6, 7));
    EXPECT_EQ(brown.foreground, 3);
    EXPECT_EQ(brown.background, 7);
    EXPECT_FALSE(brown.bold);
    const CellStyle darkGrey = StyleForAttribute(ColourMode::Eight, Attribute(8, 0));
    EXPECT_EQ(darkGrey.foreground, 0);
    EXPECT_TRUE(darkGrey.bold);
}

TEST(TerminalColours, EightColoursUseSixtyFourPairsWithLightGreyOnBlackAsPairZero) {
    EXPECT_EQ(StyleForAttribute(ColourMode::Eight, Attribute(7, 0)).pair, 0);
    std::set<int> pairs;
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const CellStyle style = StyleForAttribute(ColourMode::Eight, Attribute(foreground, background));
            EXPECT_GE(style.pair, 0);
            EXPECT_LT(style.pair, 64);
            // One pair per combination of the base colours, the same for a colour and its bright one.
            EXPECT_EQ(style.pair, StyleForAttribute(ColourMode::Eight, Attribute(foreground ^ 8, background)).pair);
            pairs.insert(style.pair);
        }
    }
    EXPECT_EQ(pairs.size(), 64u);
}

TEST(TerminalColours, SixteenAndXtermModesUseOnePairPerCombination) {
    for (ColourMode mode : {ColourMode::Sixteen, ColourMode::Xterm256}) {
        std::set<int> pairs;
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 16; ++foreground) {
                const CellStyle style = StyleForAttribute(mode, Attribute(foreground, background));
                EXPECT_GE(style.pair, 1);
                EXPECT_LE(style.pair, ColourPairsNeeded(mode));
                EXPECT_EQ(style.foreground, TerminalColour(mode, foreground));
                EXPECT_EQ(style.background, TerminalColour(mode, background));
                EXPECT_FALSE(style.bold);
                pairs.insert(style.pair);
            }
        }
        EXPECT_EQ(pairs.size(), 128u);
    }
}

TEST(TerminalColours, BlinkIsTheBlinkAttributeInEveryMode) {
    for (ColourMode mode : {ColourMode::Monochrome, ColourMode::Eight, ColourMode::Sixteen, ColourMode::Xterm256}) {
        EXPECT_TRUE(StyleForAttribute(mode, Attribute(14, 1, true)).blink);
        EXPECT_FALSE(StyleForAttribute(mode, Attribute(14, 1, false)).blink);
        // Blinking keeps the colours.
        EXPECT_EQ(StyleForAttribute(mode, Attribute(14, 1, true)).pair, StyleForAttribute(mode, Attribute(14, 1)).pair);
    }
}

TEST(TerminalColours, XtermWhiteAndLightGreenOnBlack) {
    const CellStyle white = StyleForAttribute(ColourMode::Xterm256, Attribute(15, 0));
    EXPECT_EQ(white.foreground, 231);
    EXPECT_EQ(white.background, 16);
    const CellStyle lightGreen = StyleForAttribute(ColourMode::Xterm256, Attribute(10, 0));
    EXPECT_EQ(lightGreen.foreground, 83);
    EXPECT_EQ(lightGreen.background, 16);
}

TEST(TerminalColours, MonochromeUsesBoldAndReverse) {
    EXPECT_TRUE(StyleForAttribute(ColourMode::Monochrome, Attribute(15, 0)).bold);
    EXPECT_FALSE(StyleForAttribute(ColourMode::Monochrome, Attribute(7, 0)).reverse);
    EXPECT_TRUE(StyleForAttribute(ColourMode::Monochrome, Attribute(0, 7)).reverse);
    EXPECT_EQ(StyleForAttribute(ColourMode::Monochrome, Attribute(0, 7)).pair, 0);
}


// ---- the order of a frame's few cells ----

int Length(const std::string& text) { return static_cast<int>(text.size()); }

// The costs of xterm-256color: cup \E[r;cH, hpa \E[cG, cuf \E[nC (cuf1 \E[C
// for one), cub1 ^H, setaf \E[38;5;nm and setab \E[48;5;nm.
SendCosts XtermCosts() {
    SendCosts costs;
    costs.columns = 80;
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            costs.address.push_back(Length("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H"));
        }
    }
    for (int column = 0; column < 80; ++column) costs.columnAddress.push_back(Length("\x1b[" + std::to_string(column + 1) + "G"));
    costs.right.push_back(0);
    costs.right.push_back(3);
    for (int n = 2; n < 80; ++n) costs.right.push_back(Length("\x1b[" + std::to_string(n) + "C"));
    costs.left = 1;
    for (int colour = 0; colour < 16; ++colour) {
        const std::string number = std::to_string(TerminalColour(ColourMode::Xterm256, colour));
        costs.foreground[colour] = Length("\x1b[38;5;" + number + "m");
        if (colour < 8) costs.background[colour] = Length("\x1b[48;5;" + number + "m");
    }
    return costs;
}

// The bytes of the moves and colour changes that send the cells in this order.
int BytesToSend(const std::vector<CellToSend>& cells, const SendCosts& costs) {
    int bytes = 0;
    int row = -1, column = 0, foreground = -1, background = -1;
    for (const CellToSend& cell : cells) {
        bytes += CheapestMove(costs, row, column, cell.row, cell.column).bytes;
        if ((cell.attribute & 15) != foreground) bytes += costs.foreground[cell.attribute & 15];
        if (((cell.attribute >> 4) & 7) != background) bytes += costs.background[(cell.attribute >> 4) & 7];
        row = cell.row;
        column = cell.column + 1;
        foreground = cell.attribute & 15;
        background = (cell.attribute >> 4) & 7;
    }
    return bytes;
}

std::vector<std::pair<int, int>> Positions(const std::vector<CellToSend>& cells) {
    std::vector<std::pair<int, int>> positions;
    for (const CellToSend& cell : cells) positions.emplace_back(cell.row, cell.column);
    return positions;
}

TEST(SendOrder, NoMoveOntoTheCursor) {
    const CursorMove move = CheapestMove(XtermCosts(), 3, 10, 3, 10);
    EXPECT_EQ(move.kind, MoveKind::None);
    EXPECT_EQ(move.bytes, 0);
}

TEST(SendOrder, AnotherRowAnUnknownCursorAndAPendingWrapAreAddressed) {
    const SendCosts costs = XtermCosts();
    const struct {
        int fromRow, fromColumn, toRow, toColumn, bytes;
    } cases[] = {
        {-1, 0, 4, 7, 6},    // \E[5;8H
        {2, 5, 4, 5, 6},     // another row, the same column
        {3, 80, 3, 79, 7},   // waiting to wrap after the last column: \E[4;80H, not a backspace
        {0, 30, 12, 30, 8},  // \E[13;31H
    };
    for (const auto& c : cases) {
        const CursorMove move = CheapestMove(costs, c.fromRow, c.fromColumn, c.toRow, c.toColumn);
        EXPECT_EQ(move.kind, MoveKind::Address) << c.fromRow << "," << c.fromColumn << " to " << c.toRow << "," << c.toColumn;
        EXPECT_EQ(move.bytes, c.bytes) << c.fromRow << "," << c.fromColumn << " to " << c.toRow << "," << c.toColumn;
    }
}

TEST(SendOrder, OnTheSameRowTheShortestMoveIsTaken) {
    const SendCosts costs = XtermCosts();
    const struct {
        int from, to;
        MoveKind kind;
        int bytes;
    } cases[] = {
        {10, 11, MoveKind::Right, 3},   // \E[C
        {60, 65, MoveKind::Right, 4},   // \E[5C against \E[66G
        {10, 8, MoveKind::Left, 2},     // two backspaces
        {10, 7, MoveKind::Left, 3},     // three, shorter than \E[8G
        {10, 6, MoveKind::Column, 4},   // \E[7G as long as four backspaces: the first found stays
        {70, 3, MoveKind::Column, 4},   // \E[4G
        {5, 70, MoveKind::Column, 5},   // \E[71G as long as \E[65C: the first found stays
    };
    for (const auto& c : cases) {
        const CursorMove move = CheapestMove(costs, 5, c.from, 5, c.to);
        EXPECT_EQ(move.kind, c.kind) << c.from << " to " << c.to;
        EXPECT_EQ(move.bytes, c.bytes) << c.from << " to " << c.to;
    }
}

TEST(SendOrder, WritingTheCellsBetweenAgainIsTakenWhereItIsShorter) {
    const SendCosts costs = XtermCosts();
    const struct {
        int from, to, bridgeBytes;
        MoveKind kind;
        int bytes;
    } cases[] = {
        {10, 12, 2, MoveKind::Bridge, 2},   // two blanks against \E[2C
        {10, 11, 1, MoveKind::Bridge, 1},   // one blank against \E[C
        {10, 13, 9, MoveKind::Right, 4},    // three marks of three bytes against \E[3C
        {10, 14, 4, MoveKind::Right, 4},    // a tie keeps the move
        {10, 12, -1, MoveKind::Right, 4},   // another colour on the way
        {12, 10, 2, MoveKind::Left, 2},     // only to the right
    };
    for (const auto& c : cases) {
        const CursorMove move = CheapestMove(costs, 5, c.from, 5, c.to, c.bridgeBytes);
        EXPECT_EQ(move.kind, c.kind) << c.from << " to " << c.to;
        EXPECT_EQ(move.bytes, c.bytes) << c.from << " to " << c.to;
    }
    EXPECT_EQ(CheapestMove(costs, 4, 10, 5, 12, 2).kind, MoveKind::Address) << "not onto another row";
}

TEST(SendOrder, ATerminalWithoutRelativeMovesIsAlwaysAddressed) {
    SendCosts costs = XtermCosts();
    costs.columnAddress.clear();
    costs.right.clear();
    costs.left = 0;
    for (int to : {0, 9, 11, 79}) EXPECT_EQ(CheapestMove(costs, 5, 10, 5, to).kind, MoveKind::Address) << to;
}

TEST(SendOrder, EveryCellIsSentOnce) {
    std::mt19937 generator(7);
    std::vector<CellToSend> cells;
    for (int i = 0; i < 60; ++i) {
        cells.push_back({static_cast<int>(generator() % 25), static_cast<int>(generator() % 80),
                         static_cast<std::uint8_t>(generator() % 128)});
    }
    std::vector<CellToSend> order = OrderForSending(cells, XtermCosts());
    ASSERT_EQ(order.size(), cells.size());
    auto key = [](const CellToSend& c) { return std::tuple(c.row, c.column, c.attribute); };
    auto byKey = [&key](const CellToSend& a, const CellToSend& b) { return key(a) < key(b); };
    std::sort(order.begin(), order.end(), byKey);
    std::sort(cells.begin(), cells.end(), byKey);
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(key(order[i]), key(cells[i])) << i;
    EXPECT_TRUE(OrderForSending({}, XtermCosts()).empty());
}

TEST(SendOrder, ARunInOneColourGoesLeftToRightWithoutMovesInWhateverOrderGiven) {
    const std::uint8_t colour = Attribute(14, 1);
    const std::vector<CellToSend> cells = {{3, 12, colour}, {3, 10, colour}, {3, 14, colour}, {3, 11, colour}, {3, 13, colour}};
    const std::vector<CellToSend> order = OrderForSending(cells, XtermCosts());
    EXPECT_EQ(Positions(order), (std::vector<std::pair<int, int>>{{3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}}));
    // One address and one colour change: \E[4;11H \E[38;5;227m \E[48;5;19m.
    EXPECT_EQ(BytesToSend(order, XtermCosts()), 7 + 11 + 10);
}

TEST(SendOrder, CellsOfOneColourFollowEachOtherWhereThatSavesBytes) {
    const std::uint8_t yellowOnBlue = Attribute(14, 1);
    const std::uint8_t redOnGreen = Attribute(4, 2);
    // By position the colours alternate; sharing them costs one more address.
    const std::vector<CellToSend> cells = {{2, 5, yellowOnBlue}, {2, 30, redOnGreen}, {10, 5, yellowOnBlue}};
    const SendCosts costs = XtermCosts();
    const std::vector<CellToSend> order = OrderForSending(cells, costs);
    EXPECT_EQ(Positions(order), (std::vector<std::pair<int, int>>{{2, 5}, {10, 5}, {2, 30}}));
    EXPECT_LT(BytesToSend(order, costs), BytesToSend(cells, costs));
}

TEST(SendOrder, OnlyTheColourThatChangesIsCounted) {
    // From the first cell, the one that keeps the background is cheaper than
    // the nearer one that changes both colours.
    const std::vector<CellToSend> cells = {{0, 0, Attribute(14, 1)}, {0, 2, Attribute(4, 2)}, {0, 40, Attribute(4, 1)}};
    const std::vector<CellToSend> order = OrderForSending(cells, XtermCosts());
    EXPECT_EQ(Positions(order), (std::vector<std::pair<int, int>>{{0, 0}, {0, 40}, {0, 2}}));
}

TEST(SendOrder, TiesGoInReadingOrder) {
    SendCosts costs = XtermCosts();
    std::fill(costs.address.begin(), costs.address.end(), 6);
    const std::uint8_t colour = Attribute(7, 0);
    const std::vector<CellToSend> cells = {{20, 70, colour}, {4, 30, colour}, {12, 40, colour}, {4, 3, colour}};
    EXPECT_EQ(Positions(OrderForSending(cells, costs)), (std::vector<std::pair<int, int>>{{4, 3}, {4, 30}, {12, 40}, {20, 70}}));
}

TEST(SendOrder, ScatteredCellsInRandomColoursTakeFewerBytesThanByPosition) {
    // Frames like the main menu's decoration: 33 cells at random anywhere,
    // foregrounds 0-15 on backgrounds 0-7.
    const SendCosts costs = XtermCosts();
    std::mt19937 generator(2000);
    long long ordered = 0;
    long long byPosition = 0;
    for (int frame = 0; frame < 200; ++frame) {
        std::set<std::pair<int, int>> used;
        std::vector<CellToSend> cells;
        while (cells.size() < 33) {
            const int row = static_cast<int>(generator() % 25);
            const int column = static_cast<int>(generator() % 80);
            if (!used.insert({row, column}).second) continue;
            cells.push_back({row, column, static_cast<std::uint8_t>(generator() % 128)});
        }
        std::vector<CellToSend> sorted = cells;
        std::sort(sorted.begin(), sorted.end(),
                  [](const CellToSend& a, const CellToSend& b) { return std::pair(a.row, a.column) < std::pair(b.row, b.column); });
        ordered += BytesToSend(OrderForSending(cells, costs), costs);
        byPosition += BytesToSend(sorted, costs);
    }
    EXPECT_LT(ordered, byPosition);
}

}  // namespace
}  // namespace vrt
