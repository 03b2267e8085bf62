// The terminal platform's suspend key, run for real: a child process has a
// pseudo-terminal as its terminal; the test types into it, reads the
// terminal's modes, and hears from the child through a pipe which keys it got.

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PtyChild.h"
#include "console/Keys.h"

namespace vrt {
namespace {

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void TakeAndGiveBack(Platform& platform, int report) {
    platform.takeSuspendKey(true);
    Report(report, "taken");
    Report(report, Hex(platform.waitKey()));
    Report(report, Hex(platform.waitKey()));
    platform.takeSuspendKey(false);
    Report(report, "given back");
    Report(report, Hex(platform.waitKey()));
}

TEST(TerminalSuspendKey, TakenCtrlZAndCtrlYAreKeysAndGivenBackCtrlZSuspendsAgain) {
    PtyChild child(TakeAndGiveBack);
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(child.shellModes.c_cc[VSUSP], '\x1a') << "the terminal starts with Ctrl+Z as its suspend character";
    ASSERT_EQ(child.NextReport(), "taken");
    EXPECT_EQ(child.Modes().c_cc[VSUSP], _POSIX_VDISABLE);
    child.Type(KeyCtrlZ + KeyCtrlY);
    EXPECT_EQ(child.NextReport(), Hex(KeyCtrlZ));
    EXPECT_EQ(child.NextReport(), Hex(KeyCtrlY));

    ASSERT_EQ(child.NextReport(), "given back");
    EXPECT_EQ(child.Modes().c_cc[VSUSP], '\x1a');
    child.WaitUntilQuiet();
    const std::size_t before = child.output.size();
    // The child is alone in its session, so the stop itself is skipped; the
    // terminal is still given back to the shell and taken over again.
    child.Type(KeyCtrlZ);
    const std::size_t left = child.WaitForOutput(LeaveAlternateScreen, before);
    ASSERT_NE(left, std::string::npos) << "Ctrl+Z did not suspend";
    ASSERT_NE(child.WaitForOutput(ReadyText, left), std::string::npos) << "not redrawn after the resume";
    child.Type("x");
    EXPECT_EQ(child.NextReport(), Hex("x")) << "Ctrl+Z came as a key";
    EXPECT_EQ(child.WaitForEnd(), 0);
}

void TakeAndWaitForAKey(Platform& platform, int report) {
    platform.takeSuspendKey(true);
    Report(report, "taken");
    Report(report, Hex(platform.waitKey()));
}

void StopAndPutTheShellsModesOn(PtyChild& child) {
    ASSERT_EQ(kill(child.pid, SIGSTOP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    tcsetattr(child.terminal, TCSANOW, &child.shellModes);
    ASSERT_EQ(kill(child.pid, SIGCONT), 0);
}

void SuspendFromElsewhere(PtyChild& child) { ASSERT_EQ(kill(child.pid, SIGTSTP), 0); }

// Once the program runs on after a stop, its modes are back with the suspend
// key still off: after one it never saw, in which a shell put its own modes
// on, and after a suspend of its own, which gave the shell its modes.
TEST(TerminalSuspendKey, StaysTakenThroughAStopAndAResume) {
    const struct {
        const char* name;
        void (*stop)(PtyChild& child);
    } cases[] = {
        {"SIGSTOP", StopAndPutTheShellsModesOn},
        {"SIGTSTP", SuspendFromElsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child(TakeAndWaitForAKey);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.NextReport(), "taken");
        const termios programModes = child.Modes();
        ASSERT_EQ(programModes.c_cc[VSUSP], _POSIX_VDISABLE);
        ASSERT_NE(child.WaitForOutput(ReadyText, 0), std::string::npos);
        child.WaitUntilQuiet();
        const std::size_t before = child.output.size();
        c.stop(child);
        ASSERT_NE(child.WaitForOutput(ReadyText, before), std::string::npos) << "not redrawn after the resume";
        EXPECT_TRUE(SameModes(child.Modes(), programModes));
        child.Type(KeyCtrlZ);
        EXPECT_EQ(child.NextReport(), Hex(KeyCtrlZ));
        EXPECT_EQ(child.WaitForEnd(), 0);
    }
}

void TakeAndWaitForTheEnd(Platform& platform, int report) {
    platform.takeSuspendKey(true);
    Report(report, "taken");
    platform.waitKey();
}

// Whichever way the program ends with the key taken, Ctrl+C among them, the
// shell gets back the modes it had, its suspend character among them.
TEST(TerminalSuspendKey, EveryWayOutWhileTakenGivesTheShellItsModes) {
    const struct {
        const char* name;
        std::string typed;
        int signal;  // sent when nothing is typed
        bool exits;  // with `code`, or dies of the signal
        int code;
    } cases[] = {
        {"a key", "q", 0, true, 0},
        {"Ctrl+C", "\x03", 0, true, 128 + SIGINT},
        {"SIGTERM", "", SIGTERM, true, 128 + SIGTERM},
        {"SIGSEGV", "", SIGSEGV, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyChild child(TakeAndWaitForTheEnd);
        ASSERT_GT(child.pid, 0);
        ASSERT_EQ(child.NextReport(), "taken");
        ASSERT_EQ(child.Modes().c_cc[VSUSP], _POSIX_VDISABLE);
        if (c.typed.empty()) {
            kill(child.pid, c.signal);
        } else {
            child.Type(c.typed);
        }
        const int status = child.WaitForEnd();
        ASSERT_NE(status, -1);
        if (c.exits) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.code);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        EXPECT_TRUE(SameModes(child.Modes(), child.shellModes));
    }
}

}  // namespace
}  // namespace vrt
