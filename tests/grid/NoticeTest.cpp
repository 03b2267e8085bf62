/*
 * Checks that the stored notice bytes match the clear text kept here, and that showing the notice
 * puts that text at the right end of row 24 and returns it. The expected bytes are computed from
 * the text with the seed and constants of the code under test.
 */
#include "grid/Notice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "console/Random.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

// The notice in clear. To change it, change this text: the test then fails and
// prints the scrambled bytes to put into editor/Notice.cpp.
constexpr const char* NoticeText = " vrt - grids of people, page by page ";

std::array<std::uint8_t, NoticeLength> Scramble(const std::string& text) {
    // The fixed seed gives the same sequence on every run. One number is drawn per character, in
    // order, so each byte depends on its position too.
    std::mt19937 generator(NoticeSeed);
    std::array<std::uint8_t, NoticeLength> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int offset = static_cast<int>(std::floor(NextReal(generator) * NoticeMultiplier));
        const int stored = static_cast<unsigned char>(text[i]) + offset - NoticeAddend;
        // A value outside 0 to 255 would wrap in the cast below and lose the character.
        EXPECT_TRUE(stored >= 0 && stored <= 255) << "character " << i << " cannot be stored in one byte";
        bytes[i] = static_cast<std::uint8_t>(stored);
    }
    return bytes;
}

std::string Listing(const std::array<std::uint8_t, NoticeLength>& bytes) {
    std::ostringstream out;
    // Without the cast a byte would print as a character, not a number.
    for (std::uint8_t b : bytes) out << static_cast<int>(b) << ", ";
    return out.str();
}

TEST(Notice, StoredBytesAreTheScrambledText) {
    // Must stop the test on failure, because Scramble reads NoticeLength characters whatever the
    // length of the text.
    ASSERT_EQ(std::string(NoticeText).size(), static_cast<std::size_t>(NoticeLength));
    const auto expected = Scramble(NoticeText);
    EXPECT_EQ(ScrambledNotice, expected) << "ScrambledNotice should be {" << Listing(expected) << "}";
}

TEST(Notice, ShowsTheTextAtTheEndOfRow24AndReturnsIt) {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    // A different colour is set first, so the grey found below must come from ShowNotice itself.
    SetColour(console.screen, 15, 1);
    EXPECT_EQ(ShowNotice(console), NoticeText);
    EXPECT_EQ(ScreenRowText(console.screen, 24).substr(NoticeColumn - 1), NoticeText);
    for (int column = NoticeColumn; column <= 80; ++column) EXPECT_EQ(ReadScreenColour(console.screen, 24, column), 7);
    EXPECT_EQ(ScreenRowText(console.screen, 24).substr(0, NoticeColumn - 1), std::string(NoticeColumn - 1, ' '));
    EXPECT_EQ(console.screen.cursorRow, 24) << "a full row 24 must not scroll";
}

}  // namespace
}  // namespace vrt
