// Databases made to do harm: page file and pointer names that lead out of the
// directory or at the database's other files, escape sequences in names,
// titles and pages, sizes out of range, parameter files cut short, a title
// line of a megabyte, garbage for a parameter file, links and pipes in place
// of the files. Each runs in a fresh directory inside a parent directory the
// test watches, driven through the screens the file allows, and every byte
// the program writes to the terminal is checked for control sequences that
// came from a file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* SetupPrompt = "Press any key to go to SETUP/CHOOSE DATABASE";
constexpr const char* CreateQuestion = "Enter a FILENAME.VRT (ends in .VRT)";
constexpr const char* SetupMenuTitle = "SETUP/CHOOSE DATABASES";
constexpr const char* ChooseQuestion = "Enter FILENAME.VRT above";
constexpr const char* EditorHelp = "[Tab] to edit NAME and DEPARTMENT";
constexpr const char* ViewerHelp = "Press [F5] to save database as text file VRT.TXT";
constexpr const char* FirstPage = "Record 1 of 1";
constexpr const char* SavingMessage = " Saving... ";
constexpr const char* F5 = "\x1b[15~";  // as xterm-256color sends it

// Sequences a file might hold to take over the terminal: one sets the window
// title (and ends in BEL), one clears the screen; the 8-bit CSI and DCS bytes
// of code page 437 (cent sign, E acute) would be controls in Latin-1.
const std::string SetTitle = "\x1b]0;owned\x07";
const std::string ClearAll = "\x1b[2J";
const std::string EightBitControls = "\x9b" "2J\x90";
// The same bytes as the terminal must show them: code page 437 glyphs.
constexpr const char* Escape = "\u2190";  // 27, a left arrow
constexpr const char* Bell = "\u2022";    // 7, a bullet
const std::string SetTitleShown = std::string(Escape) + "]0;owned" + Bell;
const std::string ClearAllShown = std::string(Escape) + "[2J";
const std::string EightBitShown = "\u00a2" "2J\u00c9";

// ---- the terminal output ------------------------------------------------------

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Control bytes made visible, for messages.
std::string Visible(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        text += u == 0x1b ? std::string("\\e") : u < 0x20 ? "\\x" + std::to_string(u) : std::string(1, c);
    }
    return text;
}

// What the controls of an output are: the string sequences (ESC ] as a
// window title, ESC P, ESC _, ESC ^, ESC X) whole, how often the whole screen
// is cleared, how often BEL stands outside them (the program's error tone,
// or a bell from a file), and what else stands outside any sequence that a
// terminal library does not send: control bytes but CR, LF, BS and Tab, DEL,
// and C1 controls or bytes that are not UTF-8 among the characters.
struct Controls {
    std::set<std::string> stringSequences;
    std::size_t clears = 0;
    std::size_t bells = 0;
    std::vector<std::string> strays;
};

Controls ScanControls(const std::string& output) {
    Controls controls;
    controls.clears = Count(output, ClearAll);
    auto stray = [&](std::size_t at, const std::string& what) {
        if (controls.strays.size() < 10) controls.strays.push_back(what + " at byte " + std::to_string(at));
    };
    for (std::size_t i = 0; i < output.size();) {
        const unsigned char c = static_cast<unsigned char>(output[i]);
        if (c == 0x1b) {
            const char next = i + 1 < output.size() ? output[i + 1] : '\0';
            if (next == '[') {
                std::size_t end = i + 2;
                while (end < output.size() && output[end] >= 0x20 && output[end] <= 0x3f) ++end;
                if (end >= output.size() || output[end] < 0x40 || output[end] > 0x7e) stray(i, "a broken CSI");
                i = end + 1;
            } else if (next != '\0' && std::string("]P_^X").find(next) != std::string::npos) {
                // Up to BEL or ESC backslash.
                std::size_t end = i + 2;
                while (end < output.size() && output[end] != '\x07' && output[end] != '\x1b') ++end;
                end += end < output.size() && output[end] == '\x1b' ? 2 : 1;
                controls.stringSequences.insert(output.substr(i, end - i));
                i = end;
            } else if (next == '(' || next == ')') {
                i += 3;
            } else if (next != '\0' && std::string("=>78M").find(next) != std::string::npos) {
                i += 2;
            } else {
                stray(i, "ESC " + std::string(1, next));
                i += 2;
            }
        } else if (c == 0x07) {
            ++controls.bells;
            ++i;
        } else if (c < 0x20) {
            if (c != '\r' && c != '\n' && c != '\b' && c != '\t') stray(i, "control byte " + std::to_string(c));
            ++i;
        } else if (c == 0x7f) {
            stray(i, "DEL");
            ++i;
        } else if (c < 0x80) {
            ++i;
        } else {
            const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
            char32_t point = length == 4 ? c & 0x07 : length == 3 ? c & 0x0f : c & 0x1f;
            bool valid = length > 0 && i + length <= output.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                const unsigned char more = static_cast<unsigned char>(output[i + k]);
                valid = (more & 0xc0) == 0x80;
                point = (point << 6) | (more & 0x3f);
            }
            if (!valid) {
                stray(i, "a byte that is not UTF-8");
                ++i;
                continue;
            }
            if (point >= 0x80 && point <= 0x9f) stray(i, "C1 control " + std::to_string(point));
            i += length;
        }
    }
    return controls;
}

