// The terminal platform's suspend key, run for real: a child process has a
// pseudo-terminal as its terminal; the test types into it, reads the
// terminal's modes, and hears from the child through a pipe which keys it got.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/Keys.h"
#include "console/TerminalPlatform.h"

namespace vrt {
namespace {

const std::string LeaveAlternateScreen = "\x1b[?1049l";
const std::string ReadyText = "suspend key test";
constexpr int WaitMs = 5000;

using ChildBody = void (*)(Platform& platform, int report);

// Tells the test a line: a step reached, or a key as hex.
void Report(int report, const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(report, text.data(), text.size());
}

std::string Hex(const std::string& key) {
    std::string text;
    for (const unsigned char c : key) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        text += digits;
    }
    return text;
}

// The child, its terminal, and what it wrote there and to the pipe. The test
// keeps the terminal's far end open too, to read its modes after the child.
struct PtyChild {
    pid_t pid = -1;
    int master = -1;
    int terminal = -1;
    int report = -1;
    std::string output;
    std::string reported;
    termios shellModes{};  // as the terminal was before the child took it
    bool ended = false;

    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    explicit PtyChild(ChildBody body) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        int ends[2];
        if (openpty(&master, &terminal, nullptr, nullptr, &size) != 0 || pipe(ends) != 0) return;
        tcgetattr(terminal, &shellModes);
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            close(ends[0]);
            close(master);
            if (login_tty(terminal) != 0) _exit(100);
            setenv("TERM", "xterm-256color", 1);
            Platform platform = StartTerminal();
            Screen screen;
            WriteText(screen, ReadyText);
            platform.present(screen);
            body(platform, ends[1]);
            StopTerminal();
            _exit(0);
        }
        close(ends[1]);
        report = ends[0];
    }

    ~PtyChild() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (const int fd : {master, terminal, report}) {
            if (fd >= 0) close(fd);
        }
    }

    // Reads what the child writes, for at most waitMs; false once nothing came.
    bool ReadSome(int waitMs) {
        pollfd watched[2] = {{master, POLLIN, 0}, {report, POLLIN, 0}};
        if (poll(watched, 2, waitMs) <= 0) return false;
        char bytes[4096];
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            if (!(watched[i].revents & POLLIN)) continue;
            const ssize_t n = read(watched[i].fd, bytes, sizeof bytes);
            if (n <= 0) continue;
            (i == 0 ? output : reported).append(bytes, static_cast<std::size_t>(n));
            any = true;
        }
        return any;
    }

    // The child's next line, or "" when none comes in time.
    std::string NextReport() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while (reported.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) ReadSome(50);
        const std::size_t newline = reported.find('\n');
        if (newline == std::string::npos) return {};
        std::string line = reported.substr(0, newline);
        reported.erase(0, newline + 1);
        return line;
    }

    // Where the text first shows in the output from offset on; npos when it
    // does not come in time.
    std::size_t WaitForOutput(const std::string& text, std::size_t from) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
        while (output.find(text, from) == std::string::npos && std::chrono::steady_clock::now() < end) ReadSome(50);
        return output.find(text, from);
    }

    // Reads until the child has written nothing for a while.
    void WaitUntilQuiet() {
        while (ReadSome(100)) {
        }
    }

    void Type(const std::string& bytes) { [[maybe_unused]] const ssize_t n = write(master, bytes.data(), bytes.size()); }

    termios Modes() const {
        termios modes{};
        tcgetattr(terminal, &modes);
        return modes;
    }

    // The child's end, as waitpid gives it; -1 when it does not end in time.
    int WaitForEnd() {
        for (int waited = 0; waited < WaitMs; waited += 10) {
            ReadSome(0);
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                return status;
            }
            usleep(10000);
        }
        return -1;
    }
};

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
