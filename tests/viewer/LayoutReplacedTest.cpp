// Another window sets the viewed database up anew: a parameter file of other
// sizes and a new page file take the old ones' places. The viewer must not
// show or export the new records in the old layout; it goes back to the menu
// with a note saying why. A page file replaced under the same layout is
// followed as before.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ViewerRun.h"
#include "storage/ParameterFile.h"

namespace vrt {
namespace {

constexpr const char* Note = "TEST.VRT has a new layout from another window";

// Writes TEST.VRT for the run's layout and loads the layout from it, as the
// main loop does before the viewer, then writes and opens the pages.
void StartFromFiles(ViewerRun& run, const std::string& pages) {
    ASSERT_TRUE(WriteParameterFile(run.layout));
    ASSERT_EQ(LoadParameterFile(run.layout), "");
    run.WritePages(pages);
}

// What setup does to the files: the new page file renamed into place first,
// then the new parameter file.
void SetUpAnew(ViewerRun& run, const DatabaseLayout& layout, const std::string& pages) {
    run.ReplacePages(pages);
    ASSERT_TRUE(WriteParameterFile(layout));
}

// Three rows of five columns; pages OLD1, OLD2, ... each marking row 1,
// column 1.
DatabaseLayout OldLayout() { return TestLayout(3, 4, 5, 4); }
std::string OldPages(const DatabaseLayout& layout, int count) {
    std::vector<PageRecord> pages;
    for (int n = 1; n <= count; ++n) pages.push_back(TestPage(layout, "OLD" + std::to_string(n), "D", {{1, 1}}));
    return PageFileBytes(pages);
}

// Two rows of two columns, with two pages already entered in the new
// database: read in the old layout they would show at the wrong places.
DatabaseLayout NewLayout() { return TestLayout(2, 4, 2, 4); }
std::string NewPages() {
    const DatabaseLayout layout = NewLayout();
    return PageFileBytes({TestPage(layout, "NEW1", "E", {{1, 2}, {2, 1}}), TestPage(layout, "NEW2", "E", {{2, 2}})});
}

// Every key that reads the pages, pressed just after the replacement: the
// viewer returns at once, the screen as it was before the key, nothing
// exported, the note waiting for the menu.
TEST(LayoutReplaced, EveryKeyThatReadsThePagesReturnsToTheMenuWithANote) {
    const struct {
        const char* name;
        std::string key;
    } keys[] = {{"Down", KeyDown}, {"Page Down", KeyPageDown}, {"Up", KeyUp}, {"Page Up", KeyPageUp},
                {"F5", KeyF5},     {"F6", KeyF6},             {"F3", KeyF3}, {"Ctrl+F", KeyCtrlF},
                {"a change of the watched files", KeyFilesChanged}};
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        ViewerRun run(OldLayout());
        StartFromFiles(run, OldPages(run.layout, 3));
        Screen before;
        run.beforeKey[2] = [&run, &before] {
            before = run.console.screen;
            SetUpAnew(run, NewLayout(), NewPages());
        };
        run.Keys({KeyDown, key});
        ASSERT_TRUE(run.Returns());

        EXPECT_TRUE(run.script.keys.empty());
        EXPECT_TRUE(run.console.screen.cells == before.cells) << "drawn after the replacement";
        EXPECT_EQ(run.console.pendingNote, Note);
        EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"TEST.@#@", "TEST.VRT"}));
        EXPECT_EQ(run.script.buzzes, 0);
    }
}

// The viewer may read between setup's two steps: it follows the new page file
// while the old parameter file still stands, and goes at the next key once
// the new parameter file is in place, though the page file did not change
// again.
TEST(LayoutReplaced, AParameterFileReplacedAfterThePageFileIsFoundAtTheNextKey) {
    ViewerRun run(OldLayout());
    StartFromFiles(run, OldPages(run.layout, 3));
    std::string between;
    Screen before;
    run.beforeKey[2] = [&run] { run.ReplacePages(""); };
    run.beforeKey[3] = [&run, &between, &before] {
        between = run.Row(24).substr(0, 23);
        before = run.console.screen;
        ASSERT_TRUE(WriteParameterFile(NewLayout()));
        WriteFile(TestPageFileName, NewPages());
    };
    run.Keys({KeyDown, KeyDown, KeyDown});
    ASSERT_TRUE(run.Returns());

    EXPECT_EQ(between, "Record 1 of 1   page 1 ");
    EXPECT_TRUE(run.console.screen.cells == before.cells) << "drawn after the replacement";
    EXPECT_EQ(run.console.pendingNote, Note);
}

