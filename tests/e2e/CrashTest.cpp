// vrt killed with SIGKILL at random moments of a scripted run in a real
// terminal: cursor moves, marks, pages turned, inserted and deleted, names
// and departments typed, and databases created anew through the setup
// screens. After each kill the files must hold every change the terminal
// showed; the change the kill cut short may be there or not, and the
// pointer file and the parameter files must each be the old one or the new
// one, never a mix, as must the page file after an insertion or a deletion,
// which replace it whole (a deletion of the last page cuts it in place, which
// leaves it old or new as well). Only a change made in several writes may be
// found half done, and only as the order of its writes allows (a database
// created anew puts its empty page file in place first, then its parameter
// file, then the pointer file), and the next start puts the database it
// loads back to whole.
// The runs follow one another in one directory, each starting vrt on what
// the last kill left, so each also checks that what a kill left behind (a
// temporary file) is not taken for the file it was to replace.
//
// What the terminal showed is read from the tmux pane, which keeps the last
// screen of a killed program. Keys go to the grid one at a time, each once
// the screen shows the one before, so that a kill falls after a known key.
// The runs come from one seed, named in every failure:
// VRT_CRASH_SEED=n makes the same keys and picks the same steps to kill at,
// though the moment within the step still falls as it may.
//
// A second test inserts and deletes on a file of 100,000 pages, whose copy
// lasts long enough for kills and signals to land within it at chosen
// moments. A third overwrites that database through setup, killed by strace
// at each of the overwrite's renames and syncs in turn, and starts vrt again
// on what the kill left. A fourth makes F2 on it, and a Delete of the page
// F2 added, which change the file in place at its end, killed by strace at
// each of their writes, reservations, cuts and syncs: what vrt-data check
// says the next start will do must be what it does.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "StraceCalls.h"
#include "Tmux.h"

namespace e2e {
namespace {

constexpr int Runs = 30;
constexpr int LongestRun = 30;  // steps; the kill comes by then
// The chance of a kill at each step, higher at a step that changes files.
constexpr double KillChance = 0.06;
constexpr double CommitKillChance = 0.2;
// How long after the last key of a step starts on its way the kill comes at
// most: a change is on disk within a few milliseconds.
constexpr int LongestKillDelayMs = 25;
constexpr int LongestCommitKillDelayMs = 8;
constexpr int StepTimeoutMs = 4000;

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";
constexpr const char* NameLineHelp = "[Tab] or left/right arrow keys";
constexpr const char* DeleteQuestion = "Delete y/n ?";
constexpr const char* SetupMenu = "SETUP/CHOOSE DATABASES";
constexpr const char* NamePrompt = "for database parameters?";
constexpr const char* OverwriteQuestion = "OVERWRITE y/n";
constexpr const char* Warning = "Database structure and Row/Column LABELS";
constexpr const char* PointerFile = "vRT.dbs";
const std::vector<std::string> Databases{"A.VRT", "B.VRT"};
constexpr int NameWidth = 25;
constexpr int DepartmentWidth = 30;
constexpr char Marked = 2;
constexpr char Empty = 32;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// ---- the files as they must be ------------------------------------------------

struct Layout {
    int longestTitle = 1;  // as answered; the row titles take 3 columns more
    int columnWidth = 3;
    std::vector<std::string> rowTitles;
    std::vector<std::string> columnTitles;

