#pragma once
// vrt-data history --forget-before: the journal cut back to the entries
// made from a time on.

#include <iosfwd>

#include "data/source/DataSource.h"

namespace vrt {

// Drops the journal's entries up to the first one made at time or later;
// the rest go to a new file that takes the journal's place by a rename, so
// that a crash leaves the old journal or the new one whole. Done under the
// page file's lock, so that no program appends meanwhile; refused while
// another holds it. Says on err how many entries were dropped. Returns the
// exit status.
int ForgetBefore(const Database& database, long long time, std::ostream& err);

}  // namespace vrt
