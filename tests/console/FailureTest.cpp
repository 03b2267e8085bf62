/*
 * Checks the one-line messages on row 25 against a scripted screen: their text, colour and buzz,
 * and that the caller's cursor and colours survive. Long file names are cut in the middle of the
 * message so that what follows them still fits the 80 columns.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "console/Failure.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

TEST(ShowWriteFailure, OneLightRedLineOnRow25WithTheBuzzAndTheScreenGoesOn) {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    Screen& screen = console.screen;
    SetColour(screen, 14, 1);
    // A cursor position and colours unlike the message's own, so that failing to restore them
    // would show.
    MoveCursor(screen, 7, 33);
    ShowWriteFailure(console, "FARM.@#@", ENOSPC);

    const std::string row = ScreenRowText(screen, 25);
    EXPECT_EQ(row.substr(0, 49), "Could not write FARM.@#@: No space left on device");
    EXPECT_EQ(ReadScreenColour(screen, 25, 1), 0x0C);
    EXPECT_EQ(ReadScreenColour(screen, 25, 80), 0x0C) << "the whole row, so no old text stays behind";
    EXPECT_EQ(ReadScreenChar(screen, 1, 1), ' ') << "row 25 is written without scrolling";
    EXPECT_EQ(script.buzzes, 1);
    EXPECT_EQ(screen.cursorRow, 7);
    EXPECT_EQ(screen.cursorColumn, 33);
    WriteText(screen, "x");
    // The colour byte has the background in its high half: yellow 14 on blue 1 is 0x1E.
    EXPECT_EQ(ReadScreenColour(screen, 7, 33), 0x1E) << "the caller's colours are back";
}

TEST(ShowWriteFailure, ALongFileNameIsCutSoThatTheReasonStaysInView) {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    ShowWriteFailure(console, std::string(200, 'P') + ".@#@", ENOSPC);
    const std::string row = ScreenRowText(console.screen, 25);
    EXPECT_EQ(row.substr(0, 16), "Could not write ");
    // The dots, the colon and blank, and the reason take 3 + 2 + 23 = 28 columns, and the opening
    // words 16, which leaves 36 for the name.
    EXPECT_EQ(row.substr(80 - 28), "...: No space left on device");
    EXPECT_EQ(row.substr(16, 80 - 16 - 28), std::string(80 - 16 - 28, 'P'));
    ShowEditedElsewhere(console, "edit", "SHORT.VRT", "alice is editing it");
    EXPECT_EQ(ScreenRowText(console.screen, 25), "Cannot edit SHORT.VRT: alice is editing it" + std::string(38, ' '));
    const std::string holder = "a stopped vrt-data in this terminal holds it: type fg";
    ShowEditedElsewhere(console, "overwrite", std::string(40, 'N') + ".VRT", holder);
    // 17 columns of opening words, 5 of the name, 5 for the dots, colon and blank, and 53 for the
    // holder fill the 80 exactly.
    EXPECT_EQ(ScreenRowText(console.screen, 25), "Cannot overwrite " + std::string(5, 'N') + "...: " + holder)
        << "the holder stays in view";
}

}  // namespace
}  // namespace vrt
