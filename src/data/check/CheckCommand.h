#pragma once
// vrt-data check: the problems of the pointer, parameter and page files, one
// line each; with repair, a repaired page file in place of the old one, which
// is kept beside it.

#include <iosfwd>
#include <string>

namespace vrt {

// What a repair does with a last record that the page file holds only part of.
enum class PartialRecord { Unset, Pad, Cut };

struct CheckOptions {
    std::string database;  // as given on the command line; "" for the pointer file's
    bool repair = false;
    PartialRecord partial = PartialRecord::Unset;
};

// Returns the exit status: 0 when nothing is wrong (or all was repaired),
// 1 when problems were found, 2 when the files cannot be checked.
int CheckDatabase(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vrt
