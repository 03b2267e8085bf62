// The terminal's modes the driver asks for, run for real in a child process
// on a pseudo-terminal: pastes in brackets and the mouse's reports from the
// start, given back on every way out and while suspended, taken again on the
// return; and pastes and mouse reports read from the terminal as one key
// each, however the reads cut them.

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "PtyChild.h"
#include "console/Keys.h"

namespace vrt {
namespace {

const std::string PasteModeOn = "\x1b[?2004h";
const std::string PasteModeOff = "\x1b[?2004l";
const std::string MouseModesOn = "\x1b[?1000h\x1b[?1006h";
const std::string MouseModesOff = "\x1b[?1006l\x1b[?1000l";

// Whether the output leaves the mode on: sent on, and not off since.
bool LeftOn(const std::string& output, const std::string& on, const std::string& off) {
    const std::size_t lastOn = output.rfind(on);
    const std::size_t lastOff = output.rfind(off);
    return lastOn != std::string::npos && (lastOff == std::string::npos || lastOff < lastOn);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void WaitForTheEnd(Platform& platform, int report) {
    Report(report, "ready");
    platform.waitKey();
}

TEST(TerminalModes, PastesComeInBracketsAndTheMouseReportsUnlessLeftToTheTerminal) {
    for (const bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "no mouse");
        PtyChild child(WaitForTheEnd, {.mouse = mouse});
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.NextReport(), "ready");
        ASSERT_NE(child.WaitForOutput(ReadyText, 0), std::string::npos);
        EXPECT_TRUE(LeftOn(child.output, PasteModeOn, PasteModeOff));
        EXPECT_EQ(LeftOn(child.output, MouseModesOn, MouseModesOff), mouse);
        child.Type("q");
        ASSERT_EQ(child.WaitForEnd(), 0);
        EXPECT_FALSE(LeftOn(child.output, PasteModeOn, PasteModeOff));
        EXPECT_FALSE(LeftOn(child.output, MouseModesOn, MouseModesOff));
        if (!mouse) {
            EXPECT_EQ(child.output.find("\x1b[?1000"), std::string::npos) << "the mouse is never touched";
            EXPECT_EQ(child.output.find("\x1b[?1006"), std::string::npos);
        }
    }
}

// Whichever way the program ends, the terminal is left without the modes:
// a key that ends it, Ctrl+C, the signals that end it, a crash.
TEST(TerminalModes, EveryWayOutGivesThemBack) {
    const struct {
        const char* name;
        std::string typed;
        int signal;  // sent when nothing is typed
    } cases[] = {
        {"a key", "q", 0},         {"Ctrl+C", "\x03", 0},       {"SIGTERM", "", SIGTERM},
        {"SIGHUP", "", SIGHUP},    {"SIGSEGV", "", SIGSEGV},    {"SIGABRT", "", SIGABRT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child(WaitForTheEnd);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.NextReport(), "ready");
        ASSERT_NE(child.WaitForOutput(ReadyText, 0), std::string::npos);
        ASSERT_TRUE(LeftOn(child.output, MouseModesOn, MouseModesOff));
        if (c.typed.empty()) {
            kill(child.pid, c.signal);
        } else {
            child.Type(c.typed);
        }
        ASSERT_NE(child.WaitForEnd(), -1);
        child.WaitUntilQuiet();
        EXPECT_FALSE(LeftOn(child.output, PasteModeOn, PasteModeOff));
        EXPECT_FALSE(LeftOn(child.output, MouseModesOn, MouseModesOff));
    }
}

void StopAndPutTheShellsModesOn(PtyChild& child) {
    ASSERT_EQ(kill(child.pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    tcsetattr(child.terminal, TCSANOW, &child.shellModes);
    ASSERT_EQ(kill(child.pid, SIGCONT), 0);
}

// A suspend of its own gives the shell the terminal without the modes, and
// the return takes them again; after a stop it never saw, in which a shell
// may have turned them off, the program takes them again as it goes on.
TEST(TerminalModes, ASuspendGivesThemBackAndTheReturnTakesThemAgain) {
    const struct {
        const char* name;
        bool givenBack;  // off before the stop
        void (*stop)(PtyChild& child);
    } cases[] = {
        {"SIGTSTP", true, [](PtyChild& child) { ASSERT_EQ(kill(child.pid, SIGTSTP), 0); }},
        {"SIGSTOP and SIGCONT", false, StopAndPutTheShellsModesOn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child(WaitForTheEnd);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.NextReport(), "ready");
        ASSERT_NE(child.WaitForOutput(ReadyText, 0), std::string::npos);
        child.WaitUntilQuiet();
        const std::size_t before = child.output.size();
        c.stop(child);
        ASSERT_NE(child.WaitForOutput(ReadyText, before), std::string::npos) << "not redrawn after the resume";
        child.WaitUntilQuiet();
        const std::string after = child.output.substr(before);
        if (c.givenBack) {
            const std::string suspended = after.substr(0, after.find(LeaveAlternateScreen));
            ASSERT_LT(suspended.size(), after.size()) << "the shell's screen is not given back";
            EXPECT_NE(suspended.find(PasteModeOff), std::string::npos);
            EXPECT_NE(suspended.find(MouseModesOff), std::string::npos);
        }
        EXPECT_TRUE(LeftOn(after, PasteModeOn, PasteModeOff));
        EXPECT_TRUE(LeftOn(after, MouseModesOn, MouseModesOff));
        child.Type("q");
        EXPECT_EQ(child.WaitForEnd(), 0);
        EXPECT_FALSE(LeftOn(child.output, MouseModesOn, MouseModesOff));
    }
}

void ReportKeys(Platform& platform, int report) {
    Report(report, "ready");
    for (;;) {
        const std::string key = platform.waitKey();
        Report(report, Hex(key));
        if (key == "q") return;
    }
}

// A paste comes as one key though it comes over several reads with pauses
// longer than the escape delay between them, its end bracket cut in two; a
// mouse report is one key; the keys after them are keys.
TEST(TerminalModes, APasteAndAMouseReportAreOneKeyEachHoweverTheyAreRead) {
    PtyChild child(ReportKeys);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.NextReport(), "ready");
    child.Type("\x1b[200~ab");
    SleepMs(80);
    child.Type("c\r\x1b[20");
    SleepMs(80);
    child.Type("1~x\x1b[<0;5;3M\x1b[<0;5;3m");
    EXPECT_EQ(child.NextReport(), Hex(PasteKey("abc\r")));
    EXPECT_EQ(child.NextReport(), Hex("x"));
    EXPECT_EQ(child.NextReport(), Hex(MouseKey({MouseAction::Press, 3, 5})));
    EXPECT_EQ(child.NextReport(), Hex(MouseKey({MouseAction::Release, 3, 5})));
    child.Type("q");
    EXPECT_EQ(child.NextReport(), Hex("q"));
    EXPECT_EQ(child.WaitForEnd(), 0);
}

// A paste whose end never comes is taken as it stands once the terminal has
// sent nothing for a second; what is typed after that is keys again.
TEST(TerminalModes, APasteWithoutItsEndEndsAfterASecondOfNothing) {
    PtyChild child(ReportKeys);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.NextReport(), "ready");
    const auto start = std::chrono::steady_clock::now();
    child.Type("\x1b[200~zz");
    EXPECT_EQ(child.NextReport(), Hex(PasteKey("zz")));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    child.Type("q");
    EXPECT_EQ(child.NextReport(), Hex("q"));
    EXPECT_EQ(child.WaitForEnd(), 0);
}

}  // namespace
}  // namespace vrt
