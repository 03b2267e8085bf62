#pragma once
#include <cstdint>
#include <string>

namespace vrt {

// An integer as the screens and text files write it: a blank or a minus sign,
// the digits, one trailing blank (17 is " 17 ").
std::string FormatNumber(long long value);
// A real converted to an integer: to the nearest, a half to the even neighbour.
double RoundHalfEven(double value);
// The integer part of a real: the largest integer not greater than it.
double IntegerPart(double value);
// Whether a value fits a 16-bit signed integer.
bool FitsInt16(double value);

}  // namespace vrt
