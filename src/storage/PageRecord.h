#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "storage/DatabaseLayout.h"

namespace vrt {

constexpr std::uint8_t MarkedCell = 2;
constexpr std::uint8_t EmptyCell = 32;

// One page: the cells of every grid row, then the name and the department.
// rowCells[0] is grid row 1; each holds columnCount bytes.
struct PageRecord {
    std::vector<std::string> rowCells;
    std::string name;        // NameWidth bytes
    std::string department;  // DepartmentWidth bytes
};

long long RecordLength(int rowCount, int columnCount);
// A page of rowCount rows of columnCount zero bytes and zero-byte texts:
// what a record read from beyond the end of the page file holds.
PageRecord ZeroPage(int rowCount, int columnCount);
// A text stored into a field: cut to the width, or filled with blanks.
std::string FitField(const std::string& text, int width);
// A text as it shows: the zero bytes that a record never written holds are
// blanks on the screen and in the text export.
std::string ZerosAsBlanks(std::string text);
// The record's bytes, fields in order with no gaps; name and department are
// fitted to their widths.
std::string EncodeRecord(const PageRecord& page);
// Fills page from a record's bytes: its rows keep their number and widths
// (shape it with ZeroPage first), name and department take their full
// widths; bytes the record lacks read as 0.
void DecodeRecord(const std::string& bytes, PageRecord& page);

}  // namespace vrt
