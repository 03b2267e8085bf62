#pragma once
// The terminal driver's clock: milliseconds on a clock that never jumps.

#include <ctime>

namespace vrt {

inline double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace vrt
