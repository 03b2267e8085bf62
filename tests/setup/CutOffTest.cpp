// Setup's create and overwrite cut off at every one of their calls, as a
// kill leaves them, and put right at the next start: RecoverDatabase leaves
// the old database whole or the new one complete, never the old parameter
// file with no pages or the empty ones, and no temporary file.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "common/FileErrors.h"
#include "setup/ExistingFiles.h"
#include "storage/FileWrites.h"
#include "storage/journal/Journal.h"
#include "storage/journal/Recovery.h"
#include "support/CallRecord.h"
#include "support/FaultInjection.h"
#include "support/TempDirectory.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

// One row, one column, two pages of 56 bytes; the new database has two rows
// and three columns.
constexpr const char* OldParameters = "ABC.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n";
const std::string OldPages = std::string(56, 'p') + std::string(56, 'q');
constexpr const char* NewParameters = "ABC.@#@\r\n 2 \r\n 13 \r\n 3 \r\n 8 \r\nA\r\nB\r\nx\r\ny\r\nz\r\n";

// The regular files of the folder and their bytes, the journal left out.
using Files = std::map<std::string, std::string>;
Files FolderFiles() {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name != "ABC.JNL") files[name] = entry.is_regular_file() ? ReadFile(name) : "<not a file>";
    }
    return files;
}

const Files NewDatabase = {{"ABC.VRT", NewParameters}, {"ABC.@#@", ""}};

JournalEntry LastJournalEntry() {
    Journal journal;
    JournalEntry entry;
    EXPECT_TRUE(OpenJournal(journal, "ABC.VRT", false));
    EXPECT_TRUE(LastEntry(journal, entry));
    CloseJournal(journal);
    return entry;
}

// What stands in the folder before setup.
struct Start {
    const char* what;
    Files files;
    bool edited;              // the journal holds an editor's mark already
    bool sameLayout = false;  // the parameter file is the new one already
};

void LayOut(const Start& start) {
    for (const auto& [name, bytes] : start.files) WriteFile(name, bytes);
    if (start.edited) {
        Journal journal;
        ASSERT_TRUE(OpenJournal(journal, "ABC.VRT", true));
        JournalEntry mark;
        mark.kind = EntryKind::Mark;
        mark.page = 1;
        mark.row = mark.column = 1;
        mark.before = " ";
        mark.after = "\x02";
        ASSERT_TRUE(AppendEntry(journal, mark));
        CloseJournal(journal);
    }
}

const Start Starts[] = {
    {"an overwrite of an edited database", {{"ABC.VRT", OldParameters}, {"ABC.@#@", OldPages}}, true},
    {"a create where there was nothing", {}, false},
    {"an overwrite of a parameter file without pages", {{"ABC.VRT", OldParameters}}, false},
    {"an overwrite with a second spelling of the page file",
     {{"ABC.VRT", OldParameters}, {"ABC.@#@", OldPages}, {"Abc.@#@", "other pages"}}, false},
    {"an overwrite with the layout it had", {{"ABC.VRT", NewParameters}, {"ABC.@#@", OldPages}}, false, true},
};

// Runs setup's replacement in a child process that ends just before its
// call number endBefore, as a kill would end it there.
void RunUntil(long long endBefore) {
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingCalls recording(endBefore);
        ReplaceDatabaseFiles(WorkedExampleLayout("ABC"));
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
}

// The calls of the replacement run whole on start.
std::vector<RecordedCall> CleanCalls(const Start& start) {
    TempDirectory folder;
    LayOut(start);
    RecordingCalls recording;
    EXPECT_TRUE(ReplaceDatabaseFiles(WorkedExampleLayout("ABC")).done);
    return Record().calls;
}

std::string Described(const RecordedCall& call) {
    return std::string(FileCallName(call.kind)) + " " + call.name + (call.to.empty() ? "" : " -> " + call.to);
}

// The number of the first call of kind whose name or destination is name
// (any with ""); -1 when none.
long long FirstCall(const std::vector<RecordedCall>& calls, FileCall kind, const std::string& name = "") {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const bool named = name.empty() || calls[i].name == name || calls[i].to == name;
        if (calls[i].kind == kind && named) return static_cast<long long>(i);
    }
    return -1;
}

