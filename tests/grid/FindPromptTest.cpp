#include "grid/FindPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Failure.h"
#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "storage/PageFile.h"
#include "support/TempDirectory.h"
#include "support/TestDatabase.h"

namespace vrt {
namespace {

// Four pages of one row of one cell; row 24 holds a text of its own in
// yellow on blue, row 25 one in grey, so that what they get back is seen.
struct FindRun {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    // Members are built in the order declared: the platform needs the script and the console needs
    // the platform, so these must stay in this order. The directory comes first and so is
    // destroyed last, after the destructor has closed the page file.
    Console console{Screen{}, platform};
    DatabaseLayout layout = TestLayout(1, 4, 1, 2);
    PageFile pageFile;
    std::string row24AtEnter;  // row 24 as the Enter or Esc that ends the entry is read

    FindRun() {
        std::string bytes;
        for (const auto& [name, department] : std::vector<std::pair<std::string, std::string>>{
                 {"SMITH, J", "SALES"}, {"MILLER, A", "FARM"}, {"LEE, B", "ROOM 9"}, {"MILLER, B", ""}}) {
            bytes += EncodeRecord(TestPage(layout, name, department));
        }
        WriteFile(TestPageFileName, bytes);
        OpenPageFile(pageFile, TestPageFileName, 1, 1, PageAccess::View);
        SetColour(console.screen, 14, 1);
        MoveCursor(console.screen, 24, 1);
        WriteText(console.screen, "Record 1 of 4");
        SetColour(console.screen, 7, 0);
        MoveCursor(console.screen, 25, 70);
        WriteText(console.screen, "row 25");
        // The hook captures this, so a FindRun must stay where it was built. It copies row 24 only
        // when the next key is due and is Enter or Esc, because the prompt gives the row back
        // before it returns.
        script.beforePoll = [this] {
            if (!script.keys.empty() && script.keys.front().atMs <= script.nowMs &&
                (script.keys.front().key == KeyEnter || script.keys.front().key == KeyEsc)) {
                row24AtEnter = ScreenRowText(console.screen, 24);
            }
        };
    }
    ~FindRun() { ClosePageFile(pageFile); }

