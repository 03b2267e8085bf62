// vrt killed with SIGKILL at random moments of a scripted run in a real
// terminal: cursor moves, marks, pages turned, inserted and deleted, names
// and departments typed, and databases created anew through the setup
// screens. After each kill the files must hold every change the terminal
// showed; the change the kill cut short may be there or not, and the
// pointer file and the parameter files must each be the old one or the new
// one, never a mix. Only a change made in several writes may be found half
// done, and only as the order of its writes allows (an insertion's page
// moves before its blank page, the pointer file before the old pages go).
// The runs follow one another in one directory, each starting vrt on what
// the last kill left, so each also checks that what a kill left behind (a
// temporary file) is not taken for the file it was to replace.
//
// What the terminal showed is read from the tmux pane, which keeps the last
// screen of a killed program. Keys go to the grid one at a time, each once
// the screen shows the one before, since the grid drops keys that arrive
// while it redraws. The runs come from one seed, named in every failure:
// VRT_CRASH_SEED=n makes the same keys and picks the same steps to kill at,
// though the moment within the step still falls as it may.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// One change as the user makes it. Only its last step changes files: the
// screen shows that step's sign once the files are changed.
struct Action {
    std::string what;
    std::vector<Step> steps;
    Files after;
    // What a kill within the last step may leave besides the files before
    // and after: the parts of a change that takes more than one write.
    std::vector<std::pair<std::string, Files>> partial;
    Editor editorAfter;
    bool opensEditor = false;  // once taken, the editor's screen is checked against the files
};

Input Key(const std::string& name) { return {false, name}; }
Input Text(const std::string& text) { return {true, text}; }
Step GridKey(const std::string& name) { return {{Key(name)}, {Sign::Changed, "", true}}; }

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

