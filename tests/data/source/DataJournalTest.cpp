// vrt-data and the journal: a change cut off before it reached the page file
// is finished or undone by the next command, check reports it and --repair
// puts it right, and import and repair enter what they replace.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "data/DataFixture.h"
#include "data/import/ImportCommand.h"
#include "data/source/DataJournal.h"
#include "data/source/DataSource.h"
#include "storage/FileWrites.h"
#include "storage/journal/ChangeWords.h"
#include "storage/journal/Journal.h"

namespace vrt {
namespace {

// Two rows by three columns: a record is 6 cells, 25 name bytes and 30
// department bytes.
const DatabaseLayout Layout = MakeLayout("T", {"Mon", "Tue"}, {"9", "10", "11"});
constexpr long long RecordBytes = 61;
// The six cells come first, one byte each, so the name starts at offset 6 and substr(FieldsAt)
// keeps the 55 bytes of name and department.
constexpr std::size_t FieldsAt = 6;

// Each string is a row and each character a column, x for a marked cell: here only Mon 9 is
// marked.
std::string Ann() { return PageBytes(Layout, {"x..", "..."}, "Ann", "Ward 1"); }
std::string Bo() { return PageBytes(Layout, {"...", "x.."}, "Bo", "Ops"); }
std::string Cy() { return PageBytes(Layout, {".x.", ".x."}, "Cy", "Desk"); }

// Takes the entry by value and hands the copy back once AppendEntry has had it, because the tests
// build the expected messages from its time, which no caller here sets. The journal is closed
// again before a command under test opens it.
JournalEntry Append(JournalEntry entry) {
    Journal journal;
    EXPECT_TRUE(OpenJournal(journal, Layout.parameterFileName, true));
    EXPECT_TRUE(AppendEntry(journal, entry));
    CloseJournal(journal);
    return entry;
}

// Reads the newest entry after a command has ended. The checks are EXPECT because ASSERT cannot be
// used in a function that returns a value, so after a failure the caller goes on comparing a
// default entry.
JournalEntry LastOfJournal() {
    Journal journal;
    JournalEntry last;
    EXPECT_TRUE(OpenJournal(journal, Layout.parameterFileName, false));
    EXPECT_TRUE(LastEntry(journal, last));
    CloseJournal(journal);
    return last;
}

// Looks only in the working directory and takes a name for a temporary file when ReplacementWriter
// gives more than 0 for it. The directory order is unspecified, which does no harm while the tests
// expect one name at most.
std::vector<std::string> Temporaries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (ReplacementWriter(entry.path().filename()) > 0) names.push_back(entry.path().filename());
    }
    return names;
}

// The change that the entry enters, cut off before the page file took it:
// the entry is in the journal, the page file is Ann and Bo as before.
struct CutOff {
    std::string what;
    // Called inside each test's loop, not when the table is built: it writes to the journal in the
    // working directory, so the database of that case must be there first.
    std::function<JournalEntry()> enter;
    std::string words;  // DescribeOnPage's, in the message
    bool finished;      // else undone
    std::string pages;  // the page file once it is put right
};

// Page, row and column count from 1: page 2 is Bo, row 2 is Tue, column 2 is 10. Finishing the
// change turns Bo's second row from "x.." into "xx.".
JournalEntry MarkEntry() {
    JournalEntry entry;
    entry.kind = EntryKind::Mark;
    entry.page = 2;
    entry.row = 2;
    entry.column = 2;
    // before and after hold bytes as they stand in the page file, here the single byte of one
    // cell.
    entry.before = std::string(1, static_cast<char>(EmptyCell));
    entry.after = std::string(1, static_cast<char>(MarkedCell));
    return Append(entry);
}

// The entry carries the whole 55 bytes of name and department on both sides, though only the name
// differs. The cells are left out, so finishing it must keep Ann's mark on Mon 9.
JournalEntry NameEntry() {
    JournalEntry entry;
    entry.kind = EntryKind::Fields;
    entry.page = 1;
    entry.before = Ann().substr(FieldsAt);
    entry.after = PageBytes(Layout, {"x..", "..."}, "Zed", "Ward 1").substr(FieldsAt);
    return Append(entry);
}

