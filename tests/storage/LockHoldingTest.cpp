/*
 * Tests how a refused user is told who holds a lock. The pieces are checked first on fixed text:
 * finding process ids in the system's list of locks, then reading a process's state, terminal,
 * user and command. Next come the sentences made from a list of holders, which have to fit a given
 * width. The last test joins these steps on real child processes, going from a descriptor of the
 * locked file to the finished sentence.
 */
#include <string>
#include <vector>

#include "TempDirectory.h"
#include "storage/locks/EditLock.h"
#include "storage/locks/LockHolderText.h"
#include "storage/locks/ProcLocks.h"
#include "support/LockHolderChild.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

using namespace std::string_literals;

TEST(LockingPids, TheHoldersOfOneFileAreReadFromTheListOfLocks) {
    // Major and minor device number, then the inode. The list writes the first two in hexadecimal
    // and the inode in decimal, so this file appears as fe:00:10953171.
    const LockedFile farm{0xfe, 0x00, 10953171};
    // A lock owned by an open file has no process to name, so its pid may read -1, and the FLOCK
    // line has to supply it. A line with "->" is a process still waiting. The last malformed case
    // also ends without a line feed, and its final line must count. In the hexadecimal case 103 is
    // 259 and 1a is 26.
    const struct {
        const char* what;
        std::string text;
        LockedFile file;
        std::vector<int> pids;
    } cases[] = {
        {"the mark's pid unknown: the flock names the holder",
         "1: OFDLCK ADVISORY  READ -1 fe:00:10953171 1 1\n2: FLOCK  ADVISORY  WRITE 28737 fe:00:10953171 0 EOF\n",
         farm, {28737}},
        {"the mark's pid shown: each holder once",
         "1: OFDLCK ADVISORY  READ 28737 fe:00:10953171 1 1\n2: FLOCK  ADVISORY  WRITE 28737 fe:00:10953171 0 EOF\n"
         "3: OFDLCK ADVISORY  READ 800 fe:00:10953171 1 1\n",
         farm, {28737, 800}},
        {"other files, other kinds of lock and waiters are left out",
         "1: FLOCK  ADVISORY  WRITE 600 fe:00:10953172 0 EOF\n"
         "2: FLOCK  ADVISORY  WRITE 601 fe:01:10953171 0 EOF\n"
         "3: FLOCK  ADVISORY  WRITE 602 fd:00:10953171 0 EOF\n"
         "4: POSIX  ADVISORY  WRITE 603 fe:00:10953171 0 EOF\n"
         "5: LEASE  ACTIVE    READ 604 fe:00:10953171 0 EOF\n"
         "6: FLOCK  ADVISORY  WRITE 605 fe:00:10953171 0 EOF\n"
         "6: -> FLOCK  ADVISORY  WRITE 606 fe:00:10953171 0 EOF\n",
         farm, {605}},
        {"malformed lines are skipped, the good ones kept",
         "\n"
         "garbage\n"
         "FLOCK  ADVISORY  WRITE 700 fe:00:10953171 0 EOF\n"
         "1: FLOCK  ADVISORY  WRITE x fe:00:10953171 0 EOF\n"
         "2: FLOCK  ADVISORY  WRITE 701 fe00:10953171 0 EOF\n"
         "3: FLOCK  ADVISORY  WRITE 702 fe:00:10953171x 0 EOF\n"
         "4: FLOCK  ADVISORY  WRITE 703 fe:zz:10953171 0 EOF\n"
         "5: FLOCK  ADVISORY  WRITE 0 fe:00:10953171 0 EOF\n"
         "6: FLOCK  ADVISORY  WRITE\n"
         "7: FLOCK  ADVISORY  WRITE 704 fe:00:10953171 0 EOF",
         farm, {704}},
        {"device numbers are hexadecimal", "1: FLOCK  ADVISORY  WRITE 42 103:1a:99 0 EOF\n", {259, 26, 99}, {42}},
        {"no locks at all", "", farm, {}},
    };
    for (const auto& c : cases) {
        // The order counts: pids come as the list first names them, so 28737, 28737, 800 gives
        // 28737, 800.
        EXPECT_EQ(LockingPids(c.text, c.file), c.pids) << c.what;
    }
}

