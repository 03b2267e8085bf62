#pragma once
// How many pages mark each cell, and which pages mark one cell: each worked
// out in one sequential read of the page file, in large blocks, so that the
// memory used does not grow with the pages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/PageFile.h"

namespace vrt {

struct MarkCounts {
    int rowCount = 0;
    int columnCount = 0;
    long long pageCount = 1;        // the pages counted: of a file, as PageCount gives them
    long long largest = 0;          // the largest count of any cell
    std::vector<long long> counts;  // row by row from grid row 1, columnCount a row
};

// The count of a cell (row and column from 1).
long long CountOf(const MarkCounts& totals, int row, int column);
// Counts the marked cells of every page of the open file. Bytes the file
// does not hold, or that cannot be read, count as unmarked, as ReadRecord
// reads them.
MarkCounts CountMarksInFile(const PageFile& file);

// Counting the pages one record at a time, for pages chosen one by one: the
// marks of up to 255 records are added up in a byte per cell, sixteen cells
// at a time, and only then into the counts.
struct MarkCounter {
    MarkCounts totals;
    std::vector<std::uint8_t> tally;
    int tallied = 0;
};
MarkCounter StartCounting(int rowCount, int columnCount);
void CountPage(MarkCounter& counter, std::string_view record);  // a whole record
// The counts of the pages counted; pageCount is how many they were.
MarkCounts FinishCounting(MarkCounter& counter);

// A page that marks the cell asked about: its number and its texts as
// stored (zero bytes where the page was never written).
struct MarkingPage {
    long long number = 0;
    std::string name;
    std::string department;
};

// The pages of the open file that mark the cell (row and column from 1),
// in page order.
std::vector<MarkingPage> PagesMarking(const PageFile& file, int row, int column);

}  // namespace vrt
