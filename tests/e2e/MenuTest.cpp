// The main menu in a real terminal: what it shows and where each choice leads.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* Title = "VRT.EXE: ORN 2-DIMENSIONAL DATABASES";
constexpr const char* Prompt = "> Press a number";

// The rows outside the menu's central area (rows 8-19, columns 19-62).
std::string EdgeBand(const std::vector<std::string>& lines) {
    // Rows and columns are counted from 1 as on the screen, so row r is lines[r - 1]. Rows outside
    // 8-19 go in whole, and the line breaks keep the rows apart in the joined text.
    std::string band;
    for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
        std::string line = lines[row - 1];
        // A capture drops trailing blanks, so a row may end before the central area; erase throws
        // when its start lies past the end, and the size check keeps short rows away from it. The
        // 44 is 62 - 19 + 1.
        if (row >= 8 && row <= 19 && line.size() > 18) line.erase(18, 44);
        band += line + "\n";
    }
    return band;
}

TEST(Menu, AppearsWithTheDatabaseNameAndSparklesAtTheEdges) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor(Title)) << tmux.Screen();
    const std::vector<std::string> first = tmux.Lines();
    // Index 17, the highest used below, needs 18 lines; ASSERT stops the test before a shorter
    // capture could be read past its end.
    ASSERT_GE(first.size(), 18u);
    EXPECT_NE(first[13].find("EDIT DATABASE T.VRT"), std::string::npos) << tmux.Screen();
    EXPECT_NE(first[15].find("VIEW DATABASE T.VRT"), std::string::npos) << tmux.Screen();
    EXPECT_NE(first[17].find("EXIT PROGRAM        [F1] Information"), std::string::npos) << tmux.Screen();

    // A little later the band has changed and the menu text has not.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<std::string> later = tmux.Lines();
    // Two captures at least 300 ms apart must differ in the band, while the title is looked for
    // again in a fresh capture.
    EXPECT_NE(EdgeBand(later), EdgeBand(first));
    EXPECT_NE(tmux.Screen().find(Title), std::string::npos);
    EXPECT_NE(tmux.Screen().find("SETUP/CHOOSE DATABASE"), std::string::npos);
}

TEST(Menu, EachChoiceLeadsToItsScreenAndBack) {
    // Enter alone is expected to lead where 3 does, to the same text. The setup screen is left by
    // its own choice 3, the others by Escape.
    const struct {
        std::string key;
        std::string shows;
        std::string back;  // the key that returns to the menu
    } cases[] = {
        {"1", "SETUP/CHOOSE DATABASES", "3"},
        {"2", "[Tab] to edit NAME and DEPARTMENT", "Escape"},
        {"3", "Press [F5] to save database as text file VRT.TXT", "Escape"},
        {"Enter", "Press [F5] to save database as text file VRT.TXT", "Escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key " + c.key);
        Tmux tmux;
        WriteSmallDatabase(tmux.dir());
        tmux.StartVrt();
        ASSERT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
        tmux.SendKey(c.key);
        ASSERT_TRUE(tmux.WaitFor(c.shows)) << tmux.Screen();
        // The old prompt has to be gone before the way back is tried: otherwise the next wait for
        // it could be met by the menu that was never left.
        EXPECT_TRUE(tmux.WaitUntilGone(Prompt)) << tmux.Screen();
        tmux.SendKey(c.back);
        EXPECT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
        // Ending the program with 4 also shows that the menu takes keys again after the return,
        // not just that it is drawn.
        tmux.SendKey("4");
        EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    }
}

TEST(Menu, FourEndsTheProgram) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(Prompt)) << tmux.Screen();
    tmux.SendKey("4");
    ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

}  // namespace
}  // namespace e2e
