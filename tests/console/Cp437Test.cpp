/*
 * Checks the two directions between code page 437 and Unicode: Cp437ToUnicode for each of the 256
 * codes, and UnicodeToCp437 back again. A table of known glyphs fixes single values, while the
 * loops check rules over the whole page. The way back gives -1 for a character without a code.
 */
#include "console/Cp437.h"

#include <gtest/gtest.h>

namespace vrt {
namespace {

// The code is an int so that a failure prints it as a number; a std::uint8_t would print as a
// character.
struct KnownGlyph {
    int code;
    char32_t glyph;
};

TEST(Cp437, KnownCodesShowTheirGlyphs) {
    const KnownGlyph known[] = {
        {0, U' '},        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},   {7, U'\u2022'},
        {8, U'\u25D8'},   {9, U'\u25CB'},   {10, U'\u25D9'},  {13, U'\u266A'},  {16, U'\u25BA'},
        {24, U'\u2191'},  {25, U'\u2193'},  {26, U'\u2192'},  {27, U'\u2190'},  {31, U'\u25BC'},
        {32, U' '},       {65, U'A'},       {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'},
        {130, U'\u00E9'}, {154, U'\u00DC'}, {158, U'\u20A7'}, {176, U'\u2591'}, {177, U'\u2592'},
        {178, U'\u2593'}, {179, U'\u2502'}, {196, U'\u2500'}, {201, U'\u2554'}, {205, U'\u2550'},
        {219, U'\u2588'}, {224, U'\u03B1'}, {225, U'\u00DF'}, {227, U'\u03C0'}, {230, U'\u00B5'},
        {248, U'\u00B0'}, {250, U'\u00B7'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const KnownGlyph& entry : known) {
        EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(entry.code)), entry.glyph) << "code " << entry.code;
    }
}

TEST(Cp437, NoCodeShowsAsAControlCharacter) {
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        // The second range is 127 to 159, so the no-break space of code 255, U+00A0 or 160, just
        // passes.
        EXPECT_FALSE(glyph < 32 || (glyph >= 127 && glyph < 160)) << "code " << code;
    }
}

TEST(Cp437, EveryCodeButZeroRoundTrips) {
    // Code 0 shows as a space, and a space leads back to 32, so 0 cannot round trip.
    for (int code = 1; code < 256; ++code) {
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << "code " << code;
    }
}

TEST(Cp437, GlyphsAreDistinct) {
    for (int a = 1; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b) {
            EXPECT_NE(Cp437ToUnicode(static_cast<std::uint8_t>(a)), Cp437ToUnicode(static_cast<std::uint8_t>(b)))
                << a << " and " << b;
        }
    }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoCode) {
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
    EXPECT_EQ(UnicodeToCp437(U'\u4E2D'), -1);
    EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
    EXPECT_EQ(UnicodeToCp437(U'\u00C0'), -1);  // A grave: not in 437
    EXPECT_EQ(UnicodeToCp437(0), -1);
    // Code 13 shows as U+266A, and only glyphs lead back to codes: the control character itself
    // does not give 13.
    EXPECT_EQ(UnicodeToCp437(U'\r'), -1);
    EXPECT_EQ(UnicodeToCp437(127), -1);
    EXPECT_EQ(UnicodeToCp437(0x85), -1);
}

TEST(Cp437, LookalikesReachTheirGlyph) {
    // Code 225 shows U+00DF, yet beta leads to it too, so two characters can share one code.
    EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 225);  // beta, drawn as sharp s
    EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 230);  // mu, drawn as micro
}

}  // namespace
}  // namespace vrt
