/*
 * Checks the conversions between code page 437 bytes and UTF-8, and the text built on them for
 * showing, printing and JSON. Bytes from 32 up are sent to UTF-8 and back, while control bytes go
 * one way only: they become glyphs that the way back refuses. The JSON writer is compared with the
 * library's dump of ShownText, so it has to trim and convert exactly as ShownText does.
 */
#include <gtest/gtest.h>

#include "data/DataText.h"

#include <nlohmann/json.hpp>
#include <string>

namespace vrt {
namespace {

TEST(DataText, EveryCodePageByteRoundTripsThroughUtf8) {
    // Bytes below 32 and byte 127 are left out because their glyphs do not convert back: U+263A,
    // for one, is refused in the last test.
    for (int code = 32; code < 256; ++code) {
        if (code == 127) continue;
        const std::string byte(1, static_cast<char>(code));
        const Cp437Conversion back = Cp437FromUtf8(Utf8FromCp437(byte));
        EXPECT_EQ(back.problem, "") << code;
        EXPECT_EQ(back.bytes, byte) << code;
    }
}

TEST(DataText, ControlBytesBecomeGlyphsAndZerosBlanks) {
    EXPECT_EQ(Utf8FromCp437(std::string("\x1b]0;x\x07\x7f", 7)), "\u2190]0;x\u2022\u2302");
    // The lengths are given because the zeros inside would end a plain C string early. Zeros are
    // trimmed together with blanks at either end.
    EXPECT_EQ(ShownText(std::string("  Ann\0\0 ", 8)), "Ann");
    EXPECT_EQ(ShownText(std::string("\0\0\0", 3)), "");
    EXPECT_EQ(Printable("a\x1b[2J\n"), "a\\x1B[2J\\x0A");
}

// The JSON export writes names and departments itself: in the same bytes as
// the library's dump of the text as it shows, for every byte anywhere.
TEST(DataText, JsonTextIsWhatTheLibraryDumps) {
    const std::string edges[] = {"", " ", "  ", std::string(1, '\0'), std::string(" \0 ", 3)};
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        for (const std::string& before : edges) {
            for (const std::string& after : edges) {
                // The bare byte can merge with the edges and be trimmed away; between A and b it
                // has to survive, a zero as a blank.
                for (const std::string& text : {before + byte + after, before + "A" + byte + "b" + after}) {
                    std::string json;
                    AppendJsonText(json, text);
                    EXPECT_EQ(json, nlohmann::ordered_json(ShownText(text)).dump()) << "byte " << code;
                }
            }
        }
    }
    // Starts non-empty, so a writer that replaced the string instead of appending would fail.
    std::string json = "x";
    AppendJsonText(json, "\"a\\b\"");
    EXPECT_EQ(json, "x\"\\\"a\\\\b\\\"\"") << "appended, the quote and the backslash escaped";
}

TEST(DataText, TextWithoutAPrintingCodePageFormIsRefused) {
    const struct {
        std::string text;
        std::string problem;
    } cases[] = {
        {"\u20AC", "character U+20AC has no code page 437 form"},
        {"\u263A", "character U+263A would be a control byte"},
        {"a\tb", "character U+0009 would be a control byte"},
        {"\x7f", "character U+007F would be a control byte"},
        {"ab\xC3", "byte 3 is not UTF-8"},
        {"\xC0\xAF", "byte 1 is not UTF-8"},          // an overlong slash
        {"\xED\xA0\x80", "byte 1 is not UTF-8"},      // a surrogate
        {"\xF4\x90\x80\x80", "byte 1 is not UTF-8"},  // beyond U+10FFFF
    };
    // Byte places in the messages count from 1: the cut-off sequence after "ab" is at byte 3.
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437FromUtf8(c.text).problem, c.problem) << testing::PrintToString(c.text);
    }
    // Sharp s and Greek beta share byte E1, so two characters may give the same byte.
    EXPECT_EQ(Cp437FromUtf8("\u00DF\u03B2\u2591").bytes, "\xE1\xE1\xB0");
}

}  // namespace
}  // namespace vrt
