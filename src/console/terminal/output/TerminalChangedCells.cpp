// Frames of changed cells sent without curses' update.
//
// curses' update sets a cell's foreground and background with two sequences
// whenever its colour pair differs from the cell sent before, even when one
// of the two stays, and it sends unchanged cells again, each in its own
// colours, where two changes on a row are a few columns apart, counting
// characters where a glyph may take three bytes. For a frame of scattered
// cells in many colours, as the main menu's decoration makes, or of marks
// changing all over a grid, that is most of the bytes. Such a frame is sent
// here instead, as TerminalFrameBytes makes it, with the terminal's own
// capabilities from terminfo: the glyphs and the sequences go through the
// same standard output that putp writes to.
//
// curses stays right about the screen: the cells go into curscr as well as
// stdscr, so that its next update finds them sent; the frame ends in the
// terminal's own colours, in which curses leaves the terminal after each of
// its updates; and its last step is a cursor move through mvcur, which tells
// curses where the cursor is.

#define NCURSES_WIDECHAR 1

#include "console/terminal/output/TerminalChangedCells.h"

#include <termios.h>

#include <ncursesw/curses.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "console/Cp437.h"
#include "console/terminal/output/TerminalDraw.h"
#include "console/terminal/output/TerminalFrameBytes.h"

