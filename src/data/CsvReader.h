#pragma once
// CSV records read in strict mode, a chunk at a time, with the line each
// starts on. Lines may end in CR LF or LF alone; a UTF-8 byte-order mark at
// the start is skipped, and so are lines that are empty or hold nothing but
// blanks and tabs.
//
// The fields are separated by commas, semicolons or tabs: by the first of
// those that the header line (the first line that is not empty or blank)
// holds outside double quotes, or by commas when it holds none.
//
// A line without a double quote, or a CR before its end, is split by hand;
// every other goes through libcsv, which would give such a line the same
// fields.

#include <cstddef>
#include <string>
#include <string_view>

namespace vrt {

// A place in the CSV file: the line (from 1) where a record starts, and a
// field of it (from 0).
struct CsvPlace {
    long long line = 0;
    std::size_t column = 0;
};

// What is parsed is handed over so that no record needs to be kept. A line
// that libcsv would split at its separators alone comes whole, for the
// handler to split with SplitPlainLine and end as a record of that many
// fields; any other record comes from libcsv a field at a time, and then its
// end, where column is its field count. Plain functions with their context:
// a large file has millions of fields.
struct CsvHandlers {
    void* context = nullptr;
    void (*onPlainLine)(void* context, std::string_view fields, char separator, long long line) = nullptr;
    void (*onField)(void* context, std::string_view field, const CsvPlace& place) = nullptr;
    void (*onRecordEnd)(void* context, const CsvPlace& end) = nullptr;
};

// Calls onField(field, column) for each field of a plain line (column from
// 0), split at each separator with the blanks and tabs around it dropped, as
// libcsv splits it; returns the field count. Here in line, so that a
// handler's work on a field is too; onField is taken by value, so that what
// it holds stays in registers.
template <typename OnField>
std::size_t SplitPlainLine(std::string_view fields, char separator, OnField onField) {
    const auto dropped = [](char c) { return c == ' ' || c == '\t'; };
    const char* at = fields.data();
    const char* const end = at + fields.size();
    for (std::size_t column = 0;; ++column) {
        const char* start = at;
        if (end - at > 1 && at[1] == separator && at[0] != separator && !dropped(at[0])) {
            // One byte, as a cell's field is, taken the short way.
            onField(std::string_view(at, 1), column);
            at += 2;
            continue;
        }
        while (at != end && *at != separator) ++at;
        const char* stop = at;
        while (start != stop && dropped(*start)) ++start;
        while (stop != start && dropped(stop[-1])) --stop;
        onField(std::string_view(start, static_cast<std::size_t>(stop - start)), column);
        if (at == end) return column + 1;
        ++at;
    }
}

// Whether plain lines are split by hand, or every line goes through libcsv
// (for the tests that hold the two to the same records).
enum class CsvParsing { PlainLinesByHand, AllThroughLibcsv };

// How reading stopped: at the end of the input, at malformed CSV (where,
// and why), or at a read error.
struct CsvEnd {
    CsvPlace place;
    std::string malformed;  // "" when the CSV was well formed
    int readError = 0;
};

// Reads fd to its end, or to the first malformed record. Memory that runs
// out, in libcsv or in a handler, ends it with std::bad_alloc.
CsvEnd ReadCsv(int fd, const CsvHandlers& handlers, CsvParsing parsing = CsvParsing::PlainLinesByHand);

}  // namespace vrt
