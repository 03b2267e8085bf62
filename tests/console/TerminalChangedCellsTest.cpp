/*
 * Checks the byte strings that SequencesFor builds from a terminal's terminfo entry, and how
 * OutputModesOf reads a terminal driver's output flags. The two meet in OutputModes: given its
 * three flags, SequencesFor leaves out the control characters the driver would alter. The expected
 * strings are exact bytes, so they hold only for the terminfo entries the tests run with. The last
 * test needs none of these and makes its own pseudo-terminal.
 */
#include "console/terminal/output/TerminalChangedCells.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TerminfoFixture.h"

namespace vrt {
namespace {

TEST(ChangedCells, XtermSequencesFromTerminfo) {
    const TerminalSequences xterm = SequencesFor("xterm-256color", ColourMode::Xterm256).value();
    EXPECT_EQ(xterm.address[0], "\x1b[1;1H");
    // The table is indexed by cell, row by row from 0, while the terminal counts from 1: 24 * 80 +
    // 79 = 1999 is row 25, column 80.
    EXPECT_EQ(xterm.address[24 * ScreenColumns + 79], "\x1b[25;80H");
    EXPECT_EQ(xterm.column[9], "\x1b[10G");
    EXPECT_EQ(xterm.row[2], "\x1b[3d");
    // From here to up the index is a distance, not a position, so right[12] carries 12 where
    // column[9] above carries 10.
    EXPECT_EQ(xterm.right[1], "\x1b[C");
    EXPECT_EQ(xterm.right[12], "\x1b[12C");
    EXPECT_EQ(xterm.left[3], "\b\b\b") << "three backspaces are shorter than \\E[3D";
    EXPECT_EQ(xterm.left[4], "\b\b\b\b") << "as long as \\E[4D: the steps of one";
    EXPECT_EQ(xterm.left[5], "\x1b[5D");
    EXPECT_EQ(xterm.down[3], "\n\n\n");
    EXPECT_EQ(xterm.down[8], "\x1b[8B");
    EXPECT_EQ(xterm.up[1], "\x1b[A");
    EXPECT_EQ(xterm.carriageReturn, "\r");
    EXPECT_EQ(xterm.tab, "\t");
    EXPECT_EQ(xterm.tabWidth, 8);
    // Indexed by PC colour, not by the terminal's: 14 is yellow, which is 227 among the 256.
    EXPECT_EQ(xterm.foreground[14], "\x1b[38;5;227m");
    EXPECT_EQ(xterm.background[1], "\x1b[48;5;19m");
    EXPECT_EQ(xterm.eraseLine, "\x1b[K") << "xterm erases in the colours set";
    EXPECT_EQ(xterm.ownColours, "\x1b[39;49m");
    EXPECT_TRUE(xterm.coloursJoin) << "both colours are SGR sequences";
    EXPECT_EQ(xterm.wrapOff, "\x1b[?7l");
    EXPECT_EQ(xterm.wrapOn, "\x1b[?7h");
    EXPECT_EQ(xterm.glyphs[2], "\xe2\x98\xbb");
    EXPECT_TRUE(xterm.oneColumn[2]);
}

TEST(ChangedCells, OtherTerminalsAndModes) {
    const TerminalSequences tmux = SequencesFor("tmux-256color", ColourMode::Xterm256).value();
    EXPECT_TRUE(tmux.eraseLine.empty()) << "tmux erases in the terminal's own colours (no bce)";
    EXPECT_EQ(tmux.up[1], "\x1bM");
    EXPECT_TRUE(tmux.wrapOff.empty()) << "tmux cannot turn the wrap off: its last cell goes in insert mode";
    EXPECT_EQ(tmux.insertOn, "\x1b[4h");
    EXPECT_EQ(tmux.insertOff, "\x1b[4l");
    const TerminalSequences sixteen = SequencesFor("xterm-256color", ColourMode::Sixteen).value();
    // Yellow, PC colour 14, is ANSI colour 11, and the bright eight start at 90: 90 + 11 - 8 = 93.
    EXPECT_EQ(sixteen.foreground[14], "\x1b[93m");
    EXPECT_EQ(sixteen.foreground[4], "\x1b[31m");
    EXPECT_EQ(sixteen.background[1], "\x1b[44m");
    // Eight colours show bright ones as bold, which these frames do not set;
    // without colours there are none.
    EXPECT_FALSE(SequencesFor("linux", ColourMode::Eight).has_value());
    EXPECT_FALSE(SequencesFor("xterm-256color", ColourMode::Eight).has_value());
    EXPECT_FALSE(SequencesFor("vt220", ColourMode::Monochrome).has_value());
}

// What the terminal driver would change is not sent: a line feed it sends
// with a carriage return goes as \E[B, a carriage return it changes not at
// all, tabs it sends as blanks not at all.
TEST(ChangedCells, WhatTheDriverChangesIsNotSent) {
    const TerminalSequences xterm = SequencesFor("xterm-256color", ColourMode::Xterm256, {true, true, true}).value();
    // Even a single row takes the counted form here, \E[1B, as there is no line feed to use for
    // it.
    for (int n = 1; n < ScreenRows; ++n)
        EXPECT_EQ(xterm.down[static_cast<std::size_t>(n)], "\x1b[" + std::to_string(n) + "B");
    EXPECT_TRUE(xterm.carriageReturn.empty());
    EXPECT_TRUE(xterm.tab.empty());
}

TEST(ChangedCells, OutputModesOfATerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    // The terminal's end can be opened only after the grant and the unlock.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    // Clears after it sets, and starts from the flags the case before left, so a case has to name
    // each flag it depends on in one of its two masks.
    const auto withModes = [&](tcflag_t set, tcflag_t clear) {
        termios modes{};
        tcgetattr(terminal, &modes);
        modes.c_oflag = (modes.c_oflag | set) & ~clear;
        tcsetattr(terminal, TCSANOW, &modes);
        return OutputModesOf(terminal);
    };
    // OCRNL and ONOCR both end in returnChanged, since either can keep a carriage return from
    // reaching the terminal as it was sent.
    const struct {
        const char* name;
        tcflag_t set, clear;
        OutputModes expected;
    } cases[] = {
        {"as curses leaves it (nonl)", OPOST, ONLCR | OCRNL | ONOCR | TABDLY, {false, false, false}},
        {"a line feed sent with a return", OPOST | ONLCR, OCRNL | ONOCR | TABDLY, {true, false, false}},
        {"returns as line feeds", OPOST | OCRNL, ONLCR | ONOCR | TABDLY, {false, true, false}},
        {"no return in column 1", OPOST | ONOCR, ONLCR | OCRNL | TABDLY, {false, true, false}},
        {"tabs as blanks", OPOST | TAB3, ONLCR | OCRNL | ONOCR, {false, false, true}},
        {"no output processing at all", ONLCR | OCRNL | TAB3, OPOST, {false, false, false}},
    };
    for (const auto& c : cases) {
        const OutputModes modes = withModes(c.set, c.clear);
        EXPECT_EQ(modes.lineFeedAddsReturn, c.expected.lineFeedAddsReturn) << c.name;
        EXPECT_EQ(modes.returnChanged, c.expected.returnChanged) << c.name;
        EXPECT_EQ(modes.tabsExpanded, c.expected.tabsExpanded) << c.name;
    }
    close(terminal);
    close(master);
    const int notATerminal = open("/dev/null", O_WRONLY);
    // No flags can be read from /dev/null, and that has to come out as a driver that changes
    // nothing.
    const OutputModes none = OutputModesOf(notATerminal);
    EXPECT_FALSE(none.lineFeedAddsReturn || none.returnChanged || none.tabsExpanded);
    close(notATerminal);
}

}  // namespace
}  // namespace vrt
