// Another window changes the viewed database while the viewer waits: the
// change reaches the viewer as KeyFilesChanged, with no key pressed, and the
// screen shows it; a change that alters nothing shown draws nothing.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ViewerRun.h"
#include "info/WindowFrame.h"
#include "storage/journal/Journal.h"

namespace vrt {
namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

int CountMarks(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '@')); }

// Two rows of three columns: the grid on rows 2 and 3, the name line on 4.
DatabaseLayout SmallLayout() { return TestLayout(2, 4, 3, 4); }
constexpr int NameRow = 4;

std::vector<PageRecord> ThreePages(const DatabaseLayout& layout) {
    return {TestPage(layout, "ONE", "D"), TestPage(layout, "TWO", "D"), TestPage(layout, "THREE", "D")};
}

TEST(FollowChanges, AnotherWindowsChangeShowsWithoutAKey) {
    const DatabaseLayout layout = SmallLayout();
    const struct {
        const char* name;
        std::function<void(ViewerRun& run)> change;
        std::string nameShown;
        int marksOnRow2;
        std::string indicator;
    } cases[] = {
        {"a mark written in place",
         [&layout](ViewerRun& run) { run.RewriteRecord(2, TestPage(layout, "TWO", "D", {{1, 2}})); }, "TWO", 1,
         "Record 2 of 3"},
        {"a page inserted before it by a rename over the file",
         [&layout](ViewerRun& run) {
             run.ReplacePages(PageFileBytes({TestPage(layout, "ONE", "D"), TestPage(layout, "NEW", "D", {{1, 1}, {1, 3}}),
                                             TestPage(layout, "TWO", "D"), TestPage(layout, "THREE", "D")}));
         },
         "NEW", 2, "Record 2 of 4"},
        {"a page added at the end",
         [&layout](ViewerRun& run) { run.RewriteRecord(4, TestPage(layout, "FOUR", "D")); }, "TWO", 0,
         "Record 2 of 4"},
        {"the pages after the first deleted",
         [&layout](ViewerRun& run) { run.ReplacePages(PageFileBytes({TestPage(layout, "ONE", "D", {{1, 1}})})); },
         "ONE", 1, "Record 1 of 1"},
        {"only the name changed", [&layout](ViewerRun& run) { run.RewriteRecord(2, TestPage(layout, "RENAMED", "E")); },
         "RENAMED", 0, "Record 2 of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(layout);
        run.WritePages(PageFileBytes(ThreePages(layout)));
        run.beforeKey[2] = [&run, &c] { c.change(run); };
        run.Keys({KeyDown, KeyFilesChanged});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(run.script.keysRead, 2);
        EXPECT_EQ(Words(run.Row(NameRow))[0], c.nameShown);
        EXPECT_EQ(CountMarks(run.Row(2)), c.marksOnRow2);
        EXPECT_EQ(run.Row(24).substr(0, c.indicator.size()), c.indicator);
    }
}

// Events that change nothing the viewer shows (the journal lengthened, a
// record written again as it was, the same pages renamed in) draw nothing.
TEST(FollowChanges, AChangeThatAltersNothingShownDrawsNothing) {
    const DatabaseLayout layout = SmallLayout();
    const struct {
        const char* name;
        std::function<void(ViewerRun& run)> change;
    } cases[] = {
        {"nothing changed", [](ViewerRun&) {}},
        {"the journal lengthened", [](ViewerRun&) { WriteFile(JournalFileName("TEST.VRT"), "an entry\n"); }},
        {"the page shown written again", [&layout](ViewerRun& run) { run.RewriteRecord(2, ThreePages(layout)[1]); }},
        {"another page changed", [&layout](ViewerRun& run) { run.RewriteRecord(3, TestPage(layout, "X", "D", {{1, 1}})); }},
        {"the same pages renamed in", [&layout](ViewerRun& run) { run.ReplacePages(PageFileBytes(ThreePages(layout))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun run(layout);
        run.WritePages(PageFileBytes(ThreePages(layout)));
        std::uint64_t versionBefore = 0;
        run.beforeKey[2] = [&run, &c, &versionBefore] {
            c.change(run);
            versionBefore = run.console.screen.version;
        };
        run.Keys({KeyDown, KeyFilesChanged, KeyFilesChanged});
        EXPECT_FALSE(run.Returns());
        EXPECT_EQ(run.script.keysRead, 3);
        EXPECT_EQ(run.console.screen.version, versionBefore) << "drawn for a change that shows nothing new";
    }
}

// After a change, the keys act on the file as it is now.
TEST(FollowChanges, KeysAfterAChangeMoveThroughTheNewPages) {
    const DatabaseLayout layout = SmallLayout();
    ViewerRun run(layout);
    run.WritePages(PageFileBytes({TestPage(layout, "ONE", "D")}));
    run.beforeKey[1] = [&run, &layout] {
        run.ReplacePages(PageFileBytes({TestPage(layout, "ONE", "D"), TestPage(layout, "TWO", "D")}));
    };
    run.Keys({KeyFilesChanged, KeyDown});
    EXPECT_FALSE(run.Returns());
    EXPECT_EQ(Words(run.Row(NameRow))[0], "TWO");
    EXPECT_EQ(run.Row(24).substr(0, 13), "Record 2 of 2");
}

// The viewer follows the page file, the parameter file and the journal while
// it runs, and nothing once it has returned.
TEST(FollowChanges, WatchesTheDatabasesThreeFilesWhileItRuns) {
    ViewerRun run(SmallLayout());
    run.WritePages(PageFileBytes(ThreePages(run.layout)));
    std::vector<std::string> watched;
    run.beforeKey[1] = [&run, &watched] { watched = run.script.watchedFiles; };
    run.Keys({KeyEsc});
    ASSERT_TRUE(run.Returns());
    EXPECT_EQ(watched, (std::vector<std::string>{"TEST.@#@", "TEST.VRT", JournalFileName("TEST.VRT")}));
    EXPECT_TRUE(run.script.watchedFiles.empty());
}

// The totals count again on a change: what they show then is what a count
// made afresh shows, the cursor kept; with nothing changed nothing is drawn.
TEST(FollowChanges, TotalsCountAgainOnAChange) {
    const DatabaseLayout layout = SmallLayout();
    const struct {
        const char* name;
        std::function<void(ViewerRun& run)> change;
    } cases[] = {
        {"a mark written in place",
         [&layout](ViewerRun& run) { run.RewriteRecord(3, TestPage(layout, "THREE", "D", {{2, 2}, {1, 1}})); }},
        {"a page inserted by a rename over the file",
         [&layout](ViewerRun& run) {
             std::vector<PageRecord> pages = ThreePages(layout);
             pages.insert(pages.begin(), TestPage(layout, "NEW", "D", {{2, 2}}));
             run.ReplacePages(PageFileBytes(pages));
         }},
    };
    const std::vector<std::string> moves = {KeyDown, KeyRight};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changed before F6: the totals as counted afresh.
        ViewerRun fresh(layout);
        fresh.WritePages(PageFileBytes(ThreePages(layout)));
        fresh.beforeKey[1] = [&fresh, &c] { c.change(fresh); };
        fresh.Keys({KeyF6, KeyDown, KeyRight});
        EXPECT_FALSE(fresh.Returns());

        ViewerRun changed(layout);
        changed.WritePages(PageFileBytes(ThreePages(layout)));
        changed.beforeKey[4] = [&changed, &c] { c.change(changed); };
        changed.Keys({KeyF6, KeyDown, KeyRight, KeyFilesChanged});
        EXPECT_FALSE(changed.Returns());
        EXPECT_EQ(changed.script.keysRead, 4);
        EXPECT_TRUE(changed.console.screen.cells == fresh.console.screen.cells);
        EXPECT_EQ(changed.Row(24), fresh.Row(24));
    }

    ViewerRun same(layout);
    same.WritePages(PageFileBytes(ThreePages(layout)));
    std::uint64_t versionBefore = 0;
    same.beforeKey[2] = [&same, &versionBefore] { versionBefore = same.console.screen.version; };
    same.Keys({KeyF6, KeyFilesChanged});
    EXPECT_FALSE(same.Returns());
    EXPECT_EQ(same.console.screen.version, versionBefore);
}

}  // namespace
}  // namespace vrt

namespace vrt {
namespace {

// The list of the pages that mark a cell follows the marks another window
// sets and clears: it shows what a list opened afresh shows, the choice on
// the page it was on, and Enter then shows the page chosen. (The totals
// beside it are counted again once it closes.)
TEST(FollowChanges, TheWhoListFollowsMarksSetAndClearedElsewhere) {
    const DatabaseLayout layout = SmallLayout();
    const auto pages = [&layout](bool secondMarks, bool thirdMarks) {
        return std::vector<PageRecord>{TestPage(layout, "ONE", "D", {{1, 1}}),
                                       TestPage(layout, "TWO", "D", secondMarks ? std::vector<std::pair<int, int>>{{1, 1}}
                                                                                : std::vector<std::pair<int, int>>{}),
                                       TestPage(layout, "THREE", "D", thirdMarks ? std::vector<std::pair<int, int>>{{1, 1}}
                                                                                 : std::vector<std::pair<int, int>>{})};
    };
    const struct {
        const char* name;
        bool secondMarks;
        bool thirdMarks;
    } cases[] = {{"a page that marks it added after the chosen one", true, true},
                 {"the page after the chosen one no longer marking it", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerRun fresh(layout);
        fresh.WritePages(PageFileBytes(pages(c.secondMarks, c.thirdMarks)));
        fresh.Keys({KeyF6, KeyEnter});
        EXPECT_FALSE(fresh.Returns());

        ViewerRun changed(layout);
        changed.WritePages(PageFileBytes(pages(true, false)));
        changed.beforeKey[3] = [&] {
            changed.RewriteRecord(2, pages(c.secondMarks, c.thirdMarks)[1]);
            changed.RewriteRecord(3, pages(c.secondMarks, c.thirdMarks)[2]);
        };
        changed.Keys({KeyF6, KeyEnter, KeyFilesChanged});
        EXPECT_FALSE(changed.Returns());
        for (int row = WindowTopRow; row <= WindowShadowRow; ++row) {
            EXPECT_EQ(changed.Row(row).substr(WindowLeftColumn - 1, WindowWidth + 2),
                      fresh.Row(row).substr(WindowLeftColumn - 1, WindowWidth + 2))
                << "row " << row;
        }
    }

    // Down then Enter shows the page the list gained.
    ViewerRun run(layout);
    run.WritePages(PageFileBytes(pages(false, false)));
    run.beforeKey[3] = [&] { run.RewriteRecord(3, pages(false, true)[2]); };
    run.Keys({KeyF6, KeyEnter, KeyFilesChanged, KeyDown, KeyEnter});
    EXPECT_FALSE(run.Returns());
    EXPECT_EQ(run.Row(24).substr(0, 13), "Record 3 of 3");
}

}  // namespace
}  // namespace vrt
