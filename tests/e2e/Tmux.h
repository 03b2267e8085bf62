#pragma once
// End-to-end fixtures: build/vrt run as a user runs it, in tmux (which keeps
// a screen that can be captured, resized and typed into) and in a plain
// pseudo-terminal (whose raw output bytes can be read).

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

// The vrt program under test.
const char* VrtBinary();

// A directory made fresh under the system's temporary directory and removed
// with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool FileExists(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// A one-row, four-column database T.VRT named by the pointer file in dir, so
// that the program starts at the main menu.
void WriteSmallDatabase(const std::string& dir);
// Terminal output with its escape sequences taken out: the characters sent,
// in the order they were sent.
std::string WithoutEscapes(const std::string& output);
// Names of the files in a directory, sorted.
std::vector<std::string> ListDirectory(const std::string& path);

// A run of a program without a terminal: standard input from /dev/null,
// standard output and error into pipes.
struct Outcome {
    bool exited = false;  // false: ended by a signal
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};
Outcome RunWithoutTerminal(const std::vector<std::string>& argv, const std::string& workingDirectory,
                           int timeoutMs = 10000);
// vrt-data with these arguments, run so in workingDirectory.
Outcome RunVrtData(const std::vector<std::string>& args, const std::string& workingDirectory);

// One tmux server of its own (a private socket), one window, one pane.
class Tmux {
public:
    struct Options {
        int columns = 80;
        int rows = 25;
        // What the pane's programs see as TERM; tmux-256color gives 256 colours,
        // screen gives 8.
        std::string term = "tmux-256color";
    };
    Tmux();
    explicit Tmux(Options options);
    ~Tmux();  // kills its own server, nothing else
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // The fresh working directory of the pane, empty at the start.
    const std::string& dir() const { return work_.path(); }
    std::string File(const std::string& name) const { return work_.File(name); }
    // A directory for the test's own files, not the program's.
    const std::string& scratch() const { return scratch_.path(); }

    // Starts vrt in the pane; the pane stays after it ends, for its status.
    void StartVrt();
    // Starts an interactive /bin/sh with the prompt "$ " in the pane.
    void StartShell();
    // Starts any shell command line in the pane.
    void Start(const std::string& command);

    // Key names as tmux knows them: "Enter", "Escape", "C-c", "F1", "Up", "1".
    void SendKeys(const std::vector<std::string>& names);
    void SendKey(const std::string& name) { SendKeys({name}); }
    // Text typed character by character, as it stands.
    void SendText(const std::string& text);
    // Bytes as the terminal would send them (an escape sequence, a lone CR).
    void SendBytes(const std::string& bytes);
    void Resize(int columns, int rows);

    // The pane's screen as text, one line per row, and with colours as
    // escape sequences.
    std::string Screen();
    std::string StyledScreen();
    std::vector<std::string> Lines();

    // Polls the screen until the text appears; false after the timeout.
    bool WaitFor(const std::string& text, int timeoutMs = 5000);
    // Until one of the texts appears; returns its index, or -1.
    int WaitForAny(const std::vector<std::string>& texts, int timeoutMs = 5000);
    bool WaitUntilGone(const std::string& text, int timeoutMs = 5000);

    // Whether the pane's program has ended, and how.
    bool WaitForExit(int timeoutMs = 5000);
    int ExitStatus();
    // The process id of the pane's program.
    pid_t PanePid();

    // Runs a tmux command on this server; returns its output.
    std::string Command(const std::vector<std::string>& arguments, int* status = nullptr);

private:
    Options options_;
    TempDir work_;
    TempDir scratch_;
    std::string socket_;
    std::string socketPath_;
    bool started_ = false;
};

// A cell of a styled capture: its character (UTF-8) and colours as the
// terminal got them: -1 is the default colour, 0-255 a palette index.
struct StyledCell {
    std::string text;
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};
// The rows of a capture-pane -e, each a list of cells from column 1.
std::vector<std::vector<StyledCell>> ParseStyledScreen(const std::string& capture);

// vrt in a pseudo-terminal of its own, with TERM=xterm-256color (or as
// given), reading every byte it writes.
class PtyRun {
public:
    explicit PtyRun(const std::string& workingDirectory, const std::string& term = "xterm-256color",
                    int columns = 80, int rows = 25);
    ~PtyRun();  // ends the program if it still runs
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    void Write(const std::string& bytes);
    // Reads until the output holds the text (anywhere after offset from).
    bool ReadUntil(const std::string& text, int timeoutMs = 5000, std::size_t from = 0);
    // Reads whatever comes for this long.
    void ReadFor(int ms);
    const std::string& Output() const { return output_; }
    bool WaitForExit(int timeoutMs = 5000);
    bool Exited() const { return exited_; }
    int Status() const { return status_; }  // as waitpid gives it
    pid_t Pid() const { return pid_; }
    int Master() const { return master_; }

private:
    void ReadAvailable(int waitMs);
    pid_t pid_ = -1;
    int master_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string output_;
};

}  // namespace e2e
