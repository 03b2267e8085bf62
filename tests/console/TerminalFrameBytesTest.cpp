/*
 * Plays the bytes of EncodeFrame into a small model of a terminal and compares what it then shows
 * with the screen wanted. Each frame case makes a screen before and a screen wanted, Changed lists
 * the cells that differ, and the model starts from the screen before, so a cell left out or
 * written wrongly shows up. Where the frame includes the terminal's last cell, WritesLastCell has
 * to agree before EncodeFrame is given its index. Two further tests check that answer by itself
 * and the number of bytes sent for pages of marks. Random frames use fixed seeds, so a failure can
 * be repeated.
 */
#include "console/terminal/output/TerminalFrameBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TerminfoFixture.h"
#include "console/Cp437.h"
#include "support/SmallTerminal.h"

namespace vrt {
namespace {

constexpr std::uint8_t Mark = 2;  // ☻, three bytes in UTF-8

std::uint8_t Attribute(int foreground, int background) {
    return static_cast<std::uint8_t>(foreground | background << 4);
}

// Row and column count from 0, and the column has to stay below ScreenColumns: column 80 of row 1
// would be index 160, the first cell of row 2.
Cell& At(ScreenCells& cells, int row, int column) {
    return cells[static_cast<std::size_t>(row * ScreenColumns + column)];
}

// A frame: what the terminal shows before and what is wanted; the cells
// that differ are sent.
struct Frame {
    ScreenCells before;
    // EncodeFrame gets this whole screen, not just the changed cells, as writing the last cell in
    // insert mode needs the one before it too.
    ScreenCells wanted;
};

// Both screens start the same, so a case sends only what it then edits. A case that fills the
// screen before has to set the same cells in the wanted one, or they count as changed back to
// blank.
Frame Blank(std::uint8_t attribute = Attribute(7, 0)) {
    Frame frame;
    frame.before.fill(Cell{' ', attribute});
    frame.wanted = frame.before;
    return frame;
}

// The indices come out in ascending order, each once, which is reading order; any better order is
// up to EncodeFrame.
std::vector<int> Changed(const Frame& frame) {
    std::vector<int> changed;
    for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
        if (frame.before[static_cast<std::size_t>(i)] != frame.wanted[static_cast<std::size_t>(i)])
            changed.push_back(i);
    }
    return changed;
}

// The viewer's page: 17 rows of 19 columns 4 wide, marks at about a fifth of
// the cells; every other row has dots in grey between the cells.
void Page(ScreenCells& cells, std::mt19937& generator) {
    // The generator moves on once for each of the 17 * 19 = 323 marked places, so a second call
    // with it gives another page. The dots stay where they are: from one page to the next only
    // marks change, at about 2 * 1/5 * 4/5 = 32% of the places.
    for (int row = 1; row <= 17; ++row) {
        for (int column = 4; column < 80; ++column) {
            const bool cell = column % 4 == 0;
            const bool dots = row % 2 == 0 && !cell && column % 4 != 3;
            At(cells, row, column) = cell   ? Cell{generator() % 5 == 0 ? Mark : std::uint8_t{' '}, Attribute(14, 0)}
                                     : dots ? Cell{'.', Attribute(7, 0)}
                                            : Cell{' ', Attribute(14, 0)};
        }
    }
}

// Index 25 * 80 - 1 = 1999, the bottom right corner, where a glyph written with the wrap on can
// make the terminal scroll.
constexpr int LastCell = ScreenRows * ScreenColumns - 1;

const struct FrameCase {
    const char* name;
    std::function<Frame()> make;
    // False where the terminal is wider than the screen: erasing to the end of the line would also
    // clear what stands to the right of column 79.
    bool mayErase = true;
    bool lastCellIsTheTerminals = false;  // the screen's last cell is the terminal's
} Frames[] = {
    {"one cell",
     [] {
         Frame f = Blank();
         At(f.wanted, 12, 40) = {'x', Attribute(14, 1)};
         return f;
     }},
    {"scattered cells in all colours",
     [] {
         Frame f = Blank();
         std::mt19937 generator(5);
         const std::uint8_t codes[] = {'a', 'Z', '7', '.', ' ', Mark, 0xb0, 0xc4, 0xdb, 0xe0, 0x18, 0xfe};
         for (int i = 0; i < 60; ++i) {
             // The - 1 keeps the draw to 0 to 1998: this case does not declare the last cell as
             // the terminal's, so it must not change it.
             const int index = static_cast<int>(generator() % (ScreenRows * ScreenColumns - 1));
             f.wanted[static_cast<std::size_t>(index)] = {codes[generator() % std::size(codes)],
                                                          static_cast<std::uint8_t>(generator() % 128)};
         }
         return f;
     }},
    {"runs in one colour and in colours that change cell by cell",
     [] {
         Frame f = Blank();
         for (int column = 10; column < 40; ++column) {
             At(f.wanted, 5, column) = {static_cast<std::uint8_t>('a' + column % 26), Attribute(15, 1)};
             // The foreground changes at each cell and the background at every second one: column
             // 14 is 14 on 7, column 15 is 15 on 7, column 16 is 0 on 0.
             At(f.wanted, 6, column) = {'#', Attribute(column % 16, column / 2 % 8)};
             At(f.wanted, 7, column) = {'-', Attribute(column % 2 == 0 ? 14 : 12, 1)};  // only the foreground
             At(f.wanted, 8, column) = {'=', Attribute(14, column % 2 == 0 ? 1 : 4)};   // only the background
         }
         return f;
     }},
    {"cells far apart, the first and the last columns",
     [] {
         Frame f = Blank();
         // Some are neighbours by index with the margin between them: row 11, column 79 is 959 and
         // row 12, column 0 is 960. Moving from one to the other has to work with the wrap still
         // pending.
         for (const auto& [row, column] : {std::pair{0, 0},
                                           {0, 79},
                                           {1, 0},
                                           {24, 78},
                                           {12, 40},
                                           {3, 79},
                                           {23, 79},
                                           {24, 0},
                                           {11, 79},
                                           {12, 0},
                                           {2, 1}}) {
             At(f.wanted, row, column) = {'@', Attribute(10, 2)};
         }
         return f;
     }},
    {"rows that become blank to their ends",
     [] {
         Frame f = Blank(Attribute(7, 1));
         // Row 3 keeps its first 23 cells and blanks the other 57, row 8 keeps 28. An erase can do
         // this only where it fills with the background set; tmux has no such erase, so there the
         // blanks have to be written.
         for (int row = 3; row < 9; ++row) {
             for (int column = 0; column < 80; ++column) At(f.before, row, column) = {'x', Attribute(15, 1)};
             for (int column = 20 + row; column < 80; ++column) At(f.wanted, row, column) = {' ', Attribute(7, 1)};
             for (int column = 0; column < 20 + row; ++column) At(f.wanted, row, column) = {'x', Attribute(15, 1)};
         }
         return f;
     }},
    {"rows that become blank, on a terminal wider than the screen",
     [] {
         Frame f = Blank(Attribute(7, 1));
         for (int column = 0; column < 80; ++column) At(f.before, 4, column) = {'x', Attribute(15, 1)};
         for (int column = 30; column < 80; ++column) At(f.wanted, 4, column) = {' ', Attribute(7, 1)};
         for (int column = 0; column < 30; ++column) At(f.wanted, 4, column) = {'x', Attribute(15, 1)};
         return f;
     },
     false},
    {"a page of marks after another",
     [] {
         Frame f = Blank(Attribute(14, 0));
         std::mt19937 generator(3);
         Page(f.before, generator);
         Page(f.wanted, generator);
         return f;
     }},
    {"the terminal's last cell alone",
     [] {
         Frame f = Blank();
         // Nothing else changes, so a terminal that needs insert mode has to write cell 1998 as
         // well, though it is not in the changed list.
         f.wanted[LastCell] = {Mark, Attribute(12, 3)};
         return f;
     },
     true, true},
    {"the last row's end, the terminal's last cell among it",
     [] {
         Frame f = Blank();
         for (int column = 74; column < 80; ++column) {
             At(f.wanted, 24, column) = {static_cast<std::uint8_t>('p' + column % 5), Attribute(column % 16, 2)};
         }
         // The margin of the row above, where a wrap would not scroll but would still move the
         // cursor.
         At(f.wanted, 23, 79) = {'z', Attribute(9, 1)};
         return f;
     },
     true, true},
    {"a whole screen anew, the terminal's last cell with it",
     [] {
         Frame f = Blank();
         std::mt19937 generator(11);
         for (Cell& cell : f.wanted) {
             cell = {static_cast<std::uint8_t>(generator() % 3 == 0 ? ' ' : 0xb3 + generator() % 20),
                     static_cast<std::uint8_t>(generator() % 16 | (generator() % 2) << 4)};
         }
         return f;
     },
     true, true},
    {"more cells than are put in order",
     [] {
         Frame f = Blank();
         std::mt19937 generator(8);
         // Draws may hit the same cell twice, so fewer than 700 cells change. The case is of use
         // only while their number is above what EncodeFrame puts in order.
         for (int i = 0; i < 700; ++i) {
             const int index = static_cast<int>(generator() % (ScreenRows * ScreenColumns - 1));
             f.wanted[static_cast<std::size_t>(index)] = {static_cast<std::uint8_t>('A' + generator() % 26),
                                                          static_cast<std::uint8_t>(generator() % 4)};
         }
         return f;
     }},
};

// Cells as the terminal shows them in this colour mode.
SmallTerminalCell Shown(const TerminalSequences& terminal, ColourMode mode, Cell cell) {
    // The & 7 drops the blink bit: 158 >> 4 is 9, and 9 & 7 is background 1.
    return {terminal.glyphs[cell.code], TerminalColour(mode, cell.attribute & 15),
            TerminalColour(mode, (cell.attribute >> 4) & 7)};
}

// What shows: the glyph, its background, and its foreground unless blank.
bool SameLook(const SmallTerminalCell& a, const SmallTerminalCell& b) {
    // A blank shows no foreground, so a frame may write it in whatever foreground is set and save
    // a colour change.
    return a.glyph == b.glyph && a.background == b.background && (a.glyph == " " || a.foreground == b.foreground);
}

const struct TerminalCase {
    const char* name;
    const char* term;
    ColourMode mode;
    OutputModes modes;
} Terminals[] = {
    {"xterm-256color", "xterm-256color", ColourMode::Xterm256, {}},
    {"tmux-256color", "tmux-256color", ColourMode::Xterm256, {}},
    {"screen-256color", "screen-256color", ColourMode::Xterm256, {}},
    {"xterm-256color with 16 colours", "xterm-256color", ColourMode::Sixteen, {}},
    {"xterm-256color, the driver changing line feeds, returns and tabs",
     "xterm-256color",
     ColourMode::Xterm256,
     {true, true, true}},
};

TEST(FrameBytes, TheTerminalShowsTheWantedScreenAfterTheFrame) {
    for (const TerminalCase& t : Terminals) {
        const TerminalSequences terminal = SequencesFor(t.term, t.mode, t.modes).value();
        for (const FrameCase& c : Frames) {
            const Frame frame = c.make();
            const std::vector<int> changed = Changed(frame);
            const int lastCell = c.lastCellIsTheTerminals ? LastCell : -1;
            // The last cell may be handed to EncodeFrame only after this says yes. A failure here
            // ends the whole test, the remaining terminals included.
            ASSERT_TRUE(lastCell < 0 || WritesLastCell(terminal, frame.wanted, lastCell)) << t.name;
            const FrameBytes sent = EncodeFrame(terminal, frame.wanted, changed, c.mayErase, lastCell);
            SmallTerminal screen;
            for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
                screen.cells[static_cast<std::size_t>(i)] =
                    Shown(terminal, t.mode, frame.before[static_cast<std::size_t>(i)]);
            }
            Feed(screen, sent.bytes);
            const std::string where = std::string(t.name) + ", " + c.name;
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(screen.unknown.empty()) << where << ": " << screen.unknown.front();
            int wrong = 0;
            for (int i = 0; i < ScreenRows * ScreenColumns; ++i) {
                const SmallTerminalCell want = Shown(terminal, t.mode, frame.wanted[static_cast<std::size_t>(i)]);
                // Each wrong cell is counted but only the first three are described; the increment
                // has to stay behind the comparison of looks.
                if (!SameLook(screen.cells[static_cast<std::size_t>(i)], want) && wrong++ < 3) {
                    ADD_FAILURE() << where << ": row " << i / ScreenColumns << " column " << i % ScreenColumns
                                  << " shows '" << screen.cells[static_cast<std::size_t>(i)].glyph << "'";
                }
            }
            EXPECT_EQ(wrong, 0) << where;
            // Where the frame says the cursor is, for curses; and the
            // terminal's own colours at the end.
            EXPECT_EQ(screen.row, sent.row) << where;
            // After a glyph in column 79 the cursor stays there with the wrap pending. The frame
            // reports that as column 80, which tells it from a cursor merely moved to column 79.
            EXPECT_EQ(screen.wrapPending ? ScreenColumns : screen.column, sent.column) << where;
            EXPECT_EQ(screen.foreground, -1) << where;
            EXPECT_EQ(screen.background, -1) << where;
            if (t.modes.lineFeedAddsReturn) {
                // Feed is not told the driver's modes, so it would take these characters as sent
                // and the screen would look right. Only a search of the bytes finds them.
                EXPECT_EQ(sent.bytes.find_first_of("\n\r\t"), std::string::npos) << where;
            }
        }
    }
}

