#pragma once
// The colours of the report's heat map: step 0 for a cell no page marks,
// then eight steps from light to dark for the counts up to the largest.
// Each step is darker than the one before, on screen and printed in grey.

#include <cstdint>
#include <string>

namespace vrt {

constexpr int HeatSteps = 9;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The step of a cell that count pages mark, in a map whose fullest cell
// most mark: 0 for none, else the eighth of the range to most it falls in
// (rounded up), so that the fullest cell is always the darkest.
int HeatStep(long long count, long long most);
Rgb HeatColour(int step);
// Whether the step's colour is dark enough to want white figures on it.
bool DarkStep(int step);
// "#rrggbb".
std::string CssColour(Rgb colour);

}  // namespace vrt