// How far the change had come once the calls before cut were made.
std::string Stage(const std::vector<RecordedCall>& calls, long long cut) {
    const long long entered = FirstCall(calls, FileCall::Fdatasync);
    std::string stage = "before anything";
    for (long long i = 0; i < cut; ++i) {
        const RecordedCall& call = calls[static_cast<std::size_t>(i)];
        if (call.kind == FileCall::Open && call.created && call.name.starts_with(".vrt-") && i < entered) {
            stage = "after the placeholder";
        }
        if (call.kind == FileCall::Fdatasync) stage = "after the entry";
        if (call.kind == FileCall::Rename && call.name == "ABC.@#@") stage = "after the set-aside";
        if (call.kind == FileCall::Rename && call.to == "ABC.@#@") stage = "after the empty page file";
        if (call.kind == FileCall::Rename && call.to == "ABC.VRT") stage = "after the parameter file";
        if (call.kind == FileCall::Unlink && i == FirstCall(calls, FileCall::Unlink)) stage = "after the removal";
    }
    return stage;
}

TEST(CutOff, EveryCallCutOffIsRecoveredAsTheOldDatabaseOrTheNewOne) {
    for (const Start& start : Starts) {
        SCOPED_TRACE(start.what);
        std::vector<RecordedCall> calls;
        Files old;
        {
            TempDirectory folder;
            LayOut(start);
            old = FolderFiles();
            {
                RecordingCalls recording;
                ASSERT_TRUE(ReplaceDatabaseFiles(WorkedExampleLayout("ABC")).done);
                calls = Record().calls;
            }
            ASSERT_EQ(FolderFiles(), NewDatabase);
        }
        // The entry is on disk before anything is renamed, and the new
        // database is complete from the parameter file's rename on (with the
        // layout it had, from the empty page file's).
        const long long entrySynced = FirstCall(calls, FileCall::Fdatasync);
        const long long firstRename = FirstCall(calls, FileCall::Rename, "ABC.@#@");
        long long committed = FirstCall(calls, FileCall::Rename, "ABC.VRT");
        if (start.sameLayout) {
            committed = firstRename + 1;
            while (calls[static_cast<std::size_t>(committed)].to != "ABC.@#@") ++committed;
        }
        ASSERT_GE(committed, 0);
        ASSERT_GE(entrySynced, 0);
        EXPECT_LT(entrySynced, firstRename);
        std::set<std::string> stages;
        for (long long cut = 0; cut <= static_cast<long long>(calls.size()); ++cut) {
            const bool whole = cut == static_cast<long long>(calls.size());
            stages.insert(Stage(calls, cut));
            SCOPED_TRACE(Stage(calls, cut) + (whole ? std::string(", not cut off")
                                                    : ", killed before call " + std::to_string(cut) + ", " +
                                                          Described(calls[static_cast<std::size_t>(cut)])));
            TempDirectory folder;
            LayOut(start);
            RunUntil(cut);
            const Recovery recovery = RecoverDatabase("ABC.VRT");
            const bool becameNew = cut > committed;
            EXPECT_EQ(FolderFiles(), becameNew ? NewDatabase : old) << recovery.message;
            if (recovery.needed) {
                EXPECT_TRUE(recovery.done) << recovery.fileName << ": " << recovery.error;
                EXPECT_NE(recovery.message.find(becameNew ? " was finished: " : " was undone: "), std::string::npos)
                    << recovery.message;
            }
            EXPECT_FALSE(RecoverDatabase("ABC.VRT").needed) << "a second recovery";
        }
        if (&start == &Starts[0]) {
            EXPECT_EQ(stages, (std::set<std::string>{"before anything", "after the placeholder", "after the entry",
                                                     "after the set-aside", "after the empty page file",
                                                     "after the parameter file", "after the removal"}));
        }
    }
}

