// A layout change killed before each of its file calls in turn (each open,
// write, sync, link, rename, removal and lock), as a kill or a power cut
// right after the call before it would leave it: the next start, vrt-data
// run on what the kill left, finds the old database whole or the new one,
// says which, and leaves no temporary file; check then finds nothing.
// Once on the small database of the other tests, at every call; once on
// 100,000 pages (10,000 under the sanitizers) of 17 rows by 100 columns, at
// every call but the writes of the pages in between.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "data/LayoutChangeFixture.h"
#include "data/layout/change/LayoutChange.h"
#include "storage/FileCalls.h"
#include "storage/journal/Journal.h"

namespace vrt {
namespace {

// The calls a child makes, by kind, in order; it kills itself before call
// KillAt (from 1; 0: never).
struct KillState {
    long long killAt = 0;
    std::string kinds;
};

KillState& Kills() {
    static KillState state;
    return state;
}

void Count(char kind) {
    Kills().kinds += kind;
    if (static_cast<long long>(Kills().kinds.size()) == Kills().killAt) kill(getpid(), SIGKILL);
}

FileCalls KillingCalls() {
    static FileCalls real;
    real = SystemFileCalls();
    return FileCalls{
        [](const char* path, int flags, mode_t mode) { return Count('o'), real.open(path, flags, mode); },
        [](int fd, const void* bytes, size_t count) { return Count('w'), real.write(fd, bytes, count); },
        [](int fd, const void* bytes, size_t count, off_t offset) {
            return Count('p'), real.pwrite(fd, bytes, count, offset);
        },
        [](int fd) { return Count('s'), real.fsync(fd); },
        [](int fd) { return Count('d'), real.fdatasync(fd); },
        [](int fd, off_t offset, off_t length) { return Count('a'), real.fallocate(fd, offset, length); },
        [](int fd, off_t length) { return Count('t'), real.ftruncate(fd, length); },
        [](const char* from, const char* to) { return Count('r'), real.rename(from, to); },
        [](const char* path) { return Count('u'), real.unlink(path); },
        [](const char* from, const char* to) { return Count('l'), real.link(from, to); },
        [](int fd, int operation) { return Count('f'), real.flock(fd, operation); },
        [](int fd, int command, struct flock* range) { return Count('c'), real.fcntlLock(fd, command, range); },
    };
}

// The change in a child, killed before call killAt; the kinds of the calls
// it made, and whether it ended by itself with status 0.
std::string RunChild(const LayoutPlan& plan, long long killAt, bool& succeeded) {
    int kinds[2];
    if (pipe(kinds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(kinds[0]);
        Source().program = ProgramData;
        Kills() = KillState{killAt, {}};
        Calls() = KillingCalls();
        std::ostringstream err;
        const int status = ApplyLayoutPlan("T.VRT", plan, err);
        Calls() = SystemFileCalls();
        const std::string& made = Kills().kinds;
        if (write(kinds[1], made.data(), made.size()) != static_cast<ssize_t>(made.size())) _exit(3);
        _exit(status);
    }
    close(kinds[1]);
    std::string made;
    char buffer[4096];
    for (ssize_t got; (got = read(kinds[0], buffer, sizeof buffer)) > 0;) made.append(buffer, static_cast<std::size_t>(got));
    close(kinds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return made;
}

// The code of the journal's last entry ("CL" for a layout change, "CX" for
// one cut off and undone); "" for none.
std::string LastEntryCode() {
    Journal journal;
    JournalEntry last;
    const bool found = OpenJournal(journal, "T.VRT", false) && LastEntry(journal, last);
    CloseJournal(journal);
    if (!found) return "";
    return std::string{static_cast<char>(last.role), static_cast<char>(last.kind)};
}

struct Files {
    std::string parameters;
    std::string pages;
};

Files Current() { return {ReadFile("T.VRT"), ReadFile("T.@#@")}; }

void Write(const Files& database) {
    std::filesystem::remove("T.JNL");
    for (const std::string& name : TemporaryFiles()) std::filesystem::remove(name);
    WriteFile("T.VRT", database.parameters);
    WriteFile("T.@#@", database.pages);
}

// Kills the change of plan at each call chosen from those a whole change
// makes (the kinds, in order), on the old database each time.
void KillAtEachCall(const Files& old, const std::function<void(TestPlan&)>& change,
                    const std::function<bool(const std::string& kinds, std::size_t at)>& chosen) {
    Write(old);
    TestPlan whole("T.VRT");
    change(whole);
    bool succeeded = false;
    const std::string kinds = RunChild(whole.plan, 0, succeeded);
    ASSERT_TRUE(succeeded) << "the whole change failed";
    const Files made = Current();
    ASSERT_FALSE(made.pages == old.pages) << "the change changed no page";
    int killed = 0, leftOld = 0, leftNew = 0;
    for (std::size_t at = 0; at < kinds.size(); ++at) {
        if (!chosen(kinds, at)) continue;
        SCOPED_TRACE("killed before call " + std::to_string(at + 1) + " of " + std::to_string(kinds.size()) + " (" +
                     kinds.substr(0, at) + "[" + kinds[at] + "]" + kinds.substr(at + 1) + ")");
        Write(old);
        TestPlan plan("T.VRT");
        change(plan);
        RunChild(plan.plan, static_cast<long long>(at + 1), succeeded);
        ASSERT_FALSE(succeeded) << "not killed";
        ++killed;
        // check, before anything is put right, tells what will be, and
        // calls no file of the change one to keep.
        const CommandResult looked = RunData({"check"});
        EXPECT_EQ(looked.out.find("do not delete"), std::string::npos) << looked.out;
        // The next start.
        const CommandResult started = RunData({"history"});
        EXPECT_EQ(started.status, 0) << started.err;
        const Files now = Current();
        const bool isOld = now.parameters == old.parameters && now.pages == old.pages;
        const bool isNew = now.parameters == made.parameters && now.pages == made.pages;
        EXPECT_TRUE(isOld || isNew) << "neither the old database nor the new one: " << now.pages.size() << " bytes";
        leftOld += isOld;
        leftNew += isNew;
        if (started.err.find(" was finished: the layout change of T.VRT") != std::string::npos) {
            EXPECT_TRUE(isNew) << started.err;
        } else if (started.err.find(" was undone: the layout change of T.VRT") != std::string::npos) {
            EXPECT_TRUE(isOld) << started.err;
        } else {
            EXPECT_EQ(started.err, "");
        }
        EXPECT_EQ(LastEntryCode() == "CL", isNew) << "the journal's last entry is " << LastEntryCode();
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        const CommandResult checked = RunData({"check"});
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        if (testing::Test::HasFailure()) return;
    }
    std::printf("%d kills of %zu calls (%s): the old database left %d times, the new %d times\n", killed,
                kinds.size(), kinds.c_str(), leftOld, leftNew);
    EXPECT_GT(leftOld, 0);
    EXPECT_GT(leftNew, 0);
}

TEST(LayoutKill, KilledBeforeAnyOfItsCallsTheNextStartHasTheOldDatabaseOrTheNew) {
    TempDirectory dir;
    WriteShifts();
    const Files old = Current();
    KillAtEachCall(
        old,
        [](TestPlan& plan) { plan.RemoveRow(2).AddRow(1, "LUNCH").MoveColumn(5, 1).AddColumn(3, "MID").Force(); },
        [](const std::string&, std::size_t) { return true; });
}

// Under the sanitizers every kill costs some twenty times as much: there the
// pages are fewer (the end-to-end test kills the real program on 100,000).
#if defined(__SANITIZE_ADDRESS__)
constexpr int KilledPages = 10000;
#else
constexpr int KilledPages = 100000;
#endif

// 17 rows of 100 columns: 1,755 bytes a page, 175 MB for 100,000 pages.
TEST(LayoutKill, OnManyFullPagesKilledAtEachCallButTheWritesBetween) {
    TempDirectory dir;
    std::vector<std::string> rows, columns;
    for (int row = 1; row <= MaxRows; ++row) rows.push_back("R" + std::to_string(row));
    for (int column = 1; column <= MaxColumns; ++column) columns.push_back(std::to_string(column));
    const DatabaseLayout layout = MakeLayout("T", rows, columns, 6, 4);
    const std::size_t cells = CellsOf(layout);
    Files old;
    old.parameters = EncodeParameterFile(layout);
    old.pages.reserve(KilledPages * (cells + NameWidth + DepartmentWidth));
    for (int n = 1; n <= KilledPages; ++n) {
        std::string record(cells, static_cast<char>(EmptyCell));
        for (std::size_t i = static_cast<std::size_t>(n % 7); i < cells; i += 7) {
            record[i] = static_cast<char>(MarkedCell);
        }
        old.pages += record + FitField("Page " + std::to_string(n), NameWidth) +
                     FitField("Ward " + std::to_string(n % 13), DepartmentWidth);
    }
    WriteFile("vRT.dbs", "T.VRT\r\n");
    // Of the writes, that of the new parameter file, the first and the last
    // of the pages, and the journal's entry.
    KillAtEachCall(
        old, [](TestPlan& plan) { plan.RemoveColumn(100).AddColumn(0, "NEW").MoveRow(17, 1).Force(); },
        [](const std::string& kinds, std::size_t at) {
            if (kinds[at] != 'p') return true;
            const std::size_t first = kinds.find('p');
            const std::size_t last = kinds.rfind('p');
            return at == first || at == kinds.find('p', first + 1) || at == last || at == kinds.rfind('p', last - 1);
        });
}

// check without --repair says what the next start will do with each file
// of a change cut off, and check --repair then does it.
TEST(LayoutKill, CheckTellsWhatBecomesOfEachFileOfAChangeCutOff) {
    TempDirectory dir;
    WriteShifts();
    const Files old = Current();
    const auto change = [](TestPlan& plan) { plan.AddColumn(5, "SAT"); };
    TestPlan whole("T.VRT");
    change(whole);
    bool succeeded = false;
    const std::string kinds = RunChild(whole.plan, 0, succeeded);
    ASSERT_TRUE(succeeded);
    const Files made = Current();
    const std::string cutOff = "a layout change cut off (see T.JNL)";
    const std::string kept = " the old pages of T.@#@, kept while " + cutOff +
                             " was made; the new pages are whole, and check --repair deletes them";
    const struct {
        const char* when;
        std::size_t at;  // the call killed before
        bool isNew;      // what check --repair leaves
        bool halfMade;   // the new page file in place, the new parameter file not
        std::string journal;
        std::map<std::string, std::string> parts;  // what check says of each part of the set there
    } cases[] = {
        {"before the entry", kinds.rfind('p'), false, false, "is to be undone: the layout change of T.VRT",
         {{"layout", " left by a layout change cut off before it was entered (process PID has ended): check "
                     "--repair deletes it, and T.VRT and T.@#@ stay as they are"},
          {"pages", " left by a layout change cut off before it was entered (process PID has ended): check "
                    "--repair deletes it, and T.VRT and T.@#@ stay as they are"},
          {"kept", " left by a layout change cut off before it was entered (process PID has ended): check "
                   "--repair deletes it, and T.VRT and T.@#@ stay as they are"}}},
        {"between the renames", kinds.rfind('r'), true, true, "is to be finished: the layout change of T.VRT to 4 x 6",
         {{"layout", " the new parameter file of " + cutOff + ": check --repair puts it in place of T.VRT"},
          {"kept", kept}}},
        {"before the old pages' second name goes", kinds.rfind('u'), true, false,
         "is to be finished: the layout change of T.VRT to 4 x 6", {{"kept", kept}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        Write(old);
        TestPlan plan("T.VRT");
        change(plan);
        RunChild(plan.plan, static_cast<long long>(c.at + 1), succeeded);
        const std::vector<std::string> left = TemporaryFiles();
        ASSERT_EQ(left.size(), c.parts.size());
        const CommandResult looked = RunData({"check"});
        EXPECT_EQ(looked.status, 1);
        EXPECT_NE(looked.out.find("T.JNL: a change cut off at "), std::string::npos) << looked.out;
        EXPECT_NE(looked.out.find(" " + c.journal + " (check --repair puts it right)\n"), std::string::npos)
            << looked.out;
        // Pages of the new layout are not read under the old one.
        const std::string notChecked = "T.@#@: not checked: it and T.VRT are of two layouts until the change cut off "
                                       "is finished\n";
        EXPECT_EQ(looked.out.find(notChecked) != std::string::npos, c.halfMade) << looked.out;
        EXPECT_EQ(looked.out.find("control byte"), std::string::npos) << looked.out;
        for (const std::string& name : left) {
            const std::string part = name.substr(name.rfind('-') + 1, name.size() - name.rfind('-') - 5);
            const std::string pid = name.substr(5, name.find('-', 5) - 5);
            std::string said = c.parts.at(part);
            if (const std::size_t at = said.find("PID"); at != std::string::npos) said.replace(at, 3, pid);
            EXPECT_NE(looked.out.find(name + ":" + said + "\n"), std::string::npos) << looked.out;
        }
        const CommandResult repaired = RunData({"check", "--repair"});
        EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
        const Files now = Current();
        EXPECT_TRUE(c.isNew ? now.pages == made.pages && now.parameters == made.parameters
                            : now.pages == old.pages && now.parameters == old.parameters);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        EXPECT_EQ(RunData({"check"}).out, "T.VRT: no problems\n");
    }
}

}  // namespace
}  // namespace vrt
