#pragma once
// The notice at the right of row 24 of the page editor and the table viewer.
// The program holds it only scrambled, and unscrambles it each time a screen
// opens, so that the text does not stand in the binary as it is shown.

#include <array>
#include <cstdint>
#include <string>

#include "console/Platform.h"

namespace vrt {

constexpr int NoticeRow = 24;
constexpr int NoticeColumn = 44;
constexpr int NoticeLength = 37;  // to column 80

// The random generator, restarted from NoticeSeed, gives one real r per
// byte b; the character is b - floor(r * NoticeMultiplier) + NoticeAddend.
constexpr std::uint32_t NoticeSeed = 4711;
constexpr int NoticeMultiplier = 90;
constexpr int NoticeAddend = 20;
extern const std::array<std::uint8_t, NoticeLength> ScrambledNotice;

// Unscrambles the notice (reseeding the platform's random generator) and
// writes it at row 24, column 44 in light grey; returns the text for redrawing.
std::string ShowNotice(Console& console);
// Writes the unscrambled text again at its place.
void WriteNotice(Screen& screen, const std::string& text);

}  // namespace vrt
