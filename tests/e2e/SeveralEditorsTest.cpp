// Several editors and a viewer on one database at once, each a real vrt in a
// terminal of its own, driven by seeded random keys that arrive interleaved,
// with one editor killed in the middle. Every change goes into the journal
// under the change lock before it is made, so at the end the page file must
// be its first bytes with the journal's changes made again in order, every
// window left must show what the file holds, the viewer's totals must be
// vrt-data's, and no lock may be left once the windows have gone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Tmux.h"
#include "storage/journal/JournalEntry.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* EditorHelp = "[Esc] to Exit Editor";
constexpr const char* ViewerHelp = "[Esc] to Exit Viewer";
constexpr const char* MarkGlyph = "\xe2\x98\xbb";  // code 2 of code page 437 in UTF-8

// Three rows by four columns, so that random keys land on the same cells
// often: row titles 5 wide, blocks of 4, every column on one column screen.
constexpr int Rows = 3;
constexpr int Columns = 4;
constexpr int NameWidth = 25;
constexpr int DepartmentWidth = 30;
constexpr long long RecordLength = Rows * Columns + NameWidth + DepartmentWidth;
constexpr int RowTitleWidth = 5;
constexpr int ColumnWidth = 4;
constexpr int NameLineRow = Rows + 2;
constexpr int DepartmentColumn = NameWidth + 3;
constexpr char Marked = 2;
const std::string PageFileName = "T.@#@";
const std::string JournalName = "T.JNL";

constexpr int EditorActions = 70;  // each editor's share of the random keys
constexpr int SettledMs = 1000;    // no screen nor file changed for this long

int MarkColumn(int column) { return RowTitleWidth + (column - 1) * ColumnWidth + (ColumnWidth - 1) / 2; }

std::string Field(const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(width));
    field.resize(static_cast<std::size_t>(width), ' ');
    return field;
}

// A record with the cells given marked, the others empty.
std::string Record(const std::vector<std::pair<int, int>>& marks, const std::string& name,
                   const std::string& department) {
    std::string cells(Rows * Columns, ' ');
    for (const auto& [row, column] : marks) cells[static_cast<std::size_t>((row - 1) * Columns + column - 1)] = Marked;
    return cells + Field(name, NameWidth) + Field(department, DepartmentWidth);
}

// Three pages written and a last one never written: its zeros are a page too.
std::string FirstPages() {
    return Record({{1, 1}, {2, 2}}, "Ann", "Ward") + Record({{3, 4}}, "Bo", "Desk") +
           Record({{1, 3}, {3, 1}, {3, 2}}, "Cy", "Hall") + std::string(RecordLength, '\0');
}

void WriteDatabase(const std::string& dir) {
    WriteFile(dir + "/vRT.dbs", "T.VRT\r\n");
    WriteFile(dir + "/T.VRT",
              PageFileName + "\r\n 3 \r\n 5 \r\n 4 \r\n 4 \r\nR1\r\nR2\r\nR3\r\nC1\r\nC2\r\nC3\r\nC4\r\n");
    WriteFile(dir + "/" + PageFileName, FirstPages());
}

// The file's length over the record length, rounded half to even, and 1
// for none: the pages the programs count.
long long PageCountOf(long long length) {
    long long pages = length / RecordLength;
    const long long rest = length % RecordLength;
    if (2 * rest > RecordLength || (2 * rest == RecordLength && pages % 2 == 1)) ++pages;
    return std::max(pages, 1LL);
}

// Record n as the programs read it: zeros where the file ends first.
std::string RecordOf(const std::string& bytes, long long n) {
    const std::size_t start = static_cast<std::size_t>((n - 1) * RecordLength);
    std::string record = start < bytes.size() ? bytes.substr(start, RecordLength) : std::string();
    record.resize(RecordLength, '\0');
    return record;
}

std::string Printable(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        char hex[5];
        std::snprintf(hex, sizeof hex, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
        text += hex;
    }
    return text;
}

// ---- the journal made again ------------------------------------------------------

struct JournalLines {
    std::vector<vrt::JournalEntry> entries;
    std::vector<std::string> unread;  // lines that are not whole entries
};

