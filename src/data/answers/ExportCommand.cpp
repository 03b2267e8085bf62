#include "data/answers/ExportCommand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "data/CsvForm.h"
#include "data/DataText.h"
#include "data/TextColumns.h"
#include "data/answers/CellTotals.h"
#include "storage/ExportLines.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

// Output is gathered into parts of about this size, so that a large export
// makes few writes.
constexpr std::size_t OutputPart = 1 << 20;

struct Output {
    std::ostream& out;
    std::string text;
};

void Flush(Output& output) {
    output.out.write(output.text.data(), static_cast<std::streamsize>(output.text.size()));
    output.text.clear();
}

void FlushIfFull(Output& output) {
    if (output.text.size() >= OutputPart) Flush(output);
}

int Finish(Output& output, std::ostream& err) {
    Flush(output);
    output.out.flush();
    if (!output.out) {
        err << "vrt-data: standard output: cannot be written\n";
        return ExitRefused;
    }
    return ExitSuccess;
}

bool Marked(char cell) { return static_cast<unsigned char>(cell) == MarkedCell; }

// page,name,department: the fields every line of both CSV forms begins with.
std::string PageFields(const DatabaseLayout& layout, long long n, std::string_view record, char separator) {
    std::string fields = std::to_string(n) + separator;
    AppendCsvField(fields, ShownText(NameField(layout, record)), separator);
    fields += separator;
    AppendCsvField(fields, ShownText(DepartmentField(layout, record)), separator);
    return fields;
}

// The header line of a CSV form: the page's headings, then these.
std::string HeaderLine(const std::vector<std::string>& headings, char separator) {
    std::string line = std::string(PageHeader) + separator + NameHeader + separator + DepartmentHeader;
    for (const std::string& heading : headings) {
        line += separator;
        AppendCsvField(line, heading, separator);
    }
    return line + CsvLineEnd;
}

void WriteCsv(const Database& database, Output& output, char separator) {
    const DatabaseLayout& layout = database.layout;
    std::string& text = output.text;
    text += HeaderLine(CellHeaders(layout), separator);
    PageReader reader;
    for (long long n = 1; n <= database.pageCount; ++n) {
        const std::string_view record = ReadPageRecord(database, reader, n);
        text += PageFields(layout, n, record, separator);
        // Two bytes a cell, written in place: the cells are nearly all of
        // a large export's bytes.
        for (int row = 0; row < layout.rowCount; ++row) {
            const std::string_view cells = RowCells(layout, record, row);
            const std::size_t at = text.size();
            const std::size_t count = cells.size();
            text.resize(at + 2 * count);
            // Without branches, and with the two buffers and the count kept
            // apart, so that the compiler can do many cells at once.
            char* __restrict field = text.data() + at;
            const unsigned char* __restrict cell = reinterpret_cast<const unsigned char*>(cells.data());
            for (std::size_t i = 0; i < count; ++i) {
                field[2 * i] = separator;
                field[2 * i + 1] = static_cast<char>('0' + (cell[i] == MarkedCell));
            }
        }
        text += CsvLineEnd;
        FlushIfFull(output);
    }
}

void WriteLong(const Database& database, Output& output, char separator) {
    const DatabaseLayout& layout = database.layout;
    std::string& text = output.text;
    text += HeaderLine({RowHeader, ColumnHeader}, separator);
    std::vector<std::string> rowFields;
    for (int row = 0; row < layout.rowCount; ++row) {
        rowFields.emplace_back(1, separator);
        AppendCsvField(rowFields.back(), RowTitle(layout, row), separator);
    }
    std::vector<std::string> columnFields;
    for (int column = 0; column < layout.columnCount; ++column) {
        columnFields.emplace_back(1, separator);
        AppendCsvField(columnFields.back(), ColumnTitle(layout, column), separator);
    }
    PageReader reader;
    for (long long n = 1; n <= database.pageCount; ++n) {
        const std::string_view record = ReadPageRecord(database, reader, n);
        const std::string fields = PageFields(layout, n, record, separator);
        for (int row = 0; row < layout.rowCount; ++row) {
            const std::string_view cells = RowCells(layout, record, row);
            for (std::size_t column = 0; column < cells.size(); ++column) {
                if (Marked(cells[column])) {
                    text += fields + rowFields[static_cast<std::size_t>(row)] + columnFields[column] + CsvLineEnd;
                }
            }
        }
        FlushIfFull(output);
    }
}

// The layout and the pages as one JSON object, a page to a line; the pages
// are written as they are read, so that memory does not grow with them.
void WriteJson(const Database& database, Output& output) {
    const DatabaseLayout& layout = database.layout;
    using Json = nlohmann::ordered_json;
    Json rowTitles = Json::array();
    for (int row = 0; row < layout.rowCount; ++row) rowTitles.push_back(RowTitle(layout, row));
    Json columnTitles = Json::array();
    for (int column = 0; column < layout.columnCount; ++column) columnTitles.push_back(ColumnTitle(layout, column));
    const Json head = {
        {"parameterFile", Utf8FromCp437(layout.parameterFileName)},
        {"pageFile", Utf8FromCp437(layout.pageFileName)},
        {"rows", layout.rowCount},
        {"rowTitleWidth", layout.rowTitleWidth},
        {"columns", layout.columnCount},
        {"columnWidth", layout.columnWidth},
        {"rowTitles", rowTitles},
        {"columnTitles", columnTitles},
    };
    std::string& text = output.text;
    text += '{';
    for (const auto& [key, value] : head.items()) text += Json(key).dump() + ":" + value.dump() + ",";
    text += "\"pages\":[";
    PageReader reader;
    // Each page is written as the library would dump its object, without
    // building one.
    for (long long n = 1; n <= database.pageCount; ++n) {
        const std::string_view record = ReadPageRecord(database, reader, n);
        text += n == 1 ? "\n{\"page\":" : ",\n{\"page\":";
        text += std::to_string(n);
        text += ",\"name\":";
        AppendJsonText(text, NameField(layout, record));
        text += ",\"department\":";
        AppendJsonText(text, DepartmentField(layout, record));
        text += ",\"marks\":[";
        for (int row = 0; row < layout.rowCount; ++row) {
            // "[1,0,...]": a digit and a comma for each cell, the last comma
            // becoming the bracket.
            const std::string_view cells = RowCells(layout, record, row);
            if (row > 0) text += ',';
            text += '[';
            const std::size_t start = text.size();
            text.resize(start + 2 * cells.size());
            char* at = text.data() + start;
            for (char cell : cells) {
                *at++ = Marked(cell) ? '1' : '0';
                *at++ = ',';
            }
            text.back() = ']';
        }
        text += "]}";
        FlushIfFull(output);
    }
    text += "\n]}\n";
}

