#pragma once
// The lines of the text export, VRT.TXT: for each page a heading with the
// column titles, a line per grid row with its marks, and the name line. The
// viewer's F5 writes them in code page 437 ending in CR LF; vrt-data writes
// the same lines in UTF-8 ending in LF.

#include <string>
#include <string_view>
#include <vector>

#include "storage/DatabaseLayout.h"
#include "storage/PageRecord.h"

namespace vrt {

constexpr const char* ExportLineEnd = "\r\n";
constexpr char ExportMark = 'X';

// What the blocks of all pages share, worked out once for an export.
struct ExportForm {
    int columnCount = 0;
    int columnWidth = 0;
    // The row title width in blanks, then every column's title centred in a
    // field of columnWidth characters (one blank more on the right when the
    // spare blanks are odd in number). Without its line end.
    std::string heading;
    std::vector<std::string> rowTitles;  // each in a field of rowTitleWidth
};

ExportForm MakeExportForm(const DatabaseLayout& layout);
// Grid row's title, then one cell of columnWidth characters per column,
// filled with '.' on even rows and blanks on odd ones. The mark position of
// a cell is (columnWidth - 1) / 2 from its left: the left one of the two
// middle positions when the width is even, the middle when it is odd. It
// holds 'X' for a marked cell, else the fill. Without its line end.
void AppendRowLine(std::string& text, const ExportForm& form, const PageRecord& page, int row);
// The name and the department without blanks around them, joined by " - ".
// A zero byte, as a page never written holds, counts as a blank.
std::string ExportNameLine(const PageRecord& page);
// Appends page's block: the heading, the row lines, the name line and an
// empty line, each ending in lineEnd. The texts of form and page are
// copied as they are, so they may also be UTF-8 made from the code page 437
// bytes after MakeExportForm has fitted them: each glyph is one column, so
// the layout is the same.
void AppendPageBlock(std::string& text, const ExportForm& form, const PageRecord& page,
                     std::string_view lineEnd = ExportLineEnd);

}  // namespace vrt