// Cy put in as page 2: the new page file complete as a temporary file,
// never renamed.
JournalEntry InsertEntry() {
    std::string tempName;
    const int fd = CreateTemporaryFile(tempName);
    EXPECT_GE(fd, 0);
    // The whole new page file, 3 x 61 = 183 bytes, with Cy between Ann and Bo. The file at the
    // page file's name still holds the old two pages.
    EXPECT_TRUE(WriteAllAt(fd, Ann() + Cy() + Bo(), 0));
    struct stat status {};
    // Device and inode are taken while the descriptor is open. They go into the entry with the
    // temporary name, and they differ from those of the page file because the rename never
    // happened.
    fstat(fd, &status);
    close(fd);
    JournalEntry entry;
    entry.kind = EntryKind::Insert;
    entry.page = 2;
    entry.after = Cy();
    entry.device = static_cast<unsigned long long>(status.st_dev);
    entry.inode = static_cast<unsigned long long>(status.st_ino);
    entry.tempName = tempName;
    entry.oldPages = 2;
    entry.newPages = 3;
    return Append(entry);
}

// The two changes made within a page are expected to be finished, so their pages hold the new
// bytes. The insert is expected to be undone, so its pages are the old two.
std::vector<CutOff> CutOffs() {
    return {
        {"a mark", MarkEntry, "Tue 10 set on page 2", true, Ann() + PageBytes(Layout, {"...", "xx."}, "Bo", "Ops")},
        {"a name line", NameEntry, "page 1's name line", true, PageBytes(Layout, {"x..", "..."}, "Zed", "Ward 1") + Bo()},
        {"an insert", InsertEntry, "page 2 inserted", false, Ann() + Bo()},
    };
}

struct DataJournal : testing::Test {
    // A member is constructed before SetUp runs, so the directory is there when the database is
    // written.
    TempDirectory dir;
    void SetUp() override { WriteDatabase(Layout, Ann() + Bo()); }
};

TEST_F(DataJournal, ACommandFinishesOrUndoesACutOffChangeFirstAndSaysSoOnce) {
    for (const CutOff& c : CutOffs()) {
        SCOPED_TRACE(c.what);
        // A directory for each case, gone at the end of the pass, so that no journal entry or
        // temporary file of one case is seen by the next.
        TempDirectory inner;
        WriteDatabase(Layout, Ann() + Bo());
        const JournalEntry entry = c.enter();
        // An export only reads, yet it has to put the cut off change right before it reads the
        // pages. The notice goes to the error output and leaves the status 0.
        const CommandResult first = RunData({"export"});
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "vrt-data: A change cut off at " + ClockTime(entry.time) +
                                 (c.finished ? " was finished: " : " was undone: ") + c.words + "\n");
        EXPECT_EQ(ReadFile(Layout.pageFileName), c.pages);
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        // The export read the pages as they were put right.
        const CommandResult again = RunData({"export"});
        EXPECT_EQ(again.err, "") << "said a second time";
        EXPECT_EQ(first.out, again.out);
    }
}