JournalLines ReadJournal(const std::string& path) {
    JournalLines journal;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        vrt::JournalEntry entry;
        if (vrt::DecodeEntry(line, entry)) {
            journal.entries.push_back(entry);
        } else {
            journal.unread.push_back(line);
        }
    }
    return journal;
}

std::string Describe(const vrt::JournalEntry& entry) {
    std::string text = "#" + std::to_string(entry.seq) + " " + static_cast<char>(entry.role) +
                       static_cast<char>(entry.kind);
    if (entry.target != 0) text += " target " + std::to_string(entry.target);
    if (entry.kind == vrt::EntryKind::Cancel) return text;
    text += " page " + std::to_string(entry.page);
    if (entry.kind == vrt::EntryKind::Mark) {
        text += " cell " + std::to_string(entry.row) + "," + std::to_string(entry.column) + " " +
                Printable(entry.before) + "->" + Printable(entry.after);
    }
    if (entry.kind == vrt::EntryKind::Insert || entry.kind == vrt::EntryKind::Delete) {
        text += " pages " + std::to_string(entry.oldPages) + "->" + std::to_string(entry.newPages);
    }
    return text;
}

struct Replay {
    std::string bytes;
    std::vector<std::string> problems;  // entries that do not fit the file as replayed so far
};

// The first bytes with every change of the journal made again, in order, as
// the page file makes them: a mark, a name line or a record in place, the
// record lengthening the file when it lacks it; Insert putting its record
// in as page n, the file first made whole records of its counted pages (a
// page never written reads as zeros) where the editor inserts, and kept
// byte for byte where undo or redo puts a deleted page back; Delete taking
// the record out, or cutting off a part record with what follows. A change
// a later Cancel names was not made.
Replay ReplayJournal(const std::string& first, const std::vector<vrt::JournalEntry>& entries) {
    Replay replay{first, {}};
    std::string& bytes = replay.bytes;
    std::set<long long> cancelled;
    for (const vrt::JournalEntry& entry : entries) {
        if (entry.kind == vrt::EntryKind::Cancel) cancelled.insert(entry.target);
    }
    auto problem = [&](const vrt::JournalEntry& entry, const std::string& what) {
        replay.problems.push_back(Describe(entry) + ": " + what);
    };
    // Bytes before at offset, as the entry says they were.
    auto expectBefore = [&](const vrt::JournalEntry& entry, std::size_t offset, const std::string& before) {
        const std::string held = bytes.substr(std::min(offset, bytes.size()), before.size());
        if (held != before) {
            problem(entry, "the file held " + Printable(held) + ", the entry says " + Printable(before));
        }
    };
    for (const vrt::JournalEntry& entry : entries) {
        if (entry.kind == vrt::EntryKind::Cancel || cancelled.count(entry.seq) != 0) continue;
        if (entry.page < 1) {
            problem(entry, "no page");
            continue;
        }
        const std::size_t start = static_cast<std::size_t>((entry.page - 1) * RecordLength);
        const std::size_t end = start + static_cast<std::size_t>(RecordLength);
        switch (entry.kind) {
        case vrt::EntryKind::Mark:
        case vrt::EntryKind::Fields:
        case vrt::EntryKind::Record: {
            std::size_t offset = start;
            if (entry.kind == vrt::EntryKind::Mark) {
                if (entry.row < 1 || entry.row > Rows || entry.column < 1 || entry.column > Columns) {
                    problem(entry, "no such cell");
                    continue;
                }
                offset += static_cast<std::size_t>((entry.row - 1) * Columns + entry.column - 1);
            } else if (entry.kind == vrt::EntryKind::Fields) {
                offset = end - NameWidth - DepartmentWidth;
            }
            if (entry.before.size() != entry.after.size() || offset + entry.after.size() > end) {
                problem(entry, "bytes of the wrong length");
                continue;
            }
            // A record the file does not hold whole is written whole.
            if (bytes.size() < end) bytes.resize(end, '\0');
            expectBefore(entry, offset, entry.before);
            bytes.replace(offset, entry.after.size(), entry.after);
            break;
        }
        case vrt::EntryKind::Insert: {
            if (entry.after.size() != static_cast<std::size_t>(RecordLength)) {
                problem(entry, "a record of the wrong length");
                continue;
            }
            const long long count = PageCountOf(static_cast<long long>(bytes.size()));
            if (entry.oldPages != count) problem(entry, "the file had " + std::to_string(count) + " pages");
            if (entry.role == vrt::EntryRole::Change) {
                if (entry.page > count + 1) {
                    problem(entry, "beyond the last page");
                    continue;
                }
                bytes.resize(static_cast<std::size_t>(count * RecordLength), '\0');
            } else if (start > bytes.size()) {
                problem(entry, "beyond the file's end");
                continue;
            }
            bytes.insert(start, entry.after);
            break;
        }
        case vrt::EntryKind::Delete: {
            if (start >= bytes.size()) {
                problem(entry, "a page the file does not hold");
                continue;
            }
            // The record as it was read: a part record with the zeros it reads as.
            if (entry.before != RecordOf(bytes, entry.page)) {
                problem(entry, "the file held " + Printable(RecordOf(bytes, entry.page)) + ", the entry took out " +
                                   Printable(entry.before));
            }
            const std::size_t cut = std::min(end, bytes.size());
            const std::size_t kept = cut - start < static_cast<std::size_t>(RecordLength) ? 0 : bytes.size() - cut;
            bytes = bytes.substr(0, start) + bytes.substr(cut, kept);
            break;
        }
        default: problem(entry, "not a change of the editor"); continue;
        }
        const long long pages = PageCountOf(static_cast<long long>(bytes.size()));
        if ((entry.kind == vrt::EntryKind::Insert || entry.kind == vrt::EntryKind::Delete) && entry.newPages != pages) {
            problem(entry, "the file has " + std::to_string(pages) + " pages after it");
        }
    }
    return replay;
}

