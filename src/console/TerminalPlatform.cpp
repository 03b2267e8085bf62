// The real platform: ncursesw presents the screen model and decodes the keys.
//
// Output: present keeps a copy of the model; a frame sends only the cells
// that differ from what the terminal shows, at most about 60 times a second,
// and a frame held back by that limit goes out when pollKey or sleepMs next
// run. A frame of up to about half the screen's cells is sent by the driver
// itself, in fewer bytes than curses' update would take, with curses kept
// right about the screen; any other through curses' update. A resize, a resume or a return from "too
// small" redraws whole.
//
// Input: pollKey waits on standard input until the next frame may go out (at
// least 2 ms; a whole frame when that time has passed with nothing to show;
// 50 ms once nothing has happened for half a second), then takes
// every key curses has into a buffer of its own, decoded into key values.
//
// Signals: SIGINT, SIGTERM and SIGHUP, SIGTSTP, SIGCONT and SIGWINCH only set
// flags, which pollKey and sleepMs act on between two steps of the program
// (ending it cleanly with 128 + the signal, suspending it, redrawing). A
// crash restores the terminal from the handler with bytes worked out in
// advance, then dies of the same signal.

#define NCURSES_WIDECHAR 1

#include "console/TerminalPlatform.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/Cp437.h"
#include "console/Random.h"
#include "console/TerminalColours.h"
#include "console/TerminalKeys.h"

namespace vrt {

namespace {

constexpr double FrameIntervalMs = 16.0;  // at most about 60 frames a second
constexpr int PollWaitMs = 2;             // the shortest wait of pollKey for input
// Once nothing has happened for a while (no key, no change on the screen),
// pollKey waits longer: a wake-up every 2 ms alone costs more than 0.5 % of a
// core on some machines. A key, a signal or a resize still ends the wait at once.
constexpr double IdleAfterMs = 500.0;
constexpr int IdlePollWaitMs = 50;
constexpr int EscapeDelayMs = 25;
constexpr double BuzzMs = 1000.0 / 18.2;  // one clock tick
constexpr int MinimumRows = ScrollingRows;  // row 25 may stay unseen
constexpr int MinimumColumns = ScreenColumns;
constexpr std::size_t MaxBufferedKeys = 64;
constexpr int CellCount = ScreenRows * ScreenColumns;

static_assert(sizeof(Cell) == 2, "cells are compared as bytes");

volatile std::sig_atomic_t exitSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t continuePending = 0;
volatile std::sig_atomic_t suspendPending = 0;

const int ExitSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGQUIT};

struct TerminalState {
    bool active = false;
    SCREEN* screen = nullptr;
    ColourMode mode = ColourMode::Monochrome;
    std::array<Cell, CellCount> wanted{};  // the last screen handed to present
    std::array<Cell, CellCount> shown{};   // what the terminal shows
    bool shownValid = false;               // false: the next frame is drawn whole
    bool pending = false;                  // wanted differs from what was sent
    bool tooSmall = false;
    bool presented = false;  // a frame has been handed to present
    int rows = 0;
    int columns = 0;
    double lastFrameMs = -1e9;
    double lastActivityMs = 0;  // the last key, change on the screen or redraw
    std::deque<std::string> keys;  // decoded, not yet returned
    std::array<bool, 256> pairReady{};  // colour pairs made so far
    // Frames of changed cells sent without curses' update (see SendDirectly).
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
    bool extraKeysDefined = false;
    std::mt19937 generator;
    termios savedTermios{};  // the terminal as the shell left it
    bool haveSavedTermios = false;
    // sgr0, cnorm, rmkx and rmcup, for the crash handler.
    char restoreBytes[512] = {};
    std::size_t restoreLength = 0;
};

TerminalState terminal;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// ---- signals ---------------------------------------------------------------

void EmergencyRestore();

// The first signal asks the program to end between two of its steps. A
// second one ends it at once: the program may be stuck writing to a terminal
// that takes no more output, so the restore must not wait for it either.
void OnExitSignal(int signal) {
    if (exitSignal == 0) {
        exitSignal = signal;
        return;
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    if (terminal.active) EmergencyRestore();
    _exit(128 + signal);
}
void OnResize(int) { resizePending = 1; }
void OnContinue(int) { continuePending = 1; }
void OnSuspend(int) { suspendPending = 1; }

// Async-signal-safe: puts the terminal back as the shell had it.
void EmergencyRestore() {
    std::size_t written = 0;
    while (written < terminal.restoreLength) {
        const ssize_t n = write(STDOUT_FILENO, terminal.restoreBytes + written, terminal.restoreLength - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    if (terminal.haveSavedTermios) tcsetattr(STDIN_FILENO, TCSANOW, &terminal.savedTermios);
}

void OnCrash(int signal) {
    if (terminal.active) EmergencyRestore();
    std::signal(signal, SIG_DFL);
    raise(signal);  // delivered with the default action once the handler returns
}

void SetHandler(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;  // no SA_RESTART: a flag set wakes poll and nanosleep
    sigaction(signal, &action, nullptr);
}

void InstallHandlers() {
    for (int signal : ExitSignals) SetHandler(signal, OnExitSignal);
    for (int signal : CrashSignals) SetHandler(signal, OnCrash, SA_RESETHAND);
    SetHandler(SIGWINCH, OnResize);
    SetHandler(SIGCONT, OnContinue);
    SetHandler(SIGTSTP, OnSuspend);
}

void RemoveHandlers() {
    for (int signal : ExitSignals) std::signal(signal, SIG_DFL);
    for (int signal : CrashSignals) std::signal(signal, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
    std::signal(SIGTSTP, SIG_DFL);
}

// Appends a terminfo string without its padding ($<...>).
void AppendCapability(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (terminal.restoreLength + 1 < sizeof terminal.restoreBytes) terminal.restoreBytes[terminal.restoreLength++] = *p;
    }
}

void PrepareEmergencyRestore() {
    terminal.restoreLength = 0;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) AppendCapability(name);
}

// ---- output ----------------------------------------------------------------

void EnsurePair(const CellStyle& style);

void DrawCell(WINDOW* window, int row, int column, Cell cell) {
    const CellStyle style = StyleForAttribute(terminal.mode, cell.attribute);
    EnsurePair(style);
    attr_t attributes = A_NORMAL;
    if (style.bold) attributes |= A_BOLD;
    if (style.blink) attributes |= A_BLINK;
    if (style.reverse) attributes |= A_REVERSE;
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.code)), L'\0'};
    cchar_t character;
    setcchar(&character, text, attributes, static_cast<short>(style.pair), nullptr);
    mvwadd_wch(window, row, column, &character);  // the last cell of the screen reports ERR but is drawn
}

