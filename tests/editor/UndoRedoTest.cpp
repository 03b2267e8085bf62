// Ctrl+Z and Ctrl+Y in the page editor, for every kind of change, on a
// database of two rows by three columns (61-byte records).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorRun.h"
#include "grid/GridDrawing.h"

namespace vrt {
namespace {

const DatabaseLayout Layout = MakeLayout(2, 6, 3, 4);
constexpr std::size_t RecordBytes = 61;

std::string Record(const std::string& name, const std::vector<std::pair<int, int>>& marks = {}) {
    return EncodeRecord(TestPage(Layout, name, "", marks));
}
const std::string Three = Record("ANN", {{2, 3}}) + Record("BO") + Record("CY", {{1, 1}});
const std::string Zeros(RecordBytes, '\0');
const std::string PageDown = KeyPageDown;
const std::string PageUp = KeyPageUp;
const std::string Undo = KeyCtrlZ;
const std::string Redo = KeyCtrlY;

struct Case {
    const char* what;
    std::string before;
    std::vector<std::string> keys;
    std::string after;
    std::string indicator;  // row 24's start at the end
    std::string note;       // row 25 at the end, without its trailing blanks
};

std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditorRun run(Layout);
        WriteFile(Layout.pageFileName, c.before);
        run.Keys(c.keys);
        // The note is read before Esc, which the editor takes as a key too.
        std::string note;
        run.beforeKey = [&](const std::string& key) {
            if (key == KeyEsc) note = Trimmed(run.Row(ScreenRows));
        };
        run.Keys({KeyEsc});
        ASSERT_TRUE(run.Runs());
        EXPECT_EQ(ReadFile(Layout.pageFileName), c.after);
        EXPECT_EQ(run.Row(IndicatorRow).substr(0, c.indicator.size()), c.indicator);
        EXPECT_EQ(note, c.note);
    }
}

TEST(UndoRedo, EachKindOfChangeIsTakenBackAndMadeAgain) {
    const std::string marked = Record("ANN", {{1, 1}, {2, 3}}) + Record("BO") + Record("CY", {{1, 1}});
    RunCases({
        {"a mark set", Three, {KeyEnter, Undo}, Three, "Record 1 of 3", "Undone: R1 1 set on page 1"},
        {"a mark set again", Three, {KeyEnter, Undo, Redo}, marked, "Record 1 of 3", "Redone: R1 1 set on page 1"},
        {"a mark cleared", Three, {KeyDown, KeyRight, KeyRight, KeyEnter, Undo}, Three, "Record 1 of 3",
         "Undone: R2 3 cleared on page 1"},
        // Undo goes to the page and cell the change was made on.
        {"a mark on another page", Three, {PageDown, PageDown, KeyEnter, PageUp, PageUp, KeyRight, Undo}, Three,
         "Record 3 of 3", "Undone: R1 1 cleared on page 3"},
        {"a name line", Three, {KeyTab, "Z", KeyEnter, Undo}, Three, "Record 1 of 3",
         "Undone: name ANN -> ZANN on page 1"},
        {"a name line again", Three, {KeyTab, "Z", KeyEnter, Undo, Redo},
         Record("ZANN", {{2, 3}}) + Record("BO") + Record("CY", {{1, 1}}), "Record 1 of 3",
         "Redone: name ANN -> ZANN on page 1"},
        {"an insertion", Three, {PageDown, KeyInsert, Undo}, Three, "Record 2 of 3", "Undone: page 2 inserted"},
        {"an insertion again", Three, {PageDown, KeyInsert, Undo, Redo},
         Record("ANN", {{2, 3}}) + std::string(6, ' ') + std::string(55, ' ') + Record("BO") + Record("CY", {{1, 1}}),
         "Record 2 of 4", "Redone: page 2 inserted"},
        {"F2", Three, {KeyF2, Undo}, Three, "Record 3 of 3", "Undone: page 4 added"},
        {"a deletion", Three, {PageDown, KeyDelete, "y", KeyEnter, Undo}, Three, "Record 2 of 3",
         "Undone: page 2 (BO) deleted"},
        {"the last page deleted", Three, {PageDown, PageDown, KeyDelete, "y", KeyEnter, Undo}, Three,
         "Record 3 of 3", "Undone: page 3 (CY) deleted"},
        {"a deletion again", Three, {KeyDelete, "y", KeyEnter, Undo, Redo},
         Record("BO") + Record("CY", {{1, 1}}), "Record 1 of 2", "Redone: page 1 (ANN) deleted"},
        {"a deletion said", Three, {PageDown, KeyDelete, "y", KeyEnter}, Record("ANN", {{2, 3}}) + Record("CY", {{1, 1}}),
         "Record 2 of 2", "Page 2 (BO) deleted: Ctrl+Z brings it back"},
        // A page never written comes back as the zeros it read as.
        {"a page never written", "", {KeyEnter, Undo}, Zeros, "Record 1 of 1", "Undone: R1 1 set on page 1"},
        // The part record at the end reads as before: its bytes, then zeros.
        {"a part record", Three.substr(0, 2 * RecordBytes + 40), {PageDown, PageDown, KeyEnter, Undo},
         Three.substr(0, 2 * RecordBytes + 40) + std::string(RecordBytes - 40, '\0'), "Record 3 of 3",
         "Undone: R1 1 cleared on page 3"},
    });
}

