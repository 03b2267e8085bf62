#pragma once
// How many pages mark each cell: what totals, gaps and report show.

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/PageSelection.h"

namespace vrt {

struct CellTotals {
    int rows = 0;
    int columns = 0;
    long long pages = 0;            // the pages counted
    std::vector<long long> counts;  // rows * columns, row 1's columns first
};

long long CountAt(const CellTotals& totals, int row, int column);  // row and column from 0
long long MostMarked(const CellTotals& totals);                    // the largest count, 0 when none

// Counts the pages one at a time. The marks of up to 255 pages are added up
// in a byte per cell, a loop the compiler does many cells at a time in, and
// only then into the totals.
struct MarkCounter {
    CellTotals totals;
    std::vector<std::uint8_t> recent;
    int recentPages = 0;
};

MarkCounter StartCounting(const DatabaseLayout& layout);
void CountPage(MarkCounter& counter, std::string_view record);
CellTotals FinishCounting(MarkCounter& counter);

// The totals of the selected pages, the page file read once.
CellTotals CountMarks(const Database& database, const PageSelection& selection);

}  // namespace vrt
