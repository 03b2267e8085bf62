#pragma once
#include <random>

namespace vrt {

// A real in [0, 1) from the generator that both platforms use.
inline double NextReal(std::mt19937& generator) { return generator() / 4294967296.0; }

}  // namespace vrt