// ---- the directories ----------------------------------------------------------

using Snapshot = std::map<std::string, std::string>;

// The names and contents of the files of a directory; subdirectories,
// links and pipes marked but not entered, followed or read.
Snapshot TakeSnapshot(const std::string& dir) {
    Snapshot snapshot;
    for (const std::string& name : ListDirectory(dir)) {
        struct stat status {};
        const std::string path = dir + "/" + name;
        lstat(path.c_str(), &status);
        if (S_ISDIR(status.st_mode)) {
            snapshot[name] = "<dir>";
        } else if (S_ISLNK(status.st_mode)) {
            std::string target(4096, '\0');
            const ssize_t length = readlink(path.c_str(), target.data(), target.size());
            target.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
            snapshot[name] = "<link to " + target + ">";
        } else if (S_ISFIFO(status.st_mode)) {
            snapshot[name] = "<fifo>";
        } else {
            snapshot[name] = ReadFile(path);
        }
    }
    return snapshot;
}

// The working directory of the program, inside a parent that holds files a
// hostile database might name: a page file and a complete database.
struct WatchedDirectory {
    TempDir parent;
    std::string work;

    explicit WatchedDirectory(const std::string& workName = "work") : work(parent.File(workName)) {
        mkdir(work.c_str(), 0755);
        WriteFile(parent.File("victim.@#@"), "not a page file");
        WriteFile(parent.File("OUT.VRT"), ParameterText("OUT.@#@", {"1", "4", "1", "2"}, {"R"}, {"C"}));
    }

    static std::string ParameterText(const std::string& pageFile, const std::vector<std::string>& numbers,
                                     const std::vector<std::string>& rowTitles,
                                     const std::vector<std::string>& columnTitles) {
        std::string text = pageFile + "\r\n";
        for (const std::string& number : numbers) text += " " + number + " \r\n";
        for (const std::string& title : rowTitles) text += title + "\r\n";
        for (const std::string& title : columnTitles) text += title + "\r\n";
        return text;
    }
};

// ---- a run ----------------------------------------------------------------------

// vrt in a pseudo-terminal, one screen at a time: each key is sent once the
// screen before it is shown, and what a screen shows is looked for in the
// output sent after its key.
class Session {
public:
    explicit Session(const std::string& dir) : run_(dir) {}

    void Press(const std::string& bytes) {
        from_ = run_.Output().size();
        run_.Write(bytes);
    }
    // Whether the text has been sent since the last key.
    ::testing::AssertionResult Shows(const std::string& text, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (WithoutEscapes(run_.Output().substr(from_)).find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) {
                return ::testing::AssertionFailure() << "never shown: " << text << "\nlast screen's text:\n"
                                                     << WithoutEscapes(run_.Output().substr(from_));
            }
            run_.ReadFor(10);
        }
        return ::testing::AssertionSuccess();
    }
    // The output since the last key.
    std::string Since() const { return run_.Output().substr(from_); }
    PtyRun& run() { return run_; }

private:
    PtyRun run_;
    std::size_t from_ = 0;
};

// From the screen that says what is wrong (or that there is no data) on to
// setup's question for a new name with Enter, back to the setup menu with
// Enter and to the main menu with 3.
void ThroughSetupBack(Session& session, const std::string& message) {
    ASSERT_TRUE(session.Shows(message));
    ASSERT_TRUE(session.Shows(SetupPrompt));
    session.Press("\r");
    ASSERT_TRUE(session.Shows(CreateQuestion));
    session.Press("\r");
    ASSERT_TRUE(session.Shows(SetupMenuTitle));
    session.Press("3");
    ASSERT_TRUE(session.Shows(MenuPrompt));
}

void ExitFromMenu(Session& session) {
    session.Press("4");
    ASSERT_TRUE(session.run().WaitForExit(10000)) << "still running after 4";
    ASSERT_TRUE(WIFEXITED(session.run().Status())) << "ended by signal " << WTERMSIG(session.run().Status());
    EXPECT_EQ(WEXITSTATUS(session.run().Status()), 0);
}