namespace vrt {

namespace {

// Every frame but a whole redraw is sent here: even one that changes the
// whole screen (opening a screen) takes about two thirds of the bytes of
// curses' update, which sets both colours at every change.
constexpr std::size_t MaxCellsSentDirectly = ScreenRows * ScreenColumns;

struct ChangedCellsState {
    bool sendsFewCells = false;
    ColourMode mode = ColourMode::Monochrome;
    OutputModes modes;
    std::array<bool, 256> oneColumn{};           // per cell code
    std::optional<TerminalSequences> sequences;  // made for the first such frame
};

ChangedCellsState frames;

// A string capability, empty where the terminal lacks it. One with padding
// counts as lacking: its bytes alone are not the whole of it.
std::string Capability(const char* name) {
    const char* value = tigetstr(name);
    const bool lacking = value == nullptr || value == reinterpret_cast<const char*>(-1);
    return lacking || std::strstr(value, "$<") != nullptr ? std::string() : std::string(value);
}

// A parametrised capability with its parameters, empty where it is lacking.
std::string WithParameters(const std::string& capability, int first, int second = 0) {
    if (capability.empty()) return {};
    const char* value = tiparm(capability.c_str(), first, second);
    return value == nullptr ? std::string() : std::string(value);
}

std::string Repeated(const std::string& sequence, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += sequence;
    return repeated;
}

// [n] for n from 0: the shorter of the capability with parameter n and the
// one-step capability n times; [0] empty.
std::vector<std::string> Steps(const char* withParameter, const std::string& one, int most) {
    const std::string parametrised = Capability(withParameter);
    if (parametrised.empty() && one.empty()) return {};
    std::vector<std::string> steps(1);
    for (int n = 1; n <= most; ++n) {
        const std::string byParameter = WithParameters(parametrised, n);
        const std::string repeated = Repeated(one, n);
        steps.push_back(byParameter.empty() || (!repeated.empty() && repeated.size() <= byParameter.size())
                            ? repeated
                            : byParameter);
    }
    return steps;
}

std::string Utf8(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

// CSI, digits and semicolons, m: a select graphic rendition.
bool IsRendition(const std::string& sequence) {
    if (sequence.size() < 4 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm') return false;
    return std::all_of(sequence.begin() + 2, sequence.end() - 1,
                       [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

std::array<bool, 256> GlyphsOneColumn() {
    std::array<bool, 256> oneColumn{};
    for (int code = 0; code < 256; ++code) {
        oneColumn[static_cast<std::size_t>(code)] =
            wcwidth(static_cast<wchar_t>(Cp437ToUnicode(static_cast<std::uint8_t>(code)))) == 1;
    }
    return oneColumn;
}

// Where every cell uses a colour pair of its own and the terminal's own
// colours are pair 0, a frame's colours can be set one by one and reset
// with op at its end; msgr says the cursor may move while they are set.
bool TakesFrames(ColourMode mode) {
    if (mode != ColourMode::Xterm256 && mode != ColourMode::Sixteen) return false;
    return !Capability("cup").empty() && !Capability("setaf").empty() && !Capability("setab").empty() &&
           !Capability("op").empty() && tigetflag("msgr") == 1;
}

}  // namespace

OutputModes OutputModesOf(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) != 0 || (modes.c_oflag & OPOST) == 0) return {};
    return {(modes.c_oflag & ONLCR) != 0, (modes.c_oflag & (OCRNL | ONOCR)) != 0, (modes.c_oflag & TABDLY) == TAB3};
}

std::optional<TerminalSequences> SequencesFromTerminfo(ColourMode mode, const OutputModes& modes) {
    if (!TakesFrames(mode)) return std::nullopt;
    TerminalSequences terminal;
    const std::string address = Capability("cup");
    for (int cell = 0; cell < ScreenRows * ScreenColumns; ++cell) {
        terminal.address.push_back(WithParameters(address, cell / ScreenColumns, cell % ScreenColumns));
    }
    const std::string column = Capability("hpa");
    if (!column.empty()) {
        for (int to = 0; to < ScreenColumns; ++to) terminal.column.push_back(WithParameters(column, to));
    }
    const std::string row = Capability("vpa");
    if (!row.empty()) {
        for (int to = 0; to < ScreenRows; ++to) terminal.row.push_back(WithParameters(row, to));
    }
    terminal.right = Steps("cuf", Capability("cuf1"), ScreenColumns - 1);
    terminal.left = Steps("cub", Capability("cub1"), ScreenColumns - 1);
    terminal.up = Steps("cuu", Capability("cuu1"), ScreenRows - 1);
    // A line feed or a carriage return the terminal driver would change, or
    // a tab it would send as blanks, is not used.
    std::string down = Capability("cud1");
    if (modes.lineFeedAddsReturn && down.find('\n') != std::string::npos) down.clear();
    terminal.down = Steps("cud", down, ScreenRows - 1);
    terminal.carriageReturn = Capability("cr");
    if (modes.returnChanged && terminal.carriageReturn.find('\r') != std::string::npos) terminal.carriageReturn.clear();
    terminal.tab = Capability("ht");
    if (modes.tabsExpanded && terminal.tab.find('\t') != std::string::npos) terminal.tab.clear();
    terminal.tabWidth = std::max(tigetnum("it"), 0);
    const std::string foreground = Capability("setaf");
    const std::string background = Capability("setab");
    for (int colour = 0; colour < 16; ++colour) {
        terminal.foreground[static_cast<std::size_t>(colour)] =
            WithParameters(foreground, TerminalColour(mode, colour));
        if (colour < 8) {
            terminal.background[static_cast<std::size_t>(colour)] =
                WithParameters(background, TerminalColour(mode, colour));
        }
    }
    terminal.coloursJoin = std::all_of(terminal.foreground.begin(), terminal.foreground.end(), IsRendition) &&
                           std::all_of(terminal.background.begin(), terminal.background.end(), IsRendition);
    if (tigetflag("bce") == 1) terminal.eraseLine = Capability("el");
    terminal.ownColours = Capability("op");
    // Only where writing the last column may wrap (am) is there anything to
    // stop; without am the driver leaves the last cell to curses.
    if (tigetflag("am") == 1) {
        terminal.wrapOff = Capability("rmam");
        terminal.wrapOn = Capability("smam");
        terminal.insertOn = Capability("smir");
        terminal.insertOff = Capability("rmir");
    }
    for (int code = 0; code < 256; ++code) {
        terminal.glyphs[static_cast<std::size_t>(code)] = Utf8(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    }
    terminal.oneColumn = GlyphsOneColumn();
    TabulateMoves(terminal);
    return terminal;
}

void PrepareChangedCells(ColourMode mode) {
    frames.sendsFewCells = TakesFrames(mode);
    frames.mode = mode;
    frames.modes = OutputModesOf(fileno(stdout));
    frames.oneColumn = GlyphsOneColumn();
    frames.sequences.reset();
}

// Whether these changed cells (indices into the screen) can be sent here: none
// blinking (only colours are set here) and every glyph one column wide.
bool CanSendDirectly(const ScreenCells& wanted, const std::vector<int>& changed) {
    if (!frames.sendsFewCells || changed.empty() || changed.size() > MaxCellsSentDirectly) return false;
    for (int index : changed) {
        const Cell cell = wanted[static_cast<std::size_t>(index)];
        if ((cell.attribute & 128) != 0 || !frames.oneColumn[cell.code]) return false;
    }
    return true;
}

void SendDirectly(const ScreenCells& wanted, const std::vector<int>& changed, int rows, int columns) {
    if (!frames.sequences) frames.sequences = SequencesFromTerminfo(frames.mode, frames.modes);
    // The terminal's last cell, where writing may scroll the screen, is
    // written so that it does not, or left to curses, which knows more ways.
    const int lastCell = rows <= ScreenRows && columns <= ScreenColumns ? (rows - 1) * ScreenColumns + columns - 1 : -1;
    std::vector<int> direct = changed;
    std::vector<int> throughCurses;
    if (lastCell >= 0 && !WritesLastCell(*frames.sequences, wanted, lastCell)) {
        const auto found = std::find(direct.begin(), direct.end(), lastCell);
        if (found != direct.end()) {
            direct.erase(found);
            throughCurses.push_back(lastCell);
        }
    }
    // An erase to the end of a row reaches beyond the model on a wider terminal.
    const FrameBytes frame = EncodeFrame(*frames.sequences, wanted, direct, columns == ScreenColumns, lastCell);
    std::fwrite(frame.bytes.data(), 1, frame.bytes.size(), stdout);
    // Back onto the last cell: mvcur sends the move and keeps where it left
    // the cursor. Like putp it writes to standard output, which curses'
    // update does not use, so the frame is out before curses sends anything
    // again. A cursor waiting to wrap after the last column is given as not
    // known: mvcur would leave that state with a carriage return and a new
    // line sent through curses' own output instead, after the frame.
    if (frame.column >= columns) {
        mvcur(-1, -1, frame.row, frame.column - 1);
    } else {
        // After an erase the cursor may stand at the row's start.
        mvcur(frame.row, frame.column, frame.row, std::max(frame.column - 1, 0));
    }
    // A signal that breaks off this write (standard output then drops the
    // rest) is one that has the screen redrawn whole or ends the program.
    std::fflush(stdout);
    // Once the frame is out: curses is told what it sent.
    DrawCells(wanted, direct, true);
    DrawCells(wanted, throughCurses, false);
}

}  // namespace vrt
