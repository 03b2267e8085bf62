// A page put after the last one, or the last one cut off, in place: on a
// page file of one row by two columns (57-byte records) with its journal,
// the entries such changes make, a failing call putting the file back to
// its bytes, and what the next start makes of a change cut off on its way.

#include "storage/PageFileEnd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/ParameterFile.h"
#include "storage/journal/ChangeWords.h"
#include "storage/journal/Recovery.h"
#include "support/FaultInjection.h"
#include "support/TempDirectory.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

const DatabaseLayout Layout = MakeLayout(1, 6, 2, 4);
const std::string Pages = Layout.pageFileName;
constexpr std::size_t RecordBytes = 57;
std::string Page(char fill) { return std::string(RecordBytes, fill); }
const std::string Zero = Page('\0');
const PageRecord BlankRecord = TestPage(Layout, "", "");
const std::string Blank = EncodeRecord(BlankRecord);
// 40 bytes count as a page (more than half a record); 3 do not.
const std::string CountedPart(40, 'P');
const std::string UncountedPart = "xyz";

struct FileId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};

FileId IdOf(const std::string& name) {
    struct stat status {};
    if (stat(name.c_str(), &status) != 0) return {};
    return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
}

JournalEntry LastJournalEntry() {
    Journal journal;
    JournalEntry last;
    EXPECT_TRUE(OpenJournal(journal, Layout.parameterFileName, false));
    EXPECT_TRUE(LastEntry(journal, last));
    CloseJournal(journal);
    return last;
}

// The database written, its page file holding bytes, opened with its journal.
struct Database {
    TempDirectory folder;
    PageFile file;
    explicit Database(const std::string& bytes) {
        EXPECT_TRUE(WriteParameterFile(Layout));
        WriteFile(Pages, bytes);
        EXPECT_TRUE(OpenPageFile(file, Pages, Layout.rowCount, Layout.columnCount));
        EXPECT_TRUE(OpenJournal(file.journal, Layout.parameterFileName, true));
    }
    ~Database() { ClosePageFile(file); }
};

using Change = std::function<FileResult(PageFile&)>;
FileResult F2(PageFile& file) { return InsertRecord(file, PageCount(file) + 1, BlankRecord); }
FileResult DeleteLast(PageFile& file) { return DeleteRecord(file, PageCount(file)); }

