#pragma once
// CSV records read through libcsv in strict mode, a chunk at a time, with
// the line each starts on. Lines may end in CR LF or LF alone; a UTF-8
// byte-order mark at the start is skipped, and so are lines that are empty
// or hold nothing but blanks and tabs.
//
// The fields are separated by commas, semicolons or tabs: by the first of
// those that the header line (the first line that is not empty or blank)
// holds outside double quotes, or by commas when it holds none.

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

// Fields are handed over one at a time as they are parsed, so that no
// record needs to be kept; at the record's end, column is its field count.
// Plain functions with their context: a large file has millions of fields.
struct CsvHandlers {
    void* context = nullptr;
    void (*onField)(void* context, std::string_view field, const CsvPlace& place) = nullptr;
    void (*onRecordEnd)(void* context, const CsvPlace& end) = nullptr;
};

// How reading stopped: at the end of the input, at malformed CSV (where,
// and why), or at a read error.
struct CsvEnd {
    CsvPlace place;
    std::string malformed;  // "" when the CSV was well formed
    int readError = 0;
};

// Reads fd to its end, or to the first malformed record. Memory that runs
// out, in libcsv or in a handler, ends it with std::bad_alloc.
CsvEnd ReadCsv(int fd, const CsvHandlers& handlers);

}  // namespace vrt