// Where two page files differ, record by record.
std::string Differences(const std::string& expected, const std::string& actual) {
    std::ostringstream text;
    text << "expected " << expected.size() << " bytes (" << expected.size() / RecordLength
         << " records), the file holds "
         << actual.size() << " (" << actual.size() / RecordLength << ")\n";
    const std::size_t records = std::max(expected.size(), actual.size()) / RecordLength + 1;
    for (std::size_t n = 1; n <= records; ++n) {
        const std::string want = RecordOf(expected, static_cast<long long>(n));
        const std::string got = RecordOf(actual, static_cast<long long>(n));
        if (want != got) {
            text << "record " << n << ":\n  expected " << Printable(want) << "\n  file     " << Printable(got) << "\n";
        }
    }
    return text.str();
}

// ---- windows -----------------------------------------------------------------

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A screen capture cell by cell (a glyph may be several bytes of UTF-8),
// padded with blanks to 80 x 25.
struct Cells {
    explicit Cells(const std::string& screen) {
        std::istringstream in(screen);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> row;
            for (std::size_t i = 0; i < line.size();) {
                const unsigned char c = static_cast<unsigned char>(line[i]);
                const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
                row.push_back(line.substr(i, length));
                i += length;
            }
            row.resize(80, " ");
            rows.push_back(row);
        }
        rows.resize(25, std::vector<std::string>(80, " "));
    }
    const std::string& At(int row, int column) const {
        return rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    std::string Text(int row, int column, int length) const {
        std::string text;
        for (int c = column; c < column + length; ++c) text += At(row, c);
        return text;
    }
    std::vector<std::vector<std::string>> rows;
};

struct Window {
    std::unique_ptr<Tmux> tmux;
    bool editor = true;
    bool killed = false;
};

