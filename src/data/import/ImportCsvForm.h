#pragma once
// Reading the csv form: a page per line, a column per cell, found by the
// header's headings.

#include <string>
#include <string_view>
#include <vector>

#include "data/CsvReader.h"
#include "data/import/ImportChecks.h"
#include "data/import/ImportPageFile.h"
#include "storage/DatabaseLayout.h"
#include "storage/PageRecord.h"

namespace vrt {

enum class CsvRole { Ignored, Page, Name, Department, Cell };

// What a column holds: for a cell, its byte in the record.
struct CsvColumn {
    CsvRole role = CsvRole::Ignored;
    std::size_t cell = 0;
};

struct CsvFormReading {
    std::vector<CsvColumn> columns;
    std::string record;  // the page of the line being read
};

// The columns by their headings (header's first fields of it); the k-th
// column of a heading that several cells share is the k-th of those cells.
// An unknown heading, or one given too often, is refused on line.
void ReadCsvHeader(CsvFormReading& reading, const DatabaseLayout& layout, const std::vector<std::string>& header,
                   std::size_t fields, Refusals& refusals, long long line);

// A field other than a cell's 0 or 1: a cell's empty field (or blanks) is
// no mark.
void ReadCsvText(CsvFormReading& reading, const RecordShape& shape, LineChecks& checks, std::string_view value,
                 std::size_t column);

// A cell's 0 or 1, as nearly all fields are, into record, here in line;
// false for any other field.
inline bool ReadCellDigit(const CsvColumn& heading, std::string_view value, char* record) {
    if (heading.role != CsvRole::Cell || value.size() != 1 || (value[0] != '0' && value[0] != '1')) return false;
    // Set without a branch on the digit, as marks fall at random.
    const int marked = value[0] - '0';
    record[heading.cell] = static_cast<char>(EmptyCell - marked * (EmptyCell - MarkedCell));
    return true;
}

// A field, into the record of its line's page.
inline void ReadCsvField(CsvFormReading& reading, const RecordShape& shape, LineChecks& checks, std::string_view value,
                         std::size_t column) {
    if (column >= reading.columns.size()) return;
    if (!ReadCellDigit(reading.columns[column], value, reading.record.data())) {
        ReadCsvText(reading, shape, checks, value, column);
    }
}

// The fields of a plain line (see SplitPlainLine), into the record of its
// page; returns their count.
inline std::size_t ReadCsvLine(CsvFormReading& reading, const RecordShape& shape, LineChecks& checks,
                               std::string_view fields, char separator) {
    // Held by value, as the compiler would load them again after each byte
    // stored.
    const CsvColumn* const columns = reading.columns.data();
    const std::size_t known = reading.columns.size();
    return SplitPlainLine(fields, separator,
                          [&reading, &shape, &checks, columns, known,
                           record = reading.record.data()](std::string_view value, std::size_t column) mutable {
                              if (column >= known || ReadCellDigit(columns[column], value, record)) return;
                              ReadCsvText(reading, shape, checks, value, column);
                              record = reading.record.data();
                          });
}

}  // namespace vrt