// The text each screen of a run through every screen sent, from the key that
// opened it until it was complete (the export's from F5 until the menu is
// back), and how long the grids took to show.
struct Seen {
    std::string menu;
    std::string editor;
    std::string viewer;
    std::string exported;
    std::string listing;
    std::chrono::milliseconds editorTook{0};
    std::chrono::milliseconds viewerTook{0};
};

// Opens the editor or the viewer with its menu key and waits for the grid's
// first page.
void OpenGrid(Session& session, const char* key, std::string& seen, std::chrono::milliseconds& took) {
    const auto start = std::chrono::steady_clock::now();
    session.Press(key);
    ASSERT_TRUE(session.Shows(FirstPage));
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    seen = WithoutEscapes(session.Since());
}

// The editor, the viewer with F5, and the listing of setup's first choice,
// for a database the program accepts; back in the main menu at the end.
void ThroughEveryScreen(Session& session, Seen& seen) {
    ASSERT_TRUE(session.Shows(MenuPrompt));
    seen.menu = WithoutEscapes(session.Since());
    ASSERT_NO_FATAL_FAILURE(OpenGrid(session, "2", seen.editor, seen.editorTook));
    session.Press("\x1b");
    ASSERT_TRUE(session.Shows(MenuPrompt));
    ASSERT_NO_FATAL_FAILURE(OpenGrid(session, "3", seen.viewer, seen.viewerTook));
    const std::size_t exportFrom = session.run().Output().size();
    session.Press(F5);
    ASSERT_TRUE(session.Shows(SavingMessage));
    session.Press("\x1b");  // taken once the export has ended
    ASSERT_TRUE(session.Shows(MenuPrompt, 8000));
    seen.exported = WithoutEscapes(session.run().Output().substr(exportFrom));
    session.Press("1");
    ASSERT_TRUE(session.Shows(SetupMenuTitle));
    session.Press("1");
    ASSERT_TRUE(session.Shows(ChooseQuestion));
    seen.listing = WithoutEscapes(session.Since());
    session.Press("\r");
    ASSERT_TRUE(session.Shows(SetupMenuTitle));
    session.Press("3");
    ASSERT_TRUE(session.Shows(MenuPrompt));
}

// What curses sends for a clean database in a run through every screen:
// the string sequences it uses (resetting the palette) and how often it
// clears the whole screen (at start-up).
void RunCleanDatabase(Controls& controls) {
    WatchedDirectory dir;
    WriteFile(dir.work + "/vRT.dbs", "C.VRT\r\n");
    WriteFile(dir.work + "/C.VRT",
              WatchedDirectory::ParameterText("C.@#@", {"2", "6", "3", "4"}, {"R1", "R2"}, {"A", "B", "C"}));
    Session session(dir.work);
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(ThroughEveryScreen(session, seen));
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));
    controls = ScanControls(session.run().Output());
    EXPECT_EQ(controls.strays, std::vector<std::string>{}) << "a clean run's output";
    EXPECT_EQ(controls.bells, 0u) << "a clean run's output";
}

const Controls& CleanRunControls() {
    static const Controls controls = [] {
        Controls clean;
        RunCleanDatabase(clean);
        return clean;
    }();
    return controls;
}

// What every run must leave: the parent as it was, in the working directory
// only the files expected, and on the terminal no control from a file: no
// bell but the error tones the run sounds.
void ExpectNothingEscaped(const WatchedDirectory& dir, const Snapshot& parentBefore, Session& session,
                          const std::vector<std::string>& workFiles, std::size_t errorTones = 0) {
    EXPECT_EQ(TakeSnapshot(dir.parent.path()), parentBefore) << "the parent directory changed";
    EXPECT_EQ(ListDirectory(dir.work), workFiles);
    const Controls& clean = CleanRunControls();
    const Controls controls = ScanControls(session.run().Output());
    EXPECT_EQ(controls.strays, std::vector<std::string>{});
    EXPECT_EQ(controls.bells, errorTones) << "bells beside the error tones";
    for (const std::string& sequence : controls.stringSequences) {
        EXPECT_EQ(clean.stringSequences.count(sequence), 1u) << "a string sequence curses does not send: "
                                                             << Visible(sequence);
    }
    EXPECT_EQ(controls.clears, clean.clears) << "a clear of the screen beyond curses' own";
}

// ---- files the program refuses ------------------------------------------------

enum class Reaction {
    Refused,     // the menu, then "Cannot use NAME: reason" from 2
    NoData,      // the menu, then "There is no data in NAME" from 2
    FirstStart,  // setup's first question at once, as with no database
};

