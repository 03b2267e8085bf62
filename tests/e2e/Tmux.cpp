/*
 * Runs programs for the tests in three settings: with plain pipes, in a pane of a private tmux
 * server, and directly on a pseudo-terminal. The tmux side keeps no connection open: sending keys,
 * resizing, capturing and asking for the status each run a short-lived tmux client through
 * Command, which rests on Run. Start has to come before them, since it creates the session "e2e"
 * that they name as their target. Waiting is polling against a deadline, because neither a screen
 * nor an exit is announced. PtyRun instead gathers raw bytes in output_ while one of its reading
 * methods runs, and remembers in exited_ that the child has been reaped.
 */
#include "Tmux.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

// The steady clock keeps deadlines right when the system time is changed during a wait.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The environment of the child processes: a UTF-8 locale, no outer tmux.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    // An inherited entry is dropped when an override has the same name, so the child never sees
    // both: with TERM=xterm inherited and TERM=screen given, just the second is passed on. TMUX
    // and TMUX_PANE go in any case, as a tmux client would take them to mean that it runs inside
    // another session.
    auto overridden = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "TMUX" || name == "TMUX_PANE") return true;
        return std::any_of(overrides.begin(), overrides.end(),
                           [&](const std::string& o) { return o.substr(0, o.find('=')) == name; });
    };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!overridden(*entry)) result.emplace_back(*entry);
    }
    for (const std::string& o : overrides) result.push_back(o);
    return result;
}

// Builds the null-terminated array that execve expects. The pointers lead into the given strings,
// so that vector must stay alive and unchanged while they are in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

const std::vector<std::string> Utf8 = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

// Runs a program to its end with pipes for standard output and error.
Outcome Run(std::vector<std::string> argv, const std::string& workingDirectory, const std::vector<std::string>& env,
            int timeoutMs) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    // The arrays are built before the fork, which leaves the child little to do before it becomes
    // the new program.
    std::vector<std::string> environment = ChildEnvironment(env);
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[0]);
        close(err[0]);
        setsid();  // no controlling terminal
        // _exit leaves out the exit handlers and the buffered output that the child has copied
        // from the test process. Status 126 means that the directory could not be entered, 127
        // below that the program could not be started.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    std::string* texts[2] = {&outcome.out, &outcome.err};
    const int fds[2] = {out[0], err[0]};
    // Without O_NONBLOCK the read loop below would wait for more output once a pipe is empty, and
    // neither the program's end nor the timeout would be noticed.
    for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Reads what is there without waiting.
    auto readAvailable = [&] {
        for (int i = 0; i < 2; ++i) {
            char buffer[4096];
            for (ssize_t n; (n = read(fds[i], buffer, sizeof buffer)) > 0;) texts[i]->append(buffer, static_cast<std::size_t>(n));
        }
    };
    // The program's end, not the pipes', ends the run: a server that it
    // leaves behind (tmux) may keep them open.
    const double end = NowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        // Waits at most 5 ms for output, then looks for the program's end. The pipes have to be
        // emptied during the run: a program that fills one blocks in its write and would never
        // end.
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        poll(p, 2, 5);
        readAvailable();
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (NowMs() > end) {
            // The second waitpid reaps the killed child and fills in status, so a timeout is
            // reported as exited false, exitCode -1 and signal 9.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // Picks up what the program wrote between the last read and its end.
    readAvailable();
    close(out[0]);
    close(err[0]);
    outcome.exited = WIFEXITED(status);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return outcome;
}

// Makes one shell word of any text. Nothing is special within single quotes but the quote itself,
// which is written by closing the quotes, adding an escaped quote and opening them again: it's
// becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Run hands the path to execve, which does not search PATH, so the usual places are tried here.
std::string TmuxPath() {
    for (const char* candidate : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"}) {
        if (access(candidate, X_OK) == 0) return candidate;
    }
    return "tmux";
}

// Tells apart the servers that one test process starts; the process id in the socket name tells
// apart the processes.
std::atomic<int> serverCounter{0};

}  // namespace

const char* VrtBinary() { return VRT_BINARY; }

// ---- files -----------------------------------------------------------------

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrt-e2e-XXXXXX").string();
    // mkdtemp replaces the six X in place, so afterwards pattern holds the name of the directory
    // it made.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all does not report failures by throwing, which would end the
    // program from within a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// True for directories too. stat follows symbolic links, so a link whose target is missing counts
