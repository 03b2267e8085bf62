// A damaged page file mended by vrt-data check --repair opens in vrt as the
// sound file it now is.

#include <gtest/gtest.h>

#include <string>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";

TEST(DataRepair, TheRepairedPageFileOpensInTheEditor) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    // A stray cell byte, a name holding an escape sequence, and 40 bytes of a
    // second record.
    const std::string name = std::string("Ann\x1b[2J") + std::string(18, ' ');
    const std::string department = "Ward" + std::string(26, ' ');
    WriteFile(tmux.File("T.@#@"), "\x07" + name + department + "\x02" + name.substr(0, 25) + department.substr(0, 14));

    const Outcome found = RunVrtData({"check"}, tmux.dir());
    EXPECT_EQ(found.exitCode, 1) << found.out << found.err;
    const Outcome repaired = RunVrtData({"check", "--repair", "--partial", "pad"}, tmux.dir());
    EXPECT_EQ(repaired.exitCode, 0) << repaired.out << repaired.err;
    const Outcome sound = RunVrtData({"check"}, tmux.dir());
    EXPECT_EQ(sound.exitCode, 0) << sound.out << sound.err;
    const std::string mended = ReadFile(tmux.File("T.@#@"));
    ASSERT_EQ(mended.size(), 112u);

    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Ann [2J"), std::string::npos) << tmux.Screen();
    tmux.SendKey("PageDown");
    ASSERT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    EXPECT_EQ(ReadFile(tmux.File("T.@#@")), mended) << "looking through the pages writes nothing";
}

}  // namespace
}  // namespace e2e
