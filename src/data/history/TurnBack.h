#pragma once
// A database as it was at an earlier time (--as-of): today's pages with the
// journal's changes since taken back, newest first. A mark, a name line or a
// page written whole gets its bytes of before back, a page put in since is
// taken out and one deleted since is put back, the pages after it numbered
// on as they were.

#include <string>

#include "data/source/DataSource.h"

namespace vrt {

// Fills database.past with the pages as they were at time, so that the
// commands read those, and sets database.pageCount to their count. False,
// with refusal set to a sentence that says why, when the journal cannot
// tell: it holds nothing, it reaches back only to a later time, an import,
// a repair or setup lies between (the pages before them are not in it), or
// a change in it does not fit the page file.
bool TurnBack(Database& database, long long time, std::string& refusal);

}  // namespace vrt
