// Undo of one user's changes among another user's, on a page file of two
// rows by three columns with its journal: the change is found at the page it
// stands on now, and one that someone else has changed or deleted since is
// refused, leaving the file as it was.

#include "storage/journal/Undo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "support/TempDirectory.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

const DatabaseLayout Layout = MakeLayout(2, 6, 3, 4);
constexpr unsigned Ann = 1001;
constexpr unsigned Bo = 1002;

class UndoTest : public testing::Test {
protected:
    TempDirectory folder;
    PageFile file;
    unsigned savedUid = Source().uid;

    void SetUp() override {
        std::string pages;
        for (const char* name : {"A", "B", "C", "D"}) pages += EncodeRecord(TestPage(Layout, name, ""));
        WriteFile(Layout.pageFileName, pages);
        ASSERT_TRUE(OpenPageFile(file, Layout.pageFileName, Layout.rowCount, Layout.columnCount));
        ASSERT_TRUE(OpenJournal(file.journal, Layout.parameterFileName, true));
    }
    void TearDown() override {
        ClosePageFile(file);
        Source().uid = savedUid;
    }
    void As(unsigned uid) { Source().uid = uid; }
    void Mark(long long page, int row, int column) {
        PageRecord record;
        ReadRecord(file, page, record);
        record.rowCells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] = static_cast<char>(MarkedCell);
        ASSERT_TRUE(WritePageChange(file, page, record));
    }
    std::string Name(long long page) {
        PageRecord record;
        ReadRecord(file, page, record);
        return record.name.substr(0, 1);
    }
    bool Marked(long long page, int row, int column) {
        PageRecord record;
        ReadRecord(file, page, record);
        return record.rowCells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] == MarkedCell;
    }
};

TEST_F(UndoTest, AChangeIsFoundWherePagesPutInOrTakenOutByOthersMovedIt) {
    As(Ann);
    Mark(3, 2, 2);
    As(Bo);
    ASSERT_TRUE(InsertRecord(file, 1, TestPage(Layout, "N", "")));  // C is page 4 now
    ASSERT_TRUE(DeleteRecord(file, 2));                              // and page 3 again
    ASSERT_TRUE(InsertRecord(file, 4, TestPage(Layout, "M", "")));  // after it: no move
    As(Ann);
    const UndoStep undone = UndoLastChange(file);
    ASSERT_TRUE(undone.found);
    ASSERT_EQ(undone.refusal, "");
    ASSERT_TRUE(undone.result);
    EXPECT_EQ(undone.entry.page, 3);
    EXPECT_EQ(Name(3), "C");
    EXPECT_FALSE(Marked(3, 2, 2));
    // Bo's changes are his own to undo: Ann has nothing more.
    EXPECT_FALSE(UndoLastChange(file).found);
    As(Bo);
    const UndoStep his = UndoLastChange(file);
    ASSERT_TRUE(his.result);
    EXPECT_EQ(PageCount(file), 4);  // M taken out again: N B C D
    EXPECT_EQ(Name(3), "C");
    EXPECT_EQ(Name(4), "D");
}

// F2 and Delete of the last page, and their undo and redo, all change the
// file where it ends, in place.
TEST_F(UndoTest, APageAddedOrCutAtTheEndIsTakenBackAndMadeAgainInTheSameFile) {
    As(Ann);
    const std::string pages = ReadFile(Layout.pageFileName);
    const std::string blank = EncodeRecord(TestPage(Layout, "", ""));
    const std::string lastCut = pages.substr(0, pages.size() - blank.size());
    struct stat opened {};
    ASSERT_EQ(fstat(file.fd, &opened), 0);
    const struct {
        const char* what;
        std::function<FileResult()> step;
        std::string after;
    } steps[] = {
        {"F2", [&] { return InsertRecord(file, 5, TestPage(Layout, "", "")); }, pages + blank},
        {"its undo", [&] { return UndoLastChange(file).result; }, pages},
        {"its redo", [&] { return RedoLastChange(file).result; }, pages + blank},
        {"Delete of the last page", [&] { return DeleteRecord(file, 5); }, pages},
        {"Delete of the last page again", [&] { return DeleteRecord(file, 4); }, lastCut},
        {"its undo", [&] { return UndoLastChange(file).result; }, pages},
        {"its redo", [&] { return RedoLastChange(file).result; }, lastCut},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(ReadFile(Layout.pageFileName), s.after);
        struct stat named {};
        ASSERT_EQ(stat(Layout.pageFileName.c_str(), &named), 0);
        EXPECT_EQ(named.st_ino, opened.st_ino) << "the file was replaced";
    }
}

TEST_F(UndoTest, AChangeSomeoneElseChangedOrDeletedSinceIsRefused) {
    const struct {
        const char* what;
        std::function<void(PageFile&)> meanwhile;
        std::string refusal;
    } cases[] = {
        {"the cell set again", [](PageFile& pages) {
             PageRecord record;
             ReadRecord(pages, 2, record);
             record.rowCells[0][0] = static_cast<char>(EmptyCell);
             ASSERT_TRUE(WritePageChange(pages, 2, record));
         }, "page 2 has changed since"},
        {"the page deleted", [](PageFile& pages) { ASSERT_TRUE(DeleteRecord(pages, 2)); },
         "page 2 has been deleted since"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        TempDirectory inner;
        SetUp();
        As(Ann);
        Mark(2, 1, 1);
        As(Bo);
        c.meanwhile(file);
        const std::string before = ReadFile(Layout.pageFileName);
        As(Ann);
        const UndoStep step = UndoLastChange(file);
        EXPECT_TRUE(step.found);
        EXPECT_EQ(step.refusal, c.refusal);
        EXPECT_EQ(ReadFile(Layout.pageFileName), before);
    }
}

}  // namespace
}  // namespace vrt
