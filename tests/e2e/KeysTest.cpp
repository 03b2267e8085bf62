// Keys as a terminal sends them, decoded by the real driver.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

// The first question of the setup screen, which shows what is typed.
const std::string SetupQuestion = "Enter a FILENAME.VRT";
const std::string MenuPrompt = "> Press a number";
const std::string InformationHeading = "INFORMATION";

TEST(Keys, TypedCharactersOfTheCodePageShowAndOthersAreIgnored) {
    Tmux tmux;
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(SetupQuestion)) << tmux.Screen();
    tmux.SendText("a\xc3\xa9\xe2\x82\xac\xc3\x9f" "b");  // a, e acute, euro sign, sharp s, b
    EXPECT_TRUE(tmux.WaitFor("a\xc3\xa9\xc3\x9f" "b")) << tmux.Screen();
    tmux.SendKey("BSpace");
    tmux.SendKey("BSpace");
    EXPECT_TRUE(tmux.WaitUntilGone("a\xc3\xa9\xc3\x9f")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("? a\xc3\xa9")) << tmux.Screen();
}

// F1 as other terminals send it opens and closes the information window,
// whatever TERM says.
TEST(Keys, F1InTheFormsOfOtherTerminals) {
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    for (const std::string open : {"\x1bOP", "\x1b[[A", "\x1b[11~"}) {
        SCOPED_TRACE(open.substr(1));
        // After the window the menu runs its prompt sweep, which drops the
        // keys typed meanwhile: the key is sent again until the window opens.
        bool opened = false;
        for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
            tmux.SendBytes(open);
            opened = tmux.WaitFor(InformationHeading, 400);
        }
        ASSERT_TRUE(opened) << tmux.Screen();
        tmux.SendBytes("\x1bOP");  // F1 closes it again
        ASSERT_TRUE(tmux.WaitUntilGone(InformationHeading)) << tmux.Screen();
    }
}

// Keys no screen uses, Alt with a letter or a digit among them, are one key
// each that does nothing: a typed line keeps only what was typed, and the
// menu neither leaves nor opens a screen.
TEST(Keys, UnusedKeysAndAltKeysDoNothingInATypedLineAndAtTheMenu) {
    const std::vector<std::string> unused{"\x1b[1~", "\x1b[4~", "\x1bOH", "\x1b[F",  "\x1b[1;5C",
                                          "\x1b[24~", "\x1b" "b", "\x1b" "4", "\x1b\r", "\x1b\x1b[A"};
    {
        Tmux tmux;
        tmux.StartVrt();
        ASSERT_TRUE(tmux.WaitFor(SetupQuestion)) << tmux.Screen();
        tmux.SendText("a");
        for (const std::string& key : unused) tmux.SendBytes(key);
        tmux.SendText("c");
        ASSERT_TRUE(tmux.WaitFor("? ac")) << tmux.Screen();
        const std::string screen = tmux.Screen();
        const std::size_t typed = screen.find("? ac");
        EXPECT_EQ(screen.substr(typed, screen.find('\n', typed) - typed), "? ac") << screen;
    }
    Tmux tmux;
    WriteSmallDatabase(tmux.dir());
    tmux.StartVrt();
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    for (const std::string& key : unused) tmux.SendBytes(key);
    usleep(500000);
    EXPECT_FALSE(tmux.WaitForExit(100)) << "Alt+4 read as Esc and 4";
    EXPECT_TRUE(tmux.WaitFor(MenuPrompt, 100)) << tmux.Screen();
    // The menu's prompt sweep drops the keys typed meanwhile: 4 is sent
    // again until the program ends.
    bool ended = false;
    for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
        tmux.SendText("4");
        ended = tmux.WaitForExit(400);
    }
    ASSERT_TRUE(ended) << tmux.Screen();
    EXPECT_EQ(tmux.ExitStatus(), 0);
}

TEST(Keys, EnterWhetherCrOrLf) {
    for (const std::string enter : {"\r", "\n"}) {
        SCOPED_TRACE(static_cast<int>(enter[0]));
        Tmux tmux;
        tmux.StartVrt();
        ASSERT_TRUE(tmux.WaitFor(SetupQuestion)) << tmux.Screen();
        // Enter alone answers the first question of the setup screen.
        tmux.SendBytes(enter);
        EXPECT_TRUE(tmux.WaitUntilGone(SetupQuestion)) << tmux.Screen();
    }
}

TEST(Keys, BackspaceWhether127Or8) {
    for (const std::string backspace : {"\x7f", "\b"}) {
        SCOPED_TRACE(static_cast<int>(backspace[0]));
        Tmux tmux;
        tmux.StartVrt();
        ASSERT_TRUE(tmux.WaitFor(SetupQuestion)) << tmux.Screen();
        tmux.SendText("abc");
        ASSERT_TRUE(tmux.WaitFor("? abc")) << tmux.Screen();
        tmux.SendBytes(backspace);
        EXPECT_TRUE(tmux.WaitUntilGone("? abc")) << tmux.Screen();
        EXPECT_TRUE(tmux.WaitFor("? ab")) << tmux.Screen();
    }
}

}  // namespace
}  // namespace e2e
