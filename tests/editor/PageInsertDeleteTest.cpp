/*
 * Checks the keys that change the number of pages: Insert, Delete with its question, and F2, which
 * adds a page at the end. Most tests go through a table of cases, writing a page file, sending
 * keys and comparing the whole file, the record indicator and the start of the name line. Others
 * check that the file keeps its inode or the editor's lock, and that a call made to fail leaves
 * the file as it was. Pages are filled with one letter, so a page that moved, was lost or was
 * written twice shows both in the file and on the screen.
 */
#include "editor/PageInsertDelete.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EditorRun.h"
#include "storage/locks/EditLock.h"
#include "support/FaultInjection.h"

namespace vrt {
namespace {

// One row of two columns: 57-byte records. Pages are told apart by filling
// each with one letter; the blank page an insertion writes is all blanks.
constexpr std::size_t RecordBytes = 57;
// The letter fills the two cells, the 25 bytes of the name and the 30 of the department, so page
// 'A' also shows as "AAAAA" on the name line.
std::string Page(char fill) { return std::string(RecordBytes, fill); }
const std::string Blank = Page(' ');
// What page 1 of an empty file becomes once a page is put in beside it: it was shown but not
// stored, and is written as zero bytes, unlike the blanks of an inserted page.
const std::string Zero = Page('\0');

std::string Indicator(const EditorRun& run) { return run.Row(24).substr(0, 24); }

// Tells a file changed in place from a new one put under the same name, which has another inode.
// Gives 0 when the file cannot be found.
ino_t Inode(const std::string& name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 ? status.st_ino : 0;
}

struct Case {
    const char* what;
    std::string before;
    std::vector<std::string> keys;
    std::string after;
    std::string indicator;  // at the end
    std::string shownName;  // the first letters of the name line
};

// Ends each case with Esc, so the file is read after the editor has finished with it. The name
// line is on row 3: the header, the one grid row, then the name.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EditorRun run(MakeLayout(1, 6, 2, 4));
        WriteFile("T.@#@", c.before);
        run.Keys(c.keys);
        run.Keys({KeyEsc});
        // A failed ASSERT returns from this function, so the later cases of the table are not run;
        // the EXPECTs below let them go on.
        ASSERT_TRUE(run.Runs()) << c.what;
        EXPECT_EQ(ReadFile("T.@#@"), c.after) << c.what;
        EXPECT_EQ(Indicator(run), c.indicator) << c.what;
        EXPECT_EQ(run.Row(3).substr(0, c.shownName.size()), c.shownName) << c.what;
    }
}

const std::string PageDown = KeyPageDown;

TEST(PageInsertDelete, InsertMovesTheCurrentAndLaterPagesOneRecordOn) {
    // The blank page takes the current page's number and stays shown, so on page 3 of 3 an Insert
    // gives "Record 3 of 4" and the old page 3 becomes the last. To add after the last page takes
    // F2.
    RunCases({
        {"page 1 of 3", Page('A') + Page('B') + Page('C'), {KeyInsert}, Blank + Page('A') + Page('B') + Page('C'),
         "Record 1 of 4   page 1  ", "     "},
        {"the last page", Page('A') + Page('B') + Page('C'), {PageDown, PageDown, KeyInsert},
         Page('A') + Page('B') + Blank + Page('C'), "Record 3 of 4   page 1  ", "     "},
        {"an empty file", "", {KeyInsert}, Blank + Zero, "Record 1 of 2   page 1  ", "     "},
        {"then page down to the page moved", Page('A') + Page('B'), {KeyInsert, PageDown},
         Blank + Page('A') + Page('B'), "Record 2 of 3   page 1  ", "AAAAA"},
    });
}

