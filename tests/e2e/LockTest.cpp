// Windows on one directory, each running vrt: two may edit one database at
// once, each seeing the other's marks as they land, while no window may
// create it anew until both have left the editor or been killed.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "Tmux.h"
#include "support/LoginName.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";
constexpr const char* ViewerHelp = "[Esc] to Exit Viewer";
constexpr const char* SetupMenu = "SETUP/CHOOSE DATABASES";
constexpr const char* NamePrompt = "for database parameters?";
// The editor in the other window runs as this user.
const std::string OverwriteRefused = "Cannot overwrite T.VRT: " + vrt::OurLoginName() + " is editing it";
constexpr const char* MarkGlyph = "\xe2\x98\xbb";  // code 2 of code page 437 in UTF-8
constexpr int LightRed = 203;                      // PC colour 12 in 256 colours

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// vrt in the pane, in another pane's working directory.
void StartVrtIn(Tmux& tmux, const std::string& dir) {
    tmux.Start("cd " + Quoted(dir) + " && exec " + Quoted(VrtBinary()));
}

std::string Row(Tmux& tmux, int row) {
    std::vector<std::string> lines = tmux.Lines();
    lines.resize(25);
    return lines[static_cast<std::size_t>(row - 1)];
}

// The refusal on row 25 in light red, with the screen it was given on.
::testing::AssertionResult ShowsRefusal(Tmux& tmux, const std::string& message, const std::string& screenText) {
    if (!tmux.WaitFor(message)) return ::testing::AssertionFailure() << "no refusal:\n" << tmux.Screen();
    const std::string screen = tmux.Screen();
    const auto rows = ParseStyledScreen(tmux.StyledScreen());
    if (Row(tmux, 25).rfind(message, 0) != 0) return ::testing::AssertionFailure() << "not on row 25:\n" << screen;
    if (rows.size() < 25 || rows[24].empty() || rows[24][0].foreground != LightRed)
        return ::testing::AssertionFailure() << "not light red:\n" << tmux.StyledScreen();
    if (screen.find(screenText) == std::string::npos)
        return ::testing::AssertionFailure() << "not below " << screenText << ":\n" << screen;
    return ::testing::AssertionSuccess();
}

