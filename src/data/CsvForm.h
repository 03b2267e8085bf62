#pragma once
// The two CSV forms that export writes and import reads.
//
// csv:  page,name,department, then a column per cell headed
//       "row title/column title", row by row; 1 for a mark, 0 for none.
// long: page,name,department,row,column; a line per marked cell.
//
// Fields are separated by commas, or by the semicolons or tabs that some
// spreadsheets use. Lines end in CR LF; a field holding the separator, a
// double quote, a CR or an LF is quoted, with its double quotes doubled
// (RFC 4180).

#include <string>
#include <string_view>
#include <vector>

#include "storage/DatabaseLayout.h"

namespace vrt {

constexpr const char* CsvLineEnd = "\r\n";
constexpr const char* PageHeader = "page";
constexpr const char* NameHeader = "name";
constexpr const char* DepartmentHeader = "department";
constexpr const char* RowHeader = "row";
constexpr const char* ColumnHeader = "column";

// Every cell's heading, row 1's columns first: index row * columnCount + column.
std::vector<std::string> CellHeaders(const DatabaseLayout& layout);
void AppendCsvField(std::string& line, std::string_view field, char separator = ',');

}  // namespace vrt
