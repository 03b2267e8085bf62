/*
 * Checks how a PC text attribute turns into what a terminal can show. ChooseColourMode picks one
 * of four modes from the terminal's numbers of colours and pairs; TerminalColour maps one PC
 * colour to the terminal's index in that mode, and StyleForAttribute splits a whole attribute into
 * colours, pair number, bold, reverse and blink. The nested loops go through the 128 combinations
 * of 16 foregrounds and 8 backgrounds, so pair numbers are checked for clashes as well as for
 * range.
 */
#include "console/terminal/TerminalColours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vrt {
namespace {

// The shift binds before the |, so yellow on blue, blinking, is 14 | 16 | 128 = 158. The
// background has to stay below 8: the next bit up is the blink.
std::uint8_t Attribute(int foreground, int background, bool blink = false) {
    return static_cast<std::uint8_t>(foreground | background << 4 | (blink ? 128 : 0));
}

TEST(TerminalColours, ModeFollowsTheTerminalsColours) {
    EXPECT_EQ(ChooseColourMode(true, 256, 65536), ColourMode::Xterm256);
    EXPECT_EQ(ChooseColourMode(true, 256, 32767), ColourMode::Xterm256);
    EXPECT_EQ(ChooseColourMode(true, 16, 256), ColourMode::Sixteen);
    EXPECT_EQ(ChooseColourMode(true, 8, 64), ColourMode::Eight);  // linux, xterm, screen
    EXPECT_EQ(ChooseColourMode(true, 256, 64), ColourMode::Eight);  // too few pairs
    // 128 pairs are one too few: the 16 * 8 combinations are numbered from 1, so the highest
    // number is 128 and pair 0 comes on top.
    EXPECT_EQ(ChooseColourMode(true, 16, 128), ColourMode::Eight);
    EXPECT_EQ(ChooseColourMode(false, 0, 0), ColourMode::Monochrome);
    EXPECT_EQ(ChooseColourMode(true, 8, 8), ColourMode::Monochrome);
}

TEST(TerminalColours, XtermIndicesAreTheNearestToThePcPalette) {
    // Entries 16 to 231 are a cube, 16 + 36 * red + 6 * green + blue, with levels 0 to 5. Brown,
    // AA5500, is nearest to levels 3, 1, 0, which gives 16 + 108 + 6 = 130.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(TerminalColour(ColourMode::Xterm256, colour), expected[colour]) << colour;
    }
}

TEST(TerminalColours, SixteenColoursAreAnsiInPcOrder) {
    // The PC has blue in bit 0 and red in bit 2, ANSI the other way round: 6 becomes 3, and 14
    // becomes 11 with the bright bit kept.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(TerminalColour(ColourMode::Sixteen, colour), expected[colour]) << colour;
    }
}

TEST(TerminalColours, EightColoursShowBrightForegroundsAsBold) {
    const CellStyle white = StyleForAttribute(ColourMode::Eight, Attribute(15, 0));
    EXPECT_EQ(white.foreground, 7);
    EXPECT_EQ(white.background, 0);
    EXPECT_TRUE(white.bold);
    const CellStyle lightGreen = StyleForAttribute(ColourMode::Eight, Attribute(10, 1));
    EXPECT_EQ(lightGreen.foreground, 2);
    EXPECT_EQ(lightGreen.background, 4);
    EXPECT_TRUE(lightGreen.bold);
    const CellStyle brown = StyleForAttribute(ColourMode::Eight, Attribute(6, 7));
    EXPECT_EQ(brown.foreground, 3);
    EXPECT_EQ(brown.background, 7);
    EXPECT_FALSE(brown.bold);
    // Dark grey is bold black, so on a black background it can be seen only where the terminal
    // brightens bold text.
    const CellStyle darkGrey = StyleForAttribute(ColourMode::Eight, Attribute(8, 0));
    EXPECT_EQ(darkGrey.foreground, 0);
    EXPECT_TRUE(darkGrey.bold);
}

