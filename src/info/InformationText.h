#pragma once
// The information text that the window pages through, and the hint under it.
// The text ends in a reference of every screen's keys.

#include <array>
#include <string_view>

namespace vrt {

constexpr int InformationLineWidth = 55;
constexpr int InformationLineCount = 139;

// Line n of the text is InformationText[n - 1]; every line fills the width.
extern const std::array<std::string_view, InformationLineCount> InformationText;
// The keys of the window; bytes 24 and 25 are the up and down arrow glyphs.
extern const std::string_view InformationHint;

}  // namespace vrt
