#define NCURSES_WIDECHAR 1

#include "console/terminal/output/TerminalOutput.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "console/terminal/TerminalClock.h"
#include "console/terminal/output/TerminalChangedCells.h"
#include "console/terminal/output/TerminalDraw.h"
#include "console/terminal/output/TerminalLastRow.h"

namespace vrt {

namespace {

constexpr double FrameIntervalMs = 16.0;  // at most about 60 frames a second
constexpr int PollWaitMs = 2;             // the shortest wait of pollKey for input
// Once nothing has happened for a while (no key, no change on the screen),
// pollKey waits longer: a wake-up every 2 ms alone costs more than 0.5 % of a
// core on some machines. A key, a signal or a resize still ends the wait at once.
constexpr double IdleAfterMs = 500.0;
constexpr int IdlePollWaitMs = 50;
constexpr int MinimumRows = ScrollingRows;  // row 25 may stay unseen
constexpr int MinimumColumns = ScreenColumns;

static_assert(sizeof(Cell) == 2, "cells are compared as bytes");

// Where the terminal's cursor is to be seen, rows and columns from 0.
struct CursorPlace {
    bool visible = false;
    int row = 0;
    int column = 0;
    bool operator==(const CursorPlace&) const = default;
};

// The model's cursor; while a wrap is pending it stands on column 80, as a
// terminal shows it.
CursorPlace CursorOf(const Screen& screen) {
    if (!screen.cursorVisible) return {};
    return {true, std::clamp(screen.cursorRow, 1, ScreenRows) - 1,
            std::clamp(screen.cursorColumn, 1, ScreenColumns) - 1};
}

struct OutputState {
    ScreenCells wanted{};     // the last screen handed to present
    CursorPlace cursor;       // and its cursor
    ScreenCells overlaid{};   // the model with row 25 over row 24 (TerminalLastRow)
    LastRowState lastRow;
    ScreenCells shown{};      // what the terminal shows
    bool cursorShown = false;  // whether the terminal shows its cursor
    bool shownValid = false;  // false: the next frame is drawn whole
    bool pending = false;     // wanted differs from what was sent
    bool tooSmall = false;
    bool presented = false;  // a frame has been handed to present
    bool answerDue = false;  // a key was taken: its answer goes out at once
    int rows = 0;
    int columns = 0;
    double lastFrameMs = -1e9;
    double lastActivityMs = 0;  // the last key, change on the screen or redraw
};

OutputState output;

void ShowCursor(bool shown) {
    if (shown == output.cursorShown) return;
    curs_set(shown ? 1 : 0);
    output.cursorShown = shown;
}

// Sends the cells that changed (all of them after a redraw) and flushes.
void Flush() {
    output.pending = false;
    output.answerDue = false;
    output.lastFrameMs = NowMs();
    if (output.tooSmall) return;
    // Hidden before the frame, shown once it is out and the cursor is in place.
    const bool cursorShows = output.cursor.visible && output.cursor.row < output.rows;
    if (!cursorShows) ShowCursor(false);
    const bool whole = !output.shownValid;
    if (whole) werase(stdscr);
    const int rows = std::min(ScreenRows, output.rows);
    const ScreenCells& cells = CellsToShow(output.lastRow, output.wanted, output.rows, output.overlaid);
    std::vector<int> changed;
    for (int index = 0; index < rows * ScreenColumns; ++index) {
        if (whole || cells[index] != output.shown[index]) changed.push_back(index);
    }
    if (!whole && CanSendDirectly(cells, changed)) {
        SendDirectly(cells, changed, output.rows, output.columns);
    } else {
        DrawCells(cells, changed, false);
    }
    for (int index : changed) output.shown[index] = cells[index];
    const bool changedAny = whole || !changed.empty();
    if (whole) clearok(curscr, TRUE);
    output.shownValid = true;
    leaveok(stdscr, cursorShows ? FALSE : TRUE);
    if (cursorShows) wmove(stdscr, output.cursor.row, output.cursor.column);
    if (changedAny || cursorShows) {
        wnoutrefresh(stdscr);
        doupdate();
    }
    if (cursorShows) ShowCursor(true);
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
    ShowCursor(false);
    leaveok(stdscr, TRUE);
    wattrset(stdscr, A_NORMAL);
    werase(stdscr);
    mvwaddstr(stdscr, 0, 0, TooSmallMessage(output.columns, output.rows).c_str());
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace

void Redraw() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
    }
    output.rows = LINES;
    output.columns = COLS;
    output.tooSmall = output.rows < MinimumRows || output.columns < MinimumColumns;
    output.shownValid = false;
    output.lastActivityMs = NowMs();
    if (output.tooSmall) {
        ShowTooSmall();
    } else if (output.presented) {
        Flush();
    }
}

bool TooSmall() { return output.tooSmall; }

void StartOutput() {
    // The cursor is hidden, and curses leaves it where a frame ends.
    leaveok(stdscr, TRUE);
    curs_set(0);
    output.cursorShown = false;
    InitColours();
    PrepareChangedCells(ColoursInUse());
    // Until the first return from endwin, ncurses 6 writes its output out
    // after every cursor movement: a frame in dozens of small writes. One
    // round trip through endwin ends that, so that frames leave in one go.
    endwin();
    doupdate();
    output.wanted.fill(Cell{});
    output.cursor = CursorPlace{};
    output.lastRow = LastRowState{};
    output.pending = false;
    output.presented = false;
    output.lastFrameMs = -1e9;
}

void Present(const Screen& screen) {
    const CursorPlace cursor = CursorOf(screen);
    if (std::memcmp(output.wanted.data(), screen.cells.data(), sizeof output.wanted) != 0 || cursor != output.cursor) {
        NoteModel(output.lastRow, output.wanted, screen.cells);
        output.wanted = screen.cells;
        output.cursor = cursor;
        output.pending = true;
        output.lastActivityMs = NowMs();
    }
    if (!output.presented) {
        output.presented = true;
        output.pending = true;
    }
    FlushIfDue();
}

void FlushIfDue() {
    if (output.pending && (output.answerDue || NowMs() - output.lastFrameMs >= FrameIntervalMs)) Flush();
}

void FlushPending() {
    if (output.pending) Flush();
}

void RingBell() { beep(); }

void NoteActivity() {
    output.lastActivityMs = NowMs();
    output.answerDue = true;
    // Only a terminal of 24 rows showed row 25 over row 24.
    if (NoteKeyRead(output.lastRow) && output.rows == ScreenRows - 1) output.pending = true;
}

int InputWaitMs() {
    const double now = NowMs();
    // Nothing can be shown before the next frame may go, so until then there
    // is only input to wait for; a change waiting for that frame ends the
    // wait when it is due.
    const int untilNextFrame =
        static_cast<int>(std::ceil(std::clamp(output.lastFrameMs + FrameIntervalMs - now, 0.0, FrameIntervalMs)));
    // With nothing to show, a wait of a whole frame: a screen that changes by
    // the clock is then asked once a frame, the most the terminal shows.
    const int activeWaitMs = untilNextFrame > 0 ? std::max(PollWaitMs, untilNextFrame) : static_cast<int>(FrameIntervalMs);
    int waitMs = now - output.lastActivityMs >= IdleAfterMs ? IdlePollWaitMs : activeWaitMs;
    if (output.pending) waitMs = std::clamp(untilNextFrame, 0, waitMs);
    return waitMs;
}

}  // namespace vrt
