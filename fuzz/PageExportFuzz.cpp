// A page file of any length read record by record and exported as text, in
// a layout the parameter file loader accepts. The input is:
//   4 bytes   the sizes: rows 1 + b0 % 17, columns 1 + b1 % 100, row title
//             width 1 + b2 % 79, column width 1 + b3 % (80 - row title width)
//   2 bytes   n, little-endian, then n bytes of titles split at line feeds:
//             the row titles first, then the column titles (missing ones empty)
//   the rest  the page file

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "common/ScreenSize.h"
#include "storage/ExportLines.h"
#include "storage/PageFile.h"

namespace vrt {
namespace {

constexpr const char* FileName = "FUZZ.@#@";

DatabaseLayout ReadLayout(fuzz::InputReader& input) {
    DatabaseLayout layout;
    layout.pageFileName = FileName;
    layout.rowCount = 1 + input.Byte() % MaxRows;
    layout.columnCount = 1 + input.Byte() % MaxColumns;
    layout.rowTitleWidth = 1 + input.Byte() % (ScreenColumns - 1);
    layout.columnWidth = 1 + input.Byte() % (ScreenColumns - layout.rowTitleWidth);
    std::size_t titleBytes = input.Byte();
    titleBytes |= static_cast<std::size_t>(input.Byte()) << 8;
    std::string_view titles = input.Take(titleBytes);
    auto nextTitle = [&] {
        const std::string title(titles.substr(0, titles.find('\n')));
        titles.remove_prefix(std::min(titles.size(), title.size() + 1));
        return title;
    };
    for (int row = 0; row < layout.rowCount; ++row) layout.rowTitles.push_back(nextTitle());
    for (int column = 0; column < layout.columnCount; ++column) layout.columnTitles.push_back(nextTitle());
    return layout;
}

// The file's pages, counted as the file length over the record length
// rounded half to even, but never fewer than one: worked out in integers
// here, apart from the floating-point way the program takes.
long long ExpectedPageCount(long long length, long long recordLength) {
    long long pages = length / recordLength;
    const long long twiceRest = 2 * (length % recordLength);
    if (twiceRest > recordLength || (twiceRest == recordLength && pages % 2 == 1)) ++pages;
    return std::max(pages, 1LL);
}

// The text with zero bytes as blanks and no blanks at either end.
std::string Trimmed(std::string text) {
    for (char& c : text) c = c == '\0' ? ' ' : c;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Reads the export from the front, line by line, each of the length it must have.
struct ExportReader {
    std::string_view rest;

    std::string_view Line(std::size_t length) {
        FUZZ_CHECK(rest.size() >= length + 2);
        FUZZ_CHECK(rest.substr(length, 2) == ExportLineEnd);
        const std::string_view line = rest.substr(0, length);
        rest.remove_prefix(length + 2);
        return line;
    }
};

bool AllOf(std::string_view text, char c) { return text.find_first_not_of(c) == std::string_view::npos; }

// A title field: the title cut to the width, filled up with blanks.
bool IsTitleField(std::string_view field, const std::string& title) {
    const std::size_t shown = std::min(title.size(), field.size());
    return field.substr(0, shown) == std::string_view(title).substr(0, shown) && AllOf(field.substr(shown), ' ');
}

void CheckHeading(std::string_view heading, const DatabaseLayout& layout) {
    const auto titleWidth = static_cast<std::size_t>(layout.rowTitleWidth);
    const auto width = static_cast<std::size_t>(layout.columnWidth);
    FUZZ_CHECK(AllOf(heading.substr(0, titleWidth), ' '));
    for (std::size_t column = 0; column < layout.columnTitles.size(); ++column) {
        const std::string_view field = heading.substr(titleWidth + column * width, width);
        const std::string_view title = std::string_view(layout.columnTitles[column]).substr(0, width);
        // Centred: the spare blanks split evenly, an odd one on the right.
        const std::size_t left = (width - title.size()) / 2;
        FUZZ_CHECK(AllOf(field.substr(0, left), ' '));
        FUZZ_CHECK(field.substr(left, title.size()) == title);
        FUZZ_CHECK(AllOf(field.substr(left + title.size()), ' '));
    }
}

void CheckRowLine(std::string_view line, const DatabaseLayout& layout, const PageRecord& page, int row) {
    const auto titleWidth = static_cast<std::size_t>(layout.rowTitleWidth);
    const auto width = static_cast<std::size_t>(layout.columnWidth);
    const std::string& cells = page.rowCells[static_cast<std::size_t>(row - 1)];
    FUZZ_CHECK(IsTitleField(line.substr(0, titleWidth), layout.rowTitles[static_cast<std::size_t>(row - 1)]));
    const char fill = row % 2 == 0 ? '.' : ' ';
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const std::string_view cell = line.substr(titleWidth + column * width, width);
        const std::size_t markAt = (width - 1) / 2;
        const char mark = static_cast<unsigned char>(cells[column]) == MarkedCell ? ExportMark : fill;
        FUZZ_CHECK(AllOf(cell.substr(0, markAt), fill));
        FUZZ_CHECK(cell[markAt] == mark);
        FUZZ_CHECK(AllOf(cell.substr(markAt + 1), fill));
    }
}

}  // namespace
}  // namespace vrt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vrt;
    fuzz::EnterPrivateDirectory();
    fuzz::InputReader input(data, size);
    const DatabaseLayout layout = ReadLayout(input);
    const std::string_view fileBytes = input.rest;
    fuzz::WriteWholeFile(FileName, fileBytes);

    PageFile file;
    FUZZ_CHECK(OpenPageFile(file, FileName, layout.rowCount, layout.columnCount));
    const long long recordLength = RecordLength(layout.rowCount, layout.columnCount);
    const long long length = FileLength(file);
    FUZZ_CHECK(length == static_cast<long long>(fileBytes.size()));
    const long long pageCount = PageCount(length, recordLength);
    FUZZ_CHECK(pageCount == ExpectedPageCount(length, recordLength));

    // Every page is read as the export reads it, into one text, as the
    // export's chunks are built.
    const ExportForm form = MakeExportForm(layout);
    std::vector<PageRecord> pages;
    std::string text;
    for (long long n = 1; n <= pageCount; ++n) {
        PageRecord page;
        const bool whole = ReadRecord(file, n, page);
        const auto offset = static_cast<std::size_t>((n - 1) * recordLength);
        FUZZ_CHECK(whole == (offset + static_cast<std::size_t>(recordLength) <= fileBytes.size()));
        // The record holds the file's bytes, and zero bytes where the file ends.
        std::string expected(fileBytes.substr(std::min(offset, fileBytes.size()), static_cast<std::size_t>(recordLength)));
        expected.resize(static_cast<std::size_t>(recordLength), '\0');
        FUZZ_CHECK(page.rowCells.size() == static_cast<std::size_t>(layout.rowCount));
        FUZZ_CHECK(EncodeRecord(page) == expected);
        AppendPageBlock(text, form, page);
        pages.push_back(std::move(page));
    }
    ClosePageFile(file);

    // Each block: the heading, a line per row, the name line and an empty
    // line, every grid line exactly as wide as the grid.
    const auto lineLength = static_cast<std::size_t>(layout.rowTitleWidth + layout.columnCount * layout.columnWidth);
    ExportReader reader{text};
    // Titles are written with their zero bytes as blanks.
    DatabaseLayout shown = layout;
    for (auto* titles : {&shown.rowTitles, &shown.columnTitles}) {
        for (std::string& title : *titles) std::replace(title.begin(), title.end(), '\0', ' ');
    }
    for (const PageRecord& page : pages) {
        CheckHeading(reader.Line(lineLength), shown);
        for (int row = 1; row <= layout.rowCount; ++row) CheckRowLine(reader.Line(lineLength), shown, page, row);
        const std::string nameLine = Trimmed(page.name) + " - " + Trimmed(page.department);
        FUZZ_CHECK(reader.Line(nameLine.size()) == nameLine);
        FUZZ_CHECK(reader.Line(0).empty());
    }
    FUZZ_CHECK(reader.rest.empty());
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    return 0;
}
