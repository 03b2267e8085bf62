// Changes of several windows to one page file, each made under the change
// lock: what a window killed in the middle of its change left is settled by
// the next change of any window, before that change is made.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "storage/PageFile.h"
#include "storage/locks/EditLock.h"
#include "support/TempDirectory.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

constexpr int Rows = 1;
constexpr int Columns = 3;
const std::string Blank(Columns, ' ');

std::string Record(const std::string& cells, const std::string& name) {
    PageRecord page = ZeroPage(Rows, Columns);
    page.rowCells[0] = cells;
    page.name = FitField(name, NameWidth);
    page.department = FitField("", DepartmentWidth);
    return EncodeRecord(page);
}

// A window of the editor's, its files opened as the program opens them.
struct Window {
    PageFile file;
    Window() {
        EXPECT_TRUE(OpenPageFile(file, "T.@#@", Rows, Columns));
        LockForEditing(file, LockHolder::Editor, LockMode::Shared);
        EXPECT_TRUE(OpenJournal(file.journal, "T.VRT", true));
        file.journal.needsChangeLock = true;
    }
    ~Window() { ClosePageFile(file); }
    // The record is read once the change has begun, as the editor reads it.
    FileResult Mark(long long page, int column) {
        FileResult result = BeginPageChange(file);
        if (result) {
            PageRecord record;
            ReadRecord(file, page, record);
            record.rowCells[0][static_cast<std::size_t>(column - 1)] = static_cast<char>(MarkedCell);
            result = WritePageChange(file, page, record);
        }
        EndPageChange(file);
        return result;
    }
};

std::vector<JournalEntry> Entries() {
    Journal journal;
    OpenJournal(journal, "T.VRT", false);
    std::vector<JournalEntry> entries = EntriesFrom(journal, 0);
    CloseJournal(journal);
    return entries;
}

// The entry of a change whose window was killed once it went in.
void EnterOnly(JournalEntry entry) {
    Journal journal;
    ASSERT_TRUE(OpenJournal(journal, "T.VRT", true));
    ASSERT_TRUE(AppendEntry(journal, entry));
    CloseJournal(journal);
}

// A mark whose window was killed before its byte went in is made before the
// next window's own, and so is one cut off by the change of a window opened
// after the kill, which no start looked at.
TEST(SharedChanges, AMarkCutOffInAKilledWindowIsMadeBeforeTheNextChange) {
    for (const bool openedAfter : {false, true}) {
        SCOPED_TRACE(openedAfter ? "window opened after the kill" : "window open before it");
        TempDirectory directory;
        WriteFile("T.@#@", Record(Blank, "ANNA"));
        std::optional<Window> window;
        if (!openedAfter) window.emplace();
        JournalEntry cut;
        cut.kind = EntryKind::Mark;
        cut.page = 1;
        cut.row = 1;
        cut.column = 2;
        cut.before = " ";
        cut.after = std::string(1, static_cast<char>(MarkedCell));
        EnterOnly(cut);
        if (openedAfter) window.emplace();
        ASSERT_TRUE(window->Mark(1, 3));
        EXPECT_EQ(ReadFile("T.@#@"), Record(" \x02\x02", "ANNA"));
        EXPECT_EQ(Entries().size(), 2u);
    }
}

// An Insert whose window was killed before its rename leaves its new file at
// a temporary name: the next change removes it and enters the Insert as not
// made, and the page file keeps its pages.
TEST(SharedChanges, AnInsertCutOffBeforeItsRenameIsUndoneBeforeTheNextChange) {
    TempDirectory directory;
    WriteFile("T.@#@", Record(Blank, "ANNA") + Record(Blank, "BOB"));
    Window window;
    const std::string tempName = ".vrt-999999-0.tmp";
    WriteFile(tempName, Record(Blank, "NEW") + Record(Blank, "ANNA") + Record(Blank, "BOB"));
    struct stat temp {};
    ASSERT_EQ(stat(tempName.c_str(), &temp), 0);
    JournalEntry cut;
    cut.kind = EntryKind::Insert;
    cut.page = 1;
    cut.after = Record(Blank, "NEW");
    cut.device = static_cast<unsigned long long>(temp.st_dev);
    cut.inode = static_cast<unsigned long long>(temp.st_ino);
    cut.tempName = tempName;
    cut.oldPages = 2;
    cut.newPages = 3;
    EnterOnly(cut);
    ASSERT_TRUE(window.Mark(2, 1));
    EXPECT_EQ(ReadFile("T.@#@"), Record(Blank, "ANNA") + Record("\x02  ", "BOB"));
    EXPECT_FALSE(std::filesystem::exists(tempName));
    const std::vector<JournalEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].kind, EntryKind::Cancel);
    EXPECT_EQ(entries[1].target, entries[0].seq);
    EXPECT_EQ(entries[2].kind, EntryKind::Mark);
}

// An F2 whose window was killed once its record was reserved leaves a
// record of zeros, which would count as a page: the next window's change
// writes the blank record first, in the same file.
TEST(SharedChanges, AnF2CutOffInAKilledWindowIsFinishedBeforeTheNextChange) {
    TempDirectory directory;
    WriteFile("T.@#@", Record(Blank, "ANNA") + Record(Blank, "BOB"));
    Window window;
    struct stat pages {};
    ASSERT_EQ(stat("T.@#@", &pages), 0);
    JournalEntry cut;
    cut.kind = EntryKind::Insert;
    cut.page = 3;
    cut.after = Record(Blank, "");
    cut.device = static_cast<unsigned long long>(pages.st_dev);
    cut.inode = static_cast<unsigned long long>(pages.st_ino);
    cut.oldPages = 2;
    cut.newPages = 3;
    EnterOnly(cut);
    const std::size_t length = RecordLength(Rows, Columns);
    WriteFile("T.@#@", Record(Blank, "ANNA") + Record(Blank, "BOB") + std::string(length, '\0'));
    ASSERT_TRUE(window.Mark(3, 2));
    EXPECT_EQ(ReadFile("T.@#@"), Record(Blank, "ANNA") + Record(Blank, "BOB") + Record(" \x02 ", ""));
    const std::vector<JournalEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u) << "finished, not undone";
    EXPECT_EQ(entries[1].kind, EntryKind::Mark);
}

// Two windows take turns: each change goes to the page file that holds the
// other's, also across the other's Insert, and the entries follow one
// another with no seq twice and nothing of a line torn.
TEST(SharedChanges, TwoWindowsChangesInTurnAllLandAndTheirEntriesFollowOneAnother) {
    TempDirectory directory;
    WriteFile("T.@#@", Record(Blank, "ANNA"));
    Window first;
    Window second;
    ASSERT_TRUE(first.Mark(1, 1));
    ASSERT_TRUE(InsertRecord(second.file, 1, ZeroPage(Rows, Columns)));
    ASSERT_TRUE(first.Mark(2, 2));  // ANNA is page 2 now, in the file the second window made
    ASSERT_TRUE(second.Mark(2, 3));
    EXPECT_EQ(ReadFile("T.@#@"), std::string(RecordLength(Rows, Columns), '\0') + Record("\x02\x02\x02", "ANNA"));
    long long seq = 0;
    for (const JournalEntry& entry : Entries()) EXPECT_EQ(entry.seq, ++seq);
    EXPECT_EQ(seq, 4);
}

}  // namespace
}  // namespace vrt
