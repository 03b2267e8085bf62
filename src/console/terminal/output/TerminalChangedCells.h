#pragma once
// Frames of changed cells sent in fewer bytes than curses' update would take
// them, with curses kept right about the screen.

#include <optional>
#include <vector>

#include "console/Screen.h"
#include "console/terminal/TerminalColours.h"
#include "console/terminal/output/TerminalMoves.h"

namespace vrt {

// What the terminal driver does to the bytes written (output processing):
// sequences it would change are not sent.
struct OutputModes {
    bool lineFeedAddsReturn = false;  // onlcr
    bool returnChanged = false;       // ocrnl or onocr
    bool tabsExpanded = false;        // tab3: tabs go out as blanks
};
OutputModes OutputModesOf(int fd);

// The sequences of the terminfo entry in use (after newterm or setupterm) for
// frames in this colour mode, as far as these modes leave them safe; none
// where the terminal cannot take such frames.
std::optional<TerminalSequences> SequencesFromTerminfo(ColourMode mode, const OutputModes& modes);

// Takes what the terminal can do for such frames in this colour mode; call
// once curses runs.
void PrepareChangedCells(ColourMode mode);
// Whether these changed cells (indices into the screen, in reading order) can
// be sent so.
bool CanSendDirectly(const ScreenCells& wanted, const std::vector<int>& changed);
// Sends them, on a terminal of rows by columns, and flushes; the terminal's
// last cell where it cannot be written so is left to curses' next update.
void SendDirectly(const ScreenCells& wanted, const std::vector<int>& changed, int rows, int columns);

}  // namespace vrt