// ---- frames of changed cells ---------------------------------------------------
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

// Beyond this many cells curses' update, with its erases of blank runs, does
// well; a frame of more than MaxCellsOrdered goes in reading order, which is
// near the cheapest for many cells of few colours, without the search.
constexpr std::size_t MaxCellsSentDirectly = 1200;
constexpr std::size_t MaxCellsOrdered = 96;
// Bridging over more cells than this is never cheaper than a move.
constexpr int MaxBridgeCells = 8;
// A blank end of a row is erased at once when more of its cells change.
constexpr std::size_t EraseAfterCells = 3;

bool HasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

std::string Sequence(const char* value) { return value == nullptr ? std::string() : std::string(value); }

// Where every cell uses a colour pair of its own and the terminal's own
// colours are pair 0, a frame's colours can be set one by one and reset
// with op at its end; msgr says the cursor may move while they are set.
void PrepareFewCells() {
    terminal.sendsFewCells = false;
    if (terminal.mode != ColourMode::Xterm256 && terminal.mode != ColourMode::Sixteen) return;
    if (!HasCapability("setaf") || !HasCapability("setab") || !HasCapability("op") || tigetflag("msgr") != 1) return;
    for (int colour = 0; colour < 16; ++colour) {
        terminal.foregroundSequences[colour] = Sequence(tiparm(tigetstr("setaf"), TerminalColour(terminal.mode, colour)));
        if (colour < 8) {
            terminal.backgroundSequences[colour] = Sequence(tiparm(tigetstr("setab"), TerminalColour(terminal.mode, colour)));
        }
    }
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        terminal.glyphOneColumn[code] = wcwidth(static_cast<wchar_t>(glyph)) == 1;
        terminal.glyphBytes[code] = glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : 3;
    }
    terminal.cursorAddress = tigetstr("cup");
    terminal.cursorLeft = HasCapability("cub1") ? tigetstr("cub1") : nullptr;
    terminal.eraseLine = HasCapability("el") && tigetflag("bce") == 1 ? tigetstr("el") : nullptr;
    terminal.ownColours = tigetstr("op");
    terminal.sendCosts = SendCosts{};
    terminal.sendsFewCells = true;
}

