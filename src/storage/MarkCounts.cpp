#include "storage/MarkCounts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "storage/FileWrites.h"

namespace vrt {

namespace {

constexpr long long BlockBytes = 1 << 20;

// Calls visit(firstPage, bytes) in order for blocks of the pages that the
// file holds bytes of: whole records from page firstPage on, the last block
// ending in a part record when the file does. Bytes after the last page are
// no page. The file is read from its start, a block at a time.
template <typename Visit>
void ForEachBlock(const PageFile& file, Visit&& visit) {
    const long long length = std::max(file.recordLength, 1LL);
    const long long held = file.fd < 0 ? 0 : std::min(FileLength(file), PageCount(file) * length);
    const long long perBlock = std::max(1LL, BlockBytes / length);
    std::string block;
    for (long long offset = 0; offset < held; offset += perBlock * length) {
        block.resize(static_cast<std::size_t>(std::min(perBlock * length, held - offset)));
        std::size_t got = 0;
        ReadAllAt(file.fd, block, offset, got);
        visit(offset / length + 1, std::string_view(block.data(), got));
        // A read that fell short leaves the rest unread: no marks there.
        if (got < block.size()) break;
    }
}

// Calls visit(n, record) for every page n that the file holds bytes of.
template <typename Visit>
void ForEachRecord(const PageFile& file, Visit&& visit) {
    const auto length = static_cast<std::size_t>(std::max(file.recordLength, 1LL));
    ForEachBlock(file, [&](long long firstPage, std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size(); at += length) {
            visit(firstPage + static_cast<long long>(at / length), bytes.substr(at, length));
        }
    });
}

// Sixteen cells at a time, as one vector register of any machine holds them.
using Lanes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t LaneCount = sizeof(Lanes);
// The most records counted in a byte per cell before they are added up.
constexpr std::size_t TallyRecords = 255;
// Records counted together: sixteen cells through all of them before the
// next sixteen, their sums in a register. A few records near each other,
// not a whole block, so that they stay in the nearest cache.
constexpr std::size_t GroupRecords = 8;

// Adds to tally, for each of the first cells cells, how many of the count
// records mark it. The caller adds the tally up before any byte of it could
// pass 255.
void Tally(const unsigned char* records, std::size_t length, std::size_t count, std::size_t cells,
           std::uint8_t* tally) {
    const Lanes marked = Lanes{} + MarkedCell;
    std::size_t cell = 0;
    for (; cell + LaneCount <= cells; cell += LaneCount) {
        Lanes sums;
        std::memcpy(&sums, tally + cell, LaneCount);
        for (std::size_t r = 0; r < count; ++r) {
            Lanes bytes;
            std::memcpy(&bytes, records + r * length + cell, LaneCount);
            // A lane that compares equal is all ones: minus one is one more.
            sums -= reinterpret_cast<Lanes>(bytes == marked);
        }
        std::memcpy(tally + cell, &sums, LaneCount);
    }
    for (; cell < cells; ++cell) {
        for (std::size_t r = 0; r < count; ++r) tally[cell] += records[r * length + cell] == MarkedCell;
    }
}

// A field of a record: width bytes from offset, zero bytes where the record
// ends first.
std::string Field(std::string_view record, std::size_t offset, std::size_t width) {
    std::string field(offset < record.size() ? record.substr(offset, width) : std::string_view());
    field.resize(width, '\0');
    return field;
}

}  // namespace

long long CountOf(const MarkCounts& totals, int row, int column) {
    return totals.counts[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(totals.columnCount) +
                         static_cast<std::size_t>(column - 1)];
}

MarkCounts CountMarksInFile(const PageFile& file) {
    MarkCounts totals;
    totals.rowCount = file.rowCount;
    totals.columnCount = file.columnCount;
    totals.pageCount = PageCount(file);
    const auto cells = static_cast<std::size_t>(std::max(file.rowCount, 0) * std::max(file.columnCount, 0));
    const auto length = static_cast<std::size_t>(std::max(file.recordLength, 1LL));
    totals.counts.assign(cells, 0);
    // Counted in a byte per cell for up to TallyRecords records at a time,
    // then added up.
    std::vector<std::uint8_t> tally(cells, 0);
    auto addTally = [&] {
        for (std::size_t i = 0; i < cells; ++i) totals.counts[i] += tally[i];
        std::fill(tally.begin(), tally.end(), 0);
    };
    ForEachBlock(file, [&](long long, std::string_view block) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(block.data());
        const std::size_t whole = block.size() / length;
        std::size_t tallied = 0;
        for (std::size_t first = 0; first < whole; first += GroupRecords) {
            const std::size_t count = std::min(GroupRecords, whole - first);
            Tally(bytes + first * length, length, count, cells, tally.data());
            tallied += count;
            if (tallied + GroupRecords > TallyRecords) {
                addTally();
                tallied = 0;
            }
        }
        addTally();
        // A part record: the cells it holds.
        if (const std::size_t part = block.size() - whole * length; part > 0) {
            Tally(bytes + whole * length, length, 1, std::min(cells, part), tally.data());
            addTally();
        }
    });
    for (long long count : totals.counts) totals.largest = std::max(totals.largest, count);
    return totals;
}

MarkCounter StartCounting(int rowCount, int columnCount) {
    MarkCounter counter;
    counter.totals.rowCount = rowCount;
    counter.totals.columnCount = columnCount;
    counter.totals.pageCount = 0;
    const auto cells = static_cast<std::size_t>(std::max(rowCount, 0) * std::max(columnCount, 0));
    counter.totals.counts.assign(cells, 0);
    counter.tally.assign(cells, 0);
    return counter;
}

namespace {

void AddTally(MarkCounter& counter) {
    std::vector<long long>& counts = counter.totals.counts;
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] += counter.tally[i];
    std::fill(counter.tally.begin(), counter.tally.end(), 0);
    counter.tallied = 0;
}

}  // namespace

void CountPage(MarkCounter& counter, std::string_view record) {
    // The grid rows lie one after another at the start of a record.
    const std::size_t cells = std::min(counter.tally.size(), record.size());
    Tally(reinterpret_cast<const unsigned char*>(record.data()), record.size(), 1, cells, counter.tally.data());
    ++counter.totals.pageCount;
    if (++counter.tallied == static_cast<int>(TallyRecords)) AddTally(counter);
}

MarkCounts FinishCounting(MarkCounter& counter) {
    AddTally(counter);
    for (long long count : counter.totals.counts) counter.totals.largest = std::max(counter.totals.largest, count);
    return std::move(counter.totals);
}

std::vector<MarkingPage> PagesMarking(const PageFile& file, int row, int column) {
    std::vector<MarkingPage> pages;
    if (row < 1 || row > file.rowCount || column < 1 || column > file.columnCount) return pages;
    const auto cell = static_cast<std::size_t>((row - 1) * file.columnCount + (column - 1));
    const auto nameOffset = static_cast<std::size_t>(file.rowCount * file.columnCount);
    ForEachRecord(file, [&](long long n, std::string_view record) {
        if (cell >= record.size() || static_cast<unsigned char>(record[cell]) != MarkedCell) return;
        pages.push_back(
            {n, Field(record, nameOffset, NameWidth), Field(record, nameOffset + NameWidth, DepartmentWidth)});
    });
    return pages;
}

}  // namespace vrt
