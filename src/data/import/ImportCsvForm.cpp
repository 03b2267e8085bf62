/*
 * Turns the header of a csv-form file into one CsvColumn per column, then reads the fields that
 * the inline fast path in the header file passes on. ReadCsvHeader has to run first, since
 * ReadCsvText looks up each field's role in reading.columns. Both work through the shared
 * CsvFormReading, whose record collects the page of the current line. Header problems go straight
 * to the refusals, while a field's problem is held in the line's checks and reading goes on.
 */
#include "data/import/ImportCsvForm.h"

#include <map>

#include "data/CsvForm.h"
#include "data/DataText.h"
#include "data/import/ImportChecks.h"

namespace vrt {

// The header must have at least fields entries. A refused heading leaves its column Ignored, so
// one pass reports all the bad headings.
void ReadCsvHeader(CsvFormReading& reading, const DatabaseLayout& layout, const std::vector<std::string>& header,
                   std::size_t fields, Refusals& refusals, long long line) {
    // Cells are filed in layout order, which is what gives the k-th column of a shared heading the
    // k-th cell.
    std::map<std::string, std::vector<std::size_t>, std::less<>> cells;
    const std::vector<std::string> headings = CellHeaders(layout);
    for (std::size_t cell = 0; cell < headings.size(); ++cell) cells[headings[cell]].push_back(cell);
    const std::map<std::string_view, CsvRole> textRoles{
        {PageHeader, CsvRole::Page}, {NameHeader, CsvRole::Name}, {DepartmentHeader, CsvRole::Department}};
    // Counts columns by the spelling of the matched key, so "page" and "PAGE" add to one count.
    // The views point into the two maps or header, which all outlive it.
    std::map<std::string_view, std::size_t> seen;
    reading.columns.assign(fields, CsvColumn{});
    for (std::size_t column = 0; column < fields; ++column) {
        const std::string_view heading = TrimBlanks(header[column]);
        std::size_t allowed = 1;
        CsvColumn found;
        const std::vector<std::size_t>* shared = nullptr;  // the cells of this heading
        // Headings are matched as they are, or else in any letter case; one
        // heading counts as given again in any case.
        bool several = false;
        // Page, name and department are tried first; a cell is looked for only if they neither
        // matched nor were ambiguous.
        const auto text = FindInAnyCase(textRoles, heading, several);
        const auto cell = text == textRoles.end() && !several ? FindInAnyCase(cells, heading, several) : cells.end();
        const std::string_view counted = text != textRoles.end() ? text->first
                                         : cell != cells.end() ? std::string_view(cell->first)
                                                               : heading;
        const std::size_t earlier = seen[counted]++;
        if (several) {
            Refuse(refusals, line, column + 1,
                   "heading " + Quoted(heading) + " is ambiguous: headings of the layout differ from it only in letter case");
            continue;
        }
        if (text != textRoles.end()) {
            found.role = text->second;
        } else if (cell != cells.end()) {
            shared = &cell->second;
            allowed = shared->size();
            found.role = CsvRole::Cell;
        } else {
            Refuse(refusals, line, column + 1, "unknown heading " + Quoted(heading));
            continue;
        }
        // If cells 3 and 7 share a heading, its first column has earlier 0 and takes cell 3, the
        // second takes 7, and a third has earlier 2, not below allowed 2, and is refused.
        if (earlier >= allowed) {
            Refuse(refusals, line, column + 1,
                   "heading " + Quoted(heading) + " is given more often than the layout has it (" +
                       Counted(static_cast<long long>(allowed), "time") + ")");
            continue;
        }
        if (shared != nullptr) found.cell = (*shared)[earlier];
        reading.columns[column] = found;
    }
}

void ReadCsvText(CsvFormReading& reading, const RecordShape& shape, LineChecks& checks, std::string_view value,
                 std::size_t column) {
    const CsvColumn& heading = reading.columns[column];
    long long number = 0;
    switch (heading.role) {
        case CsvRole::Cell: {
            // A cell cleared in a spreadsheet comes as an empty field: no mark.
            const std::string_view mark = TrimBlanks(value);
            // Only a mark is stored. A 0 or an empty field leaves the byte as it was, so the
            // record must start blank for each page.
            if (mark == "1") {
                reading.record[heading.cell] = static_cast<char>(MarkedCell);
            } else if (!mark.empty() && mark != "0") {
                Hold(checks, column, "value " + Quoted(mark) + " is not 0 or 1");
            }
            break;
        }
        case CsvRole::Page:
            // The number is checked but not stored; an empty page field is accepted.
            if (!TrimBlanks(value).empty() && !PageNumber(value, number)) Hold(checks, column, PageNumberProblem(value));
            break;
        case CsvRole::Name:
        case CsvRole::Department: {
            const bool isName = heading.role == CsvRole::Name;
            const int width = isName ? NameWidth : DepartmentWidth;
            // As many bytes are replaced as are put in, so the record keeps its length and later
            // offsets stay right.
            if (FieldBytes(value, width, isName ? NameHeader : DepartmentHeader, checks.bytes, checks.problem)) {
                reading.record.replace(isName ? shape.nameOffset : shape.departmentOffset, checks.bytes.size(),
                                       checks.bytes);
            } else {
                Hold(checks, column, checks.problem);
            }
            break;
        }
        case CsvRole::Ignored:
            break;
    }
}

}  // namespace vrt