    int Rows() const { return static_cast<int>(rowTitles.size()); }
    int Columns() const { return static_cast<int>(columnTitles.size()); }
    std::size_t RecordLength() const {
        return static_cast<std::size_t>(Rows() * Columns() + NameWidth + DepartmentWidth);
    }
};

std::string PageFileOf(const std::string& database) { return database.substr(0, database.size() - 4) + ".@#@"; }

std::string ParameterBytes(const std::string& database, const Layout& layout) {
    auto number = [](int value) { return " " + std::to_string(value) + " \r\n"; };
    std::string bytes = PageFileOf(database) + "\r\n" + number(layout.Rows()) + number(layout.longestTitle + 3) +
                        number(layout.Columns()) + number(layout.columnWidth);
    for (const std::string& title : layout.rowTitles) bytes += title + "\r\n";
    for (const std::string& title : layout.columnTitles) bytes += title + "\r\n";
    return bytes;
}

struct Files {
    std::string current;                                      // the database the pointer file names
    std::map<std::string, Layout> layouts;                    // the parameter files
    std::map<std::string, std::optional<std::string>> pages;  // the page files; none when missing
};

using Bytes = std::map<std::string, std::optional<std::string>>;

Bytes ExpectedBytes(const Files& files) {
    Bytes bytes{{PointerFile, files.current + "\r\n"}};
    for (const auto& [database, layout] : files.layouts) bytes[database] = ParameterBytes(database, layout);
    for (const auto& [database, pages] : files.pages) bytes[PageFileOf(database)] = pages;
    return bytes;
}

Bytes ActualBytes(const std::string& dir, const Bytes& names) {
    Bytes bytes;
    for (const auto& entry : names) {
        const std::string path = dir + "/" + entry.first;
        bytes[entry.first] = FileExists(path) ? std::optional<std::string>(ReadFile(path)) : std::nullopt;
    }
    return bytes;
}

// Bytes as C escapes, so that marks and zero bytes can be read in a failure.
std::string Visible(const std::optional<std::string>& bytes) {
    if (!bytes) return "(missing)";
    std::string text = "\"";
    for (unsigned char c : *bytes) {
        if (c >= 32 && c < 127 && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        }
    }
    return text + "\"";
}

std::string Differences(const Bytes& expected, const Bytes& actual) {
    std::string text;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        const std::optional<std::string> got = found == actual.end() ? std::nullopt : found->second;
        if (got != bytes) text += "  " + name + ": expected " + Visible(bytes) + "\n    got " + Visible(got) + "\n";
    }
    return text;
}

// ---- the page file --------------------------------------------------------------

std::string Fit(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

std::string Record(const std::string& file, const Layout& layout, long long n) {
    const std::size_t length = layout.RecordLength();
    const std::size_t at = static_cast<std::size_t>(n - 1) * length;
    std::string record = at < file.size() ? file.substr(at, length) : std::string();
    record.resize(length, '\0');
    return record;
}

void PadToRecords(std::string& file, const Layout& layout, long long records) {
    file.resize(std::max(file.size(), static_cast<std::size_t>(records) * layout.RecordLength()), '\0');
}

void PutRecord(std::string& file, const Layout& layout, long long n, const std::string& record) {
    PadToRecords(file, layout, n);
    file.replace(static_cast<std::size_t>(n - 1) * layout.RecordLength(), record.size(), record);
}

// Every change stores the page as the grid shows it: marked or empty cells,
// whatever bytes the record held.
std::string ShownCells(std::string record, const Layout& layout) {
    for (int i = 0; i < layout.Rows() * layout.Columns(); ++i) {
        char& cell = record[static_cast<std::size_t>(i)];
        cell = cell == Marked ? Marked : Empty;
    }
    return record;
}

// What typing text at the start of a field leaves: the old text moves right
// and falls off the end, zero bytes are edited as blanks, leading blanks go.
std::string TypedInFront(const std::string& text, const std::string& old, int width) {
    std::string field = (text + old).substr(0, static_cast<std::size_t>(width));
    for (char& c : field) c = c == '\0' ? ' ' : c;
    field.erase(0, field.find_first_not_of(' '));
    return Fit(field, width);
}

long long PageCount(const std::string& file, const Layout& layout) {
    return std::max<long long>(1, static_cast<long long>(file.size() / layout.RecordLength()));
}

// ---- the editor as the test follows it ----------------------------------------------

struct Editor {
    long long page = 1;
    long long pageCount = 1;
    int row = 1;
    int column = 1;
};

// How the test knows that the program has taken a step: the screen changed,
// or a text appeared on it, or went from it. A step of the grid waits too
// for the screen to settle, since the page indicator follows a frame later.
struct Sign {
    enum Kind { Changed, Appears, Gone } kind = Changed;
    std::string text;
    bool settles = false;
};

struct Input {
    bool literal = false;  // text typed as it stands, or a tmux key name
    std::string value;
};

struct Step {
    std::vector<Input> inputs;
    Sign sign;
};

// Files a kill may leave, and what the next start makes of them.
struct KillLeaves {
    std::string what;
    Files files;
    Files atNextStart;
};

// One change as the user makes it. Only its last step changes files: the
// screen shows that step's sign once the files are changed.
struct Action {
    std::string what;
    std::vector<Step> steps;
    Files after;
    // What a kill within the last step may leave besides the files before
    // and after: the parts of a change that takes more than one write.
    std::vector<KillLeaves> partial;
    Editor editorAfter;
    bool opensEditor = false;  // once taken, the editor's screen is checked against the files
    bool replacesPages = false;  // the page file is replaced whole, not written in place
};

Input Key(const std::string& name) { return {false, name}; }
Input Text(const std::string& text) { return {true, text}; }
Step GridKey(const std::string& name) { return {{Key(name)}, {Sign::Changed, "", true}}; }

// A file that a replacement cut off leaves behind.
bool IsTemporary(const std::string& name) {
    return name.rfind(".vrt-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
}

// Whether the process has ended: gone, or a zombie that its parent (the tmux
// server) has not collected yet.
bool Ended(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(in >> number >> name >> state) || state == "Z";
}

std::string RowsBelowTheFirst(const std::string& screen) { return screen.substr(screen.find('\n') + 1); }

bool Shows(const std::string& screen, const Sign& sign, const std::string& before) {
    switch (sign.kind) {
    case Sign::Changed: return screen != before;
    case Sign::Appears: return screen.find(sign.text) != std::string::npos;
    case Sign::Gone: return screen.find(sign.text) == std::string::npos;
    }
    return false;
}

// Reads the files that are replaced whole (the pointer and parameter files,
// and the page files when pages are inserted or deleted), again and again
// while a step is taken, as a crash at that moment would leave them: each
// must be the old one or the new one. A kill lands within a replacement of a
// fraction of a millisecond too seldom to find a file written in place; this
// finds it.
class ReplacementWatch {
public:
    ReplacementWatch(const std::string& dir, const Bytes& before, const Bytes& after, bool pagesReplaced) {
        for (const auto& [name, bytes] : after) {
            const std::string end = name.substr(name.size() - 4);
            const bool replaced = name == PointerFile || end == ".VRT" || (pagesReplaced && end == ".@#@");
            if (replaced && before.at(name) != bytes) watched_.push_back({dir + "/" + name, before.at(name), bytes});
        }
        if (!watched_.empty()) thread_ = std::thread([this] { Watch(); });
    }
    ~ReplacementWatch() { Finish(); }
    ReplacementWatch(const ReplacementWatch&) = delete;
    ReplacementWatch& operator=(const ReplacementWatch&) = delete;

    // Stops watching; what was read that is neither old nor new, if anything.
    std::string Finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return mixed_;
    }

private:
    struct Watched {
        std::string path;
        std::optional<std::string> before, after;
    };
    void Watch() {
        while (!stop_ && mixed_.empty()) {
            for (const Watched& file : watched_) {
                const std::optional<std::string> read =
                    FileExists(file.path) ? std::optional<std::string>(ReadFile(file.path)) : std::nullopt;
                if (read != file.before && read != file.after) {
                    mixed_ = file.path + " read " + Visible(read) + " between " + Visible(file.before) + " and " +
                             Visible(file.after);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    std::vector<Watched> watched_;
    std::atomic<bool> stop_{false};
    std::string mixed_;
    std::thread thread_;
};

// ---- the runs -----------------------------------------------------------------

class CrashRuns {
public:
    explicit CrashRuns(unsigned seed) : random_(seed) {}

    void WriteFirstFiles() {
        files_.current = Databases[0];
        for (const std::string& database : Databases) files_.layouts[database] = RandomLayout();
        std::string pages;
        const Layout& first = files_.layouts[Databases[0]];
        for (int n = 1; n <= 3; ++n) {
            std::string record;
            for (int i = 0; i < first.Rows() * first.Columns(); ++i) record += Chance(0.4) ? Marked : Empty;
            record += Fit(RandomWord(6), NameWidth) + Fit(RandomWord(8), DepartmentWidth);
            pages += record;
        }
        files_.pages[Databases[0]] = pages;
        files_.pages[Databases[1]] = std::nullopt;
        for (const auto& [name, bytes] : ExpectedBytes(files_)) {
            if (bytes) WriteFile(dir_.File(name), *bytes);
        }
    }

    // One run: vrt started on the files, steps until the kill, the files checked.
    void Run() {
        Tmux tmux;
        tmux_ = &tmux;
        tmux.Start("cd " + Quoted(dir_.path()) + " && exec " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt, StepTimeoutMs)) << tmux.Screen();
        ASSERT_TRUE(tmux.WaitFor("EDIT DATABASE " + files_.current, StepTimeoutMs))
            << "the database the pointer file names\n"
            << tmux.Screen();
        // A mark, a name line or a deletion of the last page whose entry
        // reached the journal before the kill is made by this start.
        if (mayBeFinished_) {
            const Bytes finished = ExpectedBytes(*mayBeFinished_);
            if (ActualBytes(dir_.path(), finished) == finished) files_ = *mayBeFinished_;
            mayBeFinished_.reset();
        }
        screen_ = tmux.Screen();
        pid_ = tmux.PanePid();
        inEditor_ = false;
        setupStage_ = 0;
        for (int step = 0;;) {
            const Action action = NextAction();
            const bool changes = ExpectedBytes(action.after) != ExpectedBytes(files_);
            for (std::size_t i = 0; i < action.steps.size(); ++i, ++step) {
                const bool commit = changes && i + 1 == action.steps.size();
                if (step == LongestRun || Chance(commit ? CommitKillChance : KillChance)) {
                    KillDuring(action, i, commit);
                    return;
                }
                ASSERT_NO_FATAL_FAILURE(Take(action, i)) << action.what;
            }
            const Bytes expected = ExpectedBytes(action.after);
            const Bytes actual = ActualBytes(dir_.path(), expected);
            ASSERT_TRUE(actual == expected) << action.what << " is shown but the files differ:\n"
                                            << Differences(expected, actual) << screen_;
            files_ = action.after;
            editor_ = action.editorAfter;
            if (action.opensEditor) {
                ASSERT_NO_FATAL_FAILURE(CheckEditorOpened());
            }
        }
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::string RandomWord(int longest) {
        std::string word;
        for (int i = Between(1, longest); i > 0; --i) {
            word += static_cast<char>(Chance(0.5) ? Between('a', 'z') : Between('A', 'Z'));
        }
        return word;
    }

    Layout RandomLayout() {
        Layout layout;
        layout.longestTitle = Between(2, 5);
        layout.columnWidth = Between(3, 6);
        for (int row = Between(1, 4); row > 0; --row) layout.rowTitles.push_back(RandomWord(layout.longestTitle));
        for (int column = Between(1, 5); column > 0; --column) {
            layout.columnTitles.push_back(RandomWord(layout.columnWidth - 1));
        }
        return layout;
    }

    const Layout& CurrentLayout() const { return files_.layouts.at(files_.current); }
    std::string& CurrentPages(Files& files) const { return *files.pages.at(files.current); }

    // ---- choosing the next action ----

    Action NextAction() {
        if (!inEditor_) {
            switch (setupStage_) {
            case 1: setupStage_ = 2; return ChooseSetup();
            case 2: setupStage_ = 3; return CreateAnew();
            case 3: setupStage_ = 0; return AnswerQuestions();
            default: inEditor_ = true; return OpenEditor();
            }
        }
        for (;;) {
            const int choice = Between(0, 99);
            if (choice < 30) return ToggleMark();
            if (choice < 55) {
                if (std::optional<Action> move = MoveCursor()) return *move;
                continue;
            }
            if (choice < 63) {
                if (std::optional<Action> turn = TurnPage()) return *turn;
                continue;
            }
            if (choice < 73) return InsertPage();
            if (choice < 83) return DeletePage();
            if (choice < 93) return EditName();
            return LeaveForSetup();
        }
    }

    Action Unchanged(const std::string& what) {
        Action action;
        action.what = what;
        action.after = files_;
        action.editorAfter = editor_;
        return action;
    }

    // Choosing 2 in the menu opens the page file, creating it when missing.
    Action OpenEditor() {
        Action action = Unchanged("open the editor");
        action.steps.push_back({{Key("2")}, {Sign::Appears, EditorHelp, true}});
        if (!action.after.pages[files_.current]) action.after.pages[files_.current] = "";
        action.editorAfter = Editor{};
        action.editorAfter.pageCount = PageCount(*action.after.pages[files_.current], CurrentLayout());
        action.opensEditor = true;
        return action;
    }

    std::optional<Action> MoveCursor() {
        const Layout& layout = CurrentLayout();
        struct Move {
            const char* key;
            int rows, columns;
        } moves[] = {{"Up", -1, 0}, {"Down", 1, 0}, {"Left", 0, -1}, {"Right", 0, 1}};
        const Move& move = moves[Between(0, 3)];
        Action action = Unchanged(std::string("move ") + move.key);
        action.editorAfter.row += move.rows;
        action.editorAfter.column += move.columns;
        // A move against the edge shows nothing, so there would be nothing to wait for.
        if (action.editorAfter.row < 1 || action.editorAfter.row > layout.Rows() || action.editorAfter.column < 1 ||
            action.editorAfter.column > layout.Columns()) {
            return std::nullopt;
        }
        action.steps.push_back(GridKey(move.key));
        return action;
    }

    std::optional<Action> TurnPage() {
        const bool down = Chance(0.5);
        Action action = Unchanged(down ? "page down" : "page up");
        action.editorAfter.page += down ? 1 : -1;
        if (action.editorAfter.page < 1 || action.editorAfter.page > editor_.pageCount) return std::nullopt;
        action.steps.push_back(GridKey(down ? "NPage" : "PPage"));
        return action;
    }

    Action ToggleMark() {
        const Layout& layout = CurrentLayout();
        Action action = Unchanged("toggle the mark at row " + std::to_string(editor_.row) + ", column " +
                                  std::to_string(editor_.column) + " of page " + std::to_string(editor_.page));
        action.steps.push_back(GridKey("Enter"));
        std::string& pages = CurrentPages(action.after);
        std::string record = ShownCells(Record(pages, layout, editor_.page), layout);
        char& cell = record[static_cast<std::size_t>((editor_.row - 1) * layout.Columns() + editor_.column - 1)];
        cell = cell == Marked ? Empty : Marked;
        PutRecord(pages, layout, editor_.page, record);
        return action;
    }

    // The page file is replaced by the pages counted with a blank page put in
    // before the current one (a page counted but not in the file comes in as
    // zero bytes).
    Action InsertPage() {
        const Layout& layout = CurrentLayout();
        Action action = Unchanged("insert before page " + std::to_string(editor_.page));
        action.steps.push_back(GridKey("IC"));
        action.replacesPages = true;
        std::string& pages = CurrentPages(action.after);
        PadToRecords(pages, layout, editor_.pageCount);
        pages.resize(static_cast<std::size_t>(editor_.pageCount) * layout.RecordLength());
        const std::string blank = std::string(static_cast<std::size_t>(layout.Rows() * layout.Columns()), Empty) +
                                  std::string(NameWidth + DepartmentWidth, ' ');
        pages.insert(static_cast<std::size_t>(editor_.page - 1) * layout.RecordLength(), blank);
        action.editorAfter.pageCount += 1;
        return action;
    }

    // Only an answer starting with y deletes: the page file is replaced by
    // one a record shorter, or cut a record shorter when the page is the
    // last. The one page of an empty file is deleted without a write.
    Action DeletePage() {
        const Layout& layout = CurrentLayout();
        const bool yes = Chance(0.75);
        Action action =
            Unchanged(std::string("delete page ") + std::to_string(editor_.page) + (yes ? "" : ", answered n"));
        action.steps.push_back({{Key("DC")}, {Sign::Appears, DeleteQuestion}});
        action.steps.push_back({{Text(yes ? "y" : "n"), Key("Enter")}, {Sign::Gone, DeleteQuestion, true}});
        if (!yes) return action;
        action.replacesPages = true;
        std::string& pages = CurrentPages(action.after);
        const std::size_t at = static_cast<std::size_t>(editor_.page - 1) * layout.RecordLength();
        if (at < pages.size()) pages.erase(at, layout.RecordLength());
        action.editorAfter.pageCount = PageCount(pages, layout);
        action.editorAfter.page = std::min(editor_.page, action.editorAfter.pageCount);
        return action;
    }

    // The texts typed are on the page once the line is left: until then
    // they are being typed, like any line, and a kill loses them.
    Action EditName() {
        const Layout& layout = CurrentLayout();
        const std::string name = RandomWord(6);
        const std::string department = RandomWord(6);
        Action action = Unchanged("type " + name + " and " + department + " on page " + std::to_string(editor_.page));
        action.steps.push_back({{Key("Tab")}, {Sign::Appears, NameLineHelp}});
        action.steps.push_back({{Text(name), Key("Tab"), Text(department)}, {Sign::Appears, department}});
        action.steps.push_back({{Key("Enter")}, {Sign::Gone, NameLineHelp, true}});
        std::string& pages = CurrentPages(action.after);
        std::string record = ShownCells(Record(pages, layout, editor_.page), layout);
        const std::size_t cells = static_cast<std::size_t>(layout.Rows() * layout.Columns());
        const std::string named = TypedInFront(name, record.substr(cells, NameWidth), NameWidth) +
                                  TypedInFront(department, record.substr(cells + NameWidth), DepartmentWidth);
        PutRecord(pages, layout, editor_.page, record.substr(0, cells) + named);
        return action;
    }

    // Esc to the menu; setup comes next.
    Action LeaveForSetup() {
        Action action = Unchanged("leave the editor");
        action.steps.push_back({{Key("Escape")}, {Sign::Appears, MenuPrompt}});
        inEditor_ = false;
        setupStage_ = 1;
        return action;
    }

    // Choosing 1 in the menu opens the page file too.
    Action ChooseSetup() {
        Action action = Unchanged("choose setup");
        action.steps.push_back({{Key("1")}, {Sign::Appears, SetupMenu}});
        if (!action.after.pages[files_.current]) action.after.pages[files_.current] = "";
        return action;
    }

    // The name typed, OVERWRITE answered y: nothing is written until the
    // last title.
    Action CreateAnew() {
        creating_ = Databases[static_cast<std::size_t>(Between(0, 1))];
        std::string typed = creating_;
        if (Chance(0.5)) typed[0] = static_cast<char>(typed[0] - 'A' + 'a');
        Action action = Unchanged("create " + creating_ + " anew");
        action.steps.push_back({{Key("2")}, {Sign::Appears, NamePrompt}});
        action.steps.push_back({{Text(typed), Key("Enter")}, {Sign::Appears, OverwriteQuestion}});
        action.steps.push_back({{Text("y"), Key("Enter")}, {Sign::Appears, Warning}});
        return action;
    }

    // The sizes and titles. After the last the old pages go aside, an empty
    // page file takes their place, then the parameter file and last the
    // pointer file are replaced.
    Action AnswerQuestions() {
        const Layout layout = RandomLayout();
        Action action = Unchanged("answer the questions for " + creating_);
        std::vector<std::pair<std::string, std::string>> answers{
            {std::to_string(layout.Rows()), "Enter length of longest title in Rows"},
            {std::to_string(layout.longestTitle), "Enter number of Columns"},
            {std::to_string(layout.Columns()), "Enter width of each column?"},
            {std::to_string(layout.columnWidth), "Enter Title of Row 1"},
        };
        for (int row = 1; row <= layout.Rows(); ++row) {
            answers.push_back(
                {layout.rowTitles[static_cast<std::size_t>(row - 1)],
                 row < layout.Rows() ? "Enter Title of Row " + std::to_string(row + 1) : "Enter Title of Column 1"});
        }
        for (int column = 1; column <= layout.Columns(); ++column) {
            answers.push_back(
                {layout.columnTitles[static_cast<std::size_t>(column - 1)],
                 column < layout.Columns() ? "Enter Title of Column " + std::to_string(column + 1) : MenuPrompt});
        }
        for (const auto& [answer, next] : answers) {
            action.steps.push_back({{Text(answer), Key("Enter")}, {Sign::Appears, next}});
        }
        Files setAside = files_;
        setAside.pages[creating_] = std::nullopt;
        Files emptyPages = files_;
        emptyPages.pages[creating_] = "";
        Files newLayout = emptyPages;
        newLayout.layouts[creating_] = layout;
        // The next start, on the database being overwritten, puts the old
        // pages back while the old parameter file stands.
        const bool loaded = creating_ == files_.current;
        action.partial = {{"the old pages set aside", setAside, loaded ? files_ : setAside},
                          {"the empty page file in place", emptyPages, loaded ? files_ : emptyPages},
                          {"the parameter file replaced, the pointer file not yet", newLayout, newLayout}};
        action.after = newLayout;
        action.after.current = creating_;
        return action;
    }

    // ---- taking steps and killing ----

    void Send(const Step& step) {
        for (const Input& input : step.inputs) {
            if (input.literal) {
                tmux_->SendText(input.value);
            } else {
                tmux_->SendKey(input.value);
            }
        }
    }

    // Rows 2 to 25 of the killed program's last screen, once tmux has read
    // all it wrote. tmux marks the pane dead by scrolling it up one row and
    // saying so on the last; it may not have done so yet, and tmux 3.3 at
    // times never does, leaving the killed program uncollected.
    void LastScreen(std::string& shown) {
        for (int waited = 0; !Ended(pid_); waited += 5) {
            ASSERT_LT(waited, StepTimeoutMs) << "the program outlived SIGKILL";
            SleepMs(5);
        }
        auto programRows = [this] {
            std::vector<std::string> lines = tmux_->Lines();
            lines.resize(25);
            if (lines.back().rfind("Pane is dead", 0) == 0) {
                lines.pop_back();
            } else {
                lines.erase(lines.begin());
            }
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            return text;
        };
        shown = programRows();
        for (int i = 0; i < 100; ++i) {
            SleepMs(30);
            std::string again = programRows();
            if (again == shown) return;
            shown = std::move(again);
        }
    }

    // Sends the step and waits for its sign, watching the files it may replace.
    void Take(const Action& action, std::size_t stepIndex) {
        Tmux& tmux = *tmux_;
        const Step& step = action.steps[stepIndex];
        const std::string before = screen_;
        ReplacementWatch watch(dir_.path(), ExpectedBytes(files_), ExpectedBytes(action.after), action.replacesPages);
        Send(step);
        for (int waited = 0;; waited += 5) {
            screen_ = tmux.Screen();
            if (Shows(screen_, step.sign, before)) break;
            ASSERT_LT(waited, StepTimeoutMs) << "the step was not taken:\n" << screen_;
            SleepMs(5);
        }
        const std::string mixed = watch.Finish();
        ASSERT_EQ(mixed, "") << "while taking step " << stepIndex + 1 << " of " << action.what;
        if (!step.sign.settles) return;
        for (int i = 0; i < 100; ++i) {
            SleepMs(25);
            std::string again = tmux.Screen();
            if (again == screen_) return;
            screen_ = std::move(again);
        }
    }

    void KillDuring(const Action& action, std::size_t stepIndex, bool commit) {
        const Step& step = action.steps[stepIndex];
        const std::string before = screen_;
        ReplacementWatch watch(dir_.path(), ExpectedBytes(files_), ExpectedBytes(action.after), action.replacesPages);
        // The kill is timed from before the last key is sent, since sending
        // it through tmux takes about as long as a change.
        Step allButLast = step;
        allButLast.inputs.pop_back();
        Send(allButLast);
        const int delayUs = Between(0, 1000 * (commit ? LongestCommitKillDelayMs : LongestKillDelayMs));
        std::thread killer([pid = pid_, delayUs] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            kill(pid, SIGKILL);
        });
        Send({{step.inputs.back()}, step.sign});
        killer.join();
        std::string shown;
        ASSERT_NO_FATAL_FAILURE(LastScreen(shown));
        const std::string mixed = watch.Finish();
        ASSERT_EQ(mixed, "") << "while killing step " << stepIndex + 1 << " of " << action.what;

        // The files before the action, and after it once its last step is sent.
        std::vector<KillLeaves> allowed{{"as before", files_, files_}};
        const bool shownDone = commit && Shows(shown, step.sign, RowsBelowTheFirst(before));
        if (shownDone) allowed.clear();
        if (commit) allowed.push_back({"as after", action.after, action.after});
        if (commit && !shownDone) {
            for (const KillLeaves& partial : action.partial) allowed.push_back(partial);
        }
        std::string report;
        for (const KillLeaves& outcome : allowed) {
            const Bytes expected = ExpectedBytes(outcome.files);
            const Bytes actual = ActualBytes(dir_.path(), expected);
            if (actual == expected) {
                files_ = outcome.files;
                ASSERT_NO_FATAL_FAILURE(CheckDirectory());
                files_ = outcome.atNextStart;
                if (commit && &outcome == &allowed.front() && !shownDone) mayBeFinished_ = action.after;
                return;
            }
            report += outcome.what + ":\n" + Differences(expected, actual);
        }
        FAIL() << "killed during " << action.what << " (step " << stepIndex + 1 << " of " << action.steps.size()
               << (shownDone ? ", shown done" : "") << "); the files are none of what may be:\n"
               << report << "the screen at the kill:\n"
               << shown;
    }

    // Nothing but the database files, their journals, and temporary files
    // that a kill left behind: a pointer file spelled otherwise would be
    // taken first.
    void CheckDirectory() {
        Bytes expected = ExpectedBytes(files_);
        for (const std::string& database : Databases) expected[database.substr(0, database.size() - 4) + ".JNL"];
        for (const std::string& name : ListDirectory(dir_.path())) {
            EXPECT_TRUE(IsTemporary(name) || expected.count(name) != 0) << "unexpected file " << name;
        }
    }

    // The editor shows the layout the parameter file holds and the page count
    // its page file gives.
    void CheckEditorOpened() {
        const Layout& layout = CurrentLayout();
        std::vector<std::string> lines = tmux_->Lines();
        lines.resize(25);
        for (int row = 1; row <= layout.Rows(); ++row) {
            EXPECT_EQ(
                lines[static_cast<std::size_t>(row)].rfind(layout.rowTitles[static_cast<std::size_t>(row - 1)], 0), 0u)
                << "row title " << row << "\n"
                << screen_;
        }
        EXPECT_EQ(lines[23].rfind("Record 1 of " + std::to_string(editor_.pageCount) + " ", 0), 0u) << screen_;
    }

    std::mt19937 random_;
    TempDir dir_;
    Files files_;
    Editor editor_;
    Tmux* tmux_ = nullptr;
    pid_t pid_ = 0;  // the program in the pane
    std::string screen_;
    bool inEditor_ = false;
    int setupStage_ = 0;    // 1 to 3: the setup actions still to come, in turn
    std::string creating_;  // the database being created anew
    std::optional<Files> mayBeFinished_;  // what the next start may make of a change the kill cut off
};

TEST(Crash, KilledAtRandomMomentsTheFilesHoldWhatWasShownAndNoFileIsHalfReplaced) {
    const char* given = std::getenv("VRT_CRASH_SEED");
    const unsigned seed =
        given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("VRT_CRASH_SEED=" + std::to_string(seed));
    CrashRuns runs(seed);
    runs.WriteFirstFiles();
    for (int run = 1; run <= Runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        runs.Run();
        // The later runs would start from files that are not known.
        if (HasFailure()) break;
    }
}

// ---- Insert and Delete on a large file ------------------------------------------

// 17 rows of 100 columns: 1,755 bytes a page, 175 MB for 100,000 pages.
constexpr long long LargePageCount = 100000;
constexpr const char* LargeDatabase = "L.VRT";
constexpr int LargeStartTimeoutMs = 10000;
constexpr int LargeWriteTimeoutMs = 30000;

Layout LargeLayout() {
    Layout layout;
    layout.longestTitle = 3;
    layout.columnWidth = 3;
    for (int row = 1; row <= 17; ++row) layout.rowTitles.push_back("R" + std::to_string(row));
    layout.columnTitles.assign(100, "C");
    return layout;
}

// Page id: marks in one of seven patterns and a name of its own, so that a
// page doubled or lost shows. Id 0 is the blank page Insert puts in; -1 a
// record of zeros, as a reservation leaves it.
std::string LargePage(long long id, const Layout& layout) {
    const std::size_t cells = static_cast<std::size_t>(layout.Rows() * layout.Columns());
    if (id < 0) return std::string(layout.RecordLength(), '\0');
    if (id == 0) return std::string(cells, Empty) + std::string(NameWidth + DepartmentWidth, ' ');
    std::string record(cells, Empty);
    for (std::size_t i = static_cast<std::size_t>(id % 7); i < cells; i += 7) record[i] = Marked;
    return record + Fit("Page " + std::to_string(id), NameWidth) +
           Fit("Ward " + std::to_string(id % 13), DepartmentWidth);
}

std::string LargePages(const std::vector<long long>& ids, const Layout& layout) {
    std::string bytes;
    bytes.reserve(ids.size() * layout.RecordLength());
    for (long long id : ids) bytes += LargePage(id, layout);
    return bytes;
}

// The name a record holds, for a failure.
std::string NameIn(const std::string& record, const Layout& layout) {
    std::string name = record.substr(static_cast<std::size_t>(layout.Rows() * layout.Columns()), NameWidth);
    name.erase(name.find_last_not_of(' ') + 1);
    return name.empty() ? "a blank page" : "\"" + name + "\"";
}

// "" when the file holds the pages ids in that order, else where it first
// differs.
std::string Mismatch(const std::string& file, const std::vector<long long>& ids, const Layout& layout) {
    const std::size_t length = layout.RecordLength();
    for (std::size_t k = 0; k < ids.size() && (k + 1) * length <= file.size(); ++k) {
        const std::string expected = LargePage(ids[k], layout);
        if (file.compare(k * length, length, expected) != 0) {
            return "record " + std::to_string(k + 1) + " holds " + NameIn(file.substr(k * length, length), layout) +
                   " for " + NameIn(expected, layout);
        }
    }
    if (file.size() != ids.size() * length) {
        return std::to_string(file.size()) + " bytes for " + std::to_string(ids.size()) + " pages";
    }
    return "";
}

// The bytes the process has written so far, as the kernel counts them.
long long BytesWritten(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; in >> key;) {
        long long value = 0;
        in >> value;
        if (key == "wchar:") return value;
    }
    return -1;
}

// Whether a SIGTERM sent to the process waits to be taken.
bool TermPending(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

ino_t Inode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// An insertion or a deletion at page 1 cut off by SIGKILL, or by two
// SIGTERMs (the second sent once the first is taken), once it has written a
// share of the bytes that a whole one writes, or at once when a new page
// file has taken the old one's name.
struct Cut {
    bool insert;
    double written;
    bool renamed;
    bool twoTerms;
};

const Cut LargeCuts[] = {
    {true, 0.05, false, false},  {true, 0.35, false, false},  {true, 0.65, false, false},
    {true, 0.95, false, false},  {true, 0, true, false},       {true, 0.3, false, true},
    {true, 0.8, false, true},    {false, 0.05, false, false}, {false, 0.35, false, false},
    {false, 0.65, false, false}, {false, 0.95, false, false}, {false, 0, true, false},
    {false, 0.3, false, true},   {false, 0.8, false, true},
};

// A database of LargePageCount pages in a directory of its own, and the
// pages its page file holds, in order, as the changes leave it.
class LargeRuns {
public:
    LargeRuns() : layout_(LargeLayout()) {
        for (long long id = 1; id <= LargePageCount; ++id) ids_.push_back(id);
        WriteFile(dir_.File(PointerFile), std::string(LargeDatabase) + "\r\n");
        WriteFile(dir_.File(LargeDatabase), ParameterBytes(LargeDatabase, layout_));
        WriteFile(PagePath(), LargePages(ids_, layout_));
    }

    // vrt started anew shows the count the file gives: a temporary file that
    // a cut left is not taken for the page file.
    void OpenEditor(Tmux& tmux) {
        tmux.Start("cd " + Quoted(dir_.path()) + " && exec " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt, LargeStartTimeoutMs)) << tmux.Screen();
        tmux.SendKey("2");
        ASSERT_TRUE(tmux.WaitFor(Count(ids_.size()), LargeStartTimeoutMs)) << tmux.Screen();
    }

    // The change made whole, until the screen shows the new count: the file
    // is the new one, and the bytes it took are what the cuts are placed by.
    void Measure(bool insert) {
        SCOPED_TRACE(insert ? "Insert" : "Delete");
        const std::vector<long long> after = After(insert);
        Tmux tmux;
        ASSERT_NO_FATAL_FAILURE(OpenEditor(tmux));
        const pid_t pid = tmux.PanePid();
        long long before = 0;
        ASSERT_NO_FATAL_FAILURE(StartChange(tmux, pid, insert, before));
        ASSERT_TRUE(tmux.WaitFor(Count(after.size()), LargeWriteTimeoutMs)) << tmux.Screen();
        (insert ? insertBytes_ : deleteBytes_) = BytesWritten(pid) - before;
        ASSERT_EQ(Mismatch(ReadFile(PagePath()), after, layout_), "") << "the change shown is not the file";
        ids_ = after;
    }

    void Take(const Cut& cut) {
        const std::string moment =
            cut.renamed ? "as the new file takes the name" : "at " + std::to_string(cut.written) + " of its bytes";
        SCOPED_TRACE(std::string(cut.insert ? "Insert" : "Delete") + " cut " + moment + " by " +
                     (cut.twoTerms ? "two SIGTERMs" : "SIGKILL"));
        const std::vector<long long> after = After(cut.insert);
        {
            Tmux tmux;
            ASSERT_NO_FATAL_FAILURE(OpenEditor(tmux));
            RemoveTemporaryFiles();
            const pid_t pid = tmux.PanePid();
            const ino_t oldFile = Inode(PagePath());
            long long before = 0;
            ASSERT_NO_FATAL_FAILURE(StartChange(tmux, pid, cut.insert, before));
            const auto share = static_cast<long long>(
                cut.written * static_cast<double>(cut.insert ? insertBytes_ : deleteBytes_));
            auto due = [&] { return cut.renamed ? Inode(PagePath()) != oldFile : BytesWritten(pid) - before >= share; };
            ASSERT_NO_FATAL_FAILURE(CutOff(pid, due, cut.twoTerms));
        }
        const std::string file = ReadFile(PagePath());
        const std::string asBefore = Mismatch(file, ids_, layout_);
        const std::string asAfter = Mismatch(file, after, layout_);
        ASSERT_TRUE(asBefore.empty() || asAfter.empty())
            << "the page file is neither the old one (" << asBefore << ") nor the new one (" << asAfter << ")";
        if (cut.renamed) {
            EXPECT_EQ(asAfter, "") << "the file that took the name is not the whole new one";
        }
        bool temporary = false;
        for (const std::string& name : ListDirectory(dir_.path())) {
            temporary = temporary || IsTemporary(name);
            const bool database =
                name == PointerFile || name == LargeDatabase || name == PageFileOf(LargeDatabase) || name == "L.JNL";
            EXPECT_TRUE(IsTemporary(name) || database) << "unexpected file " << name;
        }
        if (asBefore.empty() && temporary) ++(cut.insert ? insertsCutWithin : deletesCutWithin);
        if (asAfter.empty()) ids_ = after;
    }

    // The cuts that left the old file and the new one unfinished beside it.
    int insertsCutWithin = 0;
    int deletesCutWithin = 0;

private:
    std::string PagePath() const { return dir_.File(PageFileOf(LargeDatabase)); }
    static std::string Count(std::size_t pages) { return "Record 1 of " + std::to_string(pages) + " "; }

    // The pages once page 1 is inserted or deleted.
    std::vector<long long> After(bool insert) const {
        std::vector<long long> after = ids_;
        if (insert) {
            after.insert(after.begin(), 0);
        } else {
            after.erase(after.begin());
        }
        return after;
    }

    void RemoveTemporaryFiles() {
        for (const std::string& name : ListDirectory(dir_.path())) {
            if (IsTemporary(name)) std::remove(dir_.File(name).c_str());
        }
    }

    // Up to the last key of the change, which goes once the count of the
    // bytes written so far is in before.
    void StartChange(Tmux& tmux, pid_t pid, bool insert, long long& before) {
        if (!insert) {
            tmux.SendKey("DC");
            ASSERT_TRUE(tmux.WaitFor(DeleteQuestion)) << tmux.Screen();
            tmux.SendText("y");
        }
        before = BytesWritten(pid);
        ASSERT_GE(before, 0) << "no count of the bytes the program writes in /proc";
        tmux.SendKey(insert ? "IC" : "Enter");
    }

    // Sends the signals once due, and waits for the program to end.
    void CutOff(pid_t pid, const std::function<bool()>& due, bool twoTerms) {
        for (int polls = 0; !due(); ++polls) {
            ASSERT_FALSE(Ended(pid)) << "the program ended before the moment came";
            ASSERT_LT(polls, LargeWriteTimeoutMs * 10) << "the moment never came";
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (twoTerms) {
            kill(pid, SIGTERM);
            while (TermPending(pid) && !Ended(pid)) std::this_thread::sleep_for(std::chrono::microseconds(100));
            kill(pid, SIGTERM);
        } else {
            kill(pid, SIGKILL);
        }
        for (int waited = 0; !Ended(pid); waited += 5) {
            ASSERT_LT(waited, StepTimeoutMs) << "the program outlived the signal";
            SleepMs(5);
        }
    }

    TempDir dir_;
    Layout layout_;
    std::vector<long long> ids_;  // the pages in the file, in order
    long long insertBytes_ = 0;   // what a whole change writes, terminal output with it
    long long deleteBytes_ = 0;
};

TEST(Crash, InsertAndDeleteOnAHundredThousandPagesCutOffLeaveTheOldFileOrTheNewOne) {
    LargeRuns runs;
    ASSERT_NO_FATAL_FAILURE(runs.Measure(true));
    ASSERT_NO_FATAL_FAILURE(runs.Measure(false));
    for (const Cut& cut : LargeCuts) {
        runs.Take(cut);
        if (HasFatalFailure()) return;
    }
    Tmux tmux;
    ASSERT_NO_FATAL_FAILURE(runs.OpenEditor(tmux));
    // Cuts that all came after the rename would have shown nothing.
    EXPECT_GT(runs.insertsCutWithin, 0) << "no cut landed within an insertion's write";
    EXPECT_GT(runs.deletesCutWithin, 0) << "no cut landed within a deletion's write";
}


// ---- Setup's overwrite of the large database, killed at each rename and sync --

constexpr const char* OverwriteTraced = "/^(rename|renameat|renameat2|fsync|fdatasync)$";
// The database setup makes in its place: one row, one column.
constexpr const char* OverwrittenParameters = "L.@#@\r\n 1 \r\n 6 \r\n 1 \r\n 3 \r\nR\r\nC\r\n";

class OverwriteKills {
public:
    OverwriteKills() : layout_(LargeLayout()) {
        std::vector<long long> ids;
        for (long long id = 1; id <= LargePageCount; ++id) ids.push_back(id);
        oldPages_ = LargePages(ids, layout_);
        oldParameters_ = ParameterBytes(LargeDatabase, layout_);
    }

    // The old database, and nothing else but the pointer file.
    void WriteOldDatabase() {
        for (const std::string& name : ListDirectory(dir_.path())) std::remove(dir_.File(name).c_str());
        WriteFile(dir_.File(PointerFile), std::string(LargeDatabase) + "\r\n");
        WriteFile(dir_.File(LargeDatabase), oldParameters_);
        WriteFile(PagePath(), oldPages_);
    }

    // Setup's overwrite in vrt under strace, which kills it at call kill or,
    // without one, lets it end; the calls strace saw after the last title,
    // up to the kill.
    void Overwrite(const std::optional<TracedCall>& kill, std::vector<TracedCall>& calls) {
        const std::string log = dir_.path() + ".strace";
        std::string command = "cd " + Quoted(dir_.path()) + " && exec strace -f -q -o " + Quoted(log) +
                              " -e trace=" + Quoted(OverwriteTraced);
        if (kill) command += " -e inject=" + kill->name + ":signal=SIGKILL:when=" + std::to_string(kill->n);
        Tmux tmux;
        tmux.Start(command + " " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt, LargeStartTimeoutMs)) << tmux.Screen();
        tmux.SendKey("1");
        ASSERT_TRUE(tmux.WaitFor(SetupMenu)) << tmux.Screen();
        tmux.SendKey("2");
        const std::pair<const char*, const char*> answers[] = {
            {NamePrompt, "l.vrt"},
            {OverwriteQuestion, "y"},
            {"Enter number of Rows (1 to 17)?", "1"},
            {"Enter length of longest title in Rows ( <41 )?", "3"},
            {"Enter number of Columns (1 to 100)?", "1"},
            {"Enter width of each column?", "3"},
            {"Enter Title of Row 1", "R"},
        };
        for (const auto& [prompt, answer] : answers) {
            ASSERT_TRUE(tmux.WaitFor(prompt)) << prompt << "\n" << tmux.Screen();
            tmux.SendText(answer);
            tmux.SendKey("Enter");
        }
        ASSERT_TRUE(tmux.WaitFor("Enter Title of Column 1")) << tmux.Screen();
        tmux.SendText("C");
        const std::size_t before = TracedCalls(ReadFile(log)).size();
        tmux.SendKey("Enter");
        if (kill) {
            ASSERT_TRUE(tmux.WaitForExit(StepTimeoutMs)) << "not killed\n" << tmux.Screen();
        } else {
            ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
            tmux.SendKey("4");
            ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
        }
        calls = TracedCalls(ReadFile(log));
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
        std::remove(log.c_str());
    }

    // vrt started again on what the kill left, which it puts right before
    // its first screen.
    void Restart() {
        Tmux tmux;
        tmux.Start("cd " + Quoted(dir_.path()) + " && exec " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt, LargeStartTimeoutMs)) << tmux.Screen();
        tmux.SendKey("4");
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    }

    // The kind of the journal's last entry, as its line gives it ("L" for
    // setup's change, "X" for one cut off and undone); "" for none. (The
    // note that says so at the next start is drawn over by the menu's
    // pattern at once.)
    std::string LastEntryKind() const {
        const std::string journal = ReadFile(dir_.File("L.JNL"));
        const std::size_t end = journal.find_last_not_of('\n');
        if (end == std::string::npos) return "";
        const std::size_t start = journal.rfind('\n', end);
        std::istringstream line(journal.substr(start == std::string::npos ? 0 : start + 1));
        std::string seq, time, user, program, code;
        line >> seq >> time >> user >> program >> code;
        return code.size() == 2 ? code.substr(1) : "?";
    }

    // The database is the old one whole or the new one: which one.
    bool CheckDatabase() {
        const std::vector<std::string> expected{"L.@#@", "L.JNL", LargeDatabase, PointerFile};
        EXPECT_EQ(ListDirectory(dir_.path()), expected) << "no temporary file is left";
        const std::string parameters = ReadFile(dir_.File(LargeDatabase));
        const bool isNew = parameters == OverwrittenParameters;
        if (isNew) {
            EXPECT_EQ(ReadFile(PagePath()), "") << "the new database has no pages yet";
        } else {
            EXPECT_EQ(parameters, oldParameters_) << "neither the old parameter file nor the new one";
            EXPECT_TRUE(ReadFile(PagePath()) == oldPages_) << "the old parameter file without all its pages";
        }
        return isNew;
    }

    std::string Dir() const { return dir_.path(); }

private:
    std::string PagePath() const { return dir_.File(PageFileOf(LargeDatabase)); }

    TempDir dir_;
    Layout layout_;
    std::string oldPages_;
    std::string oldParameters_;
};

TEST(Crash, SetupsOverwriteOfAHundredThousandPagesKilledAtEachRenameAndSyncLeavesOneDatabaseWhole) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace (tools/ensure-deps.sh installs it)";
    OverwriteKills runs;
    runs.WriteOldDatabase();
    std::vector<TracedCall> calls;
    ASSERT_NO_FATAL_FAILURE(runs.Overwrite(std::nullopt, calls));
    std::size_t committed = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name.rfind("rename", 0) == 0 && calls[i].line.find(", \"L.VRT\")") != std::string::npos) {
            committed = i;
        }
    }
    ASSERT_LT(committed, calls.size()) << "no rename of the parameter file";
    // The entry is written just before its sync: a kill from there on finds it.
    std::size_t entered = 0;
    while (entered < calls.size() && calls[entered].name != "fdatasync") ++entered;
    std::string seen;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("killed at " + calls[i].line);
        runs.WriteOldDatabase();
        std::vector<TracedCall> made;
        ASSERT_NO_FATAL_FAILURE(runs.Overwrite(calls[i], made));
        ASSERT_EQ(made.size(), i + 1) << "killed elsewhere: at " << made.back().line;
        ASSERT_NO_FATAL_FAILURE(runs.Restart());
        const bool isNew = runs.CheckDatabase();
        EXPECT_EQ(isNew, i > committed);
        // Undone is entered as such; finished needs no entry.
        EXPECT_EQ(runs.LastEntryKind(), i < entered ? "" : isNew ? "L" : "X") << "the journal's last entry";
        seen += calls[i].name + " " + std::to_string(calls[i].n) + ": " + (isNew ? "new" : "old") + "; ";
        // Nothing is left for check to name, least of all the only copy of
        // the old pages, which check leaves as they are.
        const Outcome check = RunVrtData({"check"}, runs.Dir());
        EXPECT_TRUE(check.exited && check.exitCode == 0) << check.out << check.err;
        if (!isNew) {
            EXPECT_FALSE(runs.CheckDatabase());
        }
        if (HasFailure()) return;
    }
    RecordProperty("kills", seen);
}