struct RefusedCase {
    std::string what;
    std::string pointer;  // the pointer file's line
    // More files in the working directory; a name with a slash is a file in
    // a directory made for it.
    std::map<std::string, std::string> files;
    Reaction reaction;
    std::string message;  // what the screen says (Refused and NoData)
};

const std::string H = "H.VRT";

std::string Numbers(const std::string& rows, const std::string& titleWidth, const std::string& columns,
                    const std::string& columnWidth) {
    return WatchedDirectory::ParameterText("H.@#@", {rows, titleWidth, columns, columnWidth}, {"R1", "R2", "R3"},
                                           {"A", "B", "C", "D"});
}

std::string PageNamed(const std::string& pageFile) {
    return WatchedDirectory::ParameterText(pageFile, {"1", "4", "1", "2"}, {"R"}, {"C"});
}

std::string Cannot(const std::string& reason) { return "Cannot use H.VRT: " + reason; }

// The same few kilobytes of noise every run.
std::string Garbage() {
    std::mt19937 generator(20240229);
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(generator() & 0xff);
    return bytes;
}

std::vector<RefusedCase> RefusedCases(const std::string& parent) {
    const std::string notPlain = Cannot("its page file name is not a plain file name");
    const std::string rows = "rows; a database has 1 to 17";
    const std::string columns = "columns; a database has 1 to 100";
    const std::string wider = Cannot("its row titles and columns are wider than the screen");
    using namespace std::string_literals;
    return {
        {"page file in the parent", H, {{H, PageNamed("../victim.@#@")}}, Reaction::Refused, notPlain},
        {"page file that is new in the parent", H, {{H, PageNamed("../new.@#@")}}, Reaction::Refused, notPlain},
        {"page file by absolute path", H, {{H, PageNamed(parent + "/victim.@#@")}}, Reaction::Refused, notPlain},
        {"page file name with a NUL", H, {{H, PageNamed("H\0/../../victim.@#@"s)}}, Reaction::Refused, notPlain},
        {"page file name ..", H, {{H, PageNamed("..")}}, Reaction::Refused, notPlain},
        {"page file name of a megabyte", H, {{H, PageNamed(std::string(1 << 20, 'P'))}}, Reaction::Refused,
         notPlain},
        {"0 rows", H, {{H, Numbers("0", "4", "4", "4")}}, Reaction::Refused, Cannot("it has 0 " + rows)},
        {"18 rows", H, {{H, Numbers("18", "4", "4", "4")}}, Reaction::Refused, Cannot("it has 18 " + rows)},
        {"-1 rows", H, {{H, Numbers("-1", "4", "4", "4")}}, Reaction::Refused, Cannot("it has -1 " + rows)},
        {"rows beyond any integer", H, {{H, Numbers("99999999999", "4", "4", "4")}}, Reaction::Refused,
         Cannot("its row count (line 2) is not a number")},
        {"0 columns", H, {{H, Numbers("3", "4", "0", "4")}}, Reaction::Refused, Cannot("it has 0 " + columns)},
        {"101 columns", H, {{H, Numbers("3", "4", "101", "4")}}, Reaction::Refused, Cannot("it has 101 " + columns)},
        {"row titles 0 wide", H, {{H, Numbers("3", "0", "4", "4")}}, Reaction::Refused,
         Cannot("its row title width is 0; the least is 1")},
        {"columns 0 wide", H, {{H, Numbers("3", "4", "4", "0")}}, Reaction::Refused,
         Cannot("its column width is 0; the least is 1")},
        {"columns of the largest width", H, {{H, Numbers("3", "4", "4", "2147483647")}}, Reaction::Refused, wider},
        {"row titles of the largest width", H, {{H, Numbers("3", "2147483647", "4", "2147483647")}},
         Reaction::Refused, wider},
        {"row titles and a column of 81", H, {{H, Numbers("3", "40", "4", "41")}}, Reaction::Refused, wider},
        {"garbage for a parameter file", H, {{H, Garbage()}}, Reaction::Refused,
         Cannot("its row count (line 2) is not a number")},
        {"page file that is the parameter file", H, {{H, PageNamed("h.vrt")}}, Reaction::Refused,
         Cannot("it names itself as its page file")},
        {"page file that is the pointer file", H, {{H, PageNamed("VRT.DBS")}}, Reaction::Refused,
         Cannot("its page file name is that of the pointer file")},
        {"page file that is another parameter file", H, {{H, PageNamed("OUT.VRT")}, {"OUT.VRT", PageNamed("O.@#@")}},
         Reaction::Refused, Cannot("its page file name ends in .VRT, as parameter files do")},
        {"page file that is the text export", H, {{H, PageNamed("vrt.txt")}, {"VRT.TXT", "exported\r\n"}},
         Reaction::Refused, Cannot("its page file name is that of the text export")},
        {"page file named with escapes", H, {{H, PageNamed(ClearAll + ".@#@")}}, Reaction::Refused,
         Cannot("its page file name holds control characters")},
        {"parameter file named with escapes, refused", "\x1b]0;o\x07.VRT",
         {{"\x1b]0;o\x07.VRT", Numbers("0", "4", "4", "4")}}, Reaction::Refused,
         "Cannot use " + std::string(Escape) + "]0;o" + Bell + ".VRT: it has 0 " + rows},
        {"parameter file that is a directory", "D.VRT", {{"D.VRT/R.VRT", ""}}, Reaction::Refused,
         "Cannot use D.VRT: it is not a regular file"},
        {"parameter file named with escapes, missing", SetTitle + ClearAll + ".VRT", {}, Reaction::NoData,
         "There is no data in " + SetTitleShown + ClearAllShown + ".VRT"},
        {"pointer to the parent", "../OUT.VRT", {}, Reaction::FirstStart, ""},
        {"pointer to /etc/passwd", "/etc/passwd", {}, Reaction::FirstStart, ""},
        {"pointer with a NUL", "H.VRT\0/../../OUT.VRT"s, {{H, Numbers("1", "4", "1", "2")}}, Reaction::FirstStart,
         ""},
        {"pointer of 4000 bytes", std::string(3996, 'N') + ".VRT", {}, Reaction::FirstStart, ""},
    };
}

