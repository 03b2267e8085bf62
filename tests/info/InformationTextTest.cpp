#include "info/InformationText.h"

#include <gtest/gtest.h>

#include <string>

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

// The key reference follows the text's own lines, which end with the steps
// of the install, and names every screen and every key read on them.
TEST(InformationText, EndsWithAReferenceOfEveryScreensKeys) {
    int heading = 0;
    int lastStep = 0;
    for (int line = 1; line <= InformationLineCount; ++line) {
        const std::string_view text = InformationText[line - 1];
        if (text.find("*  KEYS  *") != std::string_view::npos) heading = line;
        if (text.find(" 24) Exit Windows") != std::string_view::npos) lastStep = line;
    }
    ASSERT_GT(lastStep, 0);
    ASSERT_GT(heading, lastStep) << "the reference comes after the text's own lines";
    std::string reference;
    for (int line = heading; line <= InformationLineCount; ++line) reference += std::string(InformationText[line - 1]) + "\n";
    for (const char* wanted :
         {" Main menu", " Page editor", " Table viewer", " Find a page", " Totals", " The pages that mark a cell",
          " This window", "[arrow keys]", "[Enter]", "[Page Dn]", "[Page Up]", "[Insert]", "[Delete]", "[Tab]",
          "[Esc]", "[F1] or h", "[F2]", "[F3] or [Ctrl]+[F]", "[F4]", "[Shift]+[arrow keys]", "[Ctrl]+[Z]", "[Ctrl]+[Y]",
          "[F5]", "[F6]", "[Backspace]", "a click on a cell", "a click on a line", "the mouse wheel"}) {
        EXPECT_NE(reference.find(wanted), std::string::npos) << '"' << wanted << "\" is not in the key reference";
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