// ---- F2 and Delete of the last page on the large database, killed at each call --

// The calls of a change made in place at the page file's end: the journal's
// entry written and synced, the record reserved and written, or the file
// cut, then synced.
constexpr const char* EndTraced = "/^(pwrite64|fallocate|ftruncate|fdatasync)$";

// F2 on the large database, or F2 and then a Delete of the page it added,
// in vrt under strace, killed by strace at each call the change makes; and
// what vrt-data check and then vrt's next start make of what the kill left.
class EndChangeKills {
public:
    EndChangeKills() : layout_(LargeLayout()) {
        for (long long id = 1; id <= LargePageCount; ++id) ids_.push_back(id);
        oldPages_ = LargePages(ids_, layout_);
    }

    // The database of LargePageCount pages, without a journal, and nothing
    // else but the pointer file.
    void WriteOldDatabase() {
        for (const std::string& name : ListDirectory(dir_.path())) std::remove(dir_.File(name).c_str());
        WriteFile(dir_.File(PointerFile), std::string(LargeDatabase) + "\r\n");
        WriteFile(dir_.File(LargeDatabase), ParameterBytes(LargeDatabase, layout_));
        WriteFile(PagePath(), oldPages_);
    }

    // The pages before the change and after it; F2 cut off once its record
    // is reserved leaves the record's zeros.
    std::vector<long long> Before(bool deleting) const { return deleting ? With(0) : ids_; }
    std::vector<long long> After(bool deleting) const { return deleting ? ids_ : With(0); }
    std::vector<long long> Reserved() const { return With(-1); }

