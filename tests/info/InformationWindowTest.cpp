#include "info/InformationWindow.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "info/InformationText.h"

namespace vrt {
namespace {

constexpr std::uint8_t BodyAttribute = 0 + 16 * 7;   // black on light grey
constexpr std::uint8_t HintAttribute = 14 + 16 * 7;  // yellow on light grey
constexpr std::uint8_t ShadowAttribute = 7;          // light grey on black

// The 55 bytes of the body on a row, exactly as stored.
std::string BodyText(const Screen& screen, int row) {
    std::string text;
    for (int column = 10; column <= 64; ++column) text += static_cast<char>(ReadScreenChar(screen, row, column));
    return text;
}

// The first of the ten text lines on rows 3 to 12, or 0 when they are not
// ten consecutive lines of the text.
int TopLineShown(const Screen& screen) {
    for (int top = 1; top + 9 <= InformationLineCount; ++top) {
        bool all = true;
        for (int n = 0; n < 10 && all; ++n) all = BodyText(screen, 3 + n) == InformationText[top + n - 1];
        if (all) return top;
    }
    return 0;
}

bool UnderShadow(int row, int column) {
    return (row >= 4 && row <= 13 && column >= 65 && column <= 66) || (row == 14 && column >= 12 && column <= 66);
}

bool UnderBody(int row, int column) { return row >= 3 && row <= 13 && column >= 10 && column <= 64; }

// A screen of random characters in random attributes, blinking ones included,
// under a window whose script of keys the test fills.
struct InformationWindowTest : ::testing::Test {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    Screen before;

    void SetUp() override {
        std::mt19937 generator(6);
        std::uniform_int_distribution<int> byte(0, 255);
        for (Cell& cell : console.screen.cells) cell = {static_cast<std::uint8_t>(byte(generator)), static_cast<std::uint8_t>(byte(generator))};
        // Blinking cells where the body, the right shadow and the last restored cell lie.
        CellAt(console.screen, 3, 10).attribute = 128 + 14 + 16 * 5;
        CellAt(console.screen, 7, 66).attribute = 128 + 9 + 16 * 2;
        CellAt(console.screen, 14, 66).attribute = 128 + 3 + 16 * 4;
        SetColour(console.screen, 12, 5);
        before = console.screen;
    }
};

// Closing at once, or after paging, puts back every cell as it was, and the
// current colours are those of the last cell put back.
TEST_F(InformationWindowTest, ClosingRestoresEveryCellWithItsColoursAndBlink) {
    const struct {
        const char* name;
        std::vector<std::string> keys;
    } cases[] = {
        {"F1", {KeyF1}},
        {"Enter", {KeyEnter}},
        {"paged then F1", {KeyPageDown, KeyDown, KeyEsc, KeyF1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.screen = before;
        script = Script{};
        for (const std::string& key : c.keys) Type(script, key);
        Type(script, KeyPageDown, 0);  // typed with the closing key: must be dropped

        ShowInformationWindow(console);

        for (int row = 1; row <= ScreenRows; ++row)
            for (int column = 1; column <= ScreenColumns; ++column)
                ASSERT_EQ(CellAt(console.screen, row, column), CellAt(before, row, column)) << "row " << row << " column " << column;
        EXPECT_EQ(CurrentAttribute(console.screen), CellAt(before, 14, 66).attribute);
        EXPECT_TRUE(script.keys.empty()) << "the key typed with the closing key is still waiting";
    }
}

// While open: the text in black on light grey, the hint in yellow on light
// grey, the shadow keeping its characters in light grey on black, and every
// other cell as it was.
TEST_F(InformationWindowTest, OpenWindowDrawsBodyHintAndShadowOverTheScreen) {
    EXPECT_THROW(ShowInformationWindow(console), ScriptEnded);

    const Screen& screen = console.screen;
    EXPECT_EQ(TopLineShown(screen), 1);
    EXPECT_EQ(BodyText(screen, 13), InformationHint);
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            const Cell& cell = CellAt(screen, row, column);
            if (UnderBody(row, column)) {
                ASSERT_EQ(cell.attribute, row == 13 ? HintAttribute : BodyAttribute);
            } else if (UnderShadow(row, column)) {
                ASSERT_EQ(cell.code, CellAt(before, row, column).code);
                ASSERT_EQ(cell.attribute, ShadowAttribute);
            } else {
                ASSERT_EQ(cell, CellAt(before, row, column));
            }
        }
    }
}

struct Step {
    std::string key;
    double gapMs = 50;  // 0: typed together with the key before
};

std::vector<Step> Repeat(const std::string& key, int times) { return std::vector<Step>(times, Step{key}); }

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The keys are typed and the script runs out with the window still open;
// only F1 and Enter close it, so Esc and every other key leave it drawn.
TEST(InformationWindowScrolling, KeysMoveTheTopLineWithinItsLimits) {
    constexpr int Last = InformationLineCount - 9;  // the top line of the last ten
    const int pagesToEnd = (Last - 1 + 9) / 10;     // Page Downs that reach it
    const struct {
        const char* name;
        std::vector<Step> steps;
        int topLine;
    } cases[] = {
        {"no key", {}, 1},
        {"Page Down from the top", {{KeyPageDown}}, 11},
        {"Page Down five times", Repeat(KeyPageDown, 5), 51},
        {"Page Down to the last ten", Repeat(KeyPageDown, pagesToEnd), Last},
        {"Page Down at the last ten", Repeat(KeyPageDown, pagesToEnd + 2), Last},
        {"Down at the last ten", Then(Repeat(KeyPageDown, pagesToEnd), {{KeyDown}}), Last},
        {"Down to the last ten", Repeat(KeyDown, Last - 1), Last},
        {"Down two, Up one", {{KeyDown}, {KeyDown}, {KeyUp}}, 2},
        {"Page Up from the last ten", Then(Repeat(KeyPageDown, pagesToEnd), {{KeyPageUp}}), Last - 10},
        {"Page Up from 4-13", Then(Repeat(KeyDown, 3), {{KeyPageUp}}), 1},
        {"Up at 1-10", {{KeyUp}}, 1},
        {"Page Up at 1-10", {{KeyPageUp}}, 1},
        {"Esc", {{KeyEsc}}, 1},
        {"Esc after Page Down", {{KeyPageDown}, {KeyEsc}}, 11},
        {"other keys", {{"x"}, {"h"}, {KeyLeft}, {KeyF5}}, 1},
        // Keys typed while the lines are written are dropped.
        {"a burst of Page Down", {{KeyPageDown}, {KeyPageDown, 0}, {KeyPageDown, 0}, {KeyPageDown, 0}}, 11},
        {"Page Down with an Esc", {{KeyEsc}, {KeyPageDown, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        Platform platform = ScriptedPlatform(script);
        Console console{Screen{}, platform};
        for (const Step& step : c.steps) Type(script, step.key, step.gapMs);

        EXPECT_THROW(ShowInformationWindow(console), ScriptEnded);

        EXPECT_EQ(TopLineShown(console.screen), c.topLine);
        EXPECT_EQ(BodyText(console.screen, 13), InformationHint);
    }
}

}  // namespace
}  // namespace vrt
