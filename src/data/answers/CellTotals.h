#pragma once
// How many pages mark each cell: what totals, gaps and report show.

#include "data/source/PageSelection.h"
#include "storage/MarkCounts.h"

namespace vrt {

// The totals of the selected pages, the page file read once.
MarkCounts CountMarks(const Database& database, const PageSelection& selection);

}  // namespace vrt
