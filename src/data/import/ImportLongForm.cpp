#include "data/import/ImportLongForm.h"

#include <algorithm>

#include "data/CsvForm.h"
#include "data/DataText.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

// Writes the page held to its place; its note is kept when it has none yet.
void PutAway(LongFormReading& reading) {
    LongPage& page = reading.page;
    if (page.note.number == 0) return;
    if (!page.noted) KeepNote(reading.notes, page.note);
    page.noted = true;
    WriteImportedPage(reading.writer, page.note.index, page.record);
}

// Holds the page of number, new or read back. True when the line is the
// page's first.
bool TurnTo(LongFormReading& reading, long long number, const std::vector<std::string>& fields, long long line) {
    LongPage& page = reading.page;
    if (page.note.number == number) return false;
    PutAway(reading);
    // Every page is written now, so a new one comes after them all.
    if (number > reading.highestNumber || !FindNote(reading.notes, number, page.note)) {
        reading.highestNumber = std::max(reading.highestNumber, number);
        page.note = PageNote{number, reading.writer.pages, line, std::string(TrimBlanks(fields[1])),
                             std::string(TrimBlanks(fields[2]))};
        page.noted = false;
        page.record = reading.shape.blank;
        return true;
    }
    page.noted = true;
    ReadImportedPage(reading.writer, page.note.index, page.record);
    return false;
}

// The name or department of a line: stored with the first line of its page,
// and the same on every later one.
void ReadLongText(LongFormReading& reading, LineChecks& checks, std::string_view field, std::size_t column,
                  LongPage* page, bool first) {
    const bool isName = column == 1;
    const char* what = isName ? NameHeader : DepartmentHeader;
    const std::string_view text = TrimBlanks(field);
    if (page != nullptr && !first) {
        const std::string& earlier = isName ? page->note.name : page->note.department;
        if (text != earlier) {
            Hold(checks, column,
                 std::string(what) + " " + Quoted(text) + " differs from " + Quoted(earlier) + " on line " +
                     std::to_string(page->note.line) + ", of the same page");
        }
        return;
    }
    if (!FieldBytes(text, isName ? NameWidth : DepartmentWidth, what, checks.bytes, checks.problem)) {
        Hold(checks, column, checks.problem);
    } else if (page != nullptr) {
        page->record.replace(isName ? reading.shape.nameOffset : reading.shape.departmentOffset, checks.bytes.size(),
                             checks.bytes);
    }
}

}  // namespace

void BeginLongForm(LongFormReading& reading) {
    reading.rowTitles = RowTitleIndex(reading.layout);
    reading.columnTitles = ColumnTitleIndex(reading.layout);
}

void ReadLongLine(LongFormReading& reading, LineChecks& checks, const std::vector<std::string>& fields, long long line) {
    long long number = 0;
    LongPage* page = nullptr;
    bool first = false;
    if (PageNumber(fields[0], number)) {
        first = TurnTo(reading, number, fields, line);
        page = &reading.page;
    } else {
        Hold(checks, 0, PageNumberProblem(fields[0]));
    }
    ReadLongText(reading, checks, fields[1], 1, page, first);
    ReadLongText(reading, checks, fields[2], 2, page, first);
    const int row = Titled(reading.rowTitles, fields[3], RowHeader, checks.problem);
    if (row < 0) Hold(checks, 3, checks.problem);
    const int column = Titled(reading.columnTitles, fields[4], ColumnHeader, checks.problem);
    if (column < 0) Hold(checks, 4, checks.problem);
    if (page != nullptr && row >= 0 && column >= 0) {
        page->record[static_cast<std::size_t>(row * reading.layout.columnCount + column)] = static_cast<char>(MarkedCell);
    }
}

void EndLongForm(LongFormReading& reading) {
    PutAway(reading);
    reading.page = LongPage{};
    // Without its notes the import could not tell its pages apart.
    if (!reading.notes.result && Writing(reading.writer)) reading.writer.file.result = reading.notes.result;
}

}  // namespace vrt
