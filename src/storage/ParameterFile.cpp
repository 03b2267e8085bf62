#include "storage/ParameterFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>

#include "common/Numbers.h"
#include "common/ScreenSize.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"

namespace vrt {

namespace {

// Reads the next line without its line end (CR LF, or LF alone); false, with
// line untouched, when there is none.
bool ReadLine(std::istream& in, std::string& line) {
    std::string text;
    if (!std::getline(in, text)) return false;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line = std::move(text);
    return true;
}

// An integer with blanks around it; value is untouched when text is not one.
void ReadInteger(const std::string& text, int& value) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return;
    std::size_t last = text.find_last_not_of(" \t") + 1;
    if (text[first] == '+' && ++first < last && text[first] == '-') return;
    int number = 0;
    auto [end, error] = std::from_chars(text.data() + first, text.data() + last, number);
    if (error == std::errc() && end == text.data() + last) value = number;
}

// A count from the file as a list size, so that a garbage count cannot ask
// for a huge list.
std::size_t ListSize(int count, int largest) { return static_cast<std::size_t>(std::clamp(count, 0, largest)); }

// What keeps the layout from being shown, or "" when nothing does. Each
// reason follows "Cannot use NAME.VRT: " on one screen line.
std::string LayoutProblem(const DatabaseLayout& layout) {
    if (layout.rowCount < 1 || layout.rowCount > MaxRows) {
        return "it has " + std::to_string(layout.rowCount) + " rows; a database has 1 to " + std::to_string(MaxRows);
    }
    if (layout.columnCount < 1 || layout.columnCount > MaxColumns) {
        return "it has " + std::to_string(layout.columnCount) + " columns; a database has 1 to " +
               std::to_string(MaxColumns);
    }
    if (layout.rowTitleWidth < 1) return "its row title width is " + std::to_string(layout.rowTitleWidth) + "; the least is 1";
    if (layout.columnWidth < 1) return "its column width is " + std::to_string(layout.columnWidth) + "; the least is 1";
    // Otherwise not even one column fits beside the row titles.
    if (static_cast<long long>(layout.rowTitleWidth) + layout.columnWidth > ScreenColumns) {
        return "its row titles and columns are wider than the screen";
    }
    if (!IsPlainFileName(layout.pageFileName)) return "its page file name is not a plain file name";
    return "";
}

void AppendTitles(std::string& bytes, const std::vector<std::string>& titles, int count) {
    for (int i = 0; i < count; ++i) {
        std::size_t at = static_cast<std::size_t>(i);
        bytes += (at < titles.size() ? titles[at] : std::string()) + "\r\n";
    }
}

}  // namespace

std::string LoadParameterFile(DatabaseLayout& layout) {
    std::ifstream in;
    if (IsPlainFileName(layout.parameterFileName)) {
        in.open(ResolveFileName(layout.parameterFileName), std::ios::binary);
    }
    // Every read below is skipped when the file is not open, and a missing
    // line leaves its item as it was.
    ReadLine(in, layout.pageFileName);
    for (int* number : {&layout.rowCount, &layout.rowTitleWidth, &layout.columnCount, &layout.columnWidth}) {
        std::string line;
        if (ReadLine(in, line)) ReadInteger(line, *number);
    }
    layout.rowTitles.assign(ListSize(layout.rowCount, MaxRows), "");
    layout.columnTitles.assign(ListSize(layout.columnCount, MaxColumns), "");
    for (std::string& title : layout.rowTitles) ReadLine(in, title);
    for (std::string& title : layout.columnTitles) ReadLine(in, title);
    // Without a page file name nothing is used as a path; the no-data
    // screen tells the user.
    if (!in.is_open() || layout.pageFileName.empty()) return "";
    std::string problem = LayoutProblem(layout);
    if (!problem.empty()) layout.pageFileName.clear();
    return problem;
}

std::string EncodeParameterFile(const DatabaseLayout& layout) {
    std::string bytes = layout.pageFileName + "\r\n";
    for (int number : {layout.rowCount, layout.rowTitleWidth, layout.columnCount, layout.columnWidth}) {
        bytes += FormatNumber(number) + "\r\n";
    }
    AppendTitles(bytes, layout.rowTitles, layout.rowCount);
    AppendTitles(bytes, layout.columnTitles, layout.columnCount);
    return bytes;
}

FileResult WriteParameterFile(const DatabaseLayout& layout) {
    if (!IsPlainFileName(layout.parameterFileName)) return {EINVAL};
    return ReplaceFileAtomically(ResolveFileName(layout.parameterFileName), EncodeParameterFile(layout));
}

}  // namespace vrt
