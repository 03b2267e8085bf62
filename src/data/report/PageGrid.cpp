/*
 * Draws a page's marks as SVG text appended to the caller's string. Each grid is a rectangle
 * filled with the shared pattern and one path over it for the marks. The grids refer to the
 * pattern by its id, so a document needs PageGridPattern's output once besides them.
 */
#include "data/report/PageGrid.h"

#include <charconv>

#include "storage/PageRecord.h"

namespace vrt {

namespace {

// Without a string for each number, as a large report has many.
void AppendNumber(std::string& html, int value) {
    // Room for the longest int, the 11 characters of -2147483648, so to_chars cannot fail.
    char digits[12];
    html.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

std::string PageGridPattern() {
    return std::string("<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\"><defs><pattern id=\"") +
           GridPatternId +
           "\" width=\"1\" height=\"1\" patternUnits=\"userSpaceOnUse\">"
           "<rect width=\"1\" height=\"1\" fill=\"#fff\" stroke=\"#c4c4c4\" "
           "stroke-width=\"0.1\"/></pattern></defs></svg>\n";
}

void AppendPageGrid(std::string& html, std::string_view record, int rows, int columns, const std::string& label) {
    const std::string width = std::to_string(columns), height = std::to_string(rows);
    html += "<svg class=\"grid\" viewBox=\"0 0 " + width + " " + height + "\" role=\"img\" aria-label=\"" + label +
            "\"><rect width=\"" + width + "\" height=\"" + height + "\" fill=\"url(#" + GridPatternId +
            ")\"/><path d=\"";
    for (int row = 0; row < rows; ++row) {
        // The cells lie row after row at the start of the record, which must hold at least rows
        // times columns bytes.
        const std::string_view cells = record.substr(static_cast<std::size_t>(row) * static_cast<std::size_t>(columns),
                                                     static_cast<std::size_t>(columns));
        // The body moves column on, by one over an unmarked cell or past a whole run.
        for (int column = 0; column < columns;) {
            if (static_cast<unsigned char>(cells[static_cast<std::size_t>(column)]) != MarkedCell) {
                ++column;
                continue;
            }
            const int start = column;
            while (column < columns &&
                   static_cast<unsigned char>(cells[static_cast<std::size_t>(column)]) == MarkedCell) {
                ++column;
            }
            // "M3 2h4v1h-4z": the rectangle from column 3 of row 2, four
            // cells wide.
            html += 'M';
            AppendNumber(html, start);
            html += ' ';
            AppendNumber(html, row);
            html += 'h';
            AppendNumber(html, column - start);
            html += "v1h-";
            AppendNumber(html, column - start);
            html += 'z';
        }
    }
    // A page without marks leaves the path empty and shows just the lines.
    html += "\"/></svg>";
}

}  // namespace vrt
