#include "TerminfoFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>

// term.h last: it defines capability names as macros.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace vrt {

std::optional<TerminalSequences> SequencesFor(const std::string& term, ColourMode mode, const OutputModes& modes) {
    std::setlocale(LC_ALL, "C.UTF-8");  // glyph widths as in a UTF-8 terminal
    const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int status = 0;
    const bool found = setupterm(term.c_str(), output, &status) == OK;
    close(output);
    EXPECT_TRUE(found) << "no terminfo entry " << term;
    if (!found) return std::nullopt;
    std::optional<TerminalSequences> sequences = SequencesFromTerminfo(mode, modes);
    del_curterm(cur_term);
    return sequences;
}

}  // namespace vrt
