/*
 * Turns a layout plan into a list of byte runs once, then replays that list on page after page.
 * MapRecords makes the runs and RebuildRecord applies them to one record. ForEachBlock reads the
 * old file in order and hands its records to CountMarkedLines, which only counts, or to
 * WriteRebuiltPages, which counts and writes in the same pass. Both add to the page counts already
 * in the list that RemovedLines makes, so a list passed to both counts its pages twice. The record
 * length of the source has to match the old layout, since cells are reached by offset alone.
 */
#include "data/layout/change/LayoutPages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "storage/FileWrites.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

// The pages are read, and the new ones written, this many bytes at a time
// or so: large enough that the calls cost little beside the bytes.
constexpr std::size_t BlockBytes = 4 << 20;

std::size_t Size(int count) { return static_cast<std::size_t>(count); }

// Calls take with each block of whole records in turn.
FileResult ForEachBlock(const PageSource& source, const std::function<FileResult(const char*, std::size_t)>& take) {
    // Only whole records go in a block: at 1000 bytes each, 4194304 / 1000 gives 4194. A record
    // longer than a block is still read, one at a time. recordLength must not be zero.
    const std::size_t perBlock = std::max<std::size_t>(1, BlockBytes / source.recordLength);
    std::string block;
    for (long long first = 0; first < source.pages;) {
        // The last block is cut to what is left: 10000 pages at 4194 a block go as 4194, 4194 and
        // 1612.
        const auto count =
            static_cast<std::size_t>(std::min<long long>(static_cast<long long>(perBlock), source.pages - first));
        block.resize(count * source.recordLength);
        std::size_t got = 0;
        const long long offset = first * static_cast<long long>(source.recordLength);
        if (const FileResult read = ReadAllAt(source.fd, block, offset, got); !read) return read;
        // The file is held alone: one that ends early has lost bytes.
        if (got != block.size()) return {EIO};
        if (const FileResult taken = take(block.data(), count); !taken) return taken;
        first += static_cast<long long>(count);
    }
    return {};
}

// Adds one to a line's pages however many of its cells are marked. Cells lie row after row, so a
// row is one stretch to search, while a column is one byte in every columns bytes.
void CountLines(std::vector<RemovedLine>& lines, const DatabaseLayout& old, const char* record) {
    const std::size_t columns = Size(old.columnCount);
    for (RemovedLine& line : lines) {
        bool marked = false;
        if (line.row) {
            marked = std::memchr(record + Size(line.number - 1) * columns, MarkedCell, columns) != nullptr;
        } else {
            for (std::size_t row = 0; row < Size(old.rowCount) && !marked; ++row) {
                // memchr compares bytes as unsigned; the cast makes this comparison do the same
                // where char is signed.
                marked = static_cast<unsigned char>(record[row * columns + Size(line.number - 1)]) == MarkedCell;
            }
        }
        line.pages += marked ? 1 : 0;
    }
}

}  // namespace

// Walks the new cells in file order and joins neighbours into runs. With 2 rows of 3 columns and
// column 2 removed, the cells come from 0, 2, 3 and 5, which makes the runs 0, 2 to 3, and 5: a
// run may cross the end of a row. The sources must lie within the old counts, which CheckSources
// in PlanFit.cpp tests.
RecordMap MapRecords(const DatabaseLayout& old, const LayoutPlan& plan) {
    RecordMap map;
    map.oldCells = Size(old.rowCount) * Size(old.columnCount);
    map.newCells = plan.rowFrom.size() * plan.columnFrom.size();
    map.oldLength = map.oldCells + NameWidth + DepartmentWidth;
    map.newLength = map.newCells + NameWidth + DepartmentWidth;
    std::size_t to = 0;
    for (const int row : plan.rowFrom) {
        for (const int column : plan.columnFrom) {
            const bool copied = row > 0 && column > 0;
            // A cell is new when its row or its column is; the 0 is then only a placeholder that
            // RebuildRecord does not read.
            const std::size_t from = copied ? Size(row - 1) * Size(old.columnCount) + Size(column - 1) : 0;
            RecordMap::Run* last = map.runs.empty() ? nullptr : &map.runs.back();
            const bool extends = last != nullptr && last->copied == copied && (!copied || last->from + last->length == from);
            if (extends) {
                ++last->length;
            } else {
                map.runs.push_back({to, from, 1, copied});
            }
            map.fills = map.fills || !copied;
            ++to;
        }
    }
    return map;
}

void RebuildRecord(const RecordMap& map, const char* from, char* to) {
    char fill = static_cast<char>(EmptyCell);
    // The scan of the old cells is skipped when no run needs the fill byte.
    if (map.fills && std::all_of(from, from + map.oldCells, [](char cell) { return cell == 0; })) fill = 0;
    for (const RecordMap::Run& run : map.runs) {
        if (run.copied) {
            std::memcpy(to + run.to, from + run.from, run.length);
        } else {
            std::memset(to + run.to, fill, run.length);
        }
    }
    // The name and the department follow the cells directly in both records, so one copy moves
    // them together.
    std::memcpy(to + map.newCells, from + map.oldCells, NameWidth + DepartmentWidth);
}

// A line is removed when no new line has it as its source, so a moved one is not listed. Of 3 old
// rows, a rowFrom of {3, 0, 1} removes row 2.
std::vector<RemovedLine> RemovedLines(const DatabaseLayout& old, const LayoutPlan& plan) {
    std::vector<RemovedLine> lines;
    for (const bool row : {true, false}) {
        const std::vector<int>& from = row ? plan.rowFrom : plan.columnFrom;
        for (int number = 1; number <= (row ? old.rowCount : old.columnCount); ++number) {
            if (std::find(from.begin(), from.end(), number) == from.end()) lines.push_back({row, number, 0});
        }
    }
    return lines;
}

FileResult CountMarkedLines(const PageSource& source, const DatabaseLayout& old, std::vector<RemovedLine>& lines) {
    return ForEachBlock(source, [&](const char* records, std::size_t count) -> FileResult {
        for (std::size_t n = 0; n < count; ++n) CountLines(lines, old, records + n * source.recordLength);
        return {};
    });
}

FileResult WriteRebuiltPages(const PageSource& source, const RecordMap& map, const DatabaseLayout& old,
                             std::vector<RemovedLine>& lines, int fd) {
    std::string block;
    // The write position is kept apart from the read position because old and new records may
    // differ in length. It is captured by reference, so it carries over from block to block.
    long long offset = 0;
    return ForEachBlock(source, [&](const char* records, std::size_t count) -> FileResult {
        block.resize(count * map.newLength);
        for (std::size_t n = 0; n < count; ++n) {
            const char* record = records + n * source.recordLength;
            // Counted on the old record, since the rebuilt one no longer has the removed cells.
            if (!lines.empty()) CountLines(lines, old, record);
            RebuildRecord(map, record, block.data() + n * map.newLength);
        }
        // A failed write is returned through ForEachBlock, which stops there; the blocks before it
        // are already in fd.
        const FileResult written = WriteAllAt(fd, block, offset);
        offset += static_cast<long long>(block.size());
        return written;
    });
}

}  // namespace vrt