// The entry cannot be taken as undone in a journal that cannot be written:
// the command says which file and why, and reads the database as it is.
TEST_F(DataJournal, ARecoveryThatFailsNamesTheFileAndTheDatabaseIsReadAsItIs) {
    const JournalEntry entry = InsertEntry();
    // File modes do not hold back root, so the body runs through RunWithFilePermissions. A
    // non-empty string from it is the reason the body could not be run, and the test is skipped
    // with it.
    ASSERT_EQ(chmod("T.JNL", 0444), 0);
    const std::string skipped = RunWithFilePermissions([&] {
        std::ostringstream err;
        RecoverCutOffChange(Layout.parameterFileName, err);
        EXPECT_EQ(err.str(), "vrt-data: A change cut off at " + ClockTime(entry.time) +
                                 " could not be undone: page 2 inserted (T.JNL: Permission denied); the database is "
                                 "read as it is\n");
        Database database;
        std::string error;
        EXPECT_TRUE(OpenDatabaseAsItIs(Layout.parameterFileName, database, error)) << error;
        // Two pages, not three: the finished temporary file of the insert is not taken for the
        // page file.
        EXPECT_EQ(database.pageCount, 2);
        CloseDatabase(database);
    });
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(DataJournal, CheckReportsACutOffChangeAndRepairPutsItRight) {
    for (const CutOff& c : CutOffs()) {
        SCOPED_TRACE(c.what);
        TempDirectory inner;
        WriteDatabase(Layout, Ann() + Bo());
        const JournalEntry entry = c.enter();
        // The journal's bytes are kept to show that a plain check enters nothing, not even that it
        // saw the change.
        const std::string journal = ReadFile("T.JNL");
        const std::string cutOff = "T.JNL: a change cut off at " + ClockTime(entry.time);

        const CommandResult found = RunData({"check"});
        EXPECT_EQ(found.status, 1) << found.err;
        // Searched for rather than compared whole, since check may print more lines: for the
        // insert it also names the temporary file.
        EXPECT_NE(found.out.find(cutOff + (c.finished ? " is to be finished: " : " is to be undone: ") + c.words +
                                 " (check --repair puts it right)\n"),
                  std::string::npos)
            << found.out;
        EXPECT_EQ(ReadFile(Layout.pageFileName), Ann() + Bo()) << "check without --repair changes nothing";
        EXPECT_EQ(ReadFile("T.JNL"), journal);

        const CommandResult repaired = RunData({"check", "--repair"});
        EXPECT_EQ(repaired.status, 0) << repaired.out << repaired.err;
        // Compared whole: once the change is put right, the same run must find nothing else to
        // report, and the plain check after it no longer mentions the change.
        EXPECT_EQ(repaired.out, cutOff + (c.finished ? " was finished: " : " was undone: ") + c.words +
                                    "\nT.VRT: no problems\n");
        EXPECT_EQ(ReadFile(Layout.pageFileName), c.pages);
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
        EXPECT_EQ(RunData({"check"}).out, "T.VRT: no problems\n");
    }
}

// The new page file of the insert, never renamed, is named as part of the
// change, not as a leftover to delete.
TEST_F(DataJournal, CheckNamesTheTemporaryFileOfTheCutOffChange) {
    const JournalEntry entry = InsertEntry();
    const CommandResult found = RunData({"check"});
    EXPECT_EQ(found.status, 1);
    EXPECT_NE(found.out.find(entry.tempName + ": the new page file of a change cut off (see T.JNL), which never took the "
                                              "place of T.@#@: check --repair deletes it, and T.@#@ stays as it is\n"),
              std::string::npos)
        << found.out;
    EXPECT_EQ(found.out.find("can be deleted"), std::string::npos) << found.out;
    // The plain check leaves the file where it is; deleting it is left to --repair.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{entry.tempName});
}

TEST_F(DataJournal, ImportAndRepairEnterThePageFileTheyPutInPlace) {
    // Two pages to import, which gives the counts below: 2 + 2 = 4 when added, 0 + 2 = 2 into an
    // empty file, and 2 in place of 3 with --replace.
    const std::string csv = "name,department,Mon/9\r\nDee,Lab,1\r\nEd,Lab,0\r\n";
    // Three whole records and 40 bytes of a fourth. The cut record counts as a page in oldPages,
    // so it is 4; cutting it off leaves 3, padding it to 61 bytes keeps 4.
    const std::string damaged = Ann() + Bo() + Cy() + Ann().substr(0, 40);
    const struct {
        std::string what;
        std::string pages;
        std::vector<std::string> args;
        char detail;
        long long oldPages;
        long long newPages;
    } cases[] = {
        {"import", Ann() + Bo(), {"import", "in.csv"}, ImportAdded, 2, 4},
        {"import into an empty page file", "", {"import", "in.csv"}, ImportAdded, 0, 2},
        {"import --replace", Ann() + Bo() + Cy(), {"import", "--replace", "in.csv"}, ImportReplaced, 3, 2},
        {"repair, the last record cut", damaged, {"check", "--repair", "--partial", "cut"}, RepairDone, 4, 3},
        {"repair, the last record padded", damaged, {"check", "--repair", "--partial", "pad"}, RepairDone, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory inner;
        WriteDatabase(Layout, c.pages);
        WriteFile("in.csv", csv);
        const CommandResult result = RunData(c.args);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const JournalEntry entry = LastOfJournal();
        // The directory is new and had no journal, so the command's entry is the first, and the
        // only change it enters.
        EXPECT_EQ(entry.seq, 1);
        EXPECT_EQ(entry.kind, EntryKind::Replace);
        EXPECT_EQ(entry.program, ProgramData);
        EXPECT_EQ(entry.detail, c.detail);
        EXPECT_EQ(entry.oldPages, c.oldPages);
        EXPECT_EQ(entry.newPages, c.newPages);
        // The entry names the file that took the page file's name.
        struct stat page {};
        // lstat looks at the name itself and would not follow a link, so the numbers compared are
        // those of the file now standing there.
        ASSERT_EQ(lstat(Layout.pageFileName.c_str(), &page), 0);
        EXPECT_EQ(entry.device, static_cast<unsigned long long>(page.st_dev));
        EXPECT_EQ(entry.inode, static_cast<unsigned long long>(page.st_ino));
        // The entry keeps the name the file had before the rename. It must still read as a
        // temporary name, while no file is left under it.
        EXPECT_GT(ReplacementWriter(entry.tempName), 0) << entry.tempName;
        EXPECT_FALSE(std::filesystem::exists(entry.tempName));
        EXPECT_EQ(RunData({"check"}).err, "") << "the next command finds the change made";
    }
}

// A journal that is a link or a special file refuses every change: the
// files stay as they were.
TEST_F(DataJournal, AJournalThatIsALinkOrAPipeRefusesImportAndRepair) {
    // A stray cell byte for a repair to blank.
    std::string damaged = Ann() + Bo();
    // The first cell of page 1, Mon 9. All commands start from these bytes, and the page file must
    // still hold them after each refusal.
    damaged[0] = '\x07';
    const struct {
        std::string what;
        // Runs in the inner directory after the database is written. An ASSERT failing in it
        // leaves only the lambda, not the test.
        std::function<void()> make;
        std::string reason;
    } journals[] = {
        {"a link", [] { ASSERT_EQ(symlink("elsewhere", "T.JNL"), 0); }, "a symbolic link"},
        {"a pipe", [] { ASSERT_EQ(mkfifo("T.JNL", 0644), 0); }, "not a regular file"},
    };
    const struct {
        std::vector<std::string> args;
        std::string nothingDone;
    } commands[] = {
        {{"import", "in.csv"}, "nothing is imported"},
        {{"import", "--replace", "in.csv"}, "nothing is imported"},
        {{"check", "--repair"}, "nothing is repaired"},
    };
    for (const auto& journal : journals) {
        for (const auto& command : commands) {
            SCOPED_TRACE(journal.what + ", " + command.args[0] + " " + command.args[1]);
            TempDirectory inner;
            WriteDatabase(Layout, damaged);
            // The link's target exists and is empty, so anything written through the link would
            // show in it afterwards.
            WriteFile("elsewhere", "");
            WriteFile("in.csv", "name,department,Mon/9\r\nDee,Lab,1\r\n");
            journal.make();
            const CommandResult result = RunData(command.args);
            EXPECT_EQ(result.status, 2);
            EXPECT_NE(result.err.find("vrt-data: T.JNL: " + journal.reason + "; no change is made without its entry, and " +
                                      command.nothingDone + "\n"),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(ReadFile(Layout.pageFileName), damaged);
            EXPECT_EQ(ReadFile("elsewhere"), "");
            EXPECT_EQ(Temporaries(), std::vector<std::string>{});
            // A refused repair must not get as far as leaving a backup copy of the page file.
            EXPECT_FALSE(std::filesystem::exists("T.@#@.bak"));
        }
        SCOPED_TRACE(journal.what + ", check");
        TempDirectory inner;
        WriteDatabase(Layout, Ann());
        // No file named elsewhere is made here, so the link points at nothing. check must still
        // report it as a link and not pass over it as a missing journal.
        journal.make();
        const CommandResult checked = RunData({"check"});
        // A plain check reports the unusable journal as a finding, with status 1, where the
        // commands that would change something end with 2.
        EXPECT_EQ(checked.status, 1);
        EXPECT_EQ(checked.out, "T.JNL: is " + journal.reason +
                                   " (vrt-data does not use it, and changes nothing of the database while it is)\n");
    }
}

TEST_F(DataJournal, AJournalThatMayNotBeWrittenRefusesImport) {
    WriteFile("in.csv", "name,department,Mon/9\r\nDee,Lab,1\r\n");
    // The journal exists beforehand as an empty regular file, so it is the mode set next that
    // refuses the import, not the kind of file.
    WriteFile("T.JNL", "");
    ASSERT_EQ(chmod("T.JNL", 0444), 0);
    // Only the journal refuses: the page file may be written by whoever runs it.
    ASSERT_EQ(chmod(Layout.pageFileName.c_str(), 0666), 0);
    const std::string skipped = RunWithFilePermissions([&] {
        std::ostringstream err;
        // Called directly, not through RunData, so that it runs inside the body handed to
        // RunWithFilePermissions and its messages land in err.
        EXPECT_EQ(ImportPages(Layout.parameterFileName, ImportOptions{"in.csv", false}, err), ExitRefused);
        EXPECT_EQ(err.str(), "vrt-data: T.JNL: Permission denied; no change is made without its entry, and nothing "
                             "is imported\n");
        EXPECT_EQ(ReadFile(Layout.pageFileName), Ann() + Bo());
        EXPECT_EQ(Temporaries(), std::vector<std::string>{});
    });
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace vrt