    // The change, killed at call kill or, without one, let end; the calls
    // strace saw from the change's last key on, up to the kill.
    void Change(bool deleting, const std::optional<TracedCall>& kill, std::vector<TracedCall>& calls) {
        const std::string log = dir_.path() + ".strace";
        std::string command = "cd " + Quoted(dir_.path()) + " && exec strace -f -q -o " + Quoted(log) +
                              " -e trace=" + Quoted(EndTraced);
        if (kill) command += " -e inject=" + kill->name + ":signal=SIGKILL:when=" + std::to_string(kill->n);
        Tmux tmux;
        tmux.Start(command + " " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt, LargeStartTimeoutMs)) << tmux.Screen();
        tmux.SendKey("2");
        ASSERT_TRUE(tmux.WaitFor(Count(LargePageCount), LargeStartTimeoutMs)) << tmux.Screen();
        std::string last = "F2";
        if (deleting) {
            tmux.SendKey("F2");
            ASSERT_TRUE(tmux.WaitFor(Count(LargePageCount + 1, LargePageCount + 1))) << tmux.Screen();
            tmux.SendKey("DC");
            ASSERT_TRUE(tmux.WaitFor(DeleteQuestion)) << tmux.Screen();
            tmux.SendText("y");
            last = "Enter";
        }
        const std::size_t before = TracedCalls(ReadFile(log)).size();
        tmux.SendKey(last);
        if (kill) {
            ASSERT_TRUE(tmux.WaitForExit(StepTimeoutMs)) << "not killed\n" << tmux.Screen();
        } else {
            const long long pages = static_cast<long long>(After(deleting).size());
            ASSERT_TRUE(tmux.WaitFor(Count(pages, pages))) << tmux.Screen();
            tmux.SendKey("Escape");
            ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
            tmux.SendKey("4");
            ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
        }
        calls = TracedCalls(ReadFile(log));
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
        std::remove(log.c_str());
    }

    // Whether the page file holds the pages, in order, and nothing else.
    bool Holds(const std::vector<long long>& ids) const { return Mismatch(ReadFile(PagePath()), ids, layout_).empty(); }

    // What vrt-data check says of a change cut off, "" for nothing.
    std::string CheckSays() const {
        const Outcome check = RunVrtData({"check"}, dir_.path());
        const std::string said = check.out + check.err;
        const std::size_t at = said.find("a change cut off at ");
        return at == std::string::npos ? "" : said.substr(at, said.find('\n', at) - at);
    }

    // vrt started again on what the kill left, which it puts right before
    // its first screen.
    void Restart() {
        Tmux tmux;
        tmux.Start("cd " + Quoted(dir_.path()) + " && exec " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt, LargeStartTimeoutMs)) << tmux.Screen();
        tmux.SendKey("4");
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
    }

    std::vector<std::string> Names() const { return ListDirectory(dir_.path()); }