// What a window shows of the page file: the page its indicator names, with
// the marks of the grid and the name line, and the page count. Empty when it
// shows the file's record as it is.
std::string ShownAgainstFile(const std::string& screen, const std::string& bytes) {
    const Cells cells(screen);
    static const std::regex indicator("^Record +([0-9]+) +of +([0-9]+) +page +1");
    std::smatch found;
    const std::string row24 = cells.Text(24, 1, 40);
    if (!std::regex_search(row24, found, indicator)) return "no page indicator on row 24";
    const long long page = std::stoll(found[1]);
    const long long count = std::stoll(found[2]);
    const long long pages = PageCountOf(static_cast<long long>(bytes.size()));
    std::string wrong;
    if (count != pages) {
        wrong += "the page count is " + std::to_string(pages) + ", the window says " + found[2].str() + "\n";
    }
    if (page < 1 || page > pages) return wrong + "page " + found[1].str() + " is not in the file";
    const std::string record = RecordOf(bytes, page);
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
            const bool marked = record[static_cast<std::size_t>((row - 1) * Columns + column - 1)] == Marked;
            if ((cells.At(row + 1, MarkColumn(column)) == MarkGlyph) != marked) {
                wrong += "cell " + std::to_string(row) + "," + std::to_string(column) + " of page " +
                         std::to_string(page) + " is " + (marked ? "marked" : "not marked") + " in the file\n";
            }
        }
    }
    std::string name = record.substr(Rows * Columns, NameWidth);
    std::string department = record.substr(Rows * Columns + NameWidth);
    std::replace(name.begin(), name.end(), '\0', ' ');
    std::replace(department.begin(), department.end(), '\0', ' ');
    if (cells.Text(NameLineRow, 1, NameWidth) != name ||
        cells.Text(NameLineRow, DepartmentColumn, DepartmentWidth) != department) {
        wrong += "page " + std::to_string(page) + "'s name line is \"" + name + "\" \"" + department +
                 "\" in the file\n";
    }
    return wrong;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The screens of the windows still running once neither they nor the two
// files have changed for SettledMs; false when they keep changing.
bool Settle(std::vector<Window>& windows, const std::string& dir, std::vector<std::string>& screens) {
    auto snapshot = [&] {
        std::vector<std::string> shot;
        for (Window& window : windows) shot.push_back(window.killed ? "" : window.tmux->Screen());
        shot.push_back(ReadFile(dir + "/" + PageFileName));
        shot.push_back(ReadFile(dir + "/" + JournalName));
        return shot;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> last = snapshot();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        SleepMs(100);
        std::vector<std::string> now = snapshot();
        if (now != last) {
            last = std::move(now);
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(SettledMs)) {
            screens.assign(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(windows.size()));
            return true;
        }
    }
    return false;
}

// One user's action in the editor: tmux key names sent at once, and those
// sent after a pause, while the other editors go on.
struct Action {
    std::vector<std::string> keys;
    std::vector<std::string> afterPause;
};

Action EditorAction(std::mt19937& random) {
    static const std::vector<std::string> arrows{"Up", "Down", "Left", "Right"};
    const int roll = std::uniform_int_distribution<int>(1, 100)(random);
    auto pick = [&](const std::vector<std::string>& keys) {
        return keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
    };
    if (roll <= 30) return {{pick(arrows)}, {}};
    if (roll <= 42) return {{pick({"PPage", "NPage"})}, {}};
    if (roll <= 62) return {{"Enter"}, {}};
    if (roll <= 70) {
        // The name line stays open a while, so that another window's Tab on
        // its page may be refused. Letters that are no key of the grid, for
        // when this window's Tab is refused.
        Action typed{{"Tab"}, {}};
        const int letters = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < letters; ++i) typed.keys.push_back(pick({"a", "b", "c", "d", "e", "f", "g"}));
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0) typed.afterPause.push_back("Tab");
        typed.afterPause.push_back(pick({"a", "b", "c"}));
        typed.afterPause.push_back("Enter");
        return typed;
    }
    if (roll <= 75) return {{"IC"}, {}};
    if (roll <= 81) return {{"DC", "y", "Enter"}, {}};
    if (roll <= 84) return {{"F2"}, {}};
    if (roll <= 93) return {{"C-z"}, {}};
    return {{"C-y"}, {}};
}

