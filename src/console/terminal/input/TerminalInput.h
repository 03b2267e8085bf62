#pragma once
// The input: the bytes standard input has, read by the driver itself and
// decoded into key values (TerminalKeys), kept in a buffer until taken. The
// start of a key that the end of a read cuts off waits for its rest; once
// the escape delay passes without it, it is taken as it stands, so that Esc
// on its own acts after that delay. A paste waits longer for its end: it may
// come over many reads, with pauses between them.

#include <string>

namespace vrt {

// Takes the key strings of the terminal's entry; call once curses runs.
void StartInput();
// Reads what standard input has; call when poll says it has something.
void ReadInput();
// How long a key cut off, or a paste, may still wait for its rest, in
// milliseconds; -1 when none waits.
double CutOffWaitMs();
// Takes a key cut off as it stands once its wait is over.
void EndCutOffWhenDue();
bool KeysWaiting();
// The next key, or "" when none waits.
std::string TakeKey();
// Keys read and not yet taken, and those not yet read, are lost; so is the
// rest of a paste under way, read and dropped as it comes.
void DropKeys();

}  // namespace vrt
