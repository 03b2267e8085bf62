#include "storage/ExportLines.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vrt {

namespace {

// The text with zero bytes read as blanks (the text file never holds a NUL
// byte, which word processors show as garbage) and no blanks at either end.
std::string Trimmed(std::string text) {
    text = ZerosAsBlanks(std::move(text));
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

ExportForm MakeExportForm(const DatabaseLayout& layout) {
    ExportForm form;
    form.columnCount = layout.columnCount;
    form.columnWidth = layout.columnWidth;
    form.heading.assign(static_cast<std::size_t>(layout.rowTitleWidth), ' ');
    for (int column = 1; column <= layout.columnCount; ++column) {
        // Cut to its field as on screen, so a long title from a hand-edited
        // file does not push the later columns out of line.
        const std::string& full = layout.columnTitles[static_cast<std::size_t>(column - 1)];
        const std::string title = ZerosAsBlanks(full.substr(0, static_cast<std::size_t>(std::max(layout.columnWidth, 0))));
        const int spare = layout.columnWidth - static_cast<int>(title.size());
        const std::size_t gap = static_cast<std::size_t>(spare / 2);
        form.heading.append(gap, ' ');
        form.heading += title;
        form.heading.append(gap + static_cast<std::size_t>(spare % 2), ' ');
    }
    for (const std::string& title : layout.rowTitles) {
        form.rowTitles.push_back(ZerosAsBlanks(FitField(title, layout.rowTitleWidth)));
    }
    return form;
}

void AppendRowLine(std::string& text, const ExportForm& form, const PageRecord& page, int row) {
    const std::size_t width = static_cast<std::size_t>(form.columnWidth);
    const std::size_t columns = static_cast<std::size_t>(form.columnCount);
    const char fill = row % 2 == 0 ? '.' : ' ';
    const std::string& marks = page.rowCells[static_cast<std::size_t>(row - 1)];
    const unsigned char* cells = reinterpret_cast<const unsigned char*>(marks.data());
    text += form.rowTitles[static_cast<std::size_t>(row - 1)];
    // The fill first, then every mark position. The loop runs for every cell
    // of every page and marks fall anywhere, so it looks the character up
    // rather than branching on it.
    const char shown[2] = {fill, ExportMark};
    const std::size_t start = text.size();
    text.append(columns * width, fill);
    char* mark = text.data() + start + (width - 1) / 2;
    for (std::size_t column = 0; column < columns; ++column) mark[column * width] = shown[cells[column] == MarkedCell];
}

std::string ExportNameLine(const PageRecord& page) { return Trimmed(page.name) + " - " + Trimmed(page.department); }

void AppendPageBlock(std::string& text, const ExportForm& form, const PageRecord& page, std::string_view lineEnd) {
    text += form.heading;
    text += lineEnd;
    for (int row = 1; row <= static_cast<int>(form.rowTitles.size()); ++row) {
        AppendRowLine(text, form, page, row);
        text += lineEnd;
    }
    text += ExportNameLine(page);
    text += lineEnd;
    text += lineEnd;
}

}  // namespace vrt