TEST(ProcessFiles, StateTerminalUserAndCommandAreReadOrRefused) {
    // The program name stands in parentheses and may contain blanks and parentheses itself, so
    // fields are counted from the last ")". For "(a) (b) c) S 1 2 3 0 -1" the state is S, and the
    // terminal is the fourth number after it, 0. A line that ends before that number is refused.
    const struct {
        std::string stat;
        bool read;
        char state;
        long long terminal;
    } stats[] = {
        {"1234 (vrt) T 1 1234 1234 34816 1234 4194560 0 0", true, 'T', 34816},
        {"1234 (a) (b) c) S 1 2 3 0 -1", true, 'S', 0},
        {"1234 (vrt) R 1 2", false, 0, 0},
        {"1234 (vrt) T 1 2 3 x", false, 0, 0},
        {"1234 vrt T 1 2 3 4", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : stats) {
        SCOPED_TRACE(c.stat);
        const ProcessStat parsed = ParseProcessStat(c.stat);
        EXPECT_EQ(parsed.read, c.read);
        // A refused line must leave no half-read values: "R 1 2" has a state, yet 0 is expected.
        EXPECT_EQ(parsed.state, c.state);
        EXPECT_EQ(parsed.terminal, c.terminal);
    }

    // The first number after Uid: is the real user; 1000 followed by zeros is a program started by
    // user 1000 and running as root.
    const struct {
        std::string status;
        bool read;
        unsigned uid;
    } statuses[] = {
        {"Name:\tvrt\nUmask:\t0022\nUid:\t1000\t0\t0\t0\nGid:\t5\t5\t5\t5\n", true, 1000},
        {"Uid:\t0\t0\t0\t0\n", true, 0},
        {"Name:\tvrt\nGid:\t5\t5\t5\t5\n", false, 0},
        {"Uid:\tabc\t0\n", false, 0},
    };
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.status);
        unsigned uid = 0;
        // The result is needed besides uid, since a refused text leaves 0, which is also root's
        // number.
        EXPECT_EQ(ParseRealUid(c.status, uid), c.read);
        EXPECT_EQ(uid, c.uid);
    }

    // Arguments are separated by NUL bytes, and the s suffix keeps them, where a plain literal
    // would end at the first. The command is the first argument that is not an option: --quiet is
    // passed over, but in.csv before import gives Nobody.
    const struct {
        std::string cmdline;
        LockHolder kind;
    } commands[] = {
        {"vrt-data\0import\0in.csv\0"s, LockHolder::DataImport},
        {"vrt-data\0check\0--repair\0"s, LockHolder::DataRepair},
        {"/usr/bin/vrt-data\0--quiet\0history\0--forget-before\0x\0"s, LockHolder::DataForget},
        {"vrt-data\0layout\0T\0--apply\0new.txt\0"s, LockHolder::DataLayout},
        {"vrt-data\0export\0"s, LockHolder::Nobody},
        {"vrt-data\0in.csv\0import\0"s, LockHolder::Nobody},
        {"vrt-data\0"s, LockHolder::Nobody},
        {"", LockHolder::Nobody},
    };
    for (const auto& c : commands) {
        // c_str() prints no further than the first NUL, so the size is added to help tell the
        // cases apart.
        EXPECT_EQ(DataCommandOf(c.cmdline), c.kind) << c.cmdline.c_str() << " " << c.cmdline.size();
    }
}

// By default a holder is a running vrt, not stopped, not in this terminal and with no kind known
// from its command.
HolderProcess Holder(const std::string& login, const std::string& command = "vrt", bool stopped = false,
                     bool here = false, LockHolder kind = LockHolder::Nobody) {
    HolderProcess holder;
    holder.login = login;
    holder.command = command;
    holder.stopped = stopped;
    holder.here = here;
    holder.kind = kind;
    return holder;
}