// The terminal's last cell is written without the margin's wrap where the
// terminal can turn it off (xterm), else in insert mode (tmux, screen), which
// writes the cell before it again: not where that one blinks, since a frame
// sets colours alone.
TEST(FrameBytes, TheTerminalsLastCellIsWrittenWhereNothingScrolls) {
    const TerminalSequences xterm = SequencesFor("xterm-256color", ColourMode::Xterm256).value();
    const TerminalSequences tmux = SequencesFor("tmux-256color", ColourMode::Xterm256).value();
    ScreenCells cells;
    cells.fill(Cell{' ', Attribute(7, 0)});
    EXPECT_TRUE(WritesLastCell(xterm, cells, LastCell));
    EXPECT_TRUE(WritesLastCell(tmux, cells, LastCell));
    EXPECT_FALSE(WritesLastCell(xterm, cells, -1)) << "the terminal's last cell is not on the screen";
    cells[LastCell - 1].attribute |= 128;
    EXPECT_TRUE(WritesLastCell(xterm, cells, LastCell));
    EXPECT_FALSE(WritesLastCell(tmux, cells, LastCell));
    // With the blink taken away again below, the missing insert mode is the only reason left to
    // refuse: tmux cannot turn the wrap off either.
    TerminalSequences plain = tmux;
    plain.insertOn.clear();
    cells[LastCell - 1].attribute = Attribute(7, 0);
    EXPECT_FALSE(WritesLastCell(plain, cells, LastCell));
}