// The pages as the viewer's F5 lays them out in VRT.TXT, in UTF-8 with LF
// line ends. The titles are fitted to their fields in code page 437, where
// every byte is one column, and only then converted; a converted glyph is
// one column too, so the layout stays the same.
void WriteText(const Database& database, Output& output) {
    const DatabaseLayout& layout = database.layout;
    ExportForm form = MakeExportForm(layout);
    form.heading = Utf8FromCp437(form.heading);
    for (std::string& title : form.rowTitles) title = Utf8FromCp437(title);
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    PageReader reader;
    for (long long n = 1; n <= database.pageCount; ++n) {
        const std::string_view record = ReadPageRecord(database, reader, n);
        for (int row = 0; row < layout.rowCount; ++row) {
            page.rowCells[static_cast<std::size_t>(row)].assign(RowCells(layout, record, row));
        }
        // Zero bytes become blanks here, as the name line wants them.
        page.name = Utf8FromCp437(NameField(layout, record));
        page.department = Utf8FromCp437(DepartmentField(layout, record));
        AppendPageBlock(output.text, form, page, "\n");
        FlushIfFull(output);
    }
}

}  // namespace

int ExportPages(const Database& database, ExportFormat format, std::ostream& out, std::ostream& err, char separator) {
    Output output{out, {}};
    output.text.reserve(OutputPart + (1 << 16));
    switch (format) {
        case ExportFormat::Csv: WriteCsv(database, output, separator); break;
        case ExportFormat::Long: WriteLong(database, output, separator); break;
        case ExportFormat::Json: WriteJson(database, output); break;
        case ExportFormat::Text: WriteText(database, output); break;
    }
    return Finish(output, err);
}

int ShowTotals(const Database& database, bool csv, std::ostream& out, std::ostream& err) {
    const DatabaseLayout& layout = database.layout;
    const auto rows = static_cast<std::size_t>(layout.rowCount);
    const auto columns = static_cast<std::size_t>(layout.columnCount);
    const MarkCounts totals = CountMarks(database, PageSelection{});
    // counts[row][column]; the last row and column hold the sums.
    std::vector<std::vector<long long>> counts(rows + 1, std::vector<long long>(columns + 1, 0));
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            const long long count = CountOf(totals, static_cast<int>(row) + 1, static_cast<int>(column) + 1);
            counts[row][column] = count;
            counts[row][columns] += count;
            counts[rows][column] += count;
            counts[rows][columns] += count;
        }
    }
    const std::string total = "total";
    std::vector<std::string> rowTitles;
    for (int row = 0; row < layout.rowCount; ++row) rowTitles.push_back(RowTitle(layout, row));
    rowTitles.push_back(total);
    std::vector<std::string> columnTitles;
    for (int column = 0; column < layout.columnCount; ++column) columnTitles.push_back(ColumnTitle(layout, column));
    columnTitles.push_back(total);

    Output output{out, {}};
    std::string& text = output.text;
    if (csv) {
        for (const std::string& title : columnTitles) {
            text += ',';
            AppendCsvField(text, title);
        }
        text += CsvLineEnd;
        for (std::size_t row = 0; row <= rows; ++row) {
            AppendCsvField(text, rowTitles[row]);
            for (long long count : counts[row]) text += "," + std::to_string(count);
            text += CsvLineEnd;
        }
        return Finish(output, err);
    }
    // Every column as wide as its title or its largest number, whichever is
    // wider; numbers to the right.
    std::size_t titleWidth = 0;
    for (const std::string& title : rowTitles) titleWidth = std::max(titleWidth, Width(title));
    std::vector<std::size_t> widths;
    for (std::size_t column = 0; column <= columns; ++column) {
        std::size_t width = Width(columnTitles[column]);
        for (std::size_t row = 0; row <= rows; ++row) width = std::max(width, std::to_string(counts[row][column]).size());
        widths.push_back(width);
    }
    text += Utf8FromCp437(layout.parameterFileName) + ": " + std::to_string(database.pageCount) +
            (database.pageCount == 1 ? " page\n" : " pages\n");
    Pad(text, "", titleWidth, false);
    for (std::size_t column = 0; column <= columns; ++column) {
        text += ' ';
        Pad(text, columnTitles[column], widths[column], true);
    }
    text += '\n';
    for (std::size_t row = 0; row <= rows; ++row) {
        Pad(text, rowTitles[row], titleWidth, false);
        for (std::size_t column = 0; column <= columns; ++column) {
            text += ' ';
            Pad(text, std::to_string(counts[row][column]), widths[column], true);
        }
        text += '\n';
    }
    return Finish(output, err);
}

}  // namespace vrt