// as absent.
bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Binary mode keeps bytes such as CR LF as they are. A file that cannot be opened reads as an
// empty string, so use FileExists where the difference matters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Subdirectories are listed as well, and a path that cannot be opened throws. The sort is needed
// because the iterator gives the entries in no fixed order.
std::vector<std::string> ListDirectory(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string WithoutEscapes(const std::string& output) {
    std::string text;
    for (std::size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\x1b') {
            text += output[i];
        } else if (i + 1 < output.size() && output[i + 1] == '[') {
            // Skips the parameters up to the final byte, 0x40 to 0x7e, which the loop's own step
            // then passes. In ESC [ 3 1 m the index stops on the m, and the text goes on behind
            // it.
            i += 2;
            while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7e)) ++i;
        } else if (i + 1 < output.size() && (output[i + 1] == '(' || output[i + 1] == ')')) {
            // A character set choice is three bytes long: two are passed here and the third by the
            // loop's step. Other escapes are taken as two bytes.
            i += 2;
        } else {
            ++i;
        }
    }
    return text;
}

void WriteSmallDatabase(const std::string& dir) {
    WriteFile(dir + "/vRT.dbs", "T.VRT\r\n");
    WriteFile(dir + "/T.VRT", "T.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n");
}

Outcome RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory,
                           int timeoutMs) {
    return Run(argv, workingDirectory, Utf8, timeoutMs);
}

