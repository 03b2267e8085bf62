// Ctrl+Z on a screen that leaves it to the terminal: the program stops, the
// shell has its screen and its modes back, and fg brings the screen back
// drawn whole, taking keys again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

const std::string Prompt = "> Press a number";
const std::string Title = "VRT.EXE: ORN 2-DIMENSIONAL DATABASES";

// The menu's central area (rows 8-19, columns 19-62), which does not sparkle,
// counted in characters: a sparkle's glyph may take more than one byte.
std::vector<std::string> MenuArea(const std::vector<std::string>& lines) {
    std::vector<std::string> area;
    for (int row = 8; row <= 19; ++row) {
        std::vector<std::string> characters;
        for (const char c : row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string()) {
            const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
            if (continuation && !characters.empty()) {
                characters.back() += c;
            } else {
                characters.emplace_back(1, c);
            }
        }
        characters.resize(62, " ");  // the capture leaves out spaces at the end
        std::string text;
        for (std::size_t column = 18; column < 62; ++column) text += characters[column];
        area.push_back(text);
    }
    return area;
}

TEST(Suspend, CtrlZOnTheMainMenuStopsItAndFgRedrawsTheMenuWhole) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    const std::string before = tmux.scratch() + "/stty-before";
    const std::string suspended = tmux.scratch() + "/stty-suspended";
    tmux.StartShell();
    // The marker is written so that the command line itself does not hold it.
    tmux.SendText("clear; printf 'mark%s\\n' er1; stty -g >" + before + "; " + VrtBinary());
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(Title)) << tmux.Screen();
    const std::vector<std::string> menu = MenuArea(tmux.Lines());

    tmux.SendKey("C-z");
    ASSERT_TRUE(tmux.WaitFor("marker1")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitUntilGone(Prompt)) << tmux.Screen();
    tmux.SendText("stty -g >" + suspended + "; fg");
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
    EXPECT_EQ(ReadFile(before), ReadFile(suspended)) << "the shell had other modes while the program stood still";

    // Nothing the shell wrote is left on the screen.
    const std::string screen = tmux.Screen();
    for (const char* shellText : {"marker1", "stty -g", "Stopped"}) {
        EXPECT_EQ(screen.find(shellText), std::string::npos) << shellText << " left in\n" << screen;
    }
    EXPECT_EQ(MenuArea(tmux.Lines()), menu) << screen;

    // The menu takes keys at once again, one by one: 4 ends the program.
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitFor("marker1")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitUntilGone(Title)) << tmux.Screen();
}

}  // namespace
}  // namespace e2e
