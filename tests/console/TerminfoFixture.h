#pragma once
// The sequences of a terminfo entry for frames of changed cells, as the
// program takes them once curses has set that entry up.

#include <optional>
#include <string>

#include "console/terminal/output/TerminalChangedCells.h"

namespace vrt {

std::optional<TerminalSequences> SequencesFor(const std::string& term, ColourMode mode, const OutputModes& modes = {});

}  // namespace vrt