// The lengths of the moves, worked out once for every cell of the screen.
void MakeSendCosts() {
    SendCosts& costs = terminal.sendCosts;
    costs.columns = ScreenColumns;
    costs.address.resize(CellCount);
    for (int row = 0; row < ScreenRows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            costs.address[row * ScreenColumns + column] = static_cast<int>(std::strlen(tiparm(terminal.cursorAddress, row, column)));
        }
    }
    terminal.columnSequences.clear();
    if (HasCapability("hpa")) {
        for (int column = 0; column < ScreenColumns; ++column) {
            terminal.columnSequences.push_back(Sequence(tiparm(tigetstr("hpa"), column)));
        }
    }
    // n columns right: cuf n, or cuf1 n times where that is shorter.
    terminal.rightSequences.clear();
    const bool hasCuf = HasCapability("cuf");
    const std::string one = HasCapability("cuf1") ? Sequence(tigetstr("cuf1")) : std::string();
    if (hasCuf || !one.empty()) {
        terminal.rightSequences.emplace_back();
        for (int n = 1; n < ScreenColumns; ++n) {
            std::string repeated;
            for (int i = 0; i < n && !one.empty(); ++i) repeated += one;
            const std::string parameter = hasCuf ? Sequence(tiparm(tigetstr("cuf"), n)) : std::string();
            terminal.rightSequences.push_back(
                parameter.empty() || (!repeated.empty() && repeated.size() <= parameter.size()) ? repeated : parameter);
        }
    }
    costs.columnAddress.clear();
    for (const std::string& sequence : terminal.columnSequences) costs.columnAddress.push_back(static_cast<int>(sequence.size()));
    costs.right.clear();
    for (const std::string& sequence : terminal.rightSequences) costs.right.push_back(static_cast<int>(sequence.size()));
    costs.left = terminal.cursorLeft != nullptr ? static_cast<int>(std::strlen(terminal.cursorLeft)) : 0;
    for (int colour = 0; colour < 16; ++colour) {
        costs.foreground[colour] = static_cast<int>(terminal.foregroundSequences[colour].size());
        if (colour < 8) costs.background[colour] = static_cast<int>(terminal.backgroundSequences[colour].size());
    }
}