// What stands at the name now cannot be used: the note says why, as the
// main loop's screen would, and the viewer goes all the same.
TEST(LayoutReplaced, AParameterFileThatCannotBeUsedIsNamedWithItsReason) {
    const struct {
        const char* what;
        std::function<void()> replace;
        std::string note;
    } cases[] = {
        {"a symbolic link to a copy",
         [] {
             ASSERT_TRUE(WriteParameterFile(OldLayout()));
             std::filesystem::create_symlink("COPY.VRT", "LINK");
             ASSERT_EQ(std::rename("TEST.VRT", "COPY.VRT"), 0);
             ASSERT_EQ(std::rename("LINK", "TEST.VRT"), 0);
         },
         "Cannot use TEST.VRT: it is a symbolic link"},
        {"no rows",
         [] {
             WriteFile("NEW.VRT", "TEST.@#@\r\n0\r\n4\r\n5\r\n4\r\n");
             ASSERT_EQ(std::rename("NEW.VRT", "TEST.VRT"), 0);
         },
         "Cannot use TEST.VRT: it has 0 rows; a database has 1 to 17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(OldLayout());
        StartFromFiles(run, OldPages(run.layout, 3));
        run.beforeKey[1] = c.replace;
        run.Keys({KeyDown});
        ASSERT_TRUE(run.Returns());
        EXPECT_EQ(run.console.pendingNote, c.note);
    }
}

// A replacement that leaves the layout as it was: the viewer follows the new
// page file, and F5 exports its pages.
TEST(LayoutReplaced, AReplacementOfTheSameLayoutIsFollowed) {
    const struct {
        const char* what;
        bool newParameterFile;
        std::string newPages;
        std::string nameShown;  // "" for an empty page
        std::string indicator;
        std::string exported;
        std::string said;  // row 25 after the export
    } cases[] = {
        {"only the page file, as Insert in another window", false,
         NumberedPages(TestLayout(1, 2, 1, 2, {"T"}), "NEW", 3), "NEW2", "Record 2 of 3   page 1 ",
         "  T \r\nR1  \r\nNEW1 - D\r\n\r\n  T \r\nR1  \r\nNEW2 - D\r\n\r\n  T \r\nR1  \r\nNEW3 - D\r\n\r\n",
         "VRT.TXT: 3 pages written"},
        {"set up anew in the same layout", true, "", "", "Record 1 of 1   page 1 ", "  T \r\nR1  \r\n - \r\n\r\n",
         "VRT.TXT: 1 page written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ViewerRun run(TestLayout(1, 2, 1, 2, {"T"}));
        StartFromFiles(run, NumberedPages(run.layout, "OLD", 2));
        run.beforeKey[1] = [&run, &c] {
            if (c.newParameterFile) {
                SetUpAnew(run, run.layout, c.newPages);
            } else {
                run.ReplacePages(c.newPages);
            }
        };
        run.Keys({KeyDown, KeyF5});
        Pause(run.script, 1500);
        EXPECT_FALSE(run.Returns());

        EXPECT_EQ(run.Row(3).substr(0, NameWidth), FitField(c.nameShown, NameWidth));
        EXPECT_EQ(run.Row(24).substr(0, 23), c.indicator);
        EXPECT_EQ(ReadFile("VRT.TXT"), c.exported);
        EXPECT_EQ(run.console.pendingNote, "");
        EXPECT_EQ(run.Row(25), FitField(c.said, ScreenColumns));
    }
}

// The setup happens while F5 reads the pages, after the viewer's own look:
// the text of the old layout does not take VRT.TXT's place, the earlier
// VRT.TXT stays, and no temporary file is left.
TEST(LayoutReplaced, AnExportOverlappingTheSetupWritesNothing) {
    ViewerRun run(OldLayout());
    StartFromFiles(run, OldPages(run.layout, 3));
    WriteFile("VRT.TXT", "earlier");
    bool replaced = false;
    run.platform.present = [&run, &replaced, present = run.platform.present](const Screen& screen) {
        if (!replaced && ScreenRowText(screen, 23).substr(64, 11) == " Saving... ") {
            replaced = true;
            SetUpAnew(run, NewLayout(), NewPages());
        }
        present(screen);
    };
    run.Keys({KeyF5});
    ASSERT_TRUE(run.Returns());

    EXPECT_TRUE(replaced);
    EXPECT_EQ(ReadFile("VRT.TXT"), "earlier");
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"TEST.@#@", "TEST.VRT", "VRT.TXT"}));
    EXPECT_EQ(run.console.pendingNote, Note);
}

// Enter on a cell of the totals reads the pages again for its list: after
// the setup it lists nothing, and the viewer goes.
TEST(LayoutReplaced, TheTotalsListNoPagesOfANewLayout) {
    ViewerRun run(OldLayout());
    StartFromFiles(run, OldPages(run.layout, 3));
    Screen before;
    run.beforeKey[2] = [&run, &before] {
        before = run.console.screen;
        SetUpAnew(run, NewLayout(), NewPages());
    };
    run.Keys({KeyF6, KeyEnter});
    ASSERT_TRUE(run.Returns());

    EXPECT_NE(ScreenRowText(before, 21).find("Totals"), std::string::npos) << "the totals were shown";
    EXPECT_TRUE(run.console.screen.cells == before.cells) << "drawn after the replacement";
    EXPECT_EQ(run.console.pendingNote, Note);
    EXPECT_EQ(run.script.buzzes, 0);
}

}  // namespace
}  // namespace vrt
