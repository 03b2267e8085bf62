#include "common/Numbers.h"

#include <cmath>

namespace vrt {

std::string FormatNumber(long long value) {
    if (value < 0) return "-" + std::to_string(0ULL - static_cast<unsigned long long>(value)) + " ";
    return " " + std::to_string(value) + " ";
}

double RoundHalfEven(double value) {
    // nearbyint follows the rounding mode, which is to nearest, ties to even.
    return std::nearbyint(value);
}

double IntegerPart(double value) { return std::floor(value); }

bool FitsInt16(double value) { return value >= -32768.0 && value <= 32767.0; }

}  // namespace vrt
