#pragma once
// The pages under a new layout: each record rebuilt from the old one, its
// cells taken from the rows and columns the plan names, and the rows and
// columns it removes counted where pages mark them. Both go through the
// page file once, in large blocks, so that memory does not grow with the
// pages.

#include <cstddef>
#include <string>
#include <vector>

#include "data/layout/LayoutPlan.h"
#include "storage/DatabaseLayout.h"
#include "storage/FileResult.h"

namespace vrt {

// Where a new record's bytes come from: runs of the old record's cells
// copied, runs of new cells filled, then the name and the department.
struct RecordMap {
    struct Run {
        std::size_t to = 0;
        std::size_t from = 0;
        std::size_t length = 0;
        bool copied = true;  // else new cells
    };
    std::vector<Run> runs;
    std::size_t oldCells = 0;
    std::size_t newCells = 0;
    std::size_t oldLength = 0;
    std::size_t newLength = 0;
    bool fills = false;  // some run is of new cells
};

RecordMap MapRecords(const DatabaseLayout& old, const LayoutPlan& plan);
// The new record of the old one at from, written at to. A new cell is blank,
// but zero in a page whose cells are all zero (one never written), which
// stays so.
void RebuildRecord(const RecordMap& map, const char* from, char* to);

// A row or column the plan removes, and the pages that mark a cell of it.
struct RemovedLine {
    bool row = true;
    int number = 0;  // in the old layout, from 1
    long long pages = 0;
};
std::vector<RemovedLine> RemovedLines(const DatabaseLayout& old, const LayoutPlan& plan);

// The old page file's records, read in blocks of many.
struct PageSource {
    int fd = -1;
    long long pages = 0;
    std::size_t recordLength = 0;
};

// Counts the pages of source that mark each of lines.
FileResult CountMarkedLines(const PageSource& source, const DatabaseLayout& old, std::vector<RemovedLine>& lines);
// Writes every record of source rebuilt by map to fd from its start, and
// counts the pages that mark each of lines, whose marks it drops.
FileResult WriteRebuiltPages(const PageSource& source, const RecordMap& map, const DatabaseLayout& old,
                             std::vector<RemovedLine>& lines, int fd);

}  // namespace vrt