TEST(PageInsertDelete, DeleteTakesThePageOutOfTheFile) {
    // After a Delete the number shown stays and the next page moves into it, except at the end,
    // where the page before is shown. The last cases have bytes that do not fill a record of 57: 3
    // of them are not counted as a page and outlive the deletion, while 40 of them count as page 2
    // and can be deleted like one.
    RunCases({
        {"page 2 of 4", Page('A') + Page('B') + Page('C') + Page('D'), {PageDown, KeyDelete, "y", KeyEnter},
         Page('A') + Page('C') + Page('D'), "Record 2 of 3   page 1  ", "CCCCC"},
        {"the last page shows the one before", Page('A') + Page('B') + Page('C'),
         {PageDown, PageDown, KeyDelete, "y", KeyEnter}, Page('A') + Page('B'), "Record 2 of 2   page 1  ",
         "BBBBB"},
        {"the only page", Page('A'), {KeyDelete, "y", KeyEnter}, "", "Record 1 of 1   page 1  ", "     "},
        {"a page never written", "", {KeyDelete, "y", KeyEnter}, "", "Record 1 of 1   page 1  ", "     "},
        {"a zero record at the end is a page like any other", Page('A') + Zero,
         {PageDown, KeyDelete, "y", KeyEnter}, Page('A'), "Record 1 of 1   page 1  ", "AAAAA"},
        {"then insert", Page('A') + Page('B') + Page('C') + Page('D'),
         {PageDown, KeyDelete, "y", KeyEnter, KeyInsert}, Page('A') + Blank + Page('C') + Page('D'),
         "Record 2 of 4   page 1  ", "     "},
        {"a part record at the end stays as it was", Page('A') + Page('B') + "xyz", {KeyDelete, "y", KeyEnter},
         Page('B') + "xyz", "Record 1 of 1   page 1  ", "BBBBB"},
        {"the last page, a part record after it stays", Page('A') + Page('B') + "xyz",
         {PageDown, KeyDelete, "y", KeyEnter}, Page('A') + "xyz", "Record 1 of 1   page 1  ", "AAAAA"},
        {"the last page a part record counted as a page", Page('A') + std::string(40, 'P'),
         {PageDown, KeyDelete, "y", KeyEnter}, Page('A'), "Record 1 of 1   page 1  ", "AAAAA"},
    });
}

// F2 and a Delete of the last page change the file where it ends, in place:
// its inode stays; Insert still writes a new file.
TEST(PageInsertDelete, F2AndADeleteOfTheLastPageKeepThePageFile) {
    const struct {
        const char* what;
        std::vector<std::string> keys;
        bool kept;
    } cases[] = {
        {"F2", {KeyF2}, true},
        {"Delete of the last page", {PageDown, KeyDelete, "y", KeyEnter}, true},
        {"Delete of the page before it", {KeyDelete, "y", KeyEnter}, false},
        {"Insert", {KeyInsert}, false},
    };
    for (const auto& c : cases) {
        EditorRun run(MakeLayout(1, 6, 2, 4));
        WriteFile("T.@#@", Page('A') + Page('B'));
        // Taken after the file is written and before the editor runs, so the comparison at the end
        // covers the change made by the keys alone.
        const ino_t inode = Inode("T.@#@");
        run.Keys(c.keys);
        run.Keys({KeyEsc});
        ASSERT_TRUE(run.Runs()) << c.what;
        EXPECT_EQ(Inode("T.@#@") == inode, c.kept) << c.what;
    }
}

TEST(PageInsertDelete, OnlyAnAnswerStartingWithYDeletes) {
    const std::string pages = Page('A') + Page('B');
    // Blanks and a quotation mark before the answer are passed over, and either case of the letter
    // will do: "  Yup" and "\"y\"" delete. An empty answer does not.
    const struct {
        std::string answer;
        bool deletes;
    } answers[] = {
        {"y", true}, {"Y", true}, {"yes", true}, {"  Yup", true}, {"\"y\"", true},
        {"n", false}, {"", false}, {"x", false}, {"no, y", false},
    };
    for (const auto& a : answers) {
        EditorRun run(MakeLayout(1, 6, 2, 4));
        WriteFile("T.@#@", pages);
        run.Keys({KeyDelete});
        TypeText(run.script, a.answer);
        run.Keys({KeyEnter});
        // An answer with a comma is asked again; then no.
        if (a.answer.find(',') != std::string::npos) run.Keys({"n", KeyEnter});
        run.Keys({KeyEsc});
        ASSERT_TRUE(run.Runs()) << a.answer;
        EXPECT_EQ(ReadFile("T.@#@"), a.deletes ? Page('B') : pages) << "[" << a.answer << "]";
        // The last 24 characters are compared with themselves, so what this checks is that columns
        // 28 to 43, where the question stood, are blank again. The notice from column 44 on has
        // its own check.
        EXPECT_EQ(run.Row(24).substr(27, 40), std::string(16, ' ') + run.Row(24).substr(43, 24))
            << "the question is gone: [" << a.answer << "]";
        EXPECT_EQ(run.Row(24).substr(43), " vrt - grids of people, page by page ") << a.answer;
    }
}