TEST(Lock, TwoWindowsEditAtOnceAndSeeEachOthersMarksButNeitherOverwritesWhileTheOtherEdits) {
    Tmux first;
    WriteSmallDatabase(first.dir());
    const std::string pageFile = first.File("T.@#@");
    first.StartVrt();
    ASSERT_TRUE(first.WaitFor(MenuPrompt)) << first.Screen();
    first.SendKey("2");
    ASSERT_TRUE(first.WaitFor(EditorHelp)) << first.Screen();
    first.SendKey("Enter");
    ASSERT_TRUE(first.WaitFor(MarkGlyph + std::string("*"))) << first.Screen();
    ASSERT_EQ(ReadFile(pageFile), "\x02" + std::string(55, '\0')) << "one marked cell, the name and department never written";

    Tmux second;
    StartVrtIn(second, first.dir());
    ASSERT_TRUE(second.WaitFor(MenuPrompt)) << second.Screen();
    second.SendKey("3");
    ASSERT_TRUE(second.WaitFor(ViewerHelp)) << second.Screen();
    EXPECT_NE(Row(second, 2).find(MarkGlyph), std::string::npos) << "the mark the editor stored\n" << second.Screen();
    second.SendKey("Escape");
    ASSERT_TRUE(second.WaitFor(MenuPrompt)) << second.Screen();

    // The second editor clears the cell; the first shows it without a key.
    second.SendKey("2");
    ASSERT_TRUE(second.WaitFor(EditorHelp)) << second.Screen();
    ASSERT_TRUE(second.WaitFor(MarkGlyph + std::string("*"))) << second.Screen();
    second.SendKey("Enter");
    ASSERT_TRUE(second.WaitUntilGone(MarkGlyph + std::string("*"))) << second.Screen();
    ASSERT_TRUE(first.WaitUntilGone(MarkGlyph + std::string("*"))) << first.Screen();
    EXPECT_EQ(ReadFile(pageFile), " " + std::string(55, '\0'));

    // Setup in a third window is refused while either edits.
    Tmux third;
    StartVrtIn(third, first.dir());
    ASSERT_TRUE(third.WaitFor(MenuPrompt)) << third.Screen();
    third.SendKey("1");
    ASSERT_TRUE(third.WaitFor(SetupMenu)) << third.Screen();
    third.SendKey("2");
    ASSERT_TRUE(third.WaitFor(NamePrompt)) << third.Screen();
    third.SendText("t.vrt");
    third.SendKey("Enter");
    ASSERT_TRUE(ShowsRefusal(third, OverwriteRefused, NamePrompt + std::string(" t.vrt")));
    EXPECT_EQ(third.Screen().find("OVERWRITE y/n"), std::string::npos);
    EXPECT_EQ(ReadFile(first.File("T.VRT")), "T.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n");

    // A killed editor leaves the other going, and no lock behind.
    kill(second.PanePid(), SIGKILL);
    ASSERT_TRUE(second.WaitForExit()) << second.Screen();
    first.SendKey("Enter");
    ASSERT_TRUE(first.WaitFor(MarkGlyph + std::string("*"))) << first.Screen();
    EXPECT_EQ(ReadFile(pageFile), "\x02" + std::string(55, '\0'));
    first.SendKey("Escape");
    ASSERT_TRUE(first.WaitFor(MenuPrompt)) << first.Screen();
    ASSERT_TRUE(third.WaitUntilGone(OverwriteRefused)) << third.Screen();
    ASSERT_TRUE(third.WaitFor(NamePrompt)) << third.Screen();
    third.SendKey("Enter");
    ASSERT_TRUE(third.WaitFor(SetupMenu)) << third.Screen();
    third.SendKey("2");
    ASSERT_TRUE(third.WaitFor(NamePrompt)) << third.Screen();
    third.SendText("t.vrt");
    third.SendKey("Enter");
    EXPECT_TRUE(third.WaitFor("OVERWRITE y/n")) << "once no editor is left\n" << third.Screen();
    first.SendKey("4");
    EXPECT_TRUE(first.WaitForExit()) << first.Screen();
    EXPECT_EQ(first.ExitStatus(), 0);
}

// An editor stopped from elsewhere is a job of the shell in its window: vrt
// started again in that shell is told so, and fg there brings the editor back.
TEST(Lock, AnEditorStoppedInThisTerminalIsToldOfSoThatFgBringsItBack) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    const std::string pidFile = tmux.scratch() + "/vrt.pid";
    tmux.StartShell();
    tmux.SendText("sh -c 'echo $$ >" + pidFile + "; exec " + VrtBinary() + "'");
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    const pid_t editor = std::stoi(ReadFile(pidFile));
    ASSERT_EQ(kill(editor, SIGTSTP), 0);
    ASSERT_TRUE(tmux.WaitUntilGone(EditorHelp)) << tmux.Screen();

    tmux.SendText(VrtBinary());
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("1");
    ASSERT_TRUE(tmux.WaitFor(SetupMenu)) << tmux.Screen();
    tmux.SendKey("2");
    ASSERT_TRUE(tmux.WaitFor(NamePrompt)) << tmux.Screen();
    tmux.SendText("t.vrt");
    tmux.SendKey("Enter");
    const std::string refusal = "Cannot overwrite T.VRT: a stopped vrt in this terminal holds it: type fg";
    ASSERT_TRUE(ShowsRefusal(tmux, refusal, NamePrompt + std::string(" t.vrt")));
    ASSERT_TRUE(tmux.WaitUntilGone(refusal)) << tmux.Screen();
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(SetupMenu)) << tmux.Screen();
    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    // The shell's prompt below the command line: that vrt has ended.
    ASSERT_TRUE(tmux.WaitFor(std::string(VrtBinary()) + "\n$")) << tmux.Screen();
    tmux.SendText("fg");
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitFor(EditorHelp)) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitUntilGone(MenuPrompt)) << tmux.Screen();
}

}  // namespace
}  // namespace e2e
