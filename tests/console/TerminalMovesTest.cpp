/*
 * Checks how the cursor is moved and the colours are set with few bytes, as pure functions from a
 * state to a byte string. CheapestMove picks a move from a cursor state to a cell, and AppendMove
 * then writes that move out, so the two are run as a pair with the same terminal, wanted screen
 * and target. One test compares the bytes with a table for xterm. Another feeds them to a small
 * emulated terminal and looks at where the cursor and the cells end up. Colour changes get a table
 * of their own, and in each test the count given beforehand has to equal the bytes written.
 */
#include "console/terminal/output/TerminalMoves.h"

#include <gtest/gtest.h>

#include <string>

#include "TerminfoFixture.h"
#include "support/SmallTerminal.h"

namespace vrt {
namespace {

// The foreground is in the low four bits and the background above them: 14 | 1 << 4 is 30,
// foreground 14 on background 1.
constexpr std::uint8_t YellowOnBlue = 14 | 1 << 4;
constexpr std::uint8_t WhiteOnBlack = 15;

// value() throws when the terminfo entry is not found, so a test stops there rather than going on
// without sequences.
TerminalSequences Xterm(const OutputModes& modes = {}) {
    return SequencesFor("xterm-256color", ColourMode::Xterm256, modes).value();
}

// Bytes shown in failures: escapes and controls spelled out.
std::string Shown(const std::string& bytes) {
    std::string text;
    // Unsigned, so that the bytes of a UTF-8 glyph, all 128 or more, are not negative and taken
    // for controls below 32.
    for (const unsigned char c : bytes) {
        if (c == 0x1b) {
            text += "\\E";
        } else if (c < 32) {
            text += '^';
            // Caret notation: backspace, 8, becomes ^H and a carriage return, 13, becomes ^M.
            text += static_cast<char>(c + 64);
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// A screen of blanks in yellow on blue, with text in row 5 from column 10.
ScreenCells Wanted(const std::string& row5 = {}) {
    ScreenCells cells;
    cells.fill(Cell{' ', YellowOnBlue});
    for (std::size_t i = 0; i < row5.size(); ++i) {
        // The bytes are character codes of the screen, which the terminal's glyph table turns into
        // what is sent; one code can therefore cost several bytes.
        cells[5 * ScreenColumns + 10 + i] = Cell{static_cast<std::uint8_t>(row5[i]), YellowOnBlue};
    }
    return cells;
}

// The expected bytes depend on the column as well as the distance. From 9 to 18 in row 5 a tab
// reaches 16, then d and e, the wanted cells at 16 and 17, are written again: three bytes, where a
// move right by nine takes four. Fewest bytes is not the whole rule: from 14 to 16 two blanks are
// expected, though one tab gets there too.
TEST(TerminalMoves, TheCheapestMoveOfXterm) {
    const TerminalSequences xterm = Xterm();
    const ScreenCells wanted = Wanted("ab\x02\x02 cdefgh");  // two marks of three bytes each at 12 and 13
    const struct {
        const char* name;
        // Row, column and the colours in force. Row -1 is a place not known, colours -1 are not
        // known either, and column 80 is the wrap still pending after the last cell of a row was
        // written.
        CursorState from;
        int toRow, toColumn;
        std::string bytes;
    } cases[] = {
        {"onto the cursor", {5, 10, YellowOnBlue}, 5, 10, ""},
        {"not known: addressed", {-1, 0, -1}, 4, 7, "\x1b[5;8H"},
        {"waiting to wrap: addressed, not a backspace", {3, 80, YellowOnBlue}, 3, 79, "\x1b[4;80H"},
        {"to the next tab stop", {7, 10, YellowOnBlue}, 7, 16, "\t"},
        {"two blanks written again rather than a tab over them", {7, 14, YellowOnBlue}, 7, 16, "  "},
        {"two tab stops on", {7, 9, YellowOnBlue}, 7, 24, "\t\t"},
        {"right by a count", {7, 10, WhiteOnBlack}, 7, 19, "\x1b[9C"},
        {"as many bytes: the cells written again", {7, 10, YellowOnBlue}, 7, 19, "\t   "},
        {"tab stops past it, then back", {7, 9, YellowOnBlue}, 7, 23, "\t\t\b"},
        {"one back", {7, 11, YellowOnBlue}, 7, 10, "\b"},
        {"three back", {7, 13, YellowOnBlue}, 7, 10, "\b\b\b"},
        {"far back: a carriage return and tabs", {7, 70, YellowOnBlue}, 7, 16, "\r\t\t"},
        {"to column 1", {7, 40, YellowOnBlue}, 7, 0, "\r"},
        {"down, the column kept", {7, 10, YellowOnBlue}, 9, 10, "\n\n"},
        {"down and one back", {7, 11, YellowOnBlue}, 8, 10, "\n\b"},
        {"far down by a count", {2, 10, YellowOnBlue}, 20, 10, "\x1b[18B"},
        {"far up: the row addressed", {20, 10, YellowOnBlue}, 2, 10, "\x1b[3d"},
        {"up", {7, 10, YellowOnBlue}, 6, 10, "\x1b[A"},
        {"the cells between written again", {5, 10, YellowOnBlue}, 5, 12, "ab"},
        {"marks between cost more than a tab and back", {5, 12, YellowOnBlue}, 5, 14, "\t\b\b"},
        {"not in other colours", {5, 10, WhiteOnBlack}, 5, 11, "\x1b[C"},
        {"a tab stop, then the cells to the cell", {5, 9, YellowOnBlue}, 5, 18, "\tde"},
    };
    for (const auto& c : cases) {
        const CursorMove move = CheapestMove(xterm, wanted, c.from, c.toRow, c.toColumn);
        std::string bytes;
        AppendMove(bytes, xterm, wanted, c.toRow, c.toColumn, move);
        EXPECT_EQ(Shown(bytes), Shown(c.bytes)) << c.name;
        EXPECT_EQ(move.bytes, static_cast<int>(bytes.size())) << c.name << ": the bytes counted are the bytes sent";
    }
}

// From every kind of place to every cell of two rows, on terminals and
// modes that leave different moves: the terminal ends on the cell, and the
// cells written on the way are the wanted ones.
TEST(TerminalMoves, EveryMoveLandsOnTheCellAndLeavesTheScreenAsWanted) {
    // A terminal with nothing left but the full cursor address. TabulateMoves has to come after
    // the clearing, since the copy was made while the sequences were still there.
    TerminalSequences addressOnly = Xterm();
    for (auto* table : {&addressOnly.column, &addressOnly.right, &addressOnly.left, &addressOnly.up, &addressOnly.down,
                        &addressOnly.row}) {
        table->clear();
    }
    addressOnly.carriageReturn.clear();
    addressOnly.tab.clear();
    TabulateMoves(addressOnly);
    const struct {
        const char* name;
        TerminalSequences terminal;
        std::string notSent;  // bytes the terminal driver would change
    } terminals[] = {
        {"xterm-256color", Xterm(), ""},
        {"tmux-256color", SequencesFor("tmux-256color", ColourMode::Xterm256).value(), ""},
        {"a driver that adds returns, changes them and expands tabs", Xterm({true, true, true}), "\n\r\t"},
        {"addressing only", addressOnly, "\n\r\t\b"},
    };
    // Each letter stands in one place only, so a cell written again in the wrong column shows up
    // as a changed cell.
    const ScreenCells wanted = Wanted("ab\x02\x02 cdefgh ij klmnop");
    const CursorState froms[] = {
        {-1, 0, -1},           {5, 0, YellowOnBlue},  {5, 10, YellowOnBlue}, {5, 40, YellowOnBlue},
        {5, 79, YellowOnBlue}, {5, 80, YellowOnBlue}, {0, 33, WhiteOnBlack}, {24, 5, YellowOnBlue},
    };
    for (const auto& t : terminals) {
        for (const CursorState& from : froms) {
            for (int toRow : {4, 5}) {
                for (int toColumn = 0; toColumn < ScreenColumns; ++toColumn) {
                    SmallTerminal screen;
                    for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
                        // 227 on 19 is what yellow on blue becomes in the 256 colours, so the
                        // screen starts out exactly as wanted.
                        screen.cells[static_cast<std::size_t>(i)] = {t.terminal.glyphs[wanted[i].code], 227, 19};
                    }
                    if (from.row >= 0) {
                        screen.row = from.row;
                        // Column 80 is no cell: the emulated cursor stays on 79 with the wrap
                        // pending. For a place not known the cursor is left where a new
                        // SmallTerminal has it, and the move must not rely on that.
                        screen.column = std::min(from.column, ScreenColumns - 1);
                        screen.wrapPending = from.column == ScreenColumns;
                    }
                    screen.foreground = 227;
                    screen.background = 19;
                    const SmallTerminal before = screen;
                    const CursorMove move = CheapestMove(t.terminal, wanted, from, toRow, toColumn);
                    std::string bytes;
                    AppendMove(bytes, t.terminal, wanted, toRow, toColumn, move);
                    Feed(screen, bytes);
                    const std::string where = std::string(t.name) + " from " + std::to_string(from.row) + "," +
                                              std::to_string(from.column) + " to " + std::to_string(toRow) + "," +
                                              std::to_string(toColumn) + ": " + Shown(bytes);
                    ASSERT_TRUE(screen.unknown.empty()) << where;
                    // An empty notSent finds nothing in any string, so terminals without such
                    // bytes pass here.
                    ASSERT_EQ(bytes.find_first_of(t.notSent), std::string::npos) << where;
                    ASSERT_EQ(screen.row, toRow) << where;
                    ASSERT_EQ(screen.column, toColumn) << where;
                    // Writing the cell in the last column also leaves the cursor on 79, but the
                    // next character would then go to the row below; such a landing does not
                    // count.
                    ASSERT_FALSE(screen.wrapPending) << where;
                    ASSERT_TRUE(screen.cells == before.cells) << where << ": a cell changed on the way";
                    ASSERT_EQ(move.bytes, static_cast<int>(bytes.size())) << where;
                }
            }
        }
    }
}

TEST(TerminalMoves, OnlyTheColourThatChangesIsSet) {
    const TerminalSequences xterm = Xterm();
    const struct {
        // An int, as -1 has to fit beside every attribute. From 30 to 31, which is 15 | 1 << 4,
        // only the low four bits differ and only the foreground is sent.
        int colours;
        std::uint8_t attribute;
        std::string bytes;
    } cases[] = {
        {-1, YellowOnBlue, "\x1b[38;5;227;48;5;19m"},  // the terminal's own colours: both, in one
        {YellowOnBlue, YellowOnBlue, ""},
        {YellowOnBlue, 15 | 1 << 4, "\x1b[38;5;231m"},
        {YellowOnBlue, 14 | 4 << 4, "\x1b[48;5;124m"},
        {WhiteOnBlack, YellowOnBlue, "\x1b[38;5;227;48;5;19m"},
    };
    for (const auto& c : cases) {
        std::string bytes;
        AppendColours(bytes, xterm, c.colours, c.attribute);
        EXPECT_EQ(Shown(bytes), Shown(c.bytes)) << c.colours << " to " << int(c.attribute);
        EXPECT_EQ(ColourBytes(xterm, c.colours, c.attribute), static_cast<int>(bytes.size()));
    }
    // Where the sequences are not both SGR, each goes as it is.
    TerminalSequences apart = xterm;
    // Joined, yellow on blue takes 19 bytes; apart it takes 11 and 10, so ColourBytes has to count
    // 21 here.
    apart.coloursJoin = false;
    std::string bytes;
    AppendColours(bytes, apart, -1, YellowOnBlue);
    EXPECT_EQ(Shown(bytes), Shown("\x1b[38;5;227m\x1b[48;5;19m"));
    EXPECT_EQ(ColourBytes(apart, -1, YellowOnBlue), static_cast<int>(bytes.size()));
}

}  // namespace
}  // namespace vrt