TEST(HolderText, NamesTheHoldersAndWhatTheyRunWithinItsWidth) {
    const std::string thirty(30, 'a');
    // The mark's kind chooses the words, and a holder's own kind serves when the mark says Nobody.
    // The advice to type fg needs a single holder that is both stopped and here. A login listed
    // twice is named once, with "is".
    const struct {
        LockHolding holding;
        std::string said;
    } cases[] = {
        {{LockHolder::Editor, {Holder("alice")}}, "alice is editing it"},
        {{LockHolder::Editor, {Holder("alice"), Holder("bob")}}, "alice and bob are editing it"},
        {{LockHolder::Editor, {Holder("alice"), Holder("bob"), Holder("carol")}}, "alice, bob and carol are editing it"},
        {{LockHolder::Editor, {Holder("alice"), Holder("alice")}}, "alice is editing it"},
        {{LockHolder::DataImport, {Holder("alice", "vrt-data")}}, "vrt-data import (alice) is changing it"},
        {{LockHolder::DataRepair, {Holder("alice", "vrt-data")}}, "vrt-data check (alice) is changing it"},
        {{LockHolder::DataForget, {Holder("alice", "vrt-data"), Holder("bob", "vrt-data")}},
         "vrt-data history (alice and bob) is changing it"},
        // No mark yet: what a holder runs tells.
        {{LockHolder::Nobody, {Holder("alice", "vrt-data", false, false, LockHolder::DataImport)}},
         "vrt-data import (alice) is changing it"},
        {{LockHolder::Nobody, {Holder("alice")}}, "alice is editing it"},
        // Stopped by this user in this terminal, or not quite.
        {{LockHolder::Editor, {Holder("alice", "vrt", true, true)}}, "a stopped vrt in this terminal holds it: type fg"},
        {{LockHolder::DataImport, {Holder("alice", "vrt-data", true, true)}},
         "a stopped vrt-data in this terminal holds it: type fg"},
        {{LockHolder::Editor, {Holder("alice", "vrt", true, false)}}, "alice is editing it"},
        {{LockHolder::Editor, {Holder("alice", "vrt", false, true)}}, "alice is editing it"},
        {{LockHolder::Editor, {Holder("alice", "vrt", true, true), Holder("bob")}}, "alice and bob are editing it"},
        // No holder listed: the mark's words.
        {{LockHolder::Nobody, {}}, "it is being edited elsewhere"},
        {{LockHolder::Editor, {}}, "it is being edited elsewhere"},
        {{LockHolder::DataImport, {}}, "vrt-data import is changing it"},
        {{LockHolder::DataRepair, {}}, "vrt-data check --repair is changing it"},
        {{LockHolder::DataForget, {}}, "vrt-data history --forget-before is changing it"},
        {{LockHolder::DataLayout, {}}, "vrt-data layout is changing it"},
        {{LockHolder::DataLayout, {Holder("alice", "vrt-data")}}, "vrt-data layout (alice) is changing it"},
        // Too many or too long for the width: the reason stays.
        {{LockHolder::Editor, {Holder("alice"), Holder("bob"), Holder("carol"), Holder("dave")}},
         "alice, bob, carol and dave are editing it"},
        {{LockHolder::DataForget, {Holder("alice"), Holder("bob"), Holder("carol"), Holder("dave")}},
         "vrt-data history (alice and 3 others) is changing it"},
        {{LockHolder::Editor, {Holder(thirty), Holder(thirty + "b"), Holder(thirty + "c")}},
         std::string(23, 'a') + "... and 2 others are editing it"},
        {{LockHolder::DataImport, {Holder(thirty)}}, "vrt-data import (" + std::string(18, 'a') + "...) is changing it"},
        {{LockHolder::Editor, {Holder("alice", "storage_tests", true, true)}},
         "a stopped storag... in this terminal holds it: type fg"},
    };
    for (const auto& c : cases) {
        // Names give way before the reason does. With all four names the history text would take
        // 18 + 26 + 16 = 60 characters; "alice and 3 others" brings it to 52. A single long login
        // is cut: 17 + 18 + 3 for the dots + 16 makes 54, the length of the other two texts with
        // dots as well.
        const std::string said = HolderText(c.holding);
        EXPECT_EQ(said, c.said);
        EXPECT_LE(said.size(), HolderTextWidth) << said;
    }
}

// ---- Holders that are real processes ---------------------------------------

class LockHolderProcess : public TempDirectoryTest {};

TEST_F(LockHolderProcess, TheRefusalNamesTheUserOrAStoppedProgramInThisTerminal) {
    const std::string login = OurLoginName();
    // The fg advice is expected where the holder is stopped, shares the checking side's terminal
    // and belongs to the same user; other cases each lack at least one of these. In the last case
    // "nobody" is the login name of the other user, not a statement that the file is free.
    const struct {
        const char* what;
        HolderRun run;
        std::string said;
    } cases[] = {
        {"an editor running", {LockHolder::Editor, "vrt", true, true, false, false}, login + " is editing it"},
        {"an editor stopped here",
         {LockHolder::Editor, "vrt", true, true, true, false},
         "a stopped vrt in this terminal holds it: type fg"},
        {"vrt-data stopped here",
         {LockHolder::DataImport, "vrt-data", true, true, true, false},
         "a stopped vrt-data in this terminal holds it: type fg"},
        {"vrt-data running without a terminal",
         {LockHolder::DataImport, "vrt-data", false, false, false, false},
         "vrt-data import (" + login + ") is changing it"},
        {"an editor stopped on no terminal, checked from one",
         {LockHolder::Editor, "vrt", true, false, true, false},
         login + " is editing it"},
        // Two processes without a terminal are not on the same one.
        {"both on no terminal", {LockHolder::Editor, "vrt", false, false, true, false}, login + " is editing it"},
        {"another user's editor stopped on this terminal",
         {LockHolder::Editor, "vrt", true, true, true, true},
         "nobody is editing it"},
    };
    for (const auto& c : cases) {
        // Only root can start a holder as another user.
        if (c.run.otherUser && getuid() != 0) continue;
        WriteBytes("FARM.@#@", "");
        // HoldingOf gathers the mark and the processes from the descriptor, and HolderText puts
        // them into words, so the whole path is tested in one go.
        EXPECT_EQ(RefusalSeen(c.run, [](int fd) { return HolderText(HoldingOf(fd)); }), c.said) << c.what;
    }
}

}  // namespace
}  // namespace vrt