// Whether these changed cells (indices into the screen) can be sent here: few,
// none blinking (only colours are set here), every glyph one column wide, and
// not the terminal's last cell, where writing may scroll.
bool CanSendDirectly(const std::vector<int>& changed) {
    if (!terminal.sendsFewCells || changed.empty() || changed.size() > MaxCellsSentDirectly) return false;
    for (int index : changed) {
        const Cell cell = terminal.wanted[index];
        const int row = index / ScreenColumns;
        const int column = index % ScreenColumns;
        if ((cell.attribute & 128) != 0 || !terminal.glyphOneColumn[cell.code]) return false;
        if (row == terminal.rows - 1 && column == terminal.columns - 1) return false;
    }
    return true;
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
std::array<int, ScreenRows> BlankEnds() {
    std::array<int, ScreenRows> ends{};
    for (int row = 0; row < ScreenRows; ++row) {
        const Cell* cells = &terminal.wanted[row * ScreenColumns];
        const int background = cells[ScreenColumns - 1].attribute >> 4;
        int end = ScreenColumns;
        while (end > 0 && IsBlank(cells[end - 1]) && (cells[end - 1].attribute >> 4) == background) --end;
        ends[row] = end;
    }
    return ends;
}

void SendDirectly(const std::vector<int>& changed) {
    if (terminal.sendCosts.address.empty()) MakeSendCosts();
    std::vector<CellToSend> cells;
    cells.reserve(changed.size());
    for (int index : changed) {
        const Cell cell = terminal.wanted[index];
        cells.push_back({index / ScreenColumns, index % ScreenColumns, cell.attribute});
        DrawCell(stdscr, index / ScreenColumns, index % ScreenColumns, cell);
        DrawCell(curscr, index / ScreenColumns, index % ScreenColumns, cell);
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
            const Cell cell = terminal.wanted[row * ScreenColumns + between];
            if ((cell.attribute & 15) != foreground || ((cell.attribute >> 4) & 15) != background ||
                !terminal.glyphOneColumn[cell.code]) {
                return -1;
            }
            bytes += terminal.glyphBytes[cell.code];
        }
        return bytes;
    };
    if (cells.size() <= MaxCellsOrdered) cells = OrderForSending(std::move(cells), terminal.sendCosts);
    // In reading order, the changed cells of a blank end of a row follow each
    // other: erased at once, where the terminal erases in the colours set and
    // no columns lie beyond the screen's.
    const bool erases = cells.size() > MaxCellsOrdered && terminal.eraseLine != nullptr && terminal.columns == ScreenColumns;
    const std::array<int, ScreenRows> blankEnds = erases ? BlankEnds() : std::array<int, ScreenRows>{};
    for (std::size_t next = 0; next < cells.size(); ++next) {
        const CellToSend& cell = cells[next];
        std::size_t rowEnd = next;
        if (erases && cell.column >= blankEnds[static_cast<std::size_t>(cell.row)]) {
            while (rowEnd < cells.size() && cells[rowEnd].row == cell.row) ++rowEnd;
        }
        const CursorMove move =
            CheapestMove(terminal.sendCosts, row, column, cell.row, cell.column, row == cell.row ? bridgeBytes(cell.column) : -1);
        switch (move.kind) {
        case MoveKind::None: break;
        case MoveKind::Address: putp(tiparm(terminal.cursorAddress, cell.row, cell.column)); break;
        case MoveKind::Column: putp(terminal.columnSequences[cell.column].c_str()); break;
        case MoveKind::Right: putp(terminal.rightSequences[cell.column - column].c_str()); break;
        case MoveKind::Left:
            for (int i = cell.column; i < column; ++i) putp(terminal.cursorLeft);
            break;
        case MoveKind::Bridge:
            for (int between = column; between < cell.column; ++between) {
                PutUtf8(Cp437ToUnicode(terminal.wanted[cell.row * ScreenColumns + between].code));
            }
            break;
        }
        if ((cell.attribute & 15) != foreground) {
            foreground = cell.attribute & 15;
            putp(terminal.foregroundSequences[foreground].c_str());
        }
        if (((cell.attribute >> 4) & 7) != background) {
            background = (cell.attribute >> 4) & 7;
            putp(terminal.backgroundSequences[background].c_str());
        }
        row = cell.row;
        if (rowEnd - next > EraseAfterCells) {
            putp(terminal.eraseLine);
            column = cell.column;
            next = rowEnd - 1;
            continue;
        }
        PutUtf8(Cp437ToUnicode(terminal.wanted[cell.row * ScreenColumns + cell.column].code));
        column = cell.column + 1;
    }
    putp(terminal.ownColours);
    // Back onto the last cell: mvcur sends the move and keeps where it left
    // the cursor. Like putp it writes to standard output, which curses'
    // update does not use, so the frame is out before curses sends anything
    // again. A cursor waiting to wrap after the last column is given as not
    // known: mvcur would leave that state with a carriage return and a new
    // line sent through curses' own output instead, after the frame.
    if (column >= terminal.columns) {
        mvcur(-1, -1, row, column - 1);
    } else {
        // After an erase the cursor may stand at the row's start.
        mvcur(row, column, row, std::max(column - 1, 0));
    }
    // A signal that breaks off this write (standard output then drops the
    // rest) is one that has the screen redrawn whole or ends the program.
    std::fflush(stdout);
}

