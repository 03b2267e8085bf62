// The information window over the main menu in a real terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* Heading = "*  INFORMATION  *";
constexpr const char* Prompt = "> Press a number";
constexpr int PromptRow = 15;
constexpr int PromptColumn = 45;

// The menu's central area (rows 8-19, columns 19-62), which the edge
// decoration never touches; read by cell, since the band holds glyphs of
// more than one byte, and padded, since a capture drops trailing blanks.
std::vector<std::string> MenuArea(Tmux& tmux) {
    const std::vector<std::vector<StyledCell>> rows = ParseStyledScreen(tmux.StyledScreen());
    std::vector<std::string> area;
    for (int row = 8; row <= 19 && row <= static_cast<int>(rows.size()); ++row) {
        std::string text;
        for (int column = 19; column <= 62 && column <= static_cast<int>(rows[row - 1].size()); ++column)
            text += rows[row - 1][column - 1].text;
        text.resize(44, ' ');
        area.push_back(text);
    }
    return area;
}

int PromptForeground(Tmux& tmux) {
    const std::vector<std::vector<StyledCell>> rows = ParseStyledScreen(tmux.StyledScreen());
    if (static_cast<int>(rows.size()) < PromptRow || static_cast<int>(rows[PromptRow - 1].size()) < PromptColumn)
        return -2;
    return rows[PromptRow - 1][PromptColumn - 1].foreground;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(InformationWindow, OpensOverTheMenuAndLeavesItAsItWas) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
    const std::vector<std::string> menu = MenuArea(tmux);
    const int promptForeground = PromptForeground(tmux);

    tmux.SendKey("F1");
    ASSERT_TRUE(tmux.WaitFor(Heading)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("[Page Up] [Page Dn] To Read; [F1] When Done.")) << tmux.Screen();
    EXPECT_NE(MenuArea(tmux), menu);

    tmux.SendKey("F1");
    ASSERT_TRUE(tmux.WaitUntilGone(Heading)) << tmux.Screen();
    EXPECT_EQ(JoinLines(MenuArea(tmux)), JoinLines(menu));

    // The prompt sweep that follows recolours the prompt within about a second.
    bool recoloured = false;
    for (int waited = 0; waited < 3000 && !recoloured; waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        recoloured = PromptForeground(tmux) != promptForeground;
    }
    EXPECT_TRUE(recoloured) << tmux.StyledScreen();
    EXPECT_EQ(JoinLines(MenuArea(tmux)), JoinLines(menu));
}

}  // namespace
}  // namespace e2e
