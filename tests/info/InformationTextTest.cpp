#include "info/InformationText.h"

#include <gtest/gtest.h>

namespace vrt {
namespace {

// Every line must fill the body exactly and hold only printable characters,
// which also catches a backslash in a path read as an escape.
TEST(InformationText, EveryLineFillsTheBodyWithPrintableCharacters) {
    for (int line = 1; line <= InformationLineCount; ++line) {
        const std::string_view text = InformationText[line - 1];
        EXPECT_EQ(text.size(), static_cast<size_t>(InformationLineWidth)) << "line " << line << ": \"" << text << '"';
        for (char c : text) EXPECT_TRUE(c >= 32 && c <= 126) << "line " << line << " holds byte " << int(c);
    }
}

// The text sends the reader to what an installed vrt has: its manual page and
// the README where the package puts it (the package test checks that place).
// Each must stand whole on one line, as a command or path to type.
TEST(InformationText, NamesTheManualPageAndTheInstalledReadme) {
    for (const std::string_view wanted : {"man vrt", "/usr/share/doc/vrt/README.md"}) {
        bool found = false;
        for (const std::string_view text : InformationText) found = found || text.find(wanted) != std::string_view::npos;
        EXPECT_TRUE(found) << '"' << wanted << "\" is on no line";
    }
}

// The hint names the arrow keys by their code page glyphs, 24 and 25.
TEST(InformationText, HintFillsTheBodyWithTheArrowGlyphs) {
    ASSERT_EQ(InformationHint.size(), static_cast<size_t>(InformationLineWidth));
    EXPECT_EQ(InformationHint[2], 24);
    EXPECT_EQ(InformationHint[6], 25);
    for (size_t i = 0; i < InformationHint.size(); ++i) {
        if (i == 2 || i == 6) continue;
        EXPECT_TRUE(InformationHint[i] >= 32 && InformationHint[i] <= 126) << "byte " << i;
    }
}

}  // namespace
}  // namespace vrt