TEST(PageInsertDelete, AnAnswerAskedAgainLeavesTheGridWhereItWas) {
    EditorRun run(MakeLayout(2, 6, 2, 4));
    WriteFile("T.@#@", std::string("\x02 \x02\x02") + std::string(55, ' '));
    run.Keys({KeyDelete});
    TypeText(run.script, "a,b");
    run.Keys({KeyEnter, "n", KeyEnter, KeyDown, KeyEnter});
    Screen before;
    // The screen is kept as it was before the question, to be compared row by row with the one
    // after the answer was asked again.
    run.beforeKey = [&](const std::string& key) {
        if (key == KeyDelete) before = run.console.screen;
    };
    EXPECT_FALSE(run.Runs());
    for (int row = 1; row <= 23; ++row) {
        if (row == 2 || row == 3) continue;  // the cursor moved down and Enter toggled a mark
        EXPECT_EQ(run.Row(row), ScreenRowText(before, row)) << "row " << row;
    }
    EXPECT_EQ(run.Row(2).substr(0, 7), "R1    ?");
    EXPECT_EQ(run.Row(3).substr(0, 10), "R2   * *..");
    // The "n" keeps the page; Down and Enter then take the mark off cell (2, 1), turning "\x02
    // \x02\x02" into "\x02  \x02". Since the record is built from the marks on the screen, a grid
    // that had shifted while the question was asked again would put wrong cells into the file.
    EXPECT_EQ(ReadFile("T.@#@"), std::string("\x02  \x02") + std::string(55, ' '))
        << "the marks are read back from where they were drawn";
}

TEST(PageInsertDelete, AFailedInsertChangesNothingAndSaysSo) {
    EditorRun run(MakeLayout(1, 6, 2, 4));
    WriteFile("T.@#@", Page('A'));
    // Makes the first request for disk space fail, so the insertion stops with the old file whole.
    const InjectedFault fault(FileCall::Fallocate, 1, ENOSPC);
    run.Keys({KeyInsert});
    EXPECT_FALSE(run.Runs());
    EXPECT_EQ(run.Row(25).substr(0, 49), "Could not write T.@#@: No space left on device   ");
    EXPECT_EQ(Indicator(run), "Record 1 of 1   page 1  ") << "no page was added";
    EXPECT_EQ(ReadFile("T.@#@"), Page('A'));
}

TEST(PageInsertDelete, F2PutsABlankPageAfterTheLastAndShowsIt) {
    // F2 goes to the end whatever page is shown. In an empty file the unwritten page 1 is stored
    // as zeros first, so the new page is number 2. A part record of 3 bytes gives way to the new
    // page, but one of 40 bytes counts as a page and is filled up with 17 zeros to 57, so that the
    // new record starts on a record boundary.
    RunCases({
        {"on page 1 of 3", Page('A') + Page('B') + Page('C'), {KeyF2}, Page('A') + Page('B') + Page('C') + Blank,
         "Record 4 of 4   page 1  ", "     "},
        {"on the last page", Page('A') + Page('B'), {PageDown, KeyF2}, Page('A') + Page('B') + Blank,
         "Record 3 of 3   page 1  ", "     "},
        {"an empty file", "", {KeyF2}, Zero + Blank, "Record 2 of 2   page 1  ", "     "},
        {"twice", Page('A'), {KeyF2, KeyF2}, Page('A') + Blank + Blank, "Record 3 of 3   page 1  ", "     "},
        {"then Page Up to the page before", Page('A') + Page('B'), {KeyF2, KeyPageUp},
         Page('A') + Page('B') + Blank, "Record 2 of 3   page 1  ", "BBBBB"},
        {"a part record at the end is as Insert leaves it", Page('A') + "xyz", {KeyF2}, Page('A') + Blank,
         "Record 2 of 2   page 1  ", "     "},
        {"a part record counted as a page is made whole with zeros", Page('A') + std::string(40, 'P'), {KeyF2},
         Page('A') + std::string(40, 'P') + std::string(17, '\0') + Blank, "Record 3 of 3   page 1  ", "     "},
        {"after Insert", Page('A') + Page('B'), {PageDown, KeyInsert, KeyF2},
         Page('A') + Blank + Page('B') + Blank, "Record 4 of 4   page 1  ", "     "},
    });
}