TEST(PageFileEnd, ChangesAtTheEndKeepTheFileAndEnterThePagesTheyMove) {
    const struct {
        const char* what;
        std::string before;
        Change change;
        std::string after;
        EntryKind kind;
        long long page, oldPages, newPages;
    } cases[] = {
        {"F2", Page('A') + Page('B'), F2, Page('A') + Page('B') + Blank, EntryKind::Insert, 3, 2, 3},
        {"F2 on an empty file", "", F2, Zero + Blank, EntryKind::Insert, 2, 1, 2},
        {"F2 over a part record of no page", Page('A') + UncountedPart, F2, Page('A') + Blank, EntryKind::Insert, 2,
         1, 2},
        {"F2 after a part record counted as a page", Page('A') + CountedPart, F2,
         Page('A') + CountedPart + std::string(17, '\0') + Blank, EntryKind::Insert, 3, 2, 3},
        {"Delete of the last page", Page('A') + Page('B'), DeleteLast, Page('A'), EntryKind::Delete, 2, 2, 1},
        {"Delete of a last page in part", Page('A') + CountedPart, DeleteLast, Page('A'), EntryKind::Delete, 2, 2,
         1},
        {"Delete of the only page", Page('A'), DeleteLast, "", EntryKind::Delete, 1, 1, 1},
        {"a page brought back where the file ends", Page('A'),
         [](PageFile& file) { return RestoreRecord(file, 2, TestPage(Layout, "B", ""), {EntryRole::Undo, 1}); },
         Page('A') + EncodeRecord(TestPage(Layout, "B", "")), EntryKind::Insert, 2, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database database(c.before);
        const FileId before = IdOf(Pages);
        ASSERT_TRUE(c.change(database.file));
        EXPECT_EQ(ReadFile(Pages), c.after);
        EXPECT_EQ(IdOf(Pages), before) << "the file was replaced";
        // As the journal holds it, read back.
        const JournalEntry entry = LastJournalEntry();
        EXPECT_TRUE(MadeAtEnd(entry));
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_EQ(entry.page, c.page);
        EXPECT_EQ((FileId{entry.device, entry.inode}), before);
        EXPECT_EQ(entry.oldPages, c.oldPages);
        EXPECT_EQ(entry.newPages, c.newPages);
        EXPECT_EQ(PageCount(database.file), c.newPages);
    }
}

// A failing call after the entry: the file is put back byte for byte, also
// the part record the new one was written over or the bytes cut off, and
// the change is entered as not made, so the next start leaves it.
TEST(PageFileEnd, AFailedCallPutsTheFileBackAndEntersTheChangeAsNotMade) {
    const struct {
        const char* what;
        std::string before;
        Change change;
        FileCall call;
        int nth;  // the journal's entry is the first write and the first sync
        int error;
    } cases[] = {
        {"F2, the reservation", Page('A') + UncountedPart, F2, FileCall::Fallocate, 1, ENOSPC},
        {"F2, the write", Page('A') + UncountedPart, F2, FileCall::Pwrite, 2, EIO},
        {"F2, the sync", Page('A') + UncountedPart, F2, FileCall::Fdatasync, 2, EIO},
        {"Delete of the last page, the cut", Page('A') + CountedPart, DeleteLast, FileCall::Ftruncate, 1, EIO},
        {"Delete of the last page, the sync", Page('A') + CountedPart, DeleteLast, FileCall::Fdatasync, 2, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Database database(c.before);
        FileResult result;
        {
            const InjectedFault fault(c.call, c.nth, c.error);
            result = c.change(database.file);
            EXPECT_TRUE(fault.Failed());
        }
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(ReadFile(Pages), c.before);
        const JournalEntry last = LastJournalEntry();
        EXPECT_EQ(last.kind, EntryKind::Cancel);
        EXPECT_EQ(last.target, last.seq - 1);
        EXPECT_FALSE(RecoverDatabase(Layout.parameterFileName).needed);
        EXPECT_EQ(ReadFile(Pages), c.before);
    }
}

// The calls in use replaced for a while.
struct ReplacedCalls {
    FileCalls saved = Calls();
    ~ReplacedCalls() { Calls() = saved; }
};

// A refused reservation that lengthened the file in part, and a file that
// then cannot be cut back: the entry stays, and the window's next change
// first makes the page whole, so no part record is left behind.
TEST(PageFileEnd, AFileThatCannotBePutBackIsFinishedByTheNextChange) {
    Database database(Page('A') + Page('B'));
    FileResult result;
    {
        const ReplacedCalls replaced;
        Calls().fallocate = [](int fd, off_t offset, off_t) {
            return ftruncate(fd, offset + 40) == 0 ? ENOSPC : errno;
        };
        Calls().ftruncate = [](int, off_t) {
            errno = EIO;
            return -1;
        };
        result = F2(database.file);
    }
    EXPECT_EQ(result.error, ENOSPC);
    ASSERT_EQ(ReadFile(Pages), Page('A') + Page('B') + std::string(40, '\0')) << "a part record counted as a page";
    EXPECT_EQ(LastJournalEntry().kind, EntryKind::Insert) << "the change is not entered as not made";
    PageRecord first;
    ReadRecord(database.file, 1, first);
    first.rowCells[0][0] = static_cast<char>(MarkedCell);
    ASSERT_TRUE(WritePageChange(database.file, 1, first));
    EXPECT_EQ(ReadFile(Pages), EncodeRecord(first) + Page('B') + Blank);
}

// A change whose program was cut off once its entry went in: the entry,
// naming the page file, and the page file then holding bytes (written in
// place, the file kept).
void CutOffAfterEntry(JournalEntry entry, const std::string& bytes) {
    const FileId file = IdOf(Pages);
    entry.device = file.device;
    entry.inode = file.inode;
    Journal journal;
    ASSERT_TRUE(OpenJournal(journal, Layout.parameterFileName, true));
    ASSERT_TRUE(AppendEntry(journal, entry));
    CloseJournal(journal);
    WriteFile(Pages, bytes);
}

JournalEntry AtEnd(EntryKind kind, long long page, const std::string& record, long long oldPages,
                   long long newPages) {
    JournalEntry entry;
    entry.kind = kind;
    entry.page = page;
    (kind == EntryKind::Insert ? entry.after : entry.before) = record;
    entry.oldPages = oldPages;
    entry.newPages = newPages;
    return entry;
}

// The next start finds how far the change reached from the file alone, and
// finishes it: the record written whole, the file cut where it began. A file
// that is whole already, another file at the name, or a record changed since
// is left as it is.
TEST(PageFileEnd, TheNextStartFinishesAChangeCutOffOnItsWay) {
    const std::string half = Blank.substr(0, 28) + std::string(29, '\0');
    const JournalEntry f2 = AtEnd(EntryKind::Insert, 3, Blank, 2, 3);
    const JournalEntry overPart = AtEnd(EntryKind::Insert, 2, Blank, 1, 2);
    const std::string bo = EncodeRecord(TestPage(Layout, "BO", ""));
    const JournalEntry cut = AtEnd(EntryKind::Delete, 2, bo, 2, 1);
    const struct {
        const char* what;
        std::string before;
        JournalEntry entry;
        std::string left;      // the page file as the cut-off program left it
        std::string finished;  // "" when nothing is to be done
        std::string words;
    } cases[] = {
        {"F2, the entry only", Page('A') + Page('B'), f2, Page('A') + Page('B'), Page('A') + Page('B') + Blank,
         "page 3 added"},
        {"F2, the record reserved", Page('A') + Page('B'), f2, Page('A') + Page('B') + Zero,
         Page('A') + Page('B') + Blank, "page 3 added"},
        {"F2, half the record written", Page('A') + Page('B'), f2, Page('A') + Page('B') + half,
         Page('A') + Page('B') + Blank, "page 3 added"},
        {"F2, over a part record, reserved", Page('A') + UncountedPart, overPart,
         Page('A') + UncountedPart + std::string(RecordBytes - 3, '\0'), Page('A') + Blank, "page 2 added"},
        {"F2, whole", Page('A') + Page('B'), f2, Page('A') + Page('B') + Blank, "", ""},
        {"Delete, the entry only", Page('A') + bo, cut, Page('A') + bo, Page('A'), "page 2 (BO) deleted"},
        {"Delete, made", Page('A') + bo, cut, Page('A'), "", ""},
        {"Delete, the last page written since", Page('A') + bo, cut, Page('A') + Page('C'), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDirectory folder;
        ASSERT_TRUE(WriteParameterFile(Layout));
        WriteFile(Pages, c.before);
        const FileId file = IdOf(Pages);
        ASSERT_NO_FATAL_FAILURE(CutOffAfterEntry(c.entry, c.left));
        const std::string when = ClockTime(LastJournalEntry().time);
        const Recovery report = RecoverDatabase(Layout.parameterFileName, RecoveryMode::Report);
        EXPECT_EQ(ReadFile(Pages), c.left) << "a report changes nothing";
        const Recovery recovery = RecoverDatabase(Layout.parameterFileName);
        if (c.finished.empty()) {
            EXPECT_FALSE(report.needed) << report.message;
            EXPECT_FALSE(recovery.needed) << recovery.message;
            EXPECT_EQ(ReadFile(Pages), c.left);
            continue;
        }
        EXPECT_EQ(report.message, "A change cut off at " + when + " is to be finished: " + c.words);
        EXPECT_TRUE(recovery.done);
        EXPECT_EQ(recovery.message, "A change cut off at " + when + " was finished: " + c.words);
        EXPECT_EQ(ReadFile(Pages), c.finished);
        EXPECT_EQ(IdOf(Pages), file);
        EXPECT_FALSE(RecoverDatabase(Layout.parameterFileName).needed) << "a second start";
    }
    // The page file replaced since by another file, of the old pages.
    TempDirectory folder;
    ASSERT_TRUE(WriteParameterFile(Layout));
    WriteFile(Pages, Page('A') + Page('B'));
    ASSERT_NO_FATAL_FAILURE(CutOffAfterEntry(AtEnd(EntryKind::Insert, 3, Blank, 2, 3), Page('A') + Page('B')));
    ASSERT_EQ(std::rename(Pages.c_str(), "OLD"), 0);
    WriteFile(Pages, Page('A') + Page('B'));
    EXPECT_FALSE(RecoverDatabase(Layout.parameterFileName).needed);
    EXPECT_EQ(ReadFile(Pages), Page('A') + Page('B'));
}

// Only the reservation fails while the next start finishes an F2: the file
// is left as it was found, and the change stays to be finished.
TEST(PageFileEnd, AFinishWithoutRoomLeavesTheFileAsFound) {
    TempDirectory folder;
    ASSERT_TRUE(WriteParameterFile(Layout));
    WriteFile(Pages, Page('A'));
    ASSERT_NO_FATAL_FAILURE(CutOffAfterEntry(AtEnd(EntryKind::Insert, 2, Blank, 1, 2), Page('A')));
    {
        const InjectedFault full(FileCall::Count, 0, ENOSPC, true);
        const Recovery recovery = RecoverDatabase(Layout.parameterFileName);
        EXPECT_TRUE(recovery.needed);
        EXPECT_FALSE(recovery.done);
        EXPECT_EQ(recovery.error, ENOSPC);
    }
    EXPECT_EQ(ReadFile(Pages), Page('A'));
    EXPECT_TRUE(RecoverDatabase(Layout.parameterFileName).done);
    EXPECT_EQ(ReadFile(Pages), Page('A') + Blank);
}

}  // namespace
}  // namespace vrt
