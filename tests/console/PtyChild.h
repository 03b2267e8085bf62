#pragma once
// The terminal platform run for real in a child process that has a
// pseudo-terminal as its terminal: the test types into it, reads the
// terminal's modes, and hears from the child through a pipe which keys it got.

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/Platform.h"
#include "console/terminal/TerminalPlatform.h"

namespace vrt {

inline const std::string LeaveAlternateScreen = "\x1b[?1049l";
inline const std::string ReadyText = "suspend key test";
inline constexpr int WaitMs = 5000;

using ChildBody = void (*)(Platform& platform, int report);

// Tells the test a line: a step reached, or a key as hex.
inline void Report(int report, const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(report, text.data(), text.size());
}

inline std::string Hex(const std::string& key) {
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

    explicit PtyChild(ChildBody body, const TerminalOptions& options = {}, int rows = 25) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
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
            Platform platform = StartTerminal(options);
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

}  // namespace vrt
