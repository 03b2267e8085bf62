/*
 * Counts the marks of the selected pages, keeps the cells whose count lies below the minimum, and
 * writes them as aligned text, CSV or JSON. ShowGaps gathers the gaps row by row into one list,
 * and the writer for the chosen format turns that list into a whole string before it goes to out.
 * FlushedStatus then settles the exit status.
 */
#include "data/answers/GapsCommand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <vector>

#include "data/CsvForm.h"
#include "data/TextColumns.h"
#include "data/answers/CellTotals.h"

namespace vrt {

namespace {

struct Gap {
    std::string row;
    std::string column;
    long long count = 0;
};

// Goes through the gaps twice, since the widths must be known over the whole list before the first
// line can be padded. No gaps give an empty text.
std::string TextLines(const std::vector<Gap>& gaps) {
    std::size_t rowWidth = 0, columnWidth = 0, countWidth = 0;
    for (const Gap& gap : gaps) {
        rowWidth = std::max(rowWidth, Width(gap.row));
        columnWidth = std::max(columnWidth, Width(gap.column));
        countWidth = std::max(countWidth, std::to_string(gap.count).size());
    }
    std::string text;
    for (const Gap& gap : gaps) {
        Pad(text, gap.row, rowWidth, false);
        text += "  ";
        Pad(text, gap.column, columnWidth, false);
        text += "  ";
        Pad(text, std::to_string(gap.count), countWidth, true);
        text += '\n';
    }
    return text;
}

std::string CsvLines(const std::vector<Gap>& gaps) {
    // The header stands even when there are no gaps.
    std::string text = std::string(RowHeader) + "," + ColumnHeader + ",count" + CsvLineEnd;
    for (const Gap& gap : gaps) {
        AppendCsvField(text, gap.row);
        text += ",";
        AppendCsvField(text, gap.column);
        text += "," + std::to_string(gap.count) + CsvLineEnd;
    }
    return text;
}

std::string JsonText(const std::vector<Gap>& gaps, long long min, long long pages) {
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    // Every inner pair begins with a string, so the library makes an object of each gap, not an
    // array.
    for (const Gap& gap : gaps) cells.push_back({{"row", gap.row}, {"column", gap.column}, {"count", gap.count}});
    const nlohmann::ordered_json answer = {{"min", min}, {"pages", pages}, {"cells", std::move(cells)}};
    return answer.dump() + "\n";
}

}  // namespace

int ShowGaps(const Database& database, const GapsOptions& options, std::ostream& out, std::ostream& err) {
    const DatabaseLayout& layout = database.layout;
    const MarkCounts totals = CountMarks(database, SelectDepartment(options.department));
    std::vector<Gap> gaps;
    for (int row = 0; row < layout.rowCount; ++row) {
        for (int column = 0; column < layout.columnCount; ++column) {
            // CountOf takes rows and columns from 1, while the loops and the titles count from 0.
            const long long count = CountOf(totals, row + 1, column + 1);
            if (count < options.min) gaps.push_back({RowTitle(layout, row), ColumnTitle(layout, column), count});
        }
    }
    switch (options.format) {
        case ListFormat::Text: out << TextLines(gaps); break;
        case ListFormat::Csv: out << CsvLines(gaps); break;
        case ListFormat::Json: out << JsonText(gaps, options.min, totals.pageCount); break;
    }
    return FlushedStatus(out, err);
}

}  // namespace vrt
