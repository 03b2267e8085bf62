#include "setup/TitleEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

// The titles of one grid typed ahead on a scripted keyboard, each ended by
// Enter, with the number of keys read at every tone; fresh for every case.
struct TitleRun {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    DatabaseLayout layout;
    std::vector<int> tones;

    void Enter(const std::vector<std::string>& rowTitles, const std::vector<std::string>& columnTitles) {
        layout.rowCount = static_cast<int>(rowTitles.size());
        layout.columnCount = static_cast<int>(columnTitles.size());
        for (const auto* titles : {&rowTitles, &columnTitles}) {
            for (const std::string& title : *titles) {
                TypeText(script, title);
                Type(script, KeyEnter);
            }
        }
        platform.buzz = [this, counted = platform.buzz] {
            tones.push_back(script.keysRead);
            counted();
        };
        MoveCursor(console.screen, 2, 1);
        EnterTitles(console, layout);
    }
};

// A title too long for its width is cut when Enter ends it, and that Enter
// sounds the tone once; a title that fits sounds none.
TEST(TitleEntry, ATitleCutToItsWidthSoundsTheToneAtItsEnter) {
    const struct {
        const char* what;
        int longestRowTitle;
        int columnWidth;
        std::vector<std::string> rowTitles;
        std::vector<std::string> columnTitles;
        std::vector<std::string> storedRowTitles;
        std::vector<std::string> storedColumnTitles;
        std::vector<int> tones;  // keys read at each tone
    } cases[] = {
        {"titles as long as their widths", 4, 5, {"ABCD"}, {"08:0", "9:00"}, {"ABCD"}, {"08:0", "9:00"}, {}},
        {"a column title one too long", 4, 5, {"R"}, {"08:00", "9:00"}, {"R"}, {"08:0", "9:00"}, {8}},
        {"a row title far too long, one tone", 3, 5, {"ABCDEFGH", "ABC"}, {"x"}, {"ABC", "ABC"}, {"x"}, {9}},
        {"a blank cut off the end", 3, 2, {"ABC "}, {"x "}, {"ABC"}, {"x"}, {5, 8}},
        {"one-character columns keep nothing of a title", 1, 1, {""}, {"q", "", "rs"}, {""}, {"", "", ""},
         {3, 7}},
        {"every title cut, in order", 1, 3, {"AB", "CD"}, {"xyz", "uvw"}, {"A", "C"}, {"xy", "uv"}, {3, 6, 10, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TitleRun run;
        run.layout.rowTitleWidth = c.longestRowTitle + 3;
        run.layout.columnWidth = c.columnWidth;
        run.Enter(c.rowTitles, c.columnTitles);
        EXPECT_EQ(run.layout.rowTitles, c.storedRowTitles);
        EXPECT_EQ(run.layout.columnTitles, c.storedColumnTitles);
        EXPECT_EQ(run.script.buzzes, static_cast<int>(c.tones.size()));
        EXPECT_EQ(run.tones, c.tones);
        // Each line shows its title as it is kept, after its prompt.
        std::vector<std::string> stored = c.storedRowTitles;
        stored.insert(stored.end(), c.storedColumnTitles.begin(), c.storedColumnTitles.end());
        for (std::size_t n = 0; n < stored.size(); ++n) {
            const bool row = n < c.storedRowTitles.size();
            const std::size_t number = row ? n + 1 : n + 1 - c.storedRowTitles.size();
            const std::string prompt =
                std::string(" Enter Title of ") + (row ? "Row " : "Column ") + std::to_string(number) + " ";
            std::string line = ScreenRowText(run.console.screen, 3 + static_cast<int>(n));
            ASSERT_EQ(line.rfind(prompt, 0), 0u) << line;
            line.erase(0, prompt.size());
            line.erase(line.find_last_not_of(' ') + 1);
            EXPECT_EQ(line, stored[n]);
        }
    }
}

}  // namespace
}  // namespace vrt