// Sends the cells that changed (all of them after a redraw) and flushes.
void Flush() {
    terminal.pending = false;
    terminal.lastFrameMs = NowMs();
    if (terminal.tooSmall) return;
    const bool whole = !terminal.shownValid;
    if (whole) werase(stdscr);
    const int rows = std::min(ScreenRows, terminal.rows);
    std::vector<int> changed;
    for (int index = 0; index < rows * ScreenColumns; ++index) {
        if (whole || terminal.wanted[index] != terminal.shown[index]) changed.push_back(index);
    }
    if (!whole && CanSendDirectly(changed)) {
        SendDirectly(changed);
    } else {
        for (int index : changed) DrawCell(stdscr, index / ScreenColumns, index % ScreenColumns, terminal.wanted[index]);
    }
    for (int index : changed) terminal.shown[index] = terminal.wanted[index];
    const bool changedAny = whole || !changed.empty();
    if (whole) clearok(curscr, TRUE);
    terminal.shownValid = true;
    if (!changedAny) return;
    wnoutrefresh(stdscr);
    doupdate();
}

void FlushIfDue() {
    if (terminal.pending && NowMs() - terminal.lastFrameMs >= FrameIntervalMs) Flush();
}

// One line saying the size needed and the size there is, as long as fits.
std::string TooSmallMessage(int columns, int rows) {
    const std::string needed = std::to_string(MinimumColumns) + " x " + std::to_string(MinimumRows);
    const std::string has = std::to_string(columns) + " x " + std::to_string(rows);
    const std::string messages[] = {
        "vrt needs a terminal of at least " + needed + "; this one is " + has,
        "vrt needs " + needed + "; this is " + has,
        "need " + std::to_string(MinimumColumns) + "x" + std::to_string(MinimumRows) + ", have " +
            std::to_string(columns) + "x" + std::to_string(rows),
    };
    for (const std::string& message : messages) {
        if (static_cast<int>(message.size()) <= columns) return message;
    }
    return messages[2].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
}

void ShowTooSmall() {
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    mvwaddstr(stdscr, 0, 0, TooSmallMessage(terminal.columns, terminal.rows).c_str());
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
}

void DropKeys() {
    terminal.keys.clear();
    flushinp();
}

// After a resize or a resume: takes the terminal's size and redraws whole.
void Redraw() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
    terminal.rows = LINES;
    terminal.columns = COLS;
    terminal.tooSmall = terminal.rows < MinimumRows || terminal.columns < MinimumColumns;
    terminal.shownValid = false;
    terminal.lastActivityMs = NowMs();
    if (terminal.tooSmall) {
        ShowTooSmall();
        DropKeys();
    } else if (terminal.presented) {
        Flush();
    }
}

// ---- events ----------------------------------------------------------------

void Shutdown() {
    if (!terminal.active) return;
    // Active until endwin is done: should the terminal take no more output,
    // a second signal still restores it from the handler.
    endwin();
    delscreen(terminal.screen);
    terminal.screen = nullptr;
    terminal.active = false;
    RemoveHandlers();
}

void Suspend() {
    suspendPending = 0;
    endwin();  // the shell's terminal modes, the main screen
    std::signal(SIGTSTP, SIG_DFL);
    kill(getpid(), SIGTSTP);
    // Here the program stands still until fg.
    SetHandler(SIGTSTP, OnSuspend);
    continuePending = 0;
    Redraw();  // the first update after endwin takes the program's modes back
}

// Acts on what the signal handlers noted; called between steps of the program.
void ServiceEvents() {
    if (exitSignal != 0) {
        const int signal = exitSignal;
        Shutdown();
        std::fflush(nullptr);
        std::exit(128 + signal);
    }
    if (suspendPending != 0) Suspend();
    if (resizePending != 0 || continuePending != 0) {
        resizePending = 0;
        continuePending = 0;
        Redraw();
    }
}

