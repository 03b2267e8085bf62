#pragma once
// How who and gaps write their answers: aligned lines for people, CSV or
// JSON for scripts.

#include <iosfwd>

namespace vrt {

enum class ListFormat { Text, Csv, Json };

// Flushes out: the exit status, with a line on err when out cannot be written.
int FlushedStatus(std::ostream& out, std::ostream& err);

}  // namespace vrt
