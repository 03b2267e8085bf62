/*
 * Feeds each selected page's record, one at a time, to a counter sized by the layout, then
 * finishes the count.
 */
#include "data/answers/CellTotals.h"

namespace vrt {

MarkCounts CountMarks(const Database& database, const PageSelection& selection) {
    MarkCounter counter = StartCounting(database.layout.rowCount, database.layout.columnCount);
    ForEachSelectedPage(database, selection, [&](long long, std::string_view record) { CountPage(counter, record); });
    return FinishCounting(counter);
}

}  // namespace vrt