// Takes every key curses has into the driver's buffer.
void ReadKeys() {
    for (;;) {
        wint_t value = 0;
        const int status = wget_wch(stdscr, &value);
        if (status == ERR) break;
        if (status == KEY_CODE_YES && value == KEY_RESIZE) {
            resizePending = 1;
            continue;
        }
        std::string key = DecodeKey(status, static_cast<std::uint32_t>(value));
        if (!key.empty() && terminal.keys.size() < MaxBufferedKeys) terminal.keys.push_back(std::move(key));
    }
}

std::string TakeKey() {
    if (terminal.tooSmall || terminal.keys.empty()) {
        terminal.keys.clear();
        return std::string();
    }
    std::string key = std::move(terminal.keys.front());
    terminal.keys.pop_front();
    terminal.lastActivityMs = NowMs();
    return key;
}

// The sequences other terminals send, for when TERM does not match. Defining
// them builds curses' key table, so it waits until the first frame is out.
void DefineExtraKeys() {
    terminal.extraKeysDefined = true;
    for (const KeySequence& extra : ExtraKeySequences()) {
        if (key_defined(extra.sequence) == 0) define_key(extra.sequence, extra.keyCode);
    }
}

std::string PollKey() {
    ServiceEvents();
    FlushIfDue();
    if (!terminal.extraKeysDefined) DefineExtraKeys();
    if (!terminal.keys.empty()) return TakeKey();
    const double now = NowMs();
    // Nothing can be shown before the next frame may go, so until then there
    // is only input to wait for; a change waiting for that frame ends the
    // wait when it is due.
    const int untilNextFrame =
        static_cast<int>(std::ceil(std::clamp(terminal.lastFrameMs + FrameIntervalMs - now, 0.0, FrameIntervalMs)));
    // With nothing to show, a wait of a whole frame: a screen that changes by
    // the clock is then asked once a frame, the most the terminal shows.
    const int activeWaitMs = untilNextFrame > 0 ? std::max(PollWaitMs, untilNextFrame) : static_cast<int>(FrameIntervalMs);
    int waitMs = now - terminal.lastActivityMs >= IdleAfterMs ? IdlePollWaitMs : activeWaitMs;
    if (terminal.pending) waitMs = std::clamp(untilNextFrame, 0, waitMs);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, waitMs);
    if (ready > 0) {
        if (input.revents & POLLIN) ReadKeys();
        if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) exitSignal = SIGHUP;  // the terminal is gone
    }
    ServiceEvents();
    FlushIfDue();
    return TakeKey();
}

void SleepMs(double ms) {
    ServiceEvents();
    FlushIfDue();
    if (!(ms > 0)) return;
    const double end = NowMs() + ms;
    for (double left = ms; left > 0; left = end - NowMs()) {
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(left / 1000.0);
        wait.tv_nsec = static_cast<long>((left - static_cast<double>(wait.tv_sec) * 1000.0) * 1e6);
        if (nanosleep(&wait, nullptr) == 0) break;
        if (errno != EINTR) break;
        ServiceEvents();
    }
}

void Present(const Screen& screen) {
    if (!terminal.active) return;
    if (std::memcmp(terminal.wanted.data(), screen.cells.data(), sizeof terminal.wanted) != 0) {
        terminal.wanted = screen.cells;
        terminal.pending = true;
        terminal.lastActivityMs = NowMs();
    }
    if (!terminal.presented) {
        terminal.presented = true;
        terminal.pending = true;
    }
    FlushIfDue();
}

double SecondsSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(now.tv_nsec) / 1e9;
}

void Buzz() {
    // A terminal has no 50 Hz tone: its bell, and the tone's length in time.
    beep();
    SleepMs(BuzzMs);
}

// ---- set-up ----------------------------------------------------------------