TEST(TerminalColours, EightColoursUseSixtyFourPairsWithLightGreyOnBlackAsPairZero) {
    EXPECT_EQ(StyleForAttribute(ColourMode::Eight, Attribute(7, 0)).pair, 0);
    std::set<int> pairs;
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const CellStyle style = StyleForAttribute(ColourMode::Eight, Attribute(foreground, background));
            EXPECT_GE(style.pair, 0);
            EXPECT_LT(style.pair, 64);
            // One pair per combination of the base colours, the same for a colour and its bright one.
            EXPECT_EQ(style.pair, StyleForAttribute(ColourMode::Eight, Attribute(foreground ^ 8, background)).pair);
            pairs.insert(style.pair);
        }
    }
    // With the range checked above, 64 different numbers mean that none from 0 to 63 is left out.
    EXPECT_EQ(pairs.size(), 64u);
}

TEST(TerminalColours, SixteenAndXtermModesUseOnePairPerCombination) {
    for (ColourMode mode : {ColourMode::Sixteen, ColourMode::Xterm256}) {
        std::set<int> pairs;
        for (int background = 0; background < 8; ++background) {
            for (int foreground = 0; foreground < 16; ++foreground) {
                const CellStyle style = StyleForAttribute(mode, Attribute(foreground, background));
                // Pair 0 stays out of use, and a bright foreground has a pair of its own, so it
                // needs no bold.
                EXPECT_GE(style.pair, 1);
                EXPECT_LE(style.pair, ColourPairsNeeded(mode));
                EXPECT_EQ(style.foreground, TerminalColour(mode, foreground));
                EXPECT_EQ(style.background, TerminalColour(mode, background));
                EXPECT_FALSE(style.bold);
                pairs.insert(style.pair);
            }
        }
        EXPECT_EQ(pairs.size(), 128u);
    }
}

TEST(TerminalColours, BlinkIsTheBlinkAttributeInEveryMode) {
    for (ColourMode mode : {ColourMode::Monochrome, ColourMode::Eight, ColourMode::Sixteen, ColourMode::Xterm256}) {
        EXPECT_TRUE(StyleForAttribute(mode, Attribute(14, 1, true)).blink);
        EXPECT_FALSE(StyleForAttribute(mode, Attribute(14, 1, false)).blink);
        // Blinking keeps the colours.
        EXPECT_EQ(StyleForAttribute(mode, Attribute(14, 1, true)).pair, StyleForAttribute(mode, Attribute(14, 1)).pair);
    }
}

TEST(TerminalColours, XtermWhiteAndLightGreenOnBlack) {
    const CellStyle white = StyleForAttribute(ColourMode::Xterm256, Attribute(15, 0));
    EXPECT_EQ(white.foreground, 231);
    // Black is cube entry 16, not 0: terminal themes often recolour the first 16 entries.
    EXPECT_EQ(white.background, 16);
    const CellStyle lightGreen = StyleForAttribute(ColourMode::Xterm256, Attribute(10, 0));
    EXPECT_EQ(lightGreen.foreground, 83);
    EXPECT_EQ(lightGreen.background, 16);
}

TEST(TerminalColours, MonochromeUsesBoldAndReverse) {
    EXPECT_TRUE(StyleForAttribute(ColourMode::Monochrome, Attribute(15, 0)).bold);
    EXPECT_FALSE(StyleForAttribute(ColourMode::Monochrome, Attribute(7, 0)).reverse);
    // A light grey background can only show as reverse, since without colours the pair stays 0.
    EXPECT_TRUE(StyleForAttribute(ColourMode::Monochrome, Attribute(0, 7)).reverse);
    EXPECT_EQ(StyleForAttribute(ColourMode::Monochrome, Attribute(0, 7)).pair, 0);
}

}  // namespace
}  // namespace vrt