// Runs cases side by side, a few at a time: a run mostly waits for the
// program's screens and its exit.
void RunSideBySide(std::size_t count, void (*run)(std::size_t)) {
    constexpr std::size_t AtOnce = 4;
    for (std::size_t first = 0; first < count; first += AtOnce) {
        std::vector<std::thread> runs;
        for (std::size_t i = first; i < std::min(count, first + AtOnce); ++i) runs.emplace_back(run, i);
        for (std::thread& thread : runs) thread.join();
    }
}

// One case from the start to the exit, in a directory of its own.
void RunRefusedCase(std::size_t index) {
    WatchedDirectory dir;
    // Made for this directory, whose parent the absolute path names.
    const RefusedCase c = RefusedCases(dir.parent.path())[index];
    SCOPED_TRACE(c.what);
    WriteFile(dir.work + "/vRT.dbs", c.pointer + "\r\n");
    for (const auto& [name, text] : c.files) {
        if (const std::size_t slash = name.find('/'); slash != std::string::npos) {
            mkdir((dir.work + "/" + name.substr(0, slash)).c_str(), 0755);
        }
        WriteFile(dir.work + "/" + name, text);
    }
    const Snapshot parentBefore = TakeSnapshot(dir.parent.path());
    const Snapshot workBefore = TakeSnapshot(dir.work);
    const std::vector<std::string> workFiles = ListDirectory(dir.work);

    Session session(dir.work);
    if (c.reaction == Reaction::FirstStart) {
        // The pointer counts as empty: setup asks for a database.
        ASSERT_TRUE(session.Shows(CreateQuestion));
        session.Press("\r");
        ASSERT_TRUE(session.Shows(SetupMenuTitle));
        session.Press("3");
        ASSERT_TRUE(session.Shows(MenuPrompt));
        session.Press("2");
        ASSERT_NO_FATAL_FAILURE(ThroughSetupBack(session, "There is no data in"));
    } else {
        ASSERT_TRUE(session.Shows(MenuPrompt));
        for (const char* choice : {"2", "3", "1"}) {
            SCOPED_TRACE(choice);
            session.Press(choice);
            ASSERT_NO_FATAL_FAILURE(ThroughSetupBack(session, c.message));
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));
    EXPECT_EQ(TakeSnapshot(dir.work), workBefore) << "a refused database's files changed";
    ExpectNothingEscaped(dir, parentBefore, session, workFiles);
}

TEST(HostileFiles, RefusedFilesAreNamedAndNothingOutsideIsTouched) {
    const std::string passwdBefore = ReadFile("/etc/passwd");
    CleanRunControls();  // learnt once, before the cases run side by side
    RunSideBySide(RefusedCases("").size(), RunRefusedCase);
    EXPECT_EQ(ReadFile("/etc/passwd"), passwdBefore);
}

// ---- a parameter file cut short, chosen after another database ----------------

struct ShortCase {
    std::string what;
    std::string parameters;  // H.VRT's bytes
    std::string message;
};