TEST(UndoRedo, UndoGoesBackOneChangeAtATimeAndANewChangeEndsTheRedoList) {
    RunCases({
        {"nothing done", Three, {Undo}, Three, "Record 1 of 3", "Nothing to undo"},
        {"nothing undone", Three, {KeyEnter, Redo}, Record("ANN", {{1, 1}, {2, 3}}) + Three.substr(RecordBytes),
         "Record 1 of 3", "Nothing to redo"},
        {"three changes back", Three, {KeyEnter, PageDown, KeyInsert, KeyTab, "Q", KeyEnter, Undo, Undo, Undo}, Three,
         "Record 1 of 3", "Undone: R1 1 set on page 1"},
        {"back and forth", Three, {KeyEnter, KeyRight, KeyEnter, Undo, Undo, Redo, Redo},
         Record("ANN", {{1, 1}, {1, 2}, {2, 3}}) + Three.substr(RecordBytes), "Record 1 of 3",
         "Redone: R1 2 set on page 1"},
        {"a new change", Three, {KeyEnter, Undo, KeyRight, KeyEnter, Redo},
         Record("ANN", {{1, 2}, {2, 3}}) + Three.substr(RecordBytes), "Record 1 of 3", "Nothing to redo"},
        // The mark on page 3 is found after the deletion before it is undone.
        {"past an undone deletion", Three, {PageDown, PageDown, KeyEnter, PageUp, PageUp, KeyDelete, "y", KeyEnter, Undo, Undo},
         Three, "Record 3 of 3", "Undone: R1 1 cleared on page 3"},
        {"too far back", Three, {KeyEnter, Undo, Undo}, Three, "Record 1 of 3", "Nothing to undo"},
        // The page a mark was made on went and came back: the mark is on it.
        {"on a page deleted and put back", Three, {PageDown, KeyEnter, KeyDelete, "y", KeyEnter, Undo, Undo}, Three,
         "Record 2 of 3", "Undone: R1 1 set on page 2"},
    });
}

// The journal outlives the run: the next entry to the editor undoes what the
// last one did, and redoes it.
TEST(UndoRedo, ChangesMadeBeforeTheEditorWasLeftAreUndone) {
    EditorRun run(Layout);
    WriteFile(Layout.pageFileName, Three);
    run.Keys({PageDown, KeyEnter, KeyEsc});
    ASSERT_TRUE(run.Runs());
    const std::string marked = ReadFile(Layout.pageFileName);
    ASSERT_NE(marked, Three);
    run.Keys({Undo, KeyEsc});
    ASSERT_TRUE(run.Runs());
    EXPECT_EQ(ReadFile(Layout.pageFileName), Three);
    EXPECT_EQ(run.Row(IndicatorRow).substr(0, 13), "Record 2 of 3");
    run.Keys({Redo, KeyEsc});
    ASSERT_TRUE(run.Runs());
    EXPECT_EQ(ReadFile(Layout.pageFileName), marked);
}

}  // namespace
}  // namespace vrt
