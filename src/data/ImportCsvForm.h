#pragma once
// Reading the csv form: a page per line, a column per cell, found by the
// header's headings.

#include <string>
#include <string_view>
#include <vector>

#include "data/ImportChecks.h"
#include "data/ImportPageFile.h"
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

// A field, into the record of its line's page. Nearly all fields are a
// cell's 0 or 1, which take the short way, here in line.
inline void ReadCsvField(CsvFormReading& reading, const RecordShape& shape, LineChecks& checks, std::string_view value,
                         std::size_t column) {
    if (column >= reading.columns.size()) return;
    const CsvColumn& heading = reading.columns[column];
    if (heading.role == CsvRole::Cell && value.size() == 1 && (value[0] == '0' || value[0] == '1')) {
        // Set without a branch on the digit, as marks fall at random.
        const int marked = value[0] - '0';
        reading.record[heading.cell] = static_cast<char>(EmptyCell - marked * (EmptyCell - MarkedCell));
        return;
    }
    ReadCsvText(reading, shape, checks, value, column);
}

}  // namespace vrt
