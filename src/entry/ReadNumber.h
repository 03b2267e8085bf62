#pragma once
#include <string_view>

namespace vrt {

// The number at the start of a typed text, 0 when there is none: a sign,
// digits with a decimal point and an E or D exponent, or &H hex and &O octal.
double ReadNumber(std::string_view text);

}  // namespace vrt
