/*
 * Turns a page's rows and texts into the flat bytes of one file record and back. A page needs its
 * shape from ZeroPage before DecodeRecord, which takes the number and widths of the rows from the
 * page it fills; EncodeRecord writes each row at whatever length it has.
 */
#include "storage/PageRecord.h"

#include <algorithm>

namespace vrt {

long long RecordLength(int rowCount, int columnCount) {
    // Widened before multiplying, so the product cannot overflow int.
    return static_cast<long long>(rowCount) * columnCount + NameWidth + DepartmentWidth;
}

PageRecord ZeroPage(int rowCount, int columnCount) {
    PageRecord page;
    page.rowCells.assign(static_cast<std::size_t>(std::max(rowCount, 0)),
                         std::string(static_cast<std::size_t>(std::max(columnCount, 0)), '\0'));
    page.name.assign(NameWidth, '\0');
    page.department.assign(DepartmentWidth, '\0');
    return page;
}

std::string FitField(const std::string& text, int width) {
    std::string field = text.substr(0, static_cast<std::size_t>(std::max(width, 0)));
    // At width 5, "AB" gains three blanks and "ABCDEFG" has already been cut to "ABCDE".
    field.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
    return field;
}

std::string ZerosAsBlanks(std::string text) {
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

std::string EncodeRecord(const PageRecord& page) {
    std::string bytes;
    for (const std::string& cells : page.rowCells) bytes += cells;
    bytes += FitField(page.name, NameWidth);
    bytes += FitField(page.department, DepartmentWidth);
    return bytes;
}

void DecodeRecord(const std::string& bytes, PageRecord& page) {
    std::size_t at = 0;
    // Takes the next width bytes; those the record lacks read as 0.
    auto take = [&](std::size_t width) {
        // After a short record at can lie past the end, where substr would throw.
        std::string field = at < bytes.size() ? bytes.substr(at, width) : std::string();
        field.resize(width, '\0');
        at += width;
        return field;
    };
    for (std::string& cells : page.rowCells) cells = take(cells.size());
    page.name = take(NameWidth);
    page.department = take(DepartmentWidth);
}

}  // namespace vrt
