/*
 * Checks the rules for a parameter file name and what ValidateFileName does to the screen, the
 * clock and the disk. Mode 1 judges the name alone, so a missing or empty file passes. Mode 2 also
 * wants a file with data under that name in any letter case, and deletes an empty one as it
 * refuses it. The result is 0 for a good name and 1 for a bad one, and the colour left behind
 * tells them apart as well.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "console/Clock.h"
#include "setup/ValidateFileName.h"
#include "SetupRun.h"

namespace vrt {
namespace {

// The list ends in a backslash, a blank and a double quote, so the blank before the quote is one
// of the 16 forbidden characters and not spacing.
const std::string ImproperMessage = "IMPROPER CHARACTER IN NAME ?*=<>;:[]+~|/\\ \"";

struct NameCase {
    const char* name;
    int mode;
    std::string message;        // "" for a good name
    bool deletesEmptyFile = false;  // EMPTY.VRT is gone afterwards
};

// The directory every case runs in: two databases with data, one empty file
// and a text file with data.
void MakeFiles() {
    // The content matters only in not being empty, because mode 2 treats an empty file as missing.
    WriteFile("ABCDEFGH.VRT", SmallParameterFile);
    WriteFile("DATA.VRT", SmallParameterFile);
    WriteFile("DATA.TXT", "text");
    WriteFile("EMPTY.VRT", "");
}

TEST(ValidateFileName, MessagesColoursAndHoldInBothModes) {
    // Names with two faults fix the order of the checks: extra dot, forbidden character, length,
    // parent name, extension. "A.B C.VRT" has a second dot and a blank and reports the dot.
    // ABCDEFGH.VRT with 12 characters just passes, ABCDEFGHI.VRT with 13 does not.
    const NameCase cases[] = {
        {"A.B.VRT", 1, "EXTRA ."},
        {"A.B C.VRT", 1, "EXTRA ."},
        {"MY DB.VRT", 1, ImproperMessage},
        {"C:DB.VRT", 1, ImproperMessage},
        {"ABCDEFGHIJ K.VRT", 1, ImproperMessage},  // the characters before the length
        {"ABCDEFGH.VRT", 1, ""},
        {"ABCDEFGHI.VRT", 1, "NAME TOO LONG"},
        {".ABCDEFGHIJKL", 1, "NAME TOO LONG"},  // the length before the parent name
        {".VRT", 1, "NO PARENT NAME"},
        {".TXT", 1, "NO PARENT NAME"},
        {"DATA.TXT", 1, "EXTENSION MUST END IN .VRT"},
        {"DATA", 1, "EXTENSION MUST END IN .VRT"},
        {"VRT", 1, "EXTENSION MUST END IN .VRT"},
        {"data.vrt", 1, ""},
        {"MISSING.VRT", 1, ""},
        {"EMPTY.VRT", 1, ""},
        {"A.B.VRT", 2, "EXTRA ."},
        {"A.B C.VRT", 2, "EXTRA ."},
        {"MY DB.VRT", 2, ImproperMessage},
        {"C:DB.VRT", 2, ImproperMessage},
        {"ABCDEFGH.VRT", 2, ""},
        {"ABCDEFGHI.VRT", 2, "NAME TOO LONG"},
        {".VRT", 2, "NO PARENT NAME"},
        {"DATA.TXT", 2, "EXTENSION MUST END IN .VRT"},
        {"DATA", 2, "EXTENSION MUST END IN .VRT"},
        {"data.vrt", 2, ""},
        {"DATA.Vrt", 2, ""},
        {"MISSING.VRT", 2, "NO FILE WITH THIS NAME"},
        {"EMPTY.VRT", 2, "NO FILE WITH THIS NAME", true},
        {"empty.vrt", 2, "NO FILE WITH THIS NAME", true},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " in mode " << c.mode);
        // Built anew for each case, because a mode 2 case may delete EMPTY.VRT and each case
        // counts its tones from zero.
        SetupRun run;
        MakeFiles();
        Screen& screen = run.console.screen;
        SetColour(screen, 7, 0);
        MoveCursor(screen, 5, 1);
        Type(run.script, "x", 500);  // typed during the hold
        // Taken after the colour and cursor are set, so that the comparison below sees only what
        // the call itself writes.
        const Screen before = screen;
        const float start = TimeOfDay(run.console);

        const int result = ValidateFileName(run.console, c.name, c.mode);

        const float end = TimeOfDay(run.console);
        EXPECT_EQ(run.script.keys.size(), 1u) << "the hold reads no keys";
        if (c.message.empty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(run.script.buzzes, 0);
            EXPECT_EQ(screen.foreground, 12) << "a good name leaves light red";
            // Only the cells are compared, since the current colour does change to 12.
            EXPECT_TRUE(screen.cells == before.cells) << "a good name writes nothing";
            EXPECT_LT(end - start, 1.0f);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(run.script.buzzes, 1);
            // The message takes the cursor's row, 5, and the cursor ends at the start of row 6,
            // ready for the caller's next prompt.
            EXPECT_EQ(run.Row(5), c.message + std::string(80 - c.message.size(), ' '));
            EXPECT_EQ(ReadScreenColour(screen, 5, 1), 12);
            EXPECT_EQ(screen.cursorRow, 6);
            EXPECT_EQ(screen.cursorColumn, 1);
            EXPECT_EQ(screen.foreground, 11) << "a bad name leaves light cyan";
            EXPECT_GE(end - start, 2.0f) << "the message is held two seconds";
        }
        EXPECT_EQ(ReadFile("DATA.VRT"), SmallParameterFile) << "a file with data is never changed";
        EXPECT_FALSE(std::filesystem::exists("MISSING.VRT")) << "no file is made";
        // The file must still exist in every case except the two that name it in mode 2.
        EXPECT_EQ(std::filesystem::exists("EMPTY.VRT"), !c.deletesEmptyFile)
            << "only the refused empty file is deleted";
    }
}

TEST(ValidateFileName, EveryForbiddenCharacterIsRefused) {
    ASSERT_EQ(std::string(ForbiddenNameCharacters).size(), 16u);
    // The character codes in the order the message lists them, from 63 for the question mark to 34
    // for the double quote; 63 gives the name "A?.VRT". Together with the size check above, this
    // covers the whole constant.
    for (int code : {63, 42, 61, 60, 62, 59, 58, 91, 93, 43, 126, 124, 47, 92, 32, 34}) {
        const std::string name = "A" + std::string(1, static_cast<char>(code)) + ".VRT";
        EXPECT_EQ(NameRuleBroken(name, 1), ImproperMessage) << "code " << code;
    }
    EXPECT_EQ(NameRuleBroken("A-B_C!.VRT", 1), "") << "other punctuation is allowed";
}

TEST(ValidateFileName, ModeTwoFindsTheFileIgnoringCaseAndRefusesADirectory) {
    SetupRun run;
    WriteFile("lower.vrt", SmallParameterFile);
    // The directory is empty, and common remove calls delete an empty directory as readily as a
    // file, so the refusal has to tell the two apart.
    std::filesystem::create_directory("FOLDER.VRT");
    EXPECT_EQ(ValidateFileName(run.console, "LOWER.VRT", 2), 0);
    EXPECT_EQ(ValidateFileName(run.console, "FOLDER.VRT", 2), 1);
    EXPECT_TRUE(std::filesystem::is_directory("FOLDER.VRT")) << "only an empty file is deleted";
}

}  // namespace
}  // namespace vrt
