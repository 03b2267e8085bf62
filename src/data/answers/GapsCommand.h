#pragma once
// vrt-data gaps: the cells that too few pages mark.

#include <iosfwd>
#include <optional>
#include <string>

#include "data/ListFormat.h"
#include "data/source/DataSource.h"

namespace vrt {

struct GapsOptions {
    long long min = 1;  // a cell fewer pages than this mark is listed
    std::optional<std::string> department;
    ListFormat format = ListFormat::Text;
};

// Every cell that fewer than min of the selected pages mark, with its count,
// row by row and column by column. Returns the exit status.
int ShowGaps(const Database& database, const GapsOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vrt