std::vector<ShortCase> ShortCases() {
    return {
        {"cut after the row count", "H.@#@\r\n 3 \r\n", Cannot("its row title width (line 3) is missing")},
        {"cut within the row titles", WatchedDirectory::ParameterText("H.@#@", {"3", "5", "2", "4"}, {"R1"}, {}),
         Cannot("its row title 2 (line 7) is missing")},
        {"a column count that is no number",
         WatchedDirectory::ParameterText("H.@#@", {"3", "5", "two", "4"}, {"R1", "R2", "R3"}, {"A", "B"}),
         Cannot("its column count (line 4) is not a number")},
    };
}

// G is edited, then H chosen in setup: the sizes G left must not open H's
// pages. Every screen refuses H, and no page file of H is written.
void RunShortCase(std::size_t index) {
    const ShortCase c = ShortCases()[index];
    SCOPED_TRACE(c.what);
    WatchedDirectory dir;
    WriteFile(dir.work + "/vRT.dbs", "G.VRT\r\n");
    WriteFile(dir.work + "/G.VRT",
              WatchedDirectory::ParameterText("G.@#@", {"3", "5", "4", "4"}, {"R1", "R2", "R3"}, {"A", "B", "C", "D"}));
    WriteFile(dir.work + "/G.@#@", std::string(12, '\x02') + std::string(55, 'g'));
    WriteFile(dir.work + "/" + H, c.parameters);
    const Snapshot parentBefore = TakeSnapshot(dir.parent.path());
    Snapshot workAfter = TakeSnapshot(dir.work);
    workAfter["vRT.dbs"] = "H.VRT\r\n";

    Session session(dir.work);
    ASSERT_TRUE(session.Shows(MenuPrompt));
    session.Press("2");
    ASSERT_TRUE(session.Shows(FirstPage));
    session.Press("\x1b");
    ASSERT_TRUE(session.Shows(MenuPrompt));
    session.Press("1");
    ASSERT_TRUE(session.Shows(SetupMenuTitle));
    session.Press("1");
    ASSERT_TRUE(session.Shows(ChooseQuestion));
    session.Press("h.vrt\r");
    ASSERT_TRUE(session.Shows("EDIT DATABASE H.VRT"));
    for (const char* choice : {"2", "3", "1"}) {
        SCOPED_TRACE(choice);
        session.Press(choice);
        ASSERT_NO_FATAL_FAILURE(ThroughSetupBack(session, c.message));
    }
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));
    EXPECT_EQ(TakeSnapshot(dir.work), workAfter) << "only the pointer file changes, to name H";
    EXPECT_EQ(TakeSnapshot(dir.parent.path()), parentBefore) << "the parent directory changed";
}

TEST(HostileFiles, AParameterFileCutShortIsRefusedAfterAnotherDatabase) {
    RunSideBySide(ShortCases().size(), RunShortCase);
}

// ---- links and pipes in place of the database's files ---------------------------

struct SpecialCase {
    std::string what;
    std::string name;    // vRT.dbs, H.VRT or H.@#@
    std::string target;  // in the parent, for a link; "" makes a pipe
    std::string message;
};

std::vector<SpecialCase> SpecialCases() {
    const std::string pageLink = "Cannot use H.@#@: a symbolic link";
    return {
        {"pointer file a pipe", "vRT.dbs", "", "Cannot use vRT.dbs: it is not a regular file"},
        {"pointer file a link outside", "vRT.dbs", "victim.@#@", "Cannot use vRT.dbs: it is a symbolic link"},
        {"parameter file a pipe", H, "", Cannot("it is not a regular file")},
        {"parameter file a link to a database outside", H, "OUT.VRT", Cannot("it is a symbolic link")},
        {"page file a pipe", "H.@#@", "", "Cannot use H.@#@: not a regular file"},
        {"page file a link outside", "H.@#@", "victim.@#@", pageLink},
        {"page file a link to nothing", "H.@#@", "new.@#@", pageLink},
    };
}