// A new user entering people one after another: each F2 page comes after
// the one typed before it.
TEST(PageInsertDelete, F2AddsPagesInTheOrderTyped) {
    EditorRun run(MakeLayout(1, 6, 2, 4));
    const std::vector<std::string> names = {"ONE", "TWO", "THREE", "FOUR"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first name goes on page 1, which is shown although the file does not exist yet, so
        // F2 is needed from the second name on.
        if (i > 0) run.Keys({KeyF2});
        run.Keys({KeyTab});
        TypeText(run.script, names[i]);
        run.Keys({KeyEnter});
    }
    run.Keys({KeyEsc});
    ASSERT_TRUE(run.Runs());
    std::string expected;
    // Two blank cells, the name fitted to 25 and a department of 30 blanks make the 57 bytes of a
    // page.
    for (const std::string& name : names) expected += "  " + FitField(name, 25) + std::string(30, ' ');
    EXPECT_EQ(ReadFile("T.@#@"), expected);
}

// F2 writes the record at the file's end: whatever call fails, the file is
// as it was, row 25 says why, and the page shown stays.
TEST(PageInsertDelete, AFailedF2ChangesNothingAndSaysSo) {
    // The journal is made by the entry, its name synced with the folder;
    // the entry is written and synced before the record.
    const struct {
        FileCall call;
        int nth;
        int error;
        std::string said;
    } cases[] = {
        {FileCall::Fsync, 1, EIO, "Could not write T.JNL: Input/output error"},
        {FileCall::Pwrite, 1, ENOSPC, "Could not write T.JNL: No space left on device"},
        {FileCall::Fdatasync, 1, EIO, "Could not write T.JNL: Input/output error"},
        {FileCall::Fallocate, 1, ENOSPC, "Could not write T.@#@: No space left on device"},
        {FileCall::Pwrite, 2, EIO, "Could not write T.@#@: Input/output error"},
        {FileCall::Fdatasync, 2, EIO, "Could not write T.@#@: Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(FileCallName(c.call)) + " " + std::to_string(c.nth));
        EditorRun run(MakeLayout(1, 6, 2, 4));
        WriteFile("T.@#@", Page('A') + Page('B'));
        run.Keys({PageDown, KeyF2});
        std::optional<InjectedFault> fault;
        run.beforeKey = [&](const std::string& key) {
            // The fault is set just before F2 is handled, so nth counts the calls F2 makes and not
            // those of opening the file or moving to page 2. Of the two Pwrite and Fdatasync
            // calls, the first is the journal's and the second the page file's.
            if (key == KeyF2) fault.emplace(c.call, c.nth, c.error);
        };
        EXPECT_FALSE(run.Runs());
        fault.reset();
        EXPECT_EQ(run.Row(25).substr(0, c.said.size()), c.said);
        EXPECT_EQ(run.script.buzzes, 1);
        EXPECT_EQ(Indicator(run), "Record 2 of 2   page 1  ") << "no page was added";
        EXPECT_EQ(run.Row(3).substr(0, 5), "BBBBB");
        // Holds also when the second Fdatasync fails, by which time the record has been written:
        // the added bytes must be taken off again for the file to end after page 'B'.
        EXPECT_EQ(ReadFile("T.@#@"), Page('A') + Page('B'));
        // The journal may have been made, by the entry before the rename.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (entry.path().filename() != "T.JNL") names.push_back(entry.path().filename());
        }
        EXPECT_EQ(names, std::vector<std::string>{"T.@#@"}) << "no temporary file is left";
    }
}

// The editor's lock stays with the file that F2 lengthens.
TEST(PageInsertDelete, F2KeepsTheEditorsLock) {
    EditorRun run(MakeLayout(1, 6, 2, 4));
    WriteFile("T.@#@", Page('A'));
    run.Keys({KeyF2});
    // The lock is taken from inside the hook because the editor's page file is open by then, and
    // before F2 changes it. No Esc is sent, so the file stays open and locked for the checks after
    // the run.
    run.beforeKey = [&](const std::string&) { ASSERT_TRUE(LockForEditing(run.pageFile)); };
    EXPECT_FALSE(run.Runs());
    ASSERT_EQ(ReadFile("T.@#@"), Page('A') + Blank);
    PageFile other;
    ASSERT_TRUE(OpenPageFile(other, "T.@#@", 1, 2));
    // The second open is in this same process and is still refused, so the lock belongs to the
    // open file and not to the process.
    EXPECT_FALSE(LockForEditing(other)) << "the new file is locked";
    ClosePageFile(other);
}

}  // namespace
}  // namespace vrt