Outcome RunVrtData(const std::vector<std::string>& args, const std::string& workingDirectory) {
    std::vector<std::string> argv{VRT_DATA_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunWithoutTerminal(argv, workingDirectory);
}

// ---- tmux ------------------------------------------------------------------

Tmux::Tmux() : Tmux(Options{}) {}

Tmux::Tmux(Options options) : options_(std::move(options)) {
    // The second server of process 4711 gets the socket vrt-e2e-4711-1, so tests can run side by
    // side without meeting each other's server or the user's own.
    socket_ = "vrt-e2e-" + std::to_string(getpid()) + "-" + std::to_string(serverCounter++);
    // The server reads these settings when the first command starts it. remain-on-exit keeps the
    // pane after its program has ended; WaitForExit and ExitStatus depend on that, as does a
    // capture of the last screen. With the status line off, all rows belong to the pane.
    WriteFile(scratch_.File("tmux.conf"),
              "set -g escape-time 0\n"
              "set -g status off\n"
              "set -g default-terminal " + options_.term + "\n"
              "set -g history-limit 100\n"
              "set -g remain-on-exit on\n");
    // The shell's start-up file: a plain prompt, whoever runs the tests.
    WriteFile(scratch_.File("shrc"), "PS1='$ '\n");
}

// The server is stopped here, before the members are destroyed and the directories it works in are
// removed. If Start was not called or failed, nothing is sent.
Tmux::~Tmux() {
    if (!started_) return;
    Command({"kill-server"});
    if (!socketPath_.empty()) unlink(socketPath_.c_str());  // the server may leave it behind
}

// Returns the standard output of one tmux client, with its final newline if it has one. A failure
// shows in status alone: the exit code, or 128 plus the signal, so a client killed after the 10
// second limit gives 137.
std::string Tmux::Command(const std::vector<std::string>& arguments, int* status) {
    std::vector<std::string> argv{TmuxPath(), "-u", "-L", socket_, "-f", scratch_.File("tmux.conf")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const Outcome outcome = Run(argv, scratch_.path(), Utf8, 10000);
    if (status != nullptr) *status = outcome.exited ? outcome.exitCode : 128 + outcome.signal;
    return outcome.out;
}

void Tmux::Start(const std::string& command) {
    int status = 0;
    // The session is detached because Run gives the client no terminal. The variables set with -e
    // reach the pane's program; ENV names the file that an interactive POSIX shell reads at its
    // start, which is where the "$ " prompt comes from.
    const std::string error = Command({"new-session", "-d", "-s", "e2e", "-x", std::to_string(options_.columns), "-y",
                                       std::to_string(options_.rows), "-c", dir(), "-e", "LANG=C.UTF-8", "-e",
                                       "LC_ALL=C.UTF-8", "-e", "ENV=" + scratch_.File("shrc"), command},
                                      &status);
    if (status != 0) throw std::runtime_error("tmux new-session failed: " + error);
    started_ = true;
    // The path is asked for while the server is alive, as the destructor needs it after the server
    // has gone. The newline that ends the reply is not part of it.
    socketPath_ = Command({"display-message", "-p", "#{socket_path}"});
    while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
}

// tmux runs the command through a shell. With exec vrt takes that shell's place, so PanePid and
// ExitStatus speak of vrt itself.
void Tmux::StartVrt() { Start("exec " + ShellQuote(VrtBinary())); }

void Tmux::StartShell() {
    Start("exec /bin/sh -i");
    WaitFor("$");  // a capture drops the blank after it
}

void Tmux::SendKeys(const std::vector<std::string>& names) {
    std::vector<std::string> arguments{"send-keys", "-t", "e2e"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    Command(arguments);
}

// With -l the text is not looked up as key names: "Enter" types five letters.
void Tmux::SendText(const std::string& text) { Command({"send-keys", "-t", "e2e", "-l", text}); }

void Tmux::SendBytes(const std::string& bytes) {
    std::vector<std::string> arguments{"send-keys", "-t", "e2e", "-H"};
    // The bytes are taken as unsigned: where char is signed, 0xe2 would be widened to ffffffe2 and
    // cut to "ff" by the three-byte buffer.
    for (unsigned char c : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        arguments.emplace_back(hex);
    }
    Command(arguments);
}

void Tmux::Resize(int columns, int rows) {
    Command({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string Tmux::Screen() { return Command({"capture-pane", "-p", "-t", "e2e"}); }

std::string Tmux::StyledScreen() { return Command({"capture-pane", "-p", "-e", "-t", "e2e"}); }

std::vector<std::string> Tmux::Lines() {
    std::vector<std::string> lines;
    std::istringstream in(Screen());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Captures the screen about every 20 ms. When several texts are there at once, the one listed
// first wins. The deadline is checked after the search, so the screen is looked at once even with
// a timeout of 0.
int Tmux::WaitForAny(const std::vector<std::string>& texts, int timeoutMs) {
    const double end = NowMs() + timeoutMs;
    for (;;) {
        const std::string screen = Screen();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (screen.find(texts[i]) != std::string::npos) return static_cast<int>(i);
        }
        if (NowMs() > end) return -1;
        SleepMs(20);
    }
}

bool Tmux::WaitFor(const std::string& text, int timeoutMs) { return WaitForAny({text}, timeoutMs) == 0; }

// A text that has not appeared yet counts as gone, so wait for it with WaitFor first.
bool Tmux::WaitUntilGone(const std::string& text, int timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (Screen().find(text) != std::string::npos) {
        if (NowMs() > end) return false;
        SleepMs(20);
    }
    return true;
}

bool Tmux::WaitForExit(int timeoutMs) {
    const double end = NowMs() + timeoutMs;
    // rfind from position 0 tests whether the reply begins with 1, whatever follows it. An empty
    // reply, as from a failed command, counts as still running.
    while (Command({"display-message", "-p", "-t", "e2e", "#{pane_dead}"}).rfind("1", 0) != 0) {
        if (NowMs() > end) return false;
        SleepMs(20);
    }
    return true;
}

// Meaningful once WaitForExit has returned true. An empty reply reads as 0, so the signal decides
// if there is one: signal 9 gives 137, as a shell would report it.
int Tmux::ExitStatus() {
    const std::string status = Command({"display-message", "-p", "-t", "e2e", "#{pane_dead_status}"});
    const std::string signal = Command({"display-message", "-p", "-t", "e2e", "#{pane_dead_signal}"});
    if (std::atoi(signal.c_str()) != 0) return 128 + std::atoi(signal.c_str());
    return std::atoi(status.c_str());
}

pid_t Tmux::PanePid() {
    return static_cast<pid_t>(std::atoi(Command({"display-message", "-p", "-t", "e2e", "#{pane_pid}"}).c_str()));
}

// ---- styled captures -------------------------------------------------------

namespace {

// Applies the parameters of one ESC [ ... m to style, from left to right, changing just what they
// name. The caller keeps style between calls, so attributes add up until something resets them.
void ApplySgr(const std::string& parameters, StyledCell& style) {
    std::vector<int> values;
    std::string current;
    // The added semicolon ends the last number. An empty number counts as 0, so the bare ESC [ m
    // gives the list {0}, a full reset, and "1;31" gives {1, 31}.
    for (char c : parameters + ";") {
        if (c == ';' || c == ':') {
            values.push_back(current.empty() ? 0 : std::atoi(current.c_str()));
            current.clear();
        } else {
            current += c;
        }
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        if (v == 0) {
            style = StyledCell{};
        } else if (v == 1) {
            style.bold = true;
        } else if (v == 22) {
            style.bold = false;
        } else if (v == 5 || v == 6) {
            style.blink = true;
        } else if (v == 25) {
            style.blink = false;
        } else if (v == 7) {
            style.reverse = true;
        } else if (v == 27) {
            style.reverse = false;
        } else if (v >= 30 && v <= 37) {
            style.foreground = v - 30;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight normal ones in the palette: 91 becomes 9.
            style.foreground = v - 90 + 8;
        } else if (v == 39) {
            style.foreground = -1;
        } else if (v >= 40 && v <= 47) {
            style.background = v - 40;
        } else if (v >= 100 && v <= 107) {
            style.background = v - 100 + 8;
        } else if (v == 49) {
            style.background = -1;
        } else if ((v == 38 || v == 48) && i + 1 < values.size()) {
            // An extended colour takes up several values, and i moves past them so that they are
            // not read as attributes. In 38;5;1 the foreground becomes 1, and the 5 and the 1 do
            // not turn on blink or bold.
            int colour = -1;
            if (values[i + 1] == 5 && i + 2 < values.size()) {
                colour = values[i + 2];
                i += 2;
            } else if (values[i + 1] == 2 && i + 4 < values.size()) {
                // The offset keeps direct colours apart from the palette indices 0 to 255, so
                // direct black is 1000000, not 0. 38;2;255;128;0 gives 1000000 + 16711680 + 32768
                // + 0 = 17744448.
                colour = 1000000 + values[i + 2] * 65536 + values[i + 3] * 256 + values[i + 4];  // direct colour
                i += 4;
            }
            (v == 38 ? style.foreground : style.background) = colour;
        }
    }
}

}  // namespace

std::vector<std::vector<StyledCell>> ParseStyledScreen(const std::string& capture) {
    std::vector<std::vector<StyledCell>> rows(1);
    // Lives outside the loop because a colour stays in force over a line end until it is changed.
    StyledCell style;
    for (std::size_t i = 0; i < capture.size();) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b) {
            if (i + 1 < capture.size() && capture[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < capture.size() && !(capture[end] >= 0x40 && capture[end] <= 0x7e)) ++end;
                // Sequences with another final byte are skipped without effect, and one cut off by
                // the end of the capture is dropped.
                if (end < capture.size() && capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), style);
                i = end + 1;
            } else if (i + 2 < capture.size() && (capture[i + 1] == '(' || capture[i + 1] == ')')) {
                i += 3;  // a character set choice
            } else {
                i += 2;
            }
        } else {
            // The first byte of a UTF-8 character tells its length, so a cell holds the whole
            // character: 0xe2 starts one of three bytes. substr stops at the end if the capture
            // breaks off within it.
            std::size_t length = 1;
            if (c >= 0xf0) {
                length = 4;
            } else if (c >= 0xe0) {
                length = 3;
            } else if (c >= 0xc0) {
                length = 2;
            }
            StyledCell cell = style;
            cell.text = capture.substr(i, length);
            rows.back().push_back(cell);
            i += length;
        }
    }
    // The newline after the last line has opened a row that holds nothing. Empty rows before it
    // stay, which keeps the row numbers equal to the screen's.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// ---- plain pseudo-terminal -------------------------------------------------

PtyRun::PtyRun(const std::string& workingDirectory, const std::string& term, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    std::vector<std::string> environment = ChildEnvironment({"TERM=" + term, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    std::vector<char*> envp = Pointers(environment);
    std::string binary = VrtBinary();
    // forkpty makes the new terminal the child's controlling terminal and its standard input,
    // output and error; the parent keeps the master side.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        // A program that ends by a signal then leaves no core file in the working directory.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        char* argv[] = {binary.data(), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // ReadAvailable reads until nothing is left, and would hang on the last read if the master
    // could block.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
    // Once the child has been reaped its process id may belong to another process, so the signal
    // is sent only while exited_ is false.
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyRun::Write(const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + written, bytes.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            SleepMs(1);
        } else {
            break;
        }
    }
}

// Waits up to waitMs for the first bytes, then takes all that are there; with 0 it does not wait.
void PtyRun::ReadAvailable(int waitMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
        } else {
            break;  // EAGAIN, or EIO once the program has closed the terminal
        }
    }
}

// Searches everything gathered so far, so a text that arrives in two reads is still found. Passing
// the size of Output() from before a key is sent as from leaves out what was written earlier.
bool PtyRun::ReadUntil(const std::string& text, int timeoutMs, std::size_t from) {
    const double end = NowMs() + timeoutMs;
    while (output_.find(text, std::min(from, output_.size())) == std::string::npos) {
        if (NowMs() > end) return false;
        ReadAvailable(10);
        if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
            // Output written just before the end may still lie in the terminal, so it is fetched
            // before the last search.
            ReadAvailable(0);
            return output_.find(text, std::min(from, output_.size())) != std::string::npos;
        }
    }
    return true;
}

void PtyRun::ReadFor(int ms) {
    const double end = NowMs() + ms;
    while (NowMs() < end) ReadAvailable(5);
}

// Goes on reading while it waits, since a program blocked on a full terminal buffer could not end.
// The exit is recorded once, because a second waitpid for the same child would fail.
bool PtyRun::WaitForExit(int timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (!exited_) {
        ReadAvailable(10);
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
            break;
        }
        if (NowMs() > end) return false;
    }
    ReadAvailable(0);
    return true;
}

}  // namespace e2e
