#pragma once
// vrt-data history: who changed what in the database, and when, from its
// journal.

#include <iosfwd>
#include <optional>

#include "data/ListFormat.h"
#include "data/source/DataSource.h"

namespace vrt {

struct HistoryOptions {
    std::optional<long long> page;   // only the changes of the page so numbered when it was changed
    std::optional<long long> since;  // only the changes made at this time or later
    std::optional<unsigned> user;    // only this user's changes
    ListFormat format = ListFormat::Text;
};

// A line per change, oldest first: the local time, the user, the program,
// the page and what changed in words. The changes that a crash cut off
// before they were made are left out. The journal is read a block at a
// time. Returns the exit status.
int ShowHistory(const Database& database, const HistoryOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vrt