// Pages of marks after another, like the viewer's Page Down without its
// status lines: the bytes sent against the bytes of the glyphs that change,
// as bench/viewer.sh weighs them. In reading order, with the same moves,
// they take 2.70; the frames' order makes them fewer.
TEST(FrameBytes, PagesOfMarksTakeFewerBytesThanInReadingOrder) {
    const TerminalSequences xterm = SequencesFor("xterm-256color", ColourMode::Xterm256).value();
    std::mt19937 generator(17);
    Frame frame = Blank(Attribute(14, 0));
    Page(frame.wanted, generator);
    std::size_t sent = 0;
    std::size_t glyphs = 0;
    for (int page = 0; page < 6; ++page) {
        // Each page is sent over the one before it, so the first full page, dots and all, is not
        // weighed.
        frame.before = frame.wanted;
        Page(frame.wanted, generator);
        const std::vector<int> changed = Changed(frame);
        sent += EncodeFrame(xterm, frame.wanted, changed, true).bytes.size();
        // Counts the UTF-8 bytes of what is wanted in each changed cell: 3 for a new mark, 1 for a
        // blank where a mark was.
        for (int index : changed) glyphs += xterm.glyphs[frame.wanted[static_cast<std::size_t>(index)].code].size();
    }
    EXPECT_LT(static_cast<double>(sent) / static_cast<double>(glyphs), 2.69) << sent << " bytes for " << glyphs;
}

}  // namespace
}  // namespace vrt
