#pragma once
// vrt-data export and totals: the database's pages as text for spreadsheets
// and scripts.

#include <iosfwd>

#include "data/source/DataSource.h"

namespace vrt {

// text: the blocks of the viewer's VRT.TXT, in UTF-8 with LF line ends.
enum class ExportFormat { Csv, Long, Json, Text };

// Every page in the form asked for, in UTF-8; separator is the one between
// the fields of the csv and long forms. Returns the exit status.
int ExportPages(const Database& database, ExportFormat format, std::ostream& out, std::ostream& err,
                char separator = ',');
// How many pages mark each cell, with the sums of every row and column: an
// aligned table, or CSV. Returns the exit status.
int ShowTotals(const Database& database, bool csv, std::ostream& out, std::ostream& err);

}  // namespace vrt