    // Queues the text and the ending key first, since AskForPage reads them from the script as it
    // runs. The result is the page to go to, or 0 to stay.
    long long Ask(const std::string& typed, const std::string& end = KeyEnter, long long current = 1) {
        TypeText(script, typed);
        Type(script, end);
        return AskForPage(console, pageFile, current, PageCount(pageFile));
    }
    std::string Row(int row) const { return ScreenRowText(console.screen, row); }
};

std::string Padded(std::string text) {
    text.resize(ScreenColumns, ' ');
    return text;
}

TEST(FindPrompt, ANumberGoesToItsPageAndATextToThePageHoldingIt) {
    const struct {
        const char* name;
        std::string typed;
        long long current;
        long long page;
        std::string row25;  // "" for row 25 as it was
    } cases[] = {
        {"a page number", "3", 1, 3, ""},
        {"the last page", "4", 2, 4, ""},
        {"the current page", "2", 2, 2, ""},
        {"blanks around the number", "  2 ", 1, 2, ""},
        {"leading zeros", "003", 1, 3, ""},
        {"a name", "miller", 1, 2, ""},
        {"the next name after the current page", "MILLER", 2, 4, ""},
        {"round past the last page", "smith", 3, 1, ""},
        {"a department", "farm", 4, 2, ""},
        {"a number beyond the pages found as text", "9", 1, 3, ""},
        {"a number in a name is a page first", " 3", 3, 3, ""},
        {"blanks inside kept", "LEE, B", 1, 3, ""},
        {"no such text", "JONES", 1, 0, "No name or department holds \"JONES\""},
        {"no such page nor text", "0", 1, 0, "There is no page 0 (1 to 4), and no name or department holds it"},
        {"a long text cut in the message", std::string(52, 'x'), 1, 0,
         "No name or department holds \"" + std::string(47, 'x') + "...\""},
    };
    // The search starts after the current page and wraps: MILLER from page 2 gives 4, and smith
    // from page 3 gives 1. In the last case the 29 characters up to the opening quote, 47 of the
    // text, three dots and the closing quote make exactly 80.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FindRun run;
        const std::string before24 = run.Row(24);
        EXPECT_EQ(run.Ask(c.typed, KeyEnter, c.current), c.page);
        EXPECT_EQ(run.row24AtEnter, Padded(std::string(FindQuestion) + c.typed));
        EXPECT_EQ(run.Row(24), before24) << "row 24 is given back";
        // An attribute is the foreground plus 16 times the background, so yellow on blue is 30.
        EXPECT_EQ(ReadScreenColour(run.console.screen, 24, 1), 14 + 16 * 1);
        EXPECT_EQ(run.Row(25), c.row25.empty() ? Padded(std::string(69, ' ') + "row 25") : Padded(c.row25));
        EXPECT_EQ(run.script.buzzes, c.row25.empty() ? 0 : 1);
        if (!c.row25.empty()) {
            EXPECT_EQ(ReadScreenColour(run.console.screen, 25, 1), 12) << "in light red";
        }
    }
}

TEST(FindPrompt, TheQuestionIsWhiteAndTheCursorStaysOnRow24) {
    FindRun run;
    // Esc ends the entry without a search, so the three buzzes counted below come from the three
    // characters too many and not from a failed find.
    run.Ask(std::string(LongestFindText + 3, 'y'), KeyEsc);
    EXPECT_EQ(run.row24AtEnter, std::string(FindQuestion) + std::string(LongestFindText, 'y') + " ");
    EXPECT_EQ(run.script.buzzes, 3) << "each character beyond the row buzzes";
    EXPECT_EQ(run.console.screen.cursorRow, 24);
    EXPECT_FALSE(run.console.screen.cursorVisible);
}

// The last text is kept for the next find, which Enter on an empty line
// repeats; Esc leaves it, and the page, as they were.
TEST(FindPrompt, EnterOnAnEmptyLineRepeatsTheLastFind) {
    // One run serves all the steps, in order: each empty entry repeats what an earlier step left
    // in lastFind.
    FindRun run;
    EXPECT_EQ(run.Ask("", KeyEnter, 1), 0) << "nothing found yet to repeat";
    EXPECT_EQ(run.script.buzzes, 0);
    EXPECT_EQ(run.console.lastFind, "");
    EXPECT_EQ(run.Ask(" miller ", KeyEnter, 1), 2);
    EXPECT_EQ(run.console.lastFind, "miller");
    EXPECT_EQ(run.Ask("", KeyEnter, 2), 4);
    // From page 4 the repeated search wraps round to page 2, the first MILLER.
    EXPECT_EQ(run.Ask("   ", KeyEnter, 4), 2) << "blanks alone are an empty line";
    EXPECT_EQ(run.Ask("smith", KeyEsc, 2), 0);
    EXPECT_EQ(run.console.lastFind, "miller") << "Esc keeps the last text";
    EXPECT_EQ(run.Ask("4", KeyEnter, 2), 4);
    EXPECT_EQ(run.Ask("", KeyEnter, 1), 4) << "a number is repeated as a number";
    EXPECT_EQ(run.script.buzzes, 0);
}

// The message that nothing was found goes at the next find, and row 25 shows
// what it covered; a write failure shown after it is left alone.
TEST(FindPrompt, TheNotFoundMessageGoesAtTheNextFind) {
    FindRun run;
    const std::string before25 = run.Row(25);
    EXPECT_EQ(run.Ask("JONES"), 0);
    EXPECT_EQ(run.Row(25), Padded("No name or department holds \"JONES\""));
    // Esc starts no search, yet the old message is still taken away.
    EXPECT_EQ(run.Ask("", KeyEsc), 0);
    EXPECT_EQ(run.Row(25), before25);
    EXPECT_EQ(run.Ask(""), 0) << "JONES again";
    ShowWriteFailure(run.console, TestPageFileName, 28);
    const std::string failure = run.Row(25);
    // These 23 characters reach to the end of the file name; the rest of the message is not
    // checked.
    EXPECT_EQ(failure.substr(0, 23), "Could not write TEST.@#");
    // The search wraps all the way round and finds the current page, 1, itself.
    EXPECT_EQ(run.Ask("smith"), 1);
    EXPECT_EQ(run.Row(25), failure);
}

// A paste into the find line is typed as its text: its line end never ends
// the find, which the Enter after it does; a paste longer than the row fills
// it with one tone for all it refuses.
TEST(FindPrompt, APasteIsTypedIntoTheLineAndOnlyEnterEndsIt) {
    const struct {
        const char* name;
        std::string pasted;
        long long page;
        std::string line;  // row 24 at the Enter
        int buzzes;
    } cases[] = {
        {"a name with its line end", "miller\r\n", 2, "miller", 0},
        {"a line end inside", "LEE,\n B", 3, "LEE, B", 0},
        {"a number", "\r4\r", 4, "4", 0},
        {"255 characters", std::string(255, 'q'), 0, std::string(LongestFindText, 'q'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FindRun run;
        Type(run.script, PasteKey(c.pasted));
        Type(run.script, KeyEnter);
        EXPECT_EQ(AskForPage(run.console, run.pageFile, 1, PageCount(run.pageFile)), c.page);
        EXPECT_EQ(run.row24AtEnter, Padded(std::string(FindQuestion) + c.line));
        EXPECT_EQ(run.script.buzzes, c.buzzes + (c.page == 0 ? 1 : 0)) << "the paste's tone, and not found's";
    }
}

}  // namespace
}  // namespace vrt
