#define NCURSES_WIDECHAR 1

#include "console/terminal/TerminalSession.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <ncursesw/curses.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/terminal/input/TerminalInput.h"
#include "console/terminal/output/TerminalOutput.h"

namespace vrt {

namespace {

volatile std::sig_atomic_t exitSignal = 0;
volatile std::sig_atomic_t resizePending = 0;
volatile std::sig_atomic_t continuePending = 0;
volatile std::sig_atomic_t suspendPending = 0;

const int ExitSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGQUIT};

struct SessionState {
    bool active = false;
    SCREEN* screen = nullptr;
    termios savedTermios{};  // the terminal as the shell left it
    bool haveSavedTermios = false;
    termios programModes{};  // the terminal as the program runs it
    bool haveProgramModes = false;
    cc_t suspendCharacter = _POSIX_VDISABLE;  // the shell's, given back with the key
    bool mouseReports = false;  // asked for at the start
    // The terminal's modes off, then sgr0, cnorm and rmcup, for the crash handler.
    char restoreBytes[512] = {};
    std::size_t restoreLength = 0;
};

// The terminal's modes the program runs in: pastes in brackets, so that a
// paste never reads as keys, and, unless left to the terminal, mouse reports
// of presses, releases and the wheel in the SGR form. Given back on every way
// out, and while the program is suspended.
constexpr std::string_view PasteModeOn = "\x1b[?2004h";
constexpr std::string_view PasteModeOff = "\x1b[?2004l";
constexpr std::string_view MouseModesOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseModesOff = "\x1b[?1006l\x1b[?1000l";

SessionState session;

// A byte for every signal noted, so that a wait for input that began just
// before the signal still ends at once: the flag alone would be seen only
// after the wait.
int wakeRead = -1;
int wakeWrite = -1;

void Wake() {
    if (wakeWrite < 0) return;
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);  // a full pipe already wakes
    errno = saved;
}

void DrainWake() {
    if (wakeRead < 0) return;
    char bytes[64];
    while (read(wakeRead, bytes, sizeof bytes) > 0) {
    }
}

void EmergencyRestore();