// vrt started on a database with the case's file in place: the screens that
// open the file say why they do not, and the program goes on.
void RefuseSpecialFile(const SpecialCase& c, const std::string& dir) {
    if (c.name == "vRT.dbs") {
        Session session(dir);
        ASSERT_TRUE(session.Shows(c.message));
        ASSERT_TRUE(session.Shows(SetupPrompt));
        session.Press("\r");
        ASSERT_TRUE(session.Shows(CreateQuestion));
        session.Press("\r");
        ASSERT_TRUE(session.Shows(SetupMenuTitle));
        session.Press("3");
        ASSERT_TRUE(session.Shows(MenuPrompt));
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));
    } else if (c.name == H) {
        Session session(dir);
        ASSERT_TRUE(session.Shows(MenuPrompt));
        for (const char* choice : {"2", "3"}) {
            SCOPED_TRACE(choice);
            session.Press(choice);
            ASSERT_NO_FATAL_FAILURE(ThroughSetupBack(session, c.message));
        }
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));
    } else {
        // The menu stays with the reason on row 25; the 4 typed meanwhile
        // is taken once the reason has been held.
        for (const auto& [choice, grid] : {std::pair{"2", EditorHelp}, std::pair{"3", ViewerHelp}}) {
            SCOPED_TRACE(choice);
            Session session(dir);
            ASSERT_TRUE(session.Shows(MenuPrompt));
            const std::size_t from = session.run().Output().size();
            session.Press(choice);
            ASSERT_TRUE(session.Shows(c.message));
            ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));
            EXPECT_EQ(WithoutEscapes(session.run().Output().substr(from)).find(grid), std::string::npos)
                << "the grid was opened";
        }
    }
}

void RunSpecialCase(std::size_t index) {
    WatchedDirectory dir;
    const SpecialCase c = SpecialCases()[index];
    SCOPED_TRACE(c.what);
    WriteFile(dir.work + "/vRT.dbs", "H.VRT\r\n");
    WriteFile(dir.work + "/" + H, Numbers("3", "5", "4", "2"));
    const std::string path = dir.work + "/" + c.name;
    std::remove(path.c_str());
    if (c.target.empty()) {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
        ASSERT_EQ(symlink(dir.parent.File(c.target).c_str(), path.c_str()), 0);
    }
    const Snapshot parentBefore = TakeSnapshot(dir.parent.path());
    const Snapshot workBefore = TakeSnapshot(dir.work);

    ASSERT_NO_FATAL_FAILURE(RefuseSpecialFile(c, dir.work));
    EXPECT_EQ(TakeSnapshot(dir.work), workBefore) << "vrt changed the directory";
    EXPECT_EQ(TakeSnapshot(dir.parent.path()), parentBefore) << "vrt changed the parent directory";

    // vrt-data neither waits on the pipe nor goes through the link.
    for (const char* command : {"export", "check"}) {
        SCOPED_TRACE(command);
        const Outcome outcome = RunWithoutTerminal({VRT_DATA_BINARY, command}, dir.work, 5000);
        ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal << ": vrt-data waited";
        EXPECT_NE(outcome.exitCode, 0);
        EXPECT_NE((outcome.out + outcome.err).find(c.name), std::string::npos) << outcome.out << outcome.err;
    }
    EXPECT_EQ(TakeSnapshot(dir.work), workBefore) << "vrt-data changed the directory";
    EXPECT_EQ(TakeSnapshot(dir.parent.path()), parentBefore) << "vrt-data changed the parent directory";
}

TEST(HostileFiles, LinksAndPipesForTheDatabasesFilesAreRefusedWithoutWaitingOrWritingThrough) {
    RunSideBySide(SpecialCases().size(), RunSpecialCase);
}

// ---- files the program shows ------------------------------------------------------

