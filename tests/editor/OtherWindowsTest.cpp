// The page editor with another window changing the same database between
// its keys: that window is a second open of the files, as another vrt's
// editor has them, changing them as that editor does.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "EditorRun.h"
#include "grid/GridDrawing.h"
#include "grid/GridGeometry.h"
#include "storage/locks/ChangeLock.h"
#include "storage/locks/EditLock.h"

namespace vrt {
namespace {

const DatabaseLayout Layout = MakeLayout(2, 6, 3, 4);

// Another window's editor: the files opened and locked as the program opens
// them for the editor.
struct OtherWindow {
    PageFile file;
    OtherWindow() {
        OpenPageFile(file, Layout.pageFileName, Layout.rowCount, Layout.columnCount);
        LockForEditing(file, LockHolder::Editor, LockMode::Shared);
        OpenJournal(file.journal, Layout.parameterFileName, true);
        file.journal.needsChangeLock = true;
    }
    ~OtherWindow() { ClosePageFile(file); }
    void Mark(long long page, int row, int column) {
        PageRecord record;
        ReadRecord(file, page, record);
        record.rowCells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            static_cast<char>(MarkedCell);
        ASSERT_TRUE(WritePageChange(file, page, record));
    }
};

std::string Record(const std::string& name, const std::vector<std::pair<int, int>>& marks = {}) {
    return EncodeRecord(TestPage(Layout, name, "", marks));
}

std::string Indicator(const EditorRun& run) { return run.Row(24).substr(0, 24); }

bool ShowsMark(const EditorRun& run, int row, int column) {
    return run.Char(GridScreenRow(row), MarkColumn(Layout, column)) == MarkCharacter;
}

// What the other window does, just before the editor gets its nth key.
enum class Other { MarksCell12OfPage1, MarksCell12OfPage2, InsertsBeforePage2, DeletesPage2, DeletesPage3 };

void Act(OtherWindow& other, Other action) {
    switch (action) {
    case Other::MarksCell12OfPage1: other.Mark(1, 1, 2); break;
    case Other::MarksCell12OfPage2: other.Mark(2, 1, 2); break;
    case Other::InsertsBeforePage2: ASSERT_TRUE(InsertRecord(other.file, 2, TestPage(Layout, "NEW", ""))); break;
    case Other::DeletesPage2: ASSERT_TRUE(DeleteRecord(other.file, 2)); break;
    case Other::DeletesPage3: ASSERT_TRUE(DeleteRecord(other.file, 3)); break;
    }
}

// The editor on page 2 of ANNA, BOB, CARL marks cell (1, 1) after the other
// window's change; neither change is lost, and the mark lands on the page
// the editor showed, wherever that page has moved.
TEST(OtherWindows, AMarkLandsOnThePageShownAndKeepsTheOtherWindowsChange) {
    const struct {
        const char* what;
        Other action;
        std::string pages;  // the file afterwards
        const char* indicator;
        std::string row25;
    } cases[] = {
        {"a mark on another page", Other::MarksCell12OfPage1,
         Record("ANNA", {{1, 2}}) + Record("BOB", {{1, 1}}) + Record("CARL"), "Record 2 of 3   page 1  ", ""},
        {"a mark on the same page", Other::MarksCell12OfPage2,
         Record("ANNA") + Record("BOB", {{1, 1}, {1, 2}}) + Record("CARL"), "Record 2 of 3   page 1  ", ""},
        {"a page put in before it", Other::InsertsBeforePage2,
         Record("ANNA") + Record("NEW") + Record("BOB", {{1, 1}}) + Record("CARL"), "Record 3 of 4   page 1  ", ""},
        {"a page taken out after it", Other::DeletesPage3, Record("ANNA") + Record("BOB", {{1, 1}}),
         "Record 2 of 2   page 1  ", ""},
        // The page that took its place is shown, and not marked.
        {"the page itself deleted", Other::DeletesPage2, Record("ANNA") + Record("CARL"), "Record 2 of 2   page 1  ",
         "Page 2 (BOB) was deleted in another window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(Layout);
        WriteFile(Layout.pageFileName, Record("ANNA") + Record("BOB") + Record("CARL"));
        OtherWindow other;
        run.Keys({KeyPageDown, KeyEnter});
        run.beforeKey = [&](const std::string& key) {
            if (key == KeyEnter) Act(other, c.action);
        };
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), c.pages);
        EXPECT_EQ(Indicator(run), c.indicator);
        EXPECT_EQ(run.Row(25).substr(0, c.row25.size()), c.row25);
        EXPECT_EQ(run.Row(NameLineRow(Layout)).substr(0, 4), c.action == Other::DeletesPage2 ? "CARL" : "BOB ");
    }
}

// A change elsewhere is shown when the kernel tells of it, without a key of
// the editor's own, and only then is the page count taken anew.
TEST(OtherWindows, TheOtherWindowsChangesShowWithoutAKey) {
    EditorRun run(Layout);
    WriteFile(Layout.pageFileName, Record("ANNA") + Record("BOB"));
    OtherWindow other;
    bool marked = false;
    run.Keys({KeyFilesChanged});
    run.beforeKey = [&](const std::string&) {
        if (marked) return;
        marked = true;
        other.Mark(1, 2, 3);
        ASSERT_TRUE(InsertRecord(other.file, 3, TestPage(Layout, "CARL", "")));
    };
    EXPECT_FALSE(run.Runs());
    EXPECT_TRUE(ShowsMark(run, 2, 3));
    EXPECT_FALSE(ShowsMark(run, 1, 1));
    EXPECT_EQ(Indicator(run), "Record 1 of 3   page 1  ");
}

// Undo takes back this user's own last change where it now is: on the page
// that moved when another user's window put a page in before it.
TEST(OtherWindows, UndoTakesBackTheOwnMarkOnThePageAsItMoved) {
    EditorRun run(Layout);
    WriteFile(Layout.pageFileName, Record("ANNA") + Record("BOB"));
    OtherWindow other;
    run.Keys({KeyPageDown, KeyEnter, KeyCtrlZ});
    run.beforeKey = [&](const std::string& key) {
        if (key != KeyCtrlZ) return;
        const unsigned ours = Source().uid;
        Source().uid = ours + 1;
        const FileResult inserted = InsertRecord(other.file, 1, TestPage(Layout, "NEW", ""));
        Source().uid = ours;
        EXPECT_TRUE(inserted) << inserted.error;
    };
    EXPECT_FALSE(run.Runs());
    EXPECT_EQ(run.File(), Record("NEW") + Record("ANNA") + Record("BOB"));
    EXPECT_EQ(Indicator(run), "Record 3 of 3   page 1  ");
}

// A name line typed in another process is refused on row 25, naming who
// types it; the name stays as it was, and another page's name line is free.
TEST(OtherWindows, ANameLineTypedElsewhereIsRefusedAndAnotherPagesIsFree) {
    EditorRun run(Layout);
    WriteFile(Layout.pageFileName, Record("ANNA") + Record("BOB"));
    {
        OtherWindow made;  // the journal is made by a change, as in use
        made.Mark(1, 1, 1);
    }
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    std::fflush(nullptr);
    const pid_t typist = fork();
    ASSERT_GE(typist, 0);
    if (typist == 0) {
        OtherWindow other;
        int holder = 0;
        const bool claimed = ClaimNameLine(other.file.journal.fd, 1, holder) == NameLineClaim::Taken;
        char byte = claimed ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        if (read(done[0], &byte, 1) < 0) _exit(2);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    run.Keys({KeyTab, "Z", KeyPageDown});
    std::string refused;
    run.beforeKey = [&](const std::string& key) {
        if (key == "Z") refused = run.Row(25);
    };
    EXPECT_FALSE(run.Runs());
    const std::string said = "Page 1's name line is being typed by you in another window";
    EXPECT_EQ(refused.substr(0, said.size()), said);
    EXPECT_EQ(run.File(), Record("ANNA", {{1, 1}}) + Record("BOB"));
    byte = 'x';
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = 0;
    waitpid(typist, &status, 0);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vrt