// The first signal asks the program to end between two of its steps. A
// second one ends it at once: the program may be stuck writing to a terminal
// that takes no more output, so the restore must not wait for it either.
void OnExitSignal(int signal) {
    if (exitSignal == 0) {
        exitSignal = signal;
        Wake();
        return;
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    if (session.active) EmergencyRestore();
    _exit(128 + signal);
}
void OnResize(int) {
    resizePending = 1;
    Wake();
}
void OnContinue(int) {
    continuePending = 1;
    Wake();
}
void OnSuspend(int) {
    suspendPending = 1;
    Wake();
}

// Writes the bytes to the terminal, as many as it takes; async-signal-safe.
void WriteAll(const char* bytes, std::size_t length) {
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = write(STDOUT_FILENO, bytes + written, length - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: puts the terminal back as the shell had it.
void EmergencyRestore() {
    WriteAll(session.restoreBytes, session.restoreLength);
    if (session.haveSavedTermios) tcsetattr(STDIN_FILENO, TCSANOW, &session.savedTermios);
}

// Sends the program's terminal modes on or off, after any frame still held
// in standard output's buffer.
void SendTerminalModes(bool on) {
    std::string bytes(on ? PasteModeOn : PasteModeOff);
    if (session.mouseReports) bytes = on ? bytes + std::string(MouseModesOn) : std::string(MouseModesOff) + bytes;
    std::fflush(stdout);
    WriteAll(bytes.data(), bytes.size());
}

void OnCrash(int signal) {
    if (session.active) EmergencyRestore();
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

void AppendRestoreByte(char c) {
    if (session.restoreLength + 1 < sizeof session.restoreBytes) session.restoreBytes[session.restoreLength++] = c;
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
        AppendRestoreByte(*p);
    }
}

void PrepareEmergencyRestore() {
    session.restoreLength = 0;
    if (session.mouseReports) {
        for (const char c : MouseModesOff) AppendRestoreByte(c);
    }
    for (const char c : PasteModeOff) AppendRestoreByte(c);
    for (const char* name : {"sgr0", "cnorm", "rmcup"}) AppendCapability(name);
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

// After a resize or a resume: keys typed while the terminal is too small are
// dropped.
void RedrawWhole() {
    Redraw();
    if (TooSmall()) DropKeys();
}

// Puts the program's modes on the terminal; curses keeps them as the modes
// that each return from endwin puts back.
void ApplyProgramModes() {
    if (session.haveProgramModes && tcsetattr(STDIN_FILENO, TCSANOW, &session.programModes) == 0) def_prog_mode();
}

void Suspend() {
    suspendPending = 0;
    SendTerminalModes(false);
    endwin();  // the shell's terminal modes, the main screen
    std::signal(SIGTSTP, SIG_DFL);
    kill(getpid(), SIGTSTP);
    // Here the program stands still until fg.
    SetHandler(SIGTSTP, OnSuspend);
    continuePending = 0;
    SendTerminalModes(true);
    RedrawWhole();  // the first update after endwin takes the program's modes back
}

}  // namespace

void CloseSession() {
    if (!session.active) return;
    // Active until endwin is done: should the terminal take no more output,
    // a second signal still restores it from the handler.
    SendTerminalModes(false);
    endwin();
    delscreen(session.screen);
    session.screen = nullptr;
    session.active = false;
    RemoveHandlers();
}

// Acts on what the signal handlers noted; called between steps of the program.
void ServiceEvents() {
    DrainWake();
    if (exitSignal != 0) {
        const int signal = exitSignal;
        CloseSession();
        std::fflush(nullptr);
        std::exit(128 + signal);
    }
    if (suspendPending != 0) Suspend();
    if (resizePending != 0 || continuePending != 0) {
        const bool continued = continuePending != 0;
        resizePending = 0;
        continuePending = 0;
        // A shell may set its own modes on a job stopped by a signal the
        // program never saw (SIGSTOP), and turn the terminal's off, as one
        // that brackets its own pastes does; on the return the program's
        // come back.
        if (continued) {
            ApplyProgramModes();
            SendTerminalModes(true);
        }
        RedrawWhole();
    }
}

void OpenSession(bool mouseReports) {
    UseUtf8();
    session.haveSavedTermios = tcgetattr(STDIN_FILENO, &session.savedTermios) == 0;
    if (wakeRead < 0) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead = ends[0];
            wakeWrite = ends[1];
        }
    }
    // Before newterm, so that curses leaves these signals to the program.
    InstallHandlers();
    // The driver's frames go through standard output (TerminalChangedCells),
    // which on a terminal is line-buffered in 1 KB: a frame with line feeds
    // among its moves would leave in a dozen writes, each waking the terminal.
    // Fully buffered, each frame leaves in one write when it is flushed. A
    // stream's buffering is set before its first use, so only once; without a
    // buffer of its own the C library would still take the terminal's 1 KB.
    static char frameBuffer[1 << 15];
    static const bool buffered = std::setvbuf(stdout, frameBuffer, _IOFBF, sizeof frameBuffer) == 0;
    static_cast<void>(buffered);
    // Timers end when asked (the escape delay), not up to 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    session.screen = newterm(nullptr, stdout, stdin);
    if (session.screen == nullptr) RefuseTerminal("is not known here");
    set_term(session.screen);
    const char* moveCursor = tigetstr("cup");
    if (moveCursor == nullptr || moveCursor == reinterpret_cast<const char*>(-1)) {
        endwin();
        delscreen(session.screen);
        RefuseTerminal("cannot place the cursor");
    }
    session.active = true;
    std::atexit(CloseSession);

    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // The driver reads the keys itself (TerminalInput): curses' keypad mode,
    // which would switch the terminal's keys to other sequences, stays off.
    typeahead(-1);  // never break off an update half-way for typed keys
    // Ctrl+S and Ctrl+Q are keys, not flow control.
    session.haveProgramModes = tcgetattr(STDIN_FILENO, &session.programModes) == 0;
    session.programModes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    session.suspendCharacter = session.programModes.c_cc[VSUSP];
    ApplyProgramModes();
    session.mouseReports = mouseReports;
    PrepareEmergencyRestore();
    SendTerminalModes(true);
    exitSignal = 0;
    resizePending = 0;
    continuePending = 0;
    suspendPending = 0;
}

bool SessionActive() { return session.active; }

void TakeSuspendKey(bool taken) {
    if (!session.active) return;
    session.programModes.c_cc[VSUSP] = taken ? _POSIX_VDISABLE : session.suspendCharacter;
    ApplyProgramModes();
}

int WakeFd() { return wakeRead; }

void NoteTerminalGone() { exitSignal = SIGHUP; }

}  // namespace vrt
