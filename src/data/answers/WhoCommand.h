#pragma once
// vrt-data who: the pages marked at given cells.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/ListFormat.h"
#include "data/source/DataSource.h"

namespace vrt {

struct WhoOptions {
    std::vector<std::string> places;  // a row, then a column, for each cell; see GridPlaces.h
    bool any = false;                 // marked at one of the cells at least, not at all of them
    std::optional<std::string> department;
    ListFormat format = ListFormat::Text;
};

// The pages marked at every cell (at any one with any), in page order, a line
// each: page, name, department. A row or column that names none or several
// is refused with status 2, before anything is read. Returns the exit status.
int ShowWho(const Database& database, const WhoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vrt