// Sends an editor its random actions at random short gaps until they are
// sent or it is told to stop.
void SendActions(Tmux& tmux, unsigned seed, const std::atomic<bool>& stop, std::atomic<int>& sent) {
    std::mt19937 random(seed);
    for (int i = 0; i < EditorActions && !stop; ++i) {
        const Action action = EditorAction(random);
        tmux.SendKeys(action.keys);
        if (!action.afterPause.empty()) {
            SleepMs(std::uniform_int_distribution<int>(50, 200)(random));
            tmux.SendKeys(action.afterPause);
        }
        ++sent;
        SleepMs(std::uniform_int_distribution<int>(5, 45)(random));
    }
}

// The viewer's page keys, while the editors go on.
void SendViewerKeys(Tmux& tmux, unsigned seed, const std::atomic<bool>& stop) {
    std::mt19937 random(seed);
    static const std::vector<std::string> keys{"PPage", "NPage", "Up", "Down"};
    while (!stop) {
        tmux.SendKey(keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)]);
        SleepMs(std::uniform_int_distribution<int>(50, 200)(random));
    }
}

// The locks of /proc/locks on the file: the lines whose device and inode
// are its own.
std::vector<std::string> LocksOn(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return {};
    std::vector<std::string> held;
    std::istringstream in(ReadFile("/proc/locks"));
    static const std::regex file(" ([0-9a-f]+):([0-9a-f]+):([0-9]+) ");
    for (std::string line; std::getline(in, line);) {
        std::smatch found;
        if (!std::regex_search(line, found, file)) continue;
        if (std::stoul(found[1], nullptr, 16) == major(status.st_dev) &&
            std::stoul(found[2], nullptr, 16) == minor(status.st_dev) &&
            std::stoull(found[3]) == static_cast<unsigned long long>(status.st_ino)) {
            held.push_back(line);
        }
    }
    return held;
}

std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

// The counts the viewer's totals show, row by row, against vrt-data totals
// --csv (its header line and sum lines left out); empty when they agree.
std::string TotalsAgainstData(const std::string& screen, const std::string& csv) {
    const Cells cells(screen);
    std::istringstream in(csv);
    std::vector<std::vector<std::string>> table;
    for (std::string line; std::getline(in, line);) table.push_back(CsvFields(line));
    if (table.size() != Rows + 2) return "vrt-data totals gave\n" + csv;
    std::string wrong;
    for (int row = 1; row <= Rows; ++row) {
        for (int column = 1; column <= Columns; ++column) {
            const int start = RowTitleWidth + (column - 1) * ColumnWidth;
            std::string shown = cells.Text(row + 1, start + 1, ColumnWidth - 1);
            std::erase(shown, '.');
            std::erase(shown, ' ');
            const std::vector<std::string>& counts = table[static_cast<std::size_t>(row)];
            const std::size_t at = static_cast<std::size_t>(column);
            const std::string wanted = at < counts.size() ? counts[at] : "?";
            if ((shown.empty() ? "0" : shown) != wanted) {
                wrong += "cell " + std::to_string(row) + "," + std::to_string(column) + ": the viewer shows \"" +
                         shown + "\", vrt-data " + wanted + "\n";
            }
        }
    }
    return wrong;
}

// The process's command name, "" once it has gone.
std::string CommandName(pid_t pid) {
    std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    std::erase(name, '\n');
    return name;
}

// Whether the process has ended (gone, or a zombie not yet waited for)
// within 5 seconds. tmux may show its pane as dead before it knows how its
// program ended, and then never say.
bool Ended(pid_t pid) {
    for (int waited = 0; waited < 5000; waited += 10) {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t name = stat.rfind(')');
        if (stat.empty() || (name != std::string::npos && stat.compare(name, 3, ") Z") == 0)) return true;
        SleepMs(10);
    }
    return false;
}

unsigned TestSeed() {
    const char* given = std::getenv("VRT_SEVERAL_EDITORS_SEED");
    return given != nullptr && *given != '\0' ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                               : std::random_device{}();
}