// Reads the files that are replaced whole, again and again while a step is
// taken, as a crash at that moment would leave them: each must be the old
// one or the new one. A kill lands within a replacement of a fraction of a
// millisecond too seldom to find a file written in place; this finds it.
class ReplacementWatch {
public:
    ReplacementWatch(const std::string& dir, const Bytes& before, const Bytes& after) {
        for (const auto& [name, bytes] : after) {
            const bool replaced = name == PointerFile || name.substr(name.size() - 4) == ".VRT";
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

    // The pages from the current one to the last counted move one record on
    // (over the record after them, which a deletion may have left), then the
    // blank page is written. Space for the move is reserved first, so a kill
    // may leave the file lengthened by zero bytes, or with the current page
    // twice.
    Action InsertPage() {
        const Layout& layout = CurrentLayout();
        Action action = Unchanged("insert before page " + std::to_string(editor_.page));
        action.steps.push_back(GridKey("IC"));
        const long long n = editor_.page;
        const long long counted = editor_.pageCount;
        const std::size_t length = layout.RecordLength();
        std::string padded = CurrentPages(files_);
        PadToRecords(padded, layout, counted);
        const std::size_t at = static_cast<std::size_t>(n - 1) * length;
        const std::string moving = padded.substr(at, static_cast<std::size_t>(counted - n + 1) * length);
        const std::size_t end = static_cast<std::size_t>(counted + 1) * length;
        const std::string beyond = padded.size() > end ? padded.substr(end) : std::string();
        const std::string blank = std::string(static_cast<std::size_t>(layout.Rows() * layout.Columns()), Empty) +
                                  std::string(NameWidth + DepartmentWidth, ' ');
        CurrentPages(action.after) = padded.substr(0, at) + blank + moving + beyond;
        Files copied = files_;
        CurrentPages(copied) = padded.substr(0, at) + Record(padded, layout, n) + moving + beyond;
        action.partial = {{"the current page twice", copied}};
        if (CurrentPages(files_).size() < end) {
            Files reserved = files_;
            PadToRecords(CurrentPages(reserved), layout, counted + 1);
            action.partial.push_back({"lengthened by zero bytes", reserved});
        }
        action.editorAfter.pageCount += 1;
        return action;
    }

    // Only an answer starting with y deletes; the file keeps its length and
    // its last record becomes zero bytes.
    Action DeletePage() {
        const Layout& layout = CurrentLayout();
        const bool yes = Chance(0.75);
        Action action =
            Unchanged(std::string("delete page ") + std::to_string(editor_.page) + (yes ? "" : ", answered n"));
        action.steps.push_back({{Key("DC")}, {Sign::Appears, DeleteQuestion}});
        action.steps.push_back({{Text(yes ? "y" : "n"), Key("Enter")}, {Sign::Gone, DeleteQuestion, true}});
        if (!yes) return action;
        std::string& pages = CurrentPages(action.after);
        const long long n = editor_.page;
        const long long whole = static_cast<long long>(pages.size() / layout.RecordLength());
        if (n <= whole) {
            pages.erase(static_cast<std::size_t>(n - 1) * layout.RecordLength(), layout.RecordLength());
            pages += std::string(layout.RecordLength(), '\0');
        }
        action.editorAfter.pageCount = std::max<long long>(1, editor_.pageCount - 1);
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

    // The name typed, OVERWRITE answered y: the pointer file names the
    // database, then its page file is deleted.
    Action CreateAnew() {
        creating_ = Databases[static_cast<std::size_t>(Between(0, 1))];
        std::string typed = creating_;
        if (Chance(0.5)) typed[0] = static_cast<char>(typed[0] - 'A' + 'a');
        Action action = Unchanged("create " + creating_ + " anew");
        action.steps.push_back({{Key("2")}, {Sign::Appears, NamePrompt}});
        action.steps.push_back({{Text(typed), Key("Enter")}, {Sign::Appears, OverwriteQuestion}});
        action.steps.push_back({{Text("y"), Key("Enter")}, {Sign::Appears, Warning}});
        action.after.current = creating_;
        action.partial = {{"the pointer file replaced, the pages not yet deleted", action.after}};
        action.after.pages[creating_] = std::nullopt;
        return action;
    }

    // The sizes and titles; the parameter file is replaced after the last.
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
        action.after.layouts[creating_] = layout;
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
        ReplacementWatch watch(dir_.path(), ExpectedBytes(files_), ExpectedBytes(action.after));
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
        ReplacementWatch watch(dir_.path(), ExpectedBytes(files_), ExpectedBytes(action.after));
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
        std::vector<std::pair<std::string, Files>> allowed{{"as before", files_}};
        const bool shownDone = commit && Shows(shown, step.sign, RowsBelowTheFirst(before));
        if (shownDone) allowed.clear();
        if (commit) allowed.push_back({"as after", action.after});
        if (commit && !shownDone) {
            for (const auto& partial : action.partial) allowed.push_back(partial);
        }
        std::string report;
        for (const auto& [how, files] : allowed) {
            const Bytes expected = ExpectedBytes(files);
            const Bytes actual = ActualBytes(dir_.path(), expected);
            if (actual == expected) {
                files_ = files;
                ASSERT_NO_FATAL_FAILURE(CheckDirectory());
                return;
            }
            report += how + ":\n" + Differences(expected, actual);
        }
        FAIL() << "killed during " << action.what << " (step " << stepIndex + 1 << " of " << action.steps.size()
               << (shownDone ? ", shown done" : "") << "); the files are none of what may be:\n"
               << report << "the screen at the kill:\n"
               << shown;
    }

    // Nothing but the database files, and temporary files that a kill
    // left behind: a pointer file spelled otherwise would be taken first.
    void CheckDirectory() {
        const Bytes expected = ExpectedBytes(files_);
        for (const std::string& name : ListDirectory(dir_.path())) {
            const bool temporary =
                name.rfind(".vrt-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
            EXPECT_TRUE(temporary || expected.count(name) != 0) << "unexpected file " << name;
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

}  // namespace
}  // namespace e2e
