/*
 * Cuts the start off a journal of six changes and checks what is left: the entries kept byte for
 * byte, the page file untouched, and the history and earlier states that can still be asked for.
 * The fixture keeps the journal's lines and the export after each change, so that a test can put
 * the journal back and work out what any cut must leave. The last test fails the file calls of the
 * cut one after another and looks at the journal after each.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <sstream>

#include "data/JournalFixture.h"
#include "data/history/ForgetBefore.h"
#include "storage/locks/FileLock.h"
#include "support/FaultInjection.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

// Six changes, one a minute from 10:00, with the export after each.
struct ForgetBefore : JournalFixture {
    std::vector<std::string> lines;     // the journal's, each with its '\n'
    std::vector<std::string> exported;  // after change 1, 2, ...
    std::string journal;
    std::string pages;

    void SetUp() override {
        JournalFixture::SetUp();
        if (HasFatalFailure()) return;
        Mark(1, 1, 1, true);
        exported.push_back(Export());
        Name(2, "DUBOIS");
        exported.push_back(Export());
        Insert(1, "EVANS");
        exported.push_back(Export());
        Mark(3, 2, 2, true);
        exported.push_back(Export());
        Delete(2);
        exported.push_back(Export());
        Mark(1, 2, 1, true);
        exported.push_back(Export());
        ClosePageFile(file);
        journal = ReadFile("SHOP.JNL");
        pages = ReadFile("SHOP.@#@");
        std::istringstream in(journal);
        // getline drops the '\n', which is put back so that joined lines can be compared with the
        // file byte for byte.
        for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
        ASSERT_EQ(lines.size(), 6u);
    }

    // Counts from 1, as the journal does: LinesFrom(4) joins lines[3] to lines[5], and
    // LinesFrom(7) is empty, the journal with nothing kept.
    std::string LinesFrom(std::size_t seq) {
        std::string kept;
        for (std::size_t i = seq - 1; i < lines.size(); ++i) kept += lines[i];
        return kept;
    }
};

TEST_F(ForgetBefore, KeepsExactlyTheEntriesFromTheTimeOn) {
    // An entry made at the very time given is kept: 10:03 keeps change 4, and so does 10:02:01,
    // which falls between changes 3 and 4. A date alone means its midnight, so 2026-01-04 drops
    // nothing and 2026-01-05 everything.
    const struct {
        std::string time;
        std::size_t firstKept;  // 7: none
        std::string said;
    } cases[] = {
        {"2026-01-04 10:03", 4, "3 entries before 2026-01-04 10:03:00 dropped from SHOP.JNL, 3 entries kept\n"},
        {"2026-01-04 10:02:01", 4, "3 entries before 2026-01-04 10:02:01 dropped from SHOP.JNL, 3 entries kept\n"},
        {"2026-01-04T10:00:01", 2, "1 entry before 2026-01-04 10:00:01 dropped from SHOP.JNL, 5 entries kept\n"},
        {"2026-01-04", 1, "0 entries before 2026-01-04 00:00:00 dropped from SHOP.JNL, 6 entries kept\n"},
        {"2026-01-05", 7, "6 entries before 2026-01-05 00:00:00 dropped from SHOP.JNL, 0 entries kept\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        WriteFile("SHOP.JNL", journal);
        // A mode set on purpose shows whether the journal keeps its permissions when a new file
        // takes its place.
        chmod("SHOP.JNL", 0640);
        const CommandResult result = RunData({"history", "--forget-before", c.time});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "vrt-data: history: " + c.said);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(ReadFile("SHOP.JNL"), LinesFrom(c.firstKept));
        struct stat status {};
        ASSERT_EQ(stat("SHOP.JNL", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadFile("SHOP.@#@"), pages);
        // The history and the times to go back to begin at the first entry
        // kept.
        const CommandResult history = RunData({"history", "--csv"});
        EXPECT_EQ(CsvRows(history.out).size(), 1 + lines.size() - (c.firstKept - 1));
        // With firstKept 4 this is 10:03, when change 4 was made. That second gives the export
        // after change 4, and the second before it is refused, as the journal now begins there.
        const long long firstTime = FirstChangeTime + 60 * static_cast<long long>(c.firstKept - 1);
        if (c.firstKept <= lines.size()) {
            EXPECT_EQ(Export(firstTime), exported[c.firstKept - 1]);
            EXPECT_EQ(Export(firstTime - 1), "refused: SHOP.JNL reaches back only to " + LocalTimeText(firstTime));
        } else {
            EXPECT_EQ(Export(FirstChangeTime + 3600),
                      "refused: SHOP.JNL holds no changes, so nothing tells how the pages were");
        }
    }
}

TEST_F(ForgetBefore, TheNextChangeIsNumberedOnAfterTheEntriesKept) {
    ASSERT_EQ(RunData({"history", "--forget-before", "2026-01-04 10:04"}).status, 0);
    ASSERT_TRUE(OpenPageFile(file, layout.pageFileName, layout.rowCount, layout.columnCount));
    ASSERT_TRUE(OpenJournal(file.journal, layout.parameterFileName, true));
    Mark(1, 1, 2, true);
    // Changes 5 and 6 are kept and the new one is 7, which makes four rows with the header.
    // Numbering by the lines left would give 3, and entries that name another change by its number
    // could then point to the wrong one.
    const std::vector<std::vector<std::string>> rows = CsvRows(RunData({"history", "--csv"}).out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "5");
    EXPECT_EQ(rows[3][0], "7");
}

TEST_F(ForgetBefore, IsRefusedWhileTheEditorHoldsTheDatabase) {
    const int editor = open("SHOP.@#@", O_RDWR);
    ASSERT_GE(editor, 0);
    // The test holds the lock in the editor's place. The time given would drop all six entries, so
    // a lock not heeded would show in the journal.
    ASSERT_EQ(TryLock(editor, LockHolder::Editor), LockState::Taken);
    const CommandResult result = RunData({"history", "--forget-before", "2026-01-05"});
    close(editor);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "vrt-data: SHOP.@#@ is being edited in vrt by " + OurLoginName() + "; leave the editor and try again\n");
    EXPECT_EQ(ReadFile("SHOP.JNL"), journal);
}

// Whichever file call fails, the journal is the old one or the new one
// whole, no temporary file is left, and what is said agrees.
TEST_F(ForgetBefore, AFailingCallLeavesTheOldJournalOrTheNewOneWhole) {
    const auto run = [&](FileCall call, long long n, std::string& said) {
        WriteFile("SHOP.JNL", journal);
        Database database;
        std::string error;
        EXPECT_TRUE(OpenDatabase("SHOP.VRT", database, error)) << error;
        std::ostringstream err;
        int status = 0;
        long long calls = 0;
        {
            // The fault covers the cut alone: the database is opened before it and closed after
            // it. With n = 0 no call fails and the calls are only counted, which must be read
            // while the fault is still there.
            InjectedFault fault(call, n, EIO);
            // The time is 10:02, so changes 1 and 2 go and LinesFrom(3) is kept. The name needs
            // its namespace, since inside the test the fixture of the same name hides the
            // function.
            status = vrt::ForgetBefore(database, FirstChangeTime + 120, err);
            calls = fault.CountOf(call);
        }
        CloseDatabase(database);
        said = err.str();
        return std::make_pair(status, calls);
    };
    const std::string kept = LinesFrom(3);
    std::string said;
    std::vector<long long> counts;
    for (int call = 0; call < static_cast<int>(FileCall::Count); ++call) {
        counts.push_back(run(static_cast<FileCall>(call), 0, said).second);
    }
    EXPECT_EQ(ReadFile("SHOP.JNL"), kept);
    // It writes the new file, brings it and the folder to disk and renames it.
    for (const FileCall call : {FileCall::Open, FileCall::Pwrite, FileCall::Fsync, FileCall::Rename}) {
        EXPECT_GT(counts[static_cast<std::size_t>(call)], 0) << FileCallName(call);
    }
    for (int call = 0; call < static_cast<int>(FileCall::Count); ++call) {
        // A lock not had lets the command go on: only the calls that read and write fail it.
        if (IsLockCall(static_cast<FileCall>(call))) continue;
        for (long long n = 1; n <= counts[static_cast<std::size_t>(call)]; ++n) {
            SCOPED_TRACE(std::string(FileCallName(static_cast<FileCall>(call))) + " " + std::to_string(n));
            const int status = run(static_cast<FileCall>(call), n, said).first;
            const std::string now = ReadFile("SHOP.JNL");
            EXPECT_TRUE(now == journal || now == kept);
            EXPECT_EQ(status, 2) << said;
            // A failure up to the rename must leave the old journal and say so. Once the new one
            // is in place only bringing the folder to disk can still fail; the status is 2 then
            // too, but the message has to tell that the entries are gone.
            if (now == journal) {
                EXPECT_NE(said.find("; nothing is dropped\n"), std::string::npos) << said;
            } else {
                EXPECT_NE(said.find("2 entries before 2026-01-04 10:02:00 dropped from SHOP.JNL, 4 entries kept; but "
                                    "the folder could not be brought to disk"),
                          std::string::npos)
                    << said;
            }
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                EXPECT_EQ(entry.path().filename().string().find(".vrt-"), std::string::npos) << entry.path();
            }
        }
    }
}

}  // namespace
}  // namespace vrt