// The database of a failed run, however the test ended, kept for a look at
// it before its folder goes.
struct KeptOnFailure {
    std::string dir;
    unsigned seed = 0;
    ~KeptOnFailure() {
        if (!::testing::Test::HasFailure()) return;
        const std::filesystem::path kept =
            std::filesystem::temp_directory_path() / ("vrt-several-editors-" + std::to_string(seed));
        std::error_code ignored;
        std::filesystem::remove_all(kept, ignored);
        std::filesystem::copy(dir, kept, ignored);
        std::fprintf(stderr, "The files are kept in %s\n", kept.string().c_str());
    }
};

TEST(SeveralEditors, RandomKeysInSeveralEditorsOneKilledLeaveTheFileTheJournalsReplayShownEverywhere) {
    const unsigned seed = TestSeed();
    SCOPED_TRACE("VRT_SEVERAL_EDITORS_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const int editors = std::uniform_int_distribution<int>(2, 4)(random);
    SCOPED_TRACE(std::to_string(editors) + " editors");

    std::vector<Window> windows;
    windows.push_back({std::make_unique<Tmux>(), true, false});
    const std::string dir = windows[0].tmux->dir();
    const KeptOnFailure keep{dir, seed};
    const std::string pageFile = dir + "/" + PageFileName;
    WriteDatabase(dir);
    const std::string first = ReadFile(pageFile);
    ASSERT_FALSE(FileExists(dir + "/" + JournalName));
    for (int i = 1; i < editors; ++i) windows.push_back({std::make_unique<Tmux>(), true, false});
    windows.push_back({std::make_unique<Tmux>(), false, false});  // the viewer, last
    Window& viewer = windows.back();
    for (Window& window : windows) {
        Tmux& tmux = *window.tmux;
        tmux.Start("cd " + Quoted(dir) + " && exec " + Quoted(VrtBinary()));
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
        tmux.SendKey(window.editor ? "2" : "3");
        ASSERT_TRUE(tmux.WaitFor(window.editor ? EditorHelp : ViewerHelp)) << tmux.Screen();
        ASSERT_TRUE(tmux.WaitFor("Record 1 of 4")) << tmux.Screen();
    }

    // The keys, every editor's from a thread of its own; one editor killed
    // once half of them have been sent.
    std::vector<std::unique_ptr<std::atomic<bool>>> stops;
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < editors; ++i) {
        stops.push_back(std::make_unique<std::atomic<bool>>(false));
        senders.emplace_back(SendActions, std::ref(*windows[i].tmux), static_cast<unsigned>(random()),
                             std::cref(*stops.back()), std::ref(sent));
    }
    std::atomic<bool> viewerStop{false};
    std::thread viewerKeys(SendViewerKeys, std::ref(*viewer.tmux), static_cast<unsigned>(random()),
                           std::cref(viewerStop));
    const int victim = std::uniform_int_distribution<int>(0, editors - 1)(random);
    while (sent < editors * EditorActions / 2) SleepMs(5);
    *stops[static_cast<std::size_t>(victim)] = true;
    senders[static_cast<std::size_t>(victim)].join();
    Window& killed = windows[static_cast<std::size_t>(victim)];
    // The other threads still run: no return before they are joined.
    const pid_t killedPid = killed.tmux->PanePid();
    EXPECT_EQ(CommandName(killedPid), "vrt");
    EXPECT_EQ(kill(killedPid, SIGKILL), 0);
    killed.killed = true;
    for (int i = 0; i < editors; ++i) {
        if (i != victim) senders[static_cast<std::size_t>(i)].join();
    }
    viewerStop = true;
    viewerKeys.join();
    EXPECT_TRUE(Ended(killedPid)) << "editor " << victim + 1 << " was not killed";

    std::vector<std::string> screens;
    ASSERT_TRUE(Settle(windows, dir, screens)) << "the screens never stopped changing";

    // Every editor left still answers: its cursor to the first cell, then
    // Enter flips that cell of the page it shows, on its screen and in the file.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Window& window = windows[i];
        if (!window.editor || window.killed) continue;
        SCOPED_TRACE("editor " + std::to_string(i + 1));
        Tmux& tmux = *window.tmux;
        const std::string wasMarked = Cells(screens[i]).At(2, MarkColumn(1));
        tmux.SendKeys({"Up", "Up", "Left", "Left", "Left", "Enter"});
        ASSERT_TRUE(Settle(windows, dir, screens));
        EXPECT_NE(Cells(screens[i]).At(2, MarkColumn(1)), wasMarked) << "Enter changed nothing\n" << screens[i];
    }

    // a. The page file is the first bytes with the journal made again.
    const std::string bytes = ReadFile(pageFile);
    const JournalLines journal = ReadJournal(dir + "/" + JournalName);
    EXPECT_TRUE(journal.unread.empty()) << "lines of the journal that are no entry:\n" << journal.unread.front();
    EXPECT_GT(journal.entries.size(), 20u) << "the keys made few changes";
    const Replay replay = ReplayJournal(first, journal.entries);
    std::string entries;
    for (const vrt::JournalEntry& entry : journal.entries) entries += Describe(entry) + "\n";
    // Once one entry does not fit, the later ones follow from it: the first few say what went wrong.
    std::string problems;
    for (std::size_t i = 0; i < std::min<std::size_t>(replay.problems.size(), 5); ++i) {
        problems += replay.problems[i] + "\n";
    }
    EXPECT_EQ(replay.problems.size(), 0u) << problems;
    EXPECT_EQ(replay.bytes, bytes) << Differences(replay.bytes, bytes) << "the journal:\n" << entries;
    EXPECT_EQ(bytes.size() % RecordLength, 0u) << "the file holds whole records";

    // b. Every window left shows the file's record of the page it shows.
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].killed) continue;
        const std::string wrong = ShownAgainstFile(screens[i], bytes);
        EXPECT_EQ(wrong, "") << (windows[i].editor ? "editor " + std::to_string(i + 1) : std::string("the viewer"))
                             << " shows\n" << screens[i];
    }

    // c. The viewer's totals are vrt-data's.
    const Outcome totals = RunVrtData({"totals", "--csv"}, dir);
    ASSERT_EQ(totals.exitCode, 0) << totals.err;
    const long long pages = PageCountOf(static_cast<long long>(bytes.size()));
    viewer.tmux->SendKey("F6");
    const std::string totalsIndicator = "Totals of " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
    ASSERT_TRUE(viewer.tmux->WaitFor(totalsIndicator)) << viewer.tmux->Screen();
    ASSERT_TRUE(viewer.tmux->WaitFor("TOTALS")) << viewer.tmux->Screen();
    ASSERT_TRUE(Settle(windows, dir, screens));
    EXPECT_EQ(TotalsAgainstData(screens.back(), totals.out), "") << screens.back();

    // d. While the windows edit, an import is refused; once they have left
    // no lock is left on the page file or the journal, and it goes through.
    const Outcome exported = RunVrtData({"export"}, dir);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string csv = windows[0].tmux->scratch() + "/pages.csv";
    WriteFile(csv, exported.out);
    const Outcome refused = RunVrtData({"import", "--replace", csv}, dir);
    EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
    EXPECT_EQ(ReadFile(pageFile), bytes) << "a refused import changes nothing";
    viewer.tmux->SendKey("Escape");
    ASSERT_TRUE(viewer.tmux->WaitUntilGone("TOTALS")) << viewer.tmux->Screen();
    for (Window& window : windows) {
        if (window.killed) continue;
        Tmux& tmux = *window.tmux;
        tmux.SendKey("Escape");
        ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
        tmux.SendKey("4");
        ASSERT_TRUE(tmux.WaitForExit()) << tmux.Screen();
        EXPECT_EQ(tmux.ExitStatus(), 0);
    }
    EXPECT_EQ(LocksOn(pageFile), std::vector<std::string>{});
    EXPECT_EQ(LocksOn(dir + "/" + JournalName), std::vector<std::string>{});
    const Outcome imported = RunVrtData({"import", "--replace", csv}, dir);
    EXPECT_EQ(imported.exitCode, 0) << imported.out << imported.err;
    EXPECT_EQ(RunVrtData({"export"}, dir).out, exported.out) << "the pages imported are those exported";
}

}  // namespace
}  // namespace e2e
