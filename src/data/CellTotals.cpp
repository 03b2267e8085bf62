/*
 * Counts, cell by cell, how many pages carry a mark. Records go first into byte counters, which
 * are emptied into the wide totals before they can overflow and once more at the end. Until a
 * count is finished, its totals may therefore lag behind the pages fed in.
 */
#include "data/CellTotals.h"

#include <algorithm>
#include <utility>

#include "storage/PageRecord.h"

namespace vrt {

namespace {

void AddRecent(MarkCounter& counter) {
    std::vector<long long>& counts = counter.totals.counts;
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += counter.recent[i];
    std::fill(counter.recent.begin(), counter.recent.end(), 0);
    counter.recentPages = 0;
}

}  // namespace

// Both indexes must be in range: with 10 columns, row 2 and column 3 give index 23.
long long CountAt(const CellTotals& totals, int row, int column) {
    return totals.counts[static_cast<std::size_t>(row) * static_cast<std::size_t>(totals.columns) +
                         static_cast<std::size_t>(column)];
}

long long MostMarked(const CellTotals& totals) {
    return totals.counts.empty() ? 0 : *std::max_element(totals.counts.begin(), totals.counts.end());
}

MarkCounter StartCounting(const DatabaseLayout& layout) {
    MarkCounter counter;
    counter.totals.rows = layout.rowCount;
    counter.totals.columns = layout.columnCount;
    const std::size_t cells = static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount);
    counter.totals.counts.assign(cells, 0);
    counter.recent.assign(cells, 0);
    return counter;
}

// The record must hold at least rows * columns bytes.
void CountPage(MarkCounter& counter, std::string_view record) {
    // The grid rows lie one after another at the start of a record.
    const std::size_t cells = counter.recent.size();
    std::uint8_t* __restrict recent = counter.recent.data();
    const unsigned char* __restrict cell = reinterpret_cast<const unsigned char*>(record.data());
    for (std::size_t i = 0; i < cells; ++i) recent[i] = static_cast<std::uint8_t>(recent[i] + (cell[i] == MarkedCell));
    ++counter.totals.pages;
    // After 255 pages a byte may stand at 255, and one more mark would wrap it to 0.
    if (++counter.recentPages == 255) AddRecent(counter);
}

// Of 600 pages, the last 90 are still only in the bytes here. The totals are moved out, so the
// counter is spent.
CellTotals FinishCounting(MarkCounter& counter) {
    AddRecent(counter);
    return std::move(counter.totals);
}

CellTotals CountMarks(const Database& database, const PageSelection& selection) {
    MarkCounter counter = StartCounting(database.layout);
    ForEachSelectedPage(database, selection, [&](long long, std::string_view record) { CountPage(counter, record); });
    return FinishCounting(counter);
}

}  // namespace vrt
