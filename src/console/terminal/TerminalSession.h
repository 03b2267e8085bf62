#pragma once
// The terminal session: taking the terminal over and giving it back, and the
// signals. SIGINT, SIGTERM and SIGHUP, SIGTSTP, SIGCONT and SIGWINCH only set
// flags, which ServiceEvents acts on between two steps of the program (ending
// it cleanly with 128 + the signal, suspending it, redrawing). A crash
// restores the terminal from the handler with bytes worked out in advance,
// then dies of the same signal.

namespace vrt {

// Starts curses on the terminal in the program's modes, with the handlers
// that restore it on every way out; a terminal that cannot be used ends the
// program with a message and status 1. Pastes come in brackets, and with
// mouseReports the terminal reports the mouse's presses, releases and wheel.
void OpenSession(bool mouseReports);
bool SessionActive();
// While taken, the terminal's suspend character is switched off, so that
// Ctrl+Z reaches the program as a key; given back, it suspends again. Kept
// through a suspend and resume; the shell always gets its own back.
void TakeSuspendKey(bool taken);
// Gives the terminal back as it was; also at exit.
void CloseSession();
// Acts on what the signal handlers noted.
void ServiceEvents();
// Readable once a signal has been noted and not yet acted on; waits for
// input watch it as well as standard input (-1 if it could not be made).
int WakeFd();
// The terminal went away: the program ends as on SIGHUP.
void NoteTerminalGone();

}  // namespace vrt
