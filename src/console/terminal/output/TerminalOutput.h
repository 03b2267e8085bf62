#pragma once
// The output: present keeps a copy of the model; a frame sends only the cells
// that differ from what the terminal shows. The first frame after a key goes
// out at once; frames that come by the clock alone (the menu's decoration, a
// blink) go at most about 60 times a second, and one held back by that limit
// goes out when pollKey or sleepMs next run, or before a wait for a key.
// Every frame but a whole redraw is sent by the driver itself
// (TerminalChangedCells), a whole redraw through curses' update. A resize, a
// resume or a return from "too small" redraws whole. On a terminal of 24
// rows a message on row 25 shows over row 24 until the next key
// (TerminalLastRow). The terminal's cursor is hidden, except where the model
// asks for it (cursorVisible): there it is shown once the frame is out.

#include "console/Screen.h"

namespace vrt {

// Sets up the colours and the frames; call once curses runs.
void StartOutput();
// Takes the model; sends a frame when one is due.
void Present(const Screen& screen);
void FlushIfDue();
// Sends what is still held back, at once.
void FlushPending();
// Takes the terminal's size and redraws whole, or says that it is too small.
void Redraw();
bool TooSmall();
// A key was taken: the program is busy, not idle, and the next frame is
// the key's answer.
void NoteActivity();
// How long pollKey may wait for input before a frame is due: at least 2 ms;
// a whole frame when that time has passed with nothing to show; 50 ms once
// nothing has happened for half a second.
int InputWaitMs();
// The terminal's bell.
void RingBell();

}  // namespace vrt
