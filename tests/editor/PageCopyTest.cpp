// F4 in the page editor: a copy of the current page's marks put after the
// last page, with a blank name line, shown with the name line open; one
// Ctrl+Z takes it away again.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "EditorRun.h"
#include "grid/GridDrawing.h"
#include "support/FaultInjection.h"

namespace vrt {
namespace {

// Two rows of three columns of width 4: 61-byte records.
const DatabaseLayout Layout = MakeLayout(2, 6, 3, 4);

std::string Record(const std::string& name, const std::vector<std::pair<int, int>>& marks = {},
                   const std::string& department = "") {
    return EncodeRecord(TestPage(Layout, name, department, marks));
}
// A page whose cells hold bytes that are no marks, as a hand-made file may.
std::string Odd(const std::string& name) {
    return std::string("\x02x\x02") + std::string("\0\x07 ", 3) + FitField(name, NameWidth) + FitField("D", 30);
}

const std::string Copy(const std::vector<std::pair<int, int>>& marks) { return Record("", marks); }

TEST(PageCopy, F4PutsTheMarksOfTheCurrentPageAfterTheLastWithABlankNameLine) {
    const struct {
        const char* what;
        std::string before;
        std::vector<std::string> keys;  // then F4, then what is typed on the name line
        std::string typed;
        std::string after;
        const char* indicator;
    } cases[] = {
        {"the first page of two", Record("ANN", {{1, 1}, {2, 3}}, "SALES") + Record("BO"), {}, "",
         Record("ANN", {{1, 1}, {2, 3}}, "SALES") + Record("BO") + Copy({{1, 1}, {2, 3}}), "Record 3 of 3"},
        {"the last page, a name typed on the copy", Record("ANN") + Record("BO", {{2, 2}}), {KeyPageDown}, "CY",
         Record("ANN") + Record("BO", {{2, 2}}) + Record("CY", {{2, 2}}), "Record 3 of 3"},
        {"bytes that are no marks are copied as blanks", Odd("ODD"), {}, "",
         Odd("ODD") + Copy({{1, 1}, {1, 3}}), "Record 2 of 2"},
        {"a page never written: a blank copy", "", {}, "", std::string(61, '\0') + Copy({}), "Record 2 of 2"},
        {"twice: each a copy of the page shown", Record("ANN", {{1, 2}}), {KeyF4, KeyEnter}, "",
         Record("ANN", {{1, 2}}) + Copy({{1, 2}}) + Copy({{1, 2}}), "Record 3 of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(Layout);
        if (!c.before.empty()) WriteFile(Layout.pageFileName, c.before);
        run.Keys(c.keys);
        run.Keys({KeyF4});
        TypeText(run.script, c.typed, 0.1);
        run.Keys({KeyEnter});
        // The name line's own help is shown at the first key after F4.
        bool nameLineOpen = false;
        std::size_t seen = 0;
        run.beforeKey = [&](const std::string&) {
            if (++seen != c.keys.size() + 2) return;
            nameLineOpen = run.Row(21).substr(0, 8) != " Move * ";
        };
        EXPECT_FALSE(run.Runs());
        EXPECT_EQ(run.File(), c.after);
        EXPECT_TRUE(nameLineOpen);
        EXPECT_EQ(run.Row(24).substr(0, 13), c.indicator);
        EXPECT_EQ(run.Row(21).substr(0, 8), " Move * ") << "the editor's help is back";
    }
}

// One Ctrl+Z takes the copy away, as the F2 it is like; the name typed on
// it is a change of its own, taken back first.
TEST(PageCopy, OneUndoTakesTheCopyAway) {
    const std::string pages = Record("ANN", {{1, 1}}) + Record("BO");
    const struct {
        const char* what;
        std::string typed;
        int undos;
        std::string after;
        std::string note;
    } cases[] = {
        {"the name line left blank", "", 1, pages, "Undone: page 3 added"},
        {"a name typed: its undo first", "CY", 1, pages + Copy({{1, 1}}), "Undone: name (blank) -> CY on page 3"},
        {"a name typed, then the copy", "CY", 2, pages, "Undone: page 3 added"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(Layout);
        WriteFile(Layout.pageFileName, pages);
        run.Keys({KeyF4});
        TypeText(run.script, c.typed, 0.1);
        run.Keys({KeyEnter});
        for (int i = 0; i < c.undos; ++i) run.Keys({KeyCtrlZ});
        std::string note;
        run.beforeKey = [&](const std::string& key) {
            if (key == KeyEsc) note = run.Row(ScreenRows);
        };
        run.Keys({KeyEsc});
        ASSERT_TRUE(run.Runs());
        EXPECT_EQ(run.File(), c.after);
        EXPECT_EQ(note.substr(0, c.note.size()), c.note);
    }
}

// A copy that cannot be written changes nothing, opens no name line and
// says why on row 25.
TEST(PageCopy, ACopyNotWrittenChangesNothingAndOpensNoNameLine) {
    const std::string pages = Record("ANN", {{1, 1}});
    EditorRun run(Layout);
    WriteFile(Layout.pageFileName, pages);
    std::optional<InjectedFault> fullDisk;
    fullDisk.emplace(FileCall::Count, 0, ENOSPC, true);
    run.Keys({KeyF4, "Z"});
    EXPECT_FALSE(run.Runs());
    fullDisk.reset();
    EXPECT_EQ(run.File(), pages);
    EXPECT_EQ(run.Row(25).substr(0, 16), "Could not write ");
    EXPECT_EQ(run.Row(24).substr(0, 13), "Record 1 of 1");
    EXPECT_EQ(run.Row(NameLineRow(Layout)).substr(0, 4), "ANN ") << "the Z typed after it went to no name line";
    EXPECT_EQ(run.Row(21).substr(0, 8), " Move * ");
}

}  // namespace
}  // namespace vrt