private:
    std::string PagePath() const { return dir_.File(PageFileOf(LargeDatabase)); }
    std::vector<long long> With(long long last) const {
        std::vector<long long> ids = ids_;
        ids.push_back(last);
        return ids;
    }
    static std::string Count(long long pages, long long current = 1) {
        return "Record " + std::to_string(current) + " of " + std::to_string(pages) + " ";
    }

    TempDir dir_;
    Layout layout_;
    std::vector<long long> ids_;
    std::string oldPages_;
};

TEST(Crash, F2AndADeleteOfTheLastOfAHundredThousandPagesKilledAtEachCallLeaveTheOldFileOrOnePageMore) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace (tools/ensure-deps.sh installs it)";
    EndChangeKills runs;
    std::string seen;
    for (const bool deleting : {false, true}) {
        const std::string change = deleting ? "Delete of the last page" : "F2";
        SCOPED_TRACE(change);
        const std::vector<long long> before = runs.Before(deleting);
        const std::vector<long long> after = runs.After(deleting);
        const std::string words = "page " + std::to_string(deleting ? before.size() : after.size()) +
                                  (deleting ? " deleted" : " added");
        runs.WriteOldDatabase();
        std::vector<TracedCall> calls;
        ASSERT_NO_FATAL_FAILURE(runs.Change(deleting, std::nullopt, calls));
        ASSERT_TRUE(runs.Holds(after)) << "the change made whole is not the new file";
        std::map<std::string, int> kinds;
        for (const TracedCall& call : calls) ++kinds[call.name];
        // The entry's write and sync, then the change's own calls and its sync.
        const std::map<std::string, int> expected =
            deleting ? std::map<std::string, int>{{"pwrite64", 1}, {"fdatasync", 2}, {"ftruncate", 1}}
                     : std::map<std::string, int>{{"pwrite64", 2}, {"fdatasync", 2}, {"fallocate", 1}};
        ASSERT_EQ(kinds, expected) << "the change made other calls";
        seen += change + ": ";
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const TracedCall& call = calls[i];
            SCOPED_TRACE("killed at " + call.line);
            runs.WriteOldDatabase();
            std::vector<TracedCall> made;
            ASSERT_NO_FATAL_FAILURE(runs.Change(deleting, call, made));
            ASSERT_EQ(made.size(), i + 1) << "killed elsewhere: at " << made.back().line;
            const bool old = runs.Holds(before);
            const bool changed = runs.Holds(after);
            const bool reserved = !deleting && runs.Holds(runs.Reserved());
            ASSERT_TRUE(old || changed || reserved)
                << "the page file is neither the old one, nor the old one with the change or its record reserved";
            // What the next start will do, in the words vrt-data check gives.
            const std::string said = runs.CheckSays();
            EXPECT_TRUE(!reserved || !said.empty()) << "a record of zeros is left counted as a page";
            ASSERT_NO_FATAL_FAILURE(runs.Restart());
            if (said.empty()) {
                EXPECT_TRUE(runs.Holds(old ? before : after)) << "the next start changed the file unasked";
            } else {
                EXPECT_NE(said.find(" is to be finished: " + words), std::string::npos) << said;
                EXPECT_TRUE(runs.Holds(after)) << "said to be finished, but not the new file: " << said;
            }
            EXPECT_EQ(runs.CheckSays(), "") << "a second start";
            const std::vector<std::string> names{"L.@#@", "L.JNL", LargeDatabase, PointerFile};
            EXPECT_EQ(runs.Names(), names);
            seen += call.name + ": " + (reserved ? "reserved, " : old ? "old, " : changed ? "new, " : "") +
                    (said.empty() ? "left" : "finished") + "; ";
            if (HasFailure()) return;
        }
    }
    RecordProperty("kills", seen);
}

}  // namespace
}  // namespace e2e
