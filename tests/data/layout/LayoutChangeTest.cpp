// A layout change applied to a small database: every mark of a row and a
// column that stays is found under the same titles, and nothing else; the
// names and departments are kept byte for byte; what is refused changes no
// file.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "data/AnswerFixture.h"
#include "data/DataText.h"
#include "data/JournalFixture.h"
#include "data/LayoutChangeFixture.h"
#include "data/layout/change/LayoutChange.h"
#include "data/source/DataSource.h"
#include "storage/PageFile.h"
#include "storage/journal/Journal.h"
#include "storage/locks/EditLock.h"
#include "support/LoginName.h"

namespace vrt {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// export --format long's lines (page, name, department, row, column), as
// the real command writes them, sorted: a move changes their order only.
Rows LongExport() {
    // The export is run as a command, so the marks are read back through the same path a user has
    // and not from the page file's bytes, which CheckBytes compares on its own.
    const CommandResult result = RunData({"export", "--format", "long"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "nothing to put right, nothing to warn of";
    Rows rows = CsvRows(result.out);
    EXPECT_FALSE(rows.empty());
    // The heading line goes before the sort; sorted in with the marks it could no longer be told
    // from them by its place.
    if (!rows.empty()) rows.erase(rows.begin());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The export the plan leads to: each mark of a row and a column that stay,
// under their new titles.
Rows Expected(const Rows& before, const DatabaseLayout& old, const LayoutPlan& plan) {
    // Follows one title from the old layout to the new. Its place in the old titles, counted from
    // 1, is looked up in the plan's sources, and the place where it is found there is its new one.
    // With sources {2, 3, 4, 1}, old row 1 is found at index 3 and takes the fourth new title. A
    // title that no source names was removed, and the answer is false.
    const auto moved = [](const std::vector<std::string>& oldTitles, const std::vector<int>& from,
                          const std::vector<std::string>& newTitles, const std::string& title, std::string& now) {
        const auto at = std::find(oldTitles.begin(), oldTitles.end(), title);
        const auto to = std::find(from.begin(), from.end(), static_cast<int>(at - oldTitles.begin()) + 1);
        if (at == oldTitles.end() || to == from.end()) return false;
        // The caller passes the same string as title and as now, so this assignment has to come
        // after the last use of title.
        now = ShownText(newTitles[static_cast<std::size_t>(to - from.begin())]);
        return true;
    };
    Rows expected;
    for (std::vector<std::string> row : before) {
        // Both the row and the column must stay for a mark to be expected. Fields 3 and 4 are the
        // row and column titles; at() throws on a line with too few fields, where [] alone would
        // read past its end.
        if (moved(old.rowTitles, plan.rowFrom, plan.layout.rowTitles, row.at(3), row[3]) &&
            moved(old.columnTitles, plan.columnFrom, plan.layout.columnTitles, row.at(4), row[4])) {
            expected.push_back(row);
        }
    }
    // New titles can sort differently from the old ones, so the rows are sorted again to compare
    // equal with what LongExport returns.
    std::sort(expected.begin(), expected.end());
    return expected;
}

// Checks the new page file's bytes against the old: as many pages, each
// new cell blank (zero in a page whose cells were all zero), each cell that
// stays the old byte, the name and department as they were.
void CheckBytes(const std::string& before, const std::string& after, const DatabaseLayout& old, const LayoutPlan& plan) {
    // A page is its cells, row by row, followed by the name and the department. Only the cells
    // depend on the layout: 4 rows of 5 columns are 20 cells in a 75-byte page, so a fifth row
    // makes it 80 bytes.
    const std::size_t oldCells = CellsOf(old);
    const std::size_t newCells = CellsOf(plan.layout);
    const std::size_t oldLength = oldCells + NameWidth + DepartmentWidth;
    const std::size_t newLength = newCells + NameWidth + DepartmentWidth;
    // These two stop the function at once when they fail, since the substr calls below rely on the
    // new file holding a whole record for each old page.
    ASSERT_EQ(after.size() / newLength, before.size() / oldLength);
    ASSERT_EQ(after.size() % newLength, 0u);
    for (std::size_t page = 0; page < before.size() / oldLength; ++page) {
        const std::string oldRecord = before.substr(page * oldLength, oldLength);
        const std::string newRecord = after.substr(page * newLength, newLength);
        // True when the first byte that is not zero lies in the name or department. A record of
        // nothing but zeros counts too: the search then gives npos, which is larger than any cell
        // count.
        const bool neverWritten = oldRecord.find_first_not_of('\0') >= oldCells;
        for (std::size_t row = 0; row < plan.rowFrom.size(); ++row) {
            for (std::size_t column = 0; column < plan.columnFrom.size(); ++column) {
                // Sources count from 1, and 0 stands for a row or column that is new. Old row 2,
                // column 3 of a 5-column layout is therefore byte (2 - 1) * 5 + 3 - 1 = 7.
                const int fromRow = plan.rowFrom[row];
                const int fromColumn = plan.columnFrom[column];
                const char expected =
                    fromRow > 0 && fromColumn > 0
                        ? oldRecord[static_cast<std::size_t>((fromRow - 1) * old.columnCount + fromColumn - 1)]
                        : (neverWritten ? '\0' : static_cast<char>(EmptyCell));
                // The new record is stepped through with the new number of columns, the old one
                // above with the old number; mixing them up would compare cells of different rows.
                EXPECT_EQ(newRecord[row * plan.columnFrom.size() + column], expected)
                    << "page " << page + 1 << ", row " << row + 1 << ", column " << column + 1;
            }
        }
        EXPECT_EQ(newRecord.substr(newCells), oldRecord.substr(oldCells)) << "page " << page + 1 << "'s name line";
    }
}

// One plan to try on the same small database. The name also becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct PlanCase {
    std::string name;
    std::function<void(TestPlan&)> change;
    std::string dropped = "";  // what the line of success says was dropped
};

// GoogleTest finds this by the argument's type and prints the case's name with a failure, in place
// of the struct's raw bytes.
void PrintTo(const PlanCase& planCase, std::ostream* out) { *out << planCase.name; }

struct LayoutChange : testing::TestWithParam<PlanCase> {
    TempDirectory dir;
    void SetUp() override { WriteShifts(); }
};

TEST_P(LayoutChange, TheMarksOfWhatStaysAreUnderTheirTitlesAndNothingElseMoves) {
    const DatabaseLayout old = ShiftsLayout();
    // The export and the page file are read before the plan is applied, as the change overwrites
    // the only other source of what was there.
    const Rows before = LongExport();
    const std::string oldPages = ReadFile(old.pageFileName);
    TestPlan plan("T.VRT");
    GetParam().change(plan);
    std::ostringstream err;
    ASSERT_EQ(ApplyLayoutPlan("T.VRT", plan.plan, err), ExitSuccess) << err.str();
    std::string said = "vrt-data: T.VRT: layout changed: " + Counted(plan.plan.layout.rowCount, "row") + ", " +
                       Counted(plan.plan.layout.columnCount, "column") + "; 6 pages kept";
    // A case that expects nothing to be dropped also proves that the line ends after the page
    // count, because the whole text is compared.
    if (!GetParam().dropped.empty()) said += "; marks removed: " + GetParam().dropped;
    EXPECT_EQ(err.str(), said + "\n");

    EXPECT_EQ(LongExport(), Expected(before, old, plan.plan));
    CheckBytes(oldPages, ReadFile(old.pageFileName), old, plan.plan);
    // The parameter file is loaded afresh and encoded again, so this shows that the written layout
    // can be read back as the planned one, titles and widths included.
    DatabaseLayout now;
    now.parameterFileName = "T.VRT";
    EXPECT_EQ(LoadParameterFile(now), "");
    EXPECT_EQ(EncodeParameterFile(now), EncodeParameterFile(plan.plan.layout));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    const CommandResult check = RunData({"check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// Seventeen rows of a hundred columns: the most a database has.
void Largest(TestPlan& plan) {
    // Each row goes in after the last one so far, starting from the four rows and five columns the
    // database already has.
    for (int row = 5; row <= MaxRows; ++row) plan.AddRow(row - 1, "R" + std::to_string(row));
    for (int column = 6; column <= MaxColumns; ++column) plan.AddColumn(column - 1, std::to_string(column));
}

// Rows and columns count from 1. An added one goes in after the number given, so 0 puts it first.
// Removing one that carries marks needs Force; column 4 is marked on no page and goes without it,
// and the line of success then names nothing as removed.
const PlanCase PlanCases[] = {
    {"RenameFirstRow", [](TestPlan& p) { p.RenameRow(1, "DAWN"); }},
    {"RenameMiddleRow", [](TestPlan& p) { p.RenameRow(2, "MIDDAY"); }},
    {"RenameLastRow", [](TestPlan& p) { p.RenameRow(4, "LATE"); }},
    {"RenameFirstColumn", [](TestPlan& p) { p.RenameColumn(1, "MO"); }},
    {"RenameMiddleColumn", [](TestPlan& p) { p.RenameColumn(3, "WE"); }},
    {"RenameLastColumn", [](TestPlan& p) { p.RenameColumn(5, "FR"); }},
    {"AddFirstRow", [](TestPlan& p) { p.AddRow(0, "EARLY"); }},
    {"AddMiddleRow", [](TestPlan& p) { p.AddRow(2, "LUNCH"); }},
    {"AddLastRow", [](TestPlan& p) { p.AddRow(4, "LATE"); }},
    {"AddFirstColumn", [](TestPlan& p) { p.AddColumn(0, "SUN"); }},
    {"AddMiddleColumn", [](TestPlan& p) { p.AddColumn(3, "MID"); }},
    {"AddLastColumn", [](TestPlan& p) { p.AddColumn(5, "SAT"); }},
    {"RemoveFirstRow", [](TestPlan& p) { p.RemoveRow(1).Force(); }, "row 1 (MORNING) on 2 pages"},
    {"RemoveMiddleRow", [](TestPlan& p) { p.RemoveRow(2).Force(); }, "row 2 (NOON) on 2 pages"},
    {"RemoveLastRow", [](TestPlan& p) { p.RemoveRow(4).Force(); }, "row 4 (NIGHT) on 2 pages"},
    {"RemoveFirstColumn", [](TestPlan& p) { p.RemoveColumn(1).Force(); }, "column 1 (MON) on 3 pages"},
    {"RemoveMiddleColumn", [](TestPlan& p) { p.RemoveColumn(3).Force(); }, "column 3 (WED) on 2 pages"},
    {"RemoveLastColumn", [](TestPlan& p) { p.RemoveColumn(5).Force(); }, "column 5 (FRI) on 2 pages"},
    {"RemoveAColumnNoPageMarks", [](TestPlan& p) { p.RemoveColumn(4); }},
    {"MoveFirstRowToTheEnd", [](TestPlan& p) { p.MoveRow(1, 4); }},
    {"MoveLastRowToTheStart", [](TestPlan& p) { p.MoveRow(4, 1); }},
    {"MoveMiddleRowDown", [](TestPlan& p) { p.MoveRow(2, 3); }},
    {"MoveFirstColumnToTheEnd", [](TestPlan& p) { p.MoveColumn(1, 5); }},
    {"MoveLastColumnToTheStart", [](TestPlan& p) { p.MoveColumn(5, 1); }},
    {"MoveMiddleColumnLeft", [](TestPlan& p) { p.MoveColumn(3, 2); }},
    {"WiderRowTitles", [](TestPlan& p) { p.Widths(20, 4); }},
    {"WiderColumns", [](TestPlan& p) { p.Widths(10, 8); }},
    {"NarrowerRowTitles", [](TestPlan& p) { p.Widths(8, 4); }},
    {"Largest", Largest},
    {"OneCellLeft",
     [](TestPlan& p) {
         // The highest number goes first, so no removal can shift the number of a row or column
         // still to be removed. The page counts are those of the old database: row 2 is on 2 pages
         // here just as when it is removed alone. Column 4 has no marks and is left out of the
         // list.
         p.RemoveRow(4).RemoveRow(3).RemoveRow(2);
         p.RemoveColumn(5).RemoveColumn(4).RemoveColumn(3).RemoveColumn(2).Force();
     },
     "row 2 (NOON) on 2 pages, row 3 (EVENING) on 1 page, row 4 (NIGHT) on 2 pages, column 2 (TUE) on 1 page, "
     "column 3 (WED) on 2 pages, column 5 (FRI) on 2 pages"},
    {"ManyAtOnce",
     [](TestPlan& p) {
         // Each kind of change in one plan, which ends with 4 - 1 + 1 = 4 rows and 5 + 1 = 6
         // columns. Only the removed row is reported; moving and renaming lose no marks.
         p.RemoveRow(2).RenameRow(3, "LATE").AddRow(1, "LUNCH").MoveColumn(5, 1).AddColumn(3, "MID").RenameColumn(1, "F")
             .Widths(12, 5)
             .Force();
     },
     "row 2 (NOON) on 2 pages"},
};

// The last argument names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Plans, LayoutChange, testing::ValuesIn(PlanCases),
                         [](const testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

// The files a refused change must leave as they were.
struct Files {
    // The initializers read the disk when a Files is made, so declaring one takes a snapshot. It
    // has to be declared before the change under test, and after any writing the test does to set
    // the scene.
    std::string parameters = ReadFile("T.VRT");
    std::string pages = ReadFile("T.@#@");
    bool journal = std::filesystem::exists("T.JNL");
};

void ExpectUnchanged(const Files& before) {
    // A second snapshot, taken now, to hold against the first.
    const Files now;
    EXPECT_EQ(now.parameters, before.parameters);
    // EXPECT_TRUE on the comparison keeps the binary contents of the pages out of a failure's
    // output.
    EXPECT_TRUE(now.pages == before.pages) << "the page file changed";
    EXPECT_EQ(now.journal, before.journal) << "the journal";
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

struct Refused : testing::Test {
    TempDirectory dir;
    void SetUp() override { WriteShifts(); }

    // Applies a plan that must be refused and returns what was said. It uses EXPECT and not ASSERT
    // because GoogleTest's ASSERT macros can't be used in a function that returns a value.
    std::string Apply(const LayoutPlan& plan) {
        std::ostringstream err;
        EXPECT_EQ(ApplyLayoutPlan("T.VRT", plan, err), ExitRefused) << err.str();
        return err.str();
    }
};

TEST_F(Refused, RemovingMarkedRowsOrColumnsWithoutForceNamesEachAndHowManyPagesMarkIt) {
    const Files before;
    TestPlan plan("T.VRT");
    // Column 4 is unmarked, so it isn't among the complaints, yet it stays as well: a plan is
    // refused as a whole. The message lists rows before columns.
    plan.RemoveRow(4).RemoveColumn(4).RemoveColumn(1);
    EXPECT_EQ(Apply(plan.plan),
              "vrt-data: layout: row 4 (NIGHT) is marked on 2 pages; --force removes it\n"
              "vrt-data: layout: column 1 (MON) is marked on 3 pages; --force removes it\n"
              "vrt-data: layout: nothing is changed\n");
    ExpectUnchanged(before);
}

TEST_F(Refused, WhileAnEditorHasTheDatabaseOpenNamingWhoAndWithoutWaiting) {
    const Files before;
    // A window of the editor's, holding the page file as the program does.
    PageFile window;
    ASSERT_TRUE(OpenPageFile(window, "T.@#@", 4, 5));
    ASSERT_TRUE(LockForEditing(window, LockHolder::Editor, LockMode::Shared));
    TestPlan plan("T.VRT");
    plan.RenameRow(1, "DAWN");
    EXPECT_EQ(Apply(plan.plan), "vrt-data: T.@#@ is being edited in vrt by " + OurLoginName() +
                                    "; leave the editor and try again\n");
    // The lock must be gone before the second try. The same plan then succeeds, which shows that
    // the open editor was the only reason for the refusal.
    ClosePageFile(window);
    ExpectUnchanged(before);
    std::ostringstream err;
    EXPECT_EQ(ApplyLayoutPlan("T.VRT", plan.plan, err), ExitSuccess) << "once the editor has left: " << err.str();
}

TEST_F(Refused, APlanOfALayoutReadBeforeTheParameterFileWasWrittenAnew) {
    // Both plans are made from the layout as it stands now; applying the first writes T.VRT and
    // leaves the second out of date.
    TestPlan first("T.VRT");
    TestPlan stale("T.VRT");
    first.MoveRow(1, 4);
    std::ostringstream err;
    ASSERT_EQ(ApplyLayoutPlan("T.VRT", first.plan, err), ExitSuccess) << err.str();
    // Taken after the first change, since that is the state the stale plan must leave alone.
    const Files before;
    // Column 4 has no marks, so this removal needs no force and the stale layout is the one thing
    // left to refuse.
    stale.RemoveColumn(4);
    EXPECT_EQ(Apply(stale.plan), "vrt-data: layout: T.VRT was written since its layout was read; read it again\n"
                                 "vrt-data: layout: nothing is changed\n");
    ExpectUnchanged(before);
}

TEST_F(Refused, APlanThatDoesNotFitTheDatabaseOrALayoutVrtWouldRefuse) {
    const Files before;
    const struct {
        // Alters the plan's fields directly, past the methods of TestPlan, to reach states such as
        // a source used twice. In the width case the five columns alone would take 5 * 75 = 375
        // characters.
        std::function<void(LayoutPlan&)> spoil;
        std::string said;
    } cases[] = {
        {[](LayoutPlan& p) { p.rowFrom[1] = 5; }, "the plan takes row 5 of 4 rows"},
        {[](LayoutPlan& p) { p.columnFrom[4] = 1; }, "the plan takes column 1 twice"},
        {[](LayoutPlan& p) { p.columnFrom.pop_back(); }, "the plan gives 4 sources for 5 columns"},
        {[](LayoutPlan& p) { p.layout.columnWidth = 75; }, "vrt would refuse the new layout: its row titles and columns "
                                                           "are wider than the screen"},
        {[](LayoutPlan& p) { p.layout.rowTitles[0] = "MORN\r\nING"; },
         "the new titles do not read back as they are written"},
        {[](LayoutPlan& p) { p.layout.pageFileName = "OTHER.@#@"; },
         "the plan names the page file OTHER.@#@, T.VRT T.@#@"},
    };
    for (const auto& c : cases) {
        // A fresh plan for each case, so that one fault doesn't carry over into the next and each
        // message is tied to its own cause.
        TestPlan plan("T.VRT");
        c.spoil(plan.plan);
        EXPECT_EQ(Apply(plan.plan), "vrt-data: layout: " + c.said + "\nvrt-data: layout: nothing is changed\n");
    }
    ExpectUnchanged(before);
}

TEST_F(Refused, APageFileOfPartOfAPageUntilItIsRepaired) {
    // Six pages of 75 bytes and three bytes more make the 453 in the message. The snapshot below
    // includes those three, so a refusal that trimmed them would be noticed.
    WriteFile("T.@#@", ShiftsPages() + "abc");
    const Files before;
    TestPlan plan("T.VRT");
    plan.AddRow(4, "LATE");
    EXPECT_EQ(Apply(plan.plan), "vrt-data: layout: T.@#@: 453 bytes, not a whole number of 75-byte pages; run "
                                "vrt-data check --repair first\nvrt-data: layout: nothing is changed\n");
    ExpectUnchanged(before);
}

// A database without pages yet, or without a page file at all, as vrt
// would make it: the new layout, and an empty page file.
TEST(LayoutChangeOfNoPages, TheNewLayoutWithAnEmptyPageFile) {
    for (const bool pageFile : {true, false}) {
        SCOPED_TRACE(pageFile ? "an empty page file" : "no page file");
        // Made anew in each round, so the second doesn't start from the files the first one
        // changed.
        TempDirectory dir;
        WriteDatabase(ShiftsLayout(), "");
        if (!pageFile) std::filesystem::remove("T.@#@");
        TestPlan plan("T.VRT");
        // Row 1 is removed without Force: with no pages there are no marks to lose. That leaves 4
        // - 1 = 3 rows and 5 + 1 = 6 columns.
        plan.AddColumn(5, "SAT").RemoveRow(1);
        std::ostringstream err;
        ASSERT_EQ(ApplyLayoutPlan("T.VRT", plan.plan, err), ExitSuccess) << err.str();
        EXPECT_EQ(err.str(), "vrt-data: T.VRT: layout changed: 3 rows, 6 columns; 0 pages kept\n");
        EXPECT_EQ(ReadFile("T.VRT"), EncodeParameterFile(plan.plan.layout));
        EXPECT_TRUE(std::filesystem::exists("T.@#@"));
        EXPECT_EQ(ReadFile("T.@#@"), "");
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
}

// The history names each change's cells by the titles of its time, and
// --as-of goes back to the layout change but not across it.
struct LayoutHistory : JournalFixture {
    // The layout change, at 10:01: rows swapped, the first column renamed
    // and a third one added.
    void ChangeLayout() {
        // The fixture's page file was opened for pages of 2 x 2 cells. It is closed for the change
        // and opened again below with the new counts, or later marks would land at the wrong
        // bytes.
        ClosePageFile(file);
        // The program set here is the one the history shows beside a change: vrt-data for the
        // layout, and vrt again for the marks made after it.
        Source().program = ProgramData;
        TestPlan plan("SHOP.VRT");
        plan.MoveRow(2, 1).RenameColumn(1, "9AM").AddColumn(2, "11");
        std::ostringstream err;
        ASSERT_EQ(ApplyLayoutPlan("SHOP.VRT", plan.plan, err), ExitSuccess) << err.str();
        // Moves the clock on a minute, so the next mark is dated 10:02 and not at the time of the
        // layout change.
        Now() += 60;
        Source().program = ProgramEditor;
        layout = plan.plan.layout;
        ASSERT_TRUE(OpenPageFile(file, layout.pageFileName, layout.rowCount, layout.columnCount));
        ASSERT_TRUE(OpenJournal(file.journal, layout.parameterFileName, true));
    }
};

TEST_F(LayoutHistory, EachChangeIsNamedByTheTitlesOfItsTimeAndAsOfStopsAtTheLayoutChange) {
    Mark(1, 2, 1, true);  // 10:00, TUESDAY 9
    // An ASSERT that fails inside ChangeLayout only leaves that function; this wrapper ends the
    // test too, before it marks a page through a file that may not be open.
    ASSERT_NO_FATAL_FAILURE(ChangeLayout());
    const std::string changed = Export();
    Mark(1, 1, 3, true);  // 10:02, TUESDAY 11: TUESDAY is now the first row
    ClosePageFile(file);
    const CommandResult history = RunData({"history"});
    EXPECT_EQ(history.status, 0) << history.err;
    // The first line still says TUESDAY 9, though that column is now called 9AM and TUESDAY has
    // moved from row 2 to row 1.
    EXPECT_EQ(history.out,
              "2026-01-04 10:00:00  root      vrt       1  TUESDAY 9 set\n"
              "2026-01-04 10:01:00  root      vrt-data  -  layout: 2 x 2 changed to 2 x 3, 2 pages kept\n"
              "2026-01-04 10:02:00  root      vrt       1  TUESDAY 11 set\n");
    const CommandResult csv = RunData({"history", "--csv"});
    // The layout change belongs to no single page, so its page field is empty, and its text is
    // quoted because it contains a comma.
    EXPECT_NE(csv.out.find("\r\n2,2026-01-04T10:01:00+00:00,root,vrt-data,change,layout,,"
                           "\"layout: 2 x 2 changed to 2 x 3, 2 pages kept\"\r\n"),
              std::string::npos)
        << csv.out;

    // The first change is at 10:00:00, so 90 seconds later falls between the layout change and the
    // mark of 10:02, and only that mark is taken back. At 30 seconds the layout change itself
    // would have to be undone, which is refused.
    EXPECT_EQ(Export(FirstChangeTime + 90), changed) << "as of 10:01:30, just after the change";
    EXPECT_EQ(Export(FirstChangeTime + 30),
              "refused: the layout change (vrt-data layout) at 2026-01-04 10:01:00 lies between; the pages before it "
              "had other rows and columns");
}

}  // namespace
}  // namespace vrt