// A database whose names and titles hold escape sequences: the pointer
// names a parameter file with one (a page file name with one is refused);
// row and column titles and the page's name and department hold them, and
// so does the path of the directory, which the listing shows. VRT.TXT is a
// link to a file outside, which the export leaves alone.
TEST(HostileFiles, EscapeSequencesInNamesTitlesAndPagesShowAsCharacters) {
    WatchedDirectory dir("w" + SetTitle);
    const std::string parameterFile = "\x1b]0;o\x07.VRT";
    const std::string parameterShown = std::string(Escape) + "]0;o" + Bell;
    const std::string pageFile = "P.@#@";
    WriteFile(dir.work + "/vRT.dbs", parameterFile + "\r\n");
    WriteFile(dir.work + "/" + parameterFile,
              WatchedDirectory::ParameterText(pageFile, {"3", "12", "3", "12"},
                                              {SetTitle, ClearAll + EightBitControls, "\x07\x07\x07"},
                                              {SetTitle, ClearAll, EightBitControls}));
    // One page: control bytes among the cells, escapes in both fields.
    const std::string cells = "\x1b\x02\x07" "\x9b\x90\x02" "\x1b[2";
    std::string name = SetTitle + ClearAll;
    name.resize(25, ' ');
    std::string department = ClearAll + EightBitControls + SetTitle;
    department.resize(30, ' ');
    WriteFile(dir.work + "/" + pageFile, cells + name + department);
    ASSERT_EQ(symlink(dir.parent.File("victim.@#@").c_str(), (dir.work + "/VRT.TXT").c_str()), 0);
    const Snapshot parentBefore = TakeSnapshot(dir.parent.path());

    Session session(dir.work);
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(ThroughEveryScreen(session, seen));
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));

    EXPECT_NE(seen.menu.find("EDIT DATABASE " + parameterShown + ".VRT"), std::string::npos) << seen.menu;
    const std::string rowTitles[] = {SetTitleShown, ClearAllShown + EightBitShown, std::string(Bell) + Bell + Bell};
    const std::string fields[] = {SetTitleShown + ClearAllShown, ClearAllShown + EightBitShown + SetTitleShown};
    for (const std::string* grid : {&seen.editor, &seen.viewer}) {
        for (const std::string& shown : rowTitles) EXPECT_NE(grid->find(shown), std::string::npos) << shown;
        for (const std::string& shown : fields) EXPECT_NE(grid->find(shown), std::string::npos) << shown;
        EXPECT_NE(grid->find(ClearAllShown), std::string::npos) << "column title";
    }
    // The listing: the directory's path, and the parameter file's name as
    // stored with its part before the dot padded to 8.
    EXPECT_NE(seen.listing.find("/w" + SetTitleShown), std::string::npos) << seen.listing;
    EXPECT_NE(seen.listing.find(parameterShown + "  .VRT"), std::string::npos) << seen.listing;

    // The refused export sounds the one error tone.
    ExpectNothingEscaped(dir, parentBefore, session, {parameterFile, pageFile, "VRT.TXT", "vRT.dbs"}, 1);
    EXPECT_EQ(ReadFile(dir.work + "/" + pageFile), cells + name + department) << "showing a page changed it";
    EXPECT_NE(seen.exported.find("Cannot use VRT.TXT: a symbolic link"), std::string::npos) << seen.exported;
    EXPECT_EQ(TakeSnapshot(dir.work)["VRT.TXT"], "<link to " + dir.parent.File("victim.@#@") + ">");
}

// A row title and a column title of a megabyte each: only what fits left of
// the grid and in a column's block is drawn, without scrolling and at once.
TEST(HostileFiles, ATitleOfAMegabyteIsCutToItsPlace) {
    WatchedDirectory dir;
    // Glyphs that neither the menu's decoration nor any other screen uses.
    const std::string rowTitle(1 << 20, '\xdf');     // upper half block
    const std::string columnTitle(1 << 20, '\xde');  // right half block
    WriteFile(dir.work + "/vRT.dbs", "M.VRT\r\n");
    WriteFile(dir.work + "/M.VRT",
              WatchedDirectory::ParameterText("M.@#@", {"3", "8", "4", "4"}, {rowTitle, "R2", "R3"},
                                              {columnTitle, "B", "C", "D"}));
    const Snapshot parentBefore = TakeSnapshot(dir.parent.path());

    Session session(dir.work);
    Seen seen;
    ASSERT_NO_FATAL_FAILURE(ThroughEveryScreen(session, seen));
    ASSERT_NO_FATAL_FAILURE(ExitFromMenu(session));

    const struct {
        const char* screen;
        const std::string& shown;
        std::chrono::milliseconds took;
        const char* help;
    } grids[] = {
        {"editor", seen.editor, seen.editorTook, EditorHelp},
        {"viewer", seen.viewer, seen.viewerTook, ViewerHelp},
    };
    for (const auto& grid : grids) {
        SCOPED_TRACE(grid.screen);
        EXPECT_LT(grid.took, std::chrono::milliseconds(1500));
        // The help rows below the grid are drawn before the titles, in the
        // same frame: a title that wrapped would have scrolled them away.
        EXPECT_NE(grid.shown.find(grid.help), std::string::npos);
        // Seven cells left of the grid, a block of four: a glyph may go out
        // once with a count of repeats, never more often than its cells.
        EXPECT_GE(Count(grid.shown, "\u2580"), 1u);
        EXPECT_LE(Count(grid.shown, "\u2580"), 7u);
        EXPECT_GE(Count(grid.shown, "\u2590"), 1u);
        EXPECT_LE(Count(grid.shown, "\u2590"), 4u);
    }
    ExpectNothingEscaped(dir, parentBefore, session, {"M.@#@", "M.VRT", "VRT.TXT", "vRT.dbs"});
    // The export cuts the titles to their widths as well.
    const std::string exported = ReadFile(dir.work + "/VRT.TXT");
    EXPECT_EQ(Count(exported, "\xdf"), 8u);
    EXPECT_EQ(Count(exported, "\xde"), 4u);
}

}  // namespace
}  // namespace e2e
