/*
 * Builds the column headings of the csv form and appends single fields to a line, quoting where
 * needed; separators and line ends are left to the caller.
 */
#include "data/CsvForm.h"

#include "data/source/DataSource.h"

namespace vrt {

std::vector<std::string> CellHeaders(const DatabaseLayout& layout) {
    std::vector<std::string> headers;
    headers.reserve(static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount));
    for (int row = 0; row < layout.rowCount; ++row) {
        const std::string rowTitle = RowTitle(layout, row);
        for (int column = 0; column < layout.columnCount; ++column) {
            headers.push_back(rowTitle + "/" + ColumnTitle(layout, column));
        }
    }
    return headers;
}

void AppendCsvField(std::string& line, std::string_view field, char separator) {
    // Has no closing NUL, hence the explicit length below. With a semicolon as separator, a comma
    // alone stays unquoted.
    const char quoted[] = {separator, '"', '\r', '\n'};
    if (field.find_first_of(std::string_view(quoted, sizeof quoted)) == std::string_view::npos) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace vrt