TEST(CutOff, TheEntryDescribesTheChange) {
    const struct {
        const char* what;
        Files files;
        char detail;
        long long oldPages;
    } cases[] = {
        {"an overwrite", {{"ABC.VRT", OldParameters}, {"ABC.@#@", OldPages}}, LayoutOverwritten, 2},
        {"a create", {}, LayoutCreated, 0},
        // Pages with no layout that loads are not counted.
        {"pages under a parameter file that does not load", {{"ABC.VRT", "ABC.@#@\r\n x \r\n"}, {"ABC.@#@", OldPages}},
         LayoutOverwritten, 0},
        {"empty files", {{"ABC.VRT", ""}, {"ABC.@#@", ""}}, LayoutCreated, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory folder;
        for (const auto& [name, bytes] : c.files) WriteFile(name, bytes);
        const unsigned long long oldInode = NamedFile("ABC.@#@").inode;
        ASSERT_TRUE(ReplaceDatabaseFiles(WorkedExampleLayout("ABC")).done);
        const JournalEntry entry = LastJournalEntry();
        EXPECT_EQ(entry.kind, EntryKind::Layout);
        EXPECT_EQ(entry.detail, c.detail);
        EXPECT_EQ(entry.row, 2);
        EXPECT_EQ(entry.column, 3);
        EXPECT_EQ(entry.oldPages, c.oldPages);
        EXPECT_EQ(entry.oldInode, oldInode);
        EXPECT_EQ(entry.parameterHash, HashBytes(NewParameters));
        EXPECT_EQ(entry.parameterFile, "ABC.VRT");
        EXPECT_EQ(entry.pageFile, "ABC.@#@");
        EXPECT_EQ(ReplacementWriter(entry.tempName), getpid()) << entry.tempName;
        EXPECT_EQ(FolderFiles(), NewDatabase) << "the name " << entry.tempName << " is free again";
    }
}

// The spellings on disk are the ones the entry names and recovery puts back.
TEST(CutOff, TheSpellingsFoundAreTheOnesPutBack) {
    const Start start{"files in lower case", {{"abc.vrt", OldParameters}, {"Abc.@#@", OldPages}}, false};
    const std::vector<RecordedCall> calls = CleanCalls(start);
    TempDirectory folder;
    LayOut(start);
    RunUntil(FirstCall(calls, FileCall::Rename, "abc.vrt"));
    const JournalEntry entry = LastJournalEntry();
    EXPECT_EQ(entry.parameterFile, "abc.vrt");
    EXPECT_EQ(entry.pageFile, "Abc.@#@");
    EXPECT_TRUE(RecoverDatabase("ABC.VRT").done);
    EXPECT_EQ(FolderFiles(), start.files);
}

// Where the kill left the old pages set aside and setup still runs (it
// holds the old page file's lock), or an editor has the page file, recovery
// leaves the change alone; once they are gone it puts the old database back.
TEST(CutOff, AChangeStillUnderWayIsLeftAlone) {
    for (const bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "an editor on the empty page file" : "setup holding the old pages");
        const std::vector<RecordedCall> calls = CleanCalls(Starts[0]);
        TempDirectory folder;
        LayOut(Starts[0]);
        RunUntil(FirstCall(calls, FileCall::Rename, "ABC.VRT"));
        const std::string held = editor ? "ABC.@#@" : LastJournalEntry().tempName;
        const int fd = open(held.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << held;
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        const Files during = FolderFiles();
        EXPECT_FALSE(RecoverDatabase("ABC.VRT").needed);
        EXPECT_EQ(FolderFiles(), during);
        close(fd);
        const Recovery recovery = RecoverDatabase("ABC.VRT");
        EXPECT_TRUE(recovery.done);
        EXPECT_EQ(FolderFiles(), Starts[0].files);
    }
}

// Report says what Act would do and changes nothing.
TEST(CutOff, AReportChangesNothing) {
    const std::vector<RecordedCall> calls = CleanCalls(Starts[0]);
    TempDirectory folder;
    LayOut(Starts[0]);
    RunUntil(FirstCall(calls, FileCall::Rename, "ABC.VRT"));
    const Files cut = FolderFiles();
    const Recovery report = RecoverDatabase("ABC.VRT", RecoveryMode::Report);
    EXPECT_TRUE(report.needed);
    EXPECT_FALSE(report.done);
    EXPECT_NE(report.message.find(" is to be undone: setup's overwrite of ABC.VRT"), std::string::npos)
        << report.message;
    EXPECT_EQ(FolderFiles(), cut);
}

// A failure that leaves the new database standing: it is said, and the old
// pages set aside stay for the next start, which removes them once the
// folder's sync holds.
TEST(CutOff, AFailureAfterTheNewParameterFileIsSaidAndFinishedAtTheNextStart) {
    const std::vector<RecordedCall> calls = CleanCalls(Starts[0]);
    const long long committed = FirstCall(calls, FileCall::Rename, "ABC.VRT");
    long long folderSync = committed;
    while (!calls[static_cast<std::size_t>(folderSync)].folder) ++folderSync;
    const struct {
        const char* what;
        long long call;      // its number in calls
        bool namesKept;      // the failure names the file the old pages are in, else the parameter file
    } cases[] = {
        {"the folder's sync after the parameter file", folderSync, false},
        {"the removal of the old pages", FirstCall(calls, FileCall::Unlink), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.call, committed);
        const RecordedCall& failing = calls[static_cast<std::size_t>(c.call)];
        long long n = 0;
        for (long long i = 0; i <= c.call; ++i) n += calls[static_cast<std::size_t>(i)].kind == failing.kind;
        TempDirectory folder;
        LayOut(Starts[0]);
        DatabaseReplacement replaced;
        {
            InjectedFault fault(failing.kind, n, EIO);
            replaced = ReplaceDatabaseFiles(WorkedExampleLayout("ABC"));
            EXPECT_TRUE(fault.Failed());
        }
        const std::string kept = LastJournalEntry().tempName;
        EXPECT_TRUE(replaced.done);
        EXPECT_EQ(replaced.fileName, c.namesKept ? kept : "ABC.VRT");
        EXPECT_EQ(replaced.error, EIO);
        EXPECT_EQ(ReadFile(kept), OldPages) << "the old pages are kept";
        const Recovery recovery = RecoverDatabase("ABC.VRT");
        EXPECT_TRUE(recovery.done);
        EXPECT_NE(recovery.message.find(" was finished: setup's overwrite of ABC.VRT"), std::string::npos)
            << recovery.message;
        EXPECT_EQ(FolderFiles(), NewDatabase);
    }
}

// A journal that no entry can go into refuses the change with its own error,
// before anything is made.
TEST(CutOff, AJournalThatIsNotARegularFileRefusesTheChange) {
    const struct {
        const char* what;
        std::function<void()> make;
        int error;
    } cases[] = {
        {"a link", [] { ASSERT_EQ(symlink("elsewhere.jnl", "ABC.JNL"), 0); }, ELOOP},
        {"a pipe", [] { ASSERT_EQ(mkfifo("ABC.JNL", 0644), 0); }, NotRegularFile},
        {"a folder", [] { std::filesystem::create_directory("ABC.JNL"); }, NotRegularFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory folder;
        LayOut(Starts[0]);
        std::filesystem::remove("ABC.JNL");
        c.make();
        const Files before = FolderFiles();
        const DatabaseReplacement replaced = ReplaceDatabaseFiles(WorkedExampleLayout("ABC"));
        EXPECT_FALSE(replaced.done);
        EXPECT_EQ(replaced.fileName, "ABC.JNL");
        EXPECT_EQ(replaced.error, c.error);
        EXPECT_EQ(FolderFiles(), before);
    }
}

// The old pages set aside go only once the folder's sync has held: without
// it the new parameter file's name may yet be lost.
TEST(CutOff, RecoveryKeepsTheOldPagesUntilTheFolderIsSynced) {
    const std::vector<RecordedCall> calls = CleanCalls(Starts[0]);
    TempDirectory folder;
    LayOut(Starts[0]);
    RunUntil(FirstCall(calls, FileCall::Unlink));
    const std::string kept = LastJournalEntry().tempName;
    Recovery recovery;
    {
        InjectedFault fault(FileCall::Fsync, 1, EIO);
        recovery = RecoverDatabase("ABC.VRT");
    }
    EXPECT_TRUE(recovery.needed);
    EXPECT_FALSE(recovery.done);
    EXPECT_EQ(recovery.fileName, "ABC.VRT");
    EXPECT_EQ(recovery.error, EIO);
    EXPECT_NE(recovery.message.find(" could not be finished: "), std::string::npos) << recovery.message;
    EXPECT_EQ(ReadFile(kept), OldPages);
    EXPECT_TRUE(RecoverDatabase("ABC.VRT").done);
    EXPECT_EQ(FolderFiles(), NewDatabase);
}

}  // namespace
}  // namespace vrt