void InitColours() {
    const bool hasColours = has_colors() && start_color() == OK;
    terminal.mode = ChooseColourMode(hasColours, hasColours ? COLORS : 0, hasColours ? COLOR_PAIRS : 0);
    terminal.pairReady.fill(false);
    if (terminal.mode == ColourMode::Monochrome) return;
    // Where no combination is pair 0, pair 0 is left the terminal's own
    // colours: curses returns to pair 0 at the end of every frame, and then
    // sends only the reset instead of also setting white on black.
    if (terminal.mode != ColourMode::Eight) use_default_colors();
    // Pair 0 stands for one of the combinations and must be set before anything
    // is drawn; the others are made when first drawn, which saves start-up time.
    for (int attribute = 0; attribute < 128; ++attribute) {
        const CellStyle style = StyleForAttribute(terminal.mode, static_cast<std::uint8_t>(attribute));
        if (style.pair == 0) {
            assume_default_colors(style.foreground, style.background);
            terminal.pairReady[0] = true;
            break;
        }
    }
}

void EnsurePair(const CellStyle& style) {
    if (terminal.mode == ColourMode::Monochrome || terminal.pairReady[style.pair]) return;
    init_pair(static_cast<short>(style.pair), static_cast<short>(style.foreground), static_cast<short>(style.background));
    terminal.pairReady[style.pair] = true;
}

// Only the character type comes from the environment: the glyphs need its
// UTF-8, and numbers and messages stay as the C locale writes and reads them
// (a decimal comma would change what strtod accepts).
void UseUtf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
        // The glyphs need UTF-8; a locale without it is taken to be unset.
        if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
    }
}

[[noreturn]] void RefuseTerminal(const char* reason) {
    const char* type = std::getenv("TERM");
    RemoveHandlers();
    if (type == nullptr || *type == '\0') {
        std::fputs("vrt: TERM is not set, so the terminal's type is not known\n", stderr);
    } else {
        std::fprintf(stderr, "vrt: the terminal type \"%s\" %s\n", type, reason);
    }
    std::exit(1);
}

Platform MakePlatform() {
    Platform platform;
    platform.pollKey = PollKey;
    platform.discardTypedAhead = [] {
        ServiceEvents();
        DropKeys();
    };
    platform.secondsSinceMidnight = SecondsSinceMidnight;
    platform.monotonicMs = NowMs;
    platform.sleepMs = SleepMs;
    platform.buzz = Buzz;
    platform.random = [] { return NextReal(terminal.generator); };
    platform.reseed = [](std::uint32_t seed) { terminal.generator.seed(seed); };
    platform.present = Present;
    return platform;
}

}  // namespace

Platform StartTerminal() {
    if (terminal.active) return MakePlatform();
    UseUtf8();
    terminal.haveSavedTermios = tcgetattr(STDIN_FILENO, &terminal.savedTermios) == 0;
    // Before newterm, so that curses leaves these signals to the program.
    InstallHandlers();
    terminal.screen = newterm(nullptr, stdout, stdin);
    if (terminal.screen == nullptr) RefuseTerminal("is not known here");
    set_term(terminal.screen);
    const char* moveCursor = tigetstr("cup");
    if (moveCursor == nullptr || moveCursor == reinterpret_cast<const char*>(-1)) {
        endwin();
        delscreen(terminal.screen);
        RefuseTerminal("cannot place the cursor");
    }
    terminal.active = true;
    std::atexit(Shutdown);

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    leaveok(stdscr, TRUE);
    typeahead(-1);  // never break off an update half-way for typed keys
    set_escdelay(EscapeDelayMs);
    curs_set(0);
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    termios modes{};
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
        def_prog_mode();
    }
    terminal.extraKeysDefined = false;
    InitColours();
    PrepareFewCells();
    PrepareEmergencyRestore();
    // Until the first return from endwin, ncurses 6 writes its output out
    // after every cursor movement: a frame in dozens of small writes. One
    // round trip through endwin ends that, so that frames leave in one go.
    endwin();
    doupdate();

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    terminal.generator.seed(static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(now.tv_sec) ^
                            static_cast<std::uint32_t>(getpid()));
    terminal.keys.clear();
    terminal.wanted.fill(Cell{});
    terminal.pending = false;
    terminal.presented = false;
    terminal.lastFrameMs = -1e9;
    exitSignal = 0;
    resizePending = 0;
    continuePending = 0;
    suspendPending = 0;
    Redraw();
    return MakePlatform();
}

void StopTerminal() {
    if (!terminal.active) return;
    if (terminal.pending) Flush();
    Shutdown();
}

}  // namespace vrt
