// vrt-data layout beside vrt in a real terminal: refused while an editor has
// the database open, followed by an open viewer; and on 100,000 pages of 17
// rows by 100 columns, killed by strace at each of its renames, links,
// removals and syncs in turn, the next start finding the old database whole
// or the new one.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "StraceCalls.h"
#include "Tmux.h"

namespace e2e {
namespace {

constexpr const char* MenuPrompt = "> Press a number";
constexpr const char* MarkGlyph = "\u263b";  // code page 437's character 2

// Two rows of twenty columns A to T; page 1 marks A in row 1 and T in row 2.
constexpr const char* ParameterFile =
    "V.@#@\r\n 2 \r\n 5 \r\n 20 \r\n 3 \r\nR1\r\nR2\r\n"
    "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\nJ\r\nK\r\nL\r\nM\r\nN\r\nO\r\nP\r\nQ\r\nR\r\nS\r\nT\r\n";

std::string Cells(const std::string& pattern) {
    std::string bytes;
    for (char c : pattern) bytes += c == 'X' ? '\x02' : ' ';
    return bytes;
}

std::string Fit(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

const std::string PageFile = Cells("X...................") + Cells("...................X") + Fit("SMITH, J", 25) +
                             Fit("SALES", 30) + Cells("....................") + Cells(".X..................") +
                             Fit("LEE, A", 25) + Fit("FARM", 30);

std::string Login() {
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_name : std::to_string(getuid());
}

// The screen columns (from 1) of the marks on a screen row.
std::vector<int> MarkColumns(Tmux& tmux, int row) {
    const std::vector<std::vector<StyledCell>> rows = ParseStyledScreen(tmux.StyledScreen());
    std::vector<int> columns;
    if (row > static_cast<int>(rows.size())) return columns;
    const std::vector<StyledCell>& cells = rows[static_cast<std::size_t>(row - 1)];
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (cells[column].text == MarkGlyph) columns.push_back(static_cast<int>(column) + 1);
    }
    return columns;
}

std::string Line(Tmux& tmux, int row) {
    const std::vector<std::string> lines = tmux.Lines();
    return row <= static_cast<int>(lines.size()) ? lines[row - 1] : std::string();
}

// V.VRT current, vrt started, and menu choice (2 edit, 3 view) on page 1.
bool Open(Tmux& tmux, const char* choice) {
    WriteFile(tmux.File("vRT.dbs"), "V.VRT\r\n");
    WriteFile(tmux.File("V.VRT"), ParameterFile);
    WriteFile(tmux.File("V.@#@"), PageFile);
    tmux.StartVrt();
    if (!tmux.WaitFor(MenuPrompt)) return false;
    tmux.SendKey(choice);
    return tmux.WaitFor("Record 1 of 2");
}

const std::vector<std::string> LastColumnFirst = {"layout", "V", "--move-column", "T", "--to", "1"};

TEST(DataLayout, RefusedWhileAnEditorHasTheDatabaseOpenAndMadeOnceItHasLeft) {
    Tmux tmux;
    ASSERT_TRUE(Open(tmux, "2")) << tmux.Screen();
    const Outcome refused = RunVrtData(LastColumnFirst, tmux.dir());
    EXPECT_TRUE(refused.exited && refused.exitCode == 2) << refused.err;
    EXPECT_EQ(refused.err, "vrt-data: V.@#@ is being edited in vrt by " + Login() + "; leave the editor and try again\n");
    EXPECT_EQ(ReadFile(tmux.File("V.VRT")), ParameterFile);
    EXPECT_EQ(ReadFile(tmux.File("V.@#@")), PageFile);
    EXPECT_EQ(ListDirectory(tmux.dir()), (std::vector<std::string>{"V.@#@", "V.VRT", "vRT.dbs"}));

    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    const Outcome made = RunVrtData(LastColumnFirst, tmux.dir());
    EXPECT_TRUE(made.exited && made.exitCode == 0) << made.err;
    EXPECT_EQ(made.err, "vrt-data: V.VRT: layout changed: 2 rows, 20 columns; 2 pages kept\n");
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// The viewer goes back to the menu as the new parameter file lands, with no
// key, and chosen again shows the new layout with the marks moved.
TEST(DataLayout, AnOpenViewerTakesTheNewLayout) {
    Tmux tmux;
    ASSERT_TRUE(Open(tmux, "3")) << tmux.Screen();
    // Page 1 marks A of row 1, in the first column's place, and T of row 2;
    // page 2 marks B of row 2, in the second column's place.
    const std::vector<int> first = MarkColumns(tmux, 2);
    ASSERT_EQ(first.size(), 1u) << tmux.Screen();
    EXPECT_EQ(MarkColumns(tmux, 3).size(), 1u) << tmux.Screen();
    tmux.SendKey("Down");
    ASSERT_TRUE(tmux.WaitFor("Record 2 of 2")) << tmux.Screen();
    const std::vector<int> second = MarkColumns(tmux, 3);
    ASSERT_EQ(second.size(), 1u) << tmux.Screen();
    tmux.SendKey("Up");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    const Outcome made = RunVrtData(LastColumnFirst, tmux.dir());
    ASSERT_TRUE(made.exited && made.exitCode == 0) << made.err;
    ASSERT_TRUE(tmux.WaitFor("V.VRT has a new layout from another window")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find(MenuPrompt), std::string::npos) << tmux.Screen();

    tmux.SendKey("3");
    ASSERT_TRUE(tmux.WaitFor("Record 1 of 2")) << tmux.Screen();
    EXPECT_EQ(Line(tmux, 1).substr(0, 12), "     T  A  B") << tmux.Screen();
    EXPECT_EQ(MarkColumns(tmux, 3), first) << "T, now first, of row 2\n" << tmux.Screen();
    EXPECT_EQ(MarkColumns(tmux, 2), second) << "A, now second, of row 1\n" << tmux.Screen();
    EXPECT_EQ(Line(tmux, 4).rfind("SMITH, J", 0), 0u) << tmux.Screen();
    tmux.SendKey("Escape");
    ASSERT_TRUE(tmux.WaitFor(MenuPrompt)) << tmux.Screen();
    tmux.SendKey("4");
    EXPECT_TRUE(tmux.WaitForExit()) << tmux.Screen();
}

// ---- 100,000 pages, killed at each rename, link, removal and sync --------------

constexpr const char* Traced = "/^(rename|renameat|renameat2|link|linkat|unlink|unlinkat|fsync|fdatasync)$";
constexpr int LargeTimeoutMs = 60000;


bool IsTemporary(const std::string& name) {
    return name.rfind(".vrt-", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
}

class LayoutKills {
public:
    // L.VRT: rows R1 to R17, columns C1 to C100; page n marks every seventh
    // cell from n % 7 and is named for n.
    LayoutKills() {
        const std::size_t cells = 17 * 100;
        oldParameters_ = "L.@#@\r\n 17 \r\n 6 \r\n 100 \r\n 5 \r\n";
        for (int row = 1; row <= 17; ++row) oldParameters_ += "R" + std::to_string(row) + "\r\n";
        for (int column = 1; column <= 100; ++column) oldParameters_ += "C" + std::to_string(column) + "\r\n";
        oldPages_.reserve(100000 * (cells + 55));
        for (int n = 1; n <= 100000; ++n) {
            std::string record(cells, ' ');
            for (std::size_t i = static_cast<std::size_t>(n % 7); i < cells; i += 7) record[i] = '\x02';
            oldPages_ += record + Fit("Page " + std::to_string(n), 25) + Fit("Ward " + std::to_string(n % 13), 30);
        }
    }

    void WriteOldDatabase() {
        for (const std::string& name : ListDirectory(dir_.path())) std::remove(dir_.File(name).c_str());
        WriteFile(dir_.File("vRT.dbs"), "L.VRT\r\n");
        WriteFile(dir_.File("L.VRT"), oldParameters_);
        WriteFile(dir_.File("L.@#@"), oldPages_);
    }

    // The change under strace, killed at call kill or, without one, to its
    // end; the calls strace saw.
    void Change(const std::optional<TracedCall>& kill, std::vector<TracedCall>& calls) {
        const std::string log = dir_.path() + ".strace";
        // strace found on the PATH, as a user runs it.
        std::vector<std::string> argv{"/bin/sh", "-c", "exec strace \"$@\"", "strace", "-f", "-q", "-o", log,
                                      "-e", std::string("trace=") + Traced};
        if (kill) {
            argv.insert(argv.end(), {"-e", "inject=" + kill->name + ":signal=SIGKILL:when=" + std::to_string(kill->n)});
        }
        argv.insert(argv.end(), {VRT_DATA_BINARY, "layout", "L", "--move-row", "R17", "--to", "1", "--move-column",
                                 "C100", "--to", "1", "--rename-column", "1", "NEW"});
        const Outcome outcome = RunWithoutTerminal(argv, dir_.path(), LargeTimeoutMs);
        if (kill) {
            EXPECT_FALSE(outcome.exited) << "not killed: " << outcome.err;
        } else {
            EXPECT_TRUE(outcome.exited && outcome.exitCode == 0) << outcome.err;
        }
        calls = TracedCalls(ReadFile(log));
        std::remove(log.c_str());
    }

    // The next start, and then check: the database old and whole, or new;
    // which one.
    bool StartAgain(const std::string& newParameters, const std::string& newPages) {
        const Outcome started = RunVrtData({"totals"}, dir_.path());
        EXPECT_TRUE(started.exited && started.exitCode == 0) << started.err;
        const std::string parameters = ReadFile(dir_.File("L.VRT"));
        const bool isNew = parameters == newParameters;
        EXPECT_TRUE(isNew || parameters == oldParameters_) << "neither the old parameter file nor the new one";
        EXPECT_TRUE(ReadFile(dir_.File("L.@#@")) == (isNew ? newPages : oldPages_))
            << (isNew ? "the new parameter file without the new pages" : "the old parameter file without its pages");
        if (started.err.find(" was finished: ") != std::string::npos) {
            EXPECT_TRUE(isNew) << started.err;
        }
        if (started.err.find(" was undone: ") != std::string::npos) {
            EXPECT_FALSE(isNew) << started.err;
        }
        for (const std::string& name : ListDirectory(dir_.path())) EXPECT_FALSE(IsTemporary(name)) << name << " is left";
        const Outcome checked = RunVrtData({"check"}, dir_.path());
        EXPECT_TRUE(checked.exited && checked.exitCode == 0) << checked.out << checked.err;
        return isNew;
    }

    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    TempDir dir_;
    std::string oldParameters_;
    std::string oldPages_;
};

TEST(DataLayout, OnAHundredThousandPagesKilledAtEachRenameLinkRemovalAndSyncOneDatabaseIsWhole) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace (tools/ensure-deps.sh installs it)";
    LayoutKills runs;
    runs.WriteOldDatabase();
    std::vector<TracedCall> calls;
    ASSERT_NO_FATAL_FAILURE(runs.Change(std::nullopt, calls));
    const std::string newParameters = ReadFile(runs.File("L.VRT"));
    const std::string newPages = ReadFile(runs.File("L.@#@"));
    ASSERT_NE(newParameters.find("NEW\r\n"), std::string::npos) << newParameters;
    // The new parameter file's rename makes the new database whole.
    std::size_t committed = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name.rfind("rename", 0) == 0 && calls[i].line.find(", \"L.VRT\")") != std::string::npos) committed = i;
    }
    ASSERT_LT(committed, calls.size()) << "no rename of the parameter file";
    std::string seen;
    int leftNew = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE("killed at " + calls[i].line);
        runs.WriteOldDatabase();
        std::vector<TracedCall> made;
        ASSERT_NO_FATAL_FAILURE(runs.Change(calls[i], made));
        ASSERT_EQ(made.size(), i + 1) << "killed elsewhere: at " << (made.empty() ? "none" : made.back().line);
        const bool isNew = runs.StartAgain(newParameters, newPages);
        leftNew += isNew;
        seen += calls[i].name + " " + std::to_string(calls[i].n) + ": " + (isNew ? "new" : "old") + "; ";
        if (i > committed) {
            EXPECT_TRUE(isNew) << "after the parameter file's rename";
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(leftNew, 0) << "no kill left the new database";
    RecordProperty("kills", seen);
}

}  // namespace
}  // namespace e2e
