#include "data/layout/text/LayoutChecks.h"

#include <algorithm>

#include "data/DataText.h"

namespace vrt {

namespace {

// The widths setup allows, as the text gives them: row-title-width, the
// longest row title, 1 to LongestRowTitleLimit; column-width up to what the
// screen leaves beside it and the row titles' margin.
int LargestColumnWidth(int longestRowTitle) { return WidthsTogetherLimit - longestRowTitle; }

// The title without the blanks (and zero bytes) after it: what needs room.
std::string_view Kept(std::string_view bytes) {
    const std::size_t end = bytes.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
}

// "row 3 \"WEDNESDAY\"", the blanks after it dropped and control bytes
// (zero bytes too) as \xNN, for a message.
std::string NamedTitle(const char* what, int number, std::string_view bytes) {
    const std::string_view shown = bytes.substr(0, bytes.find_last_not_of(' ') + 1);
    return std::string(what) + " " + std::to_string(number) + " \"" + Utf8FromCp437(Printable(shown)) + "\"";
}

void CheckCount(int count, int largest, const char* what, std::vector<std::string>& problems) {
    const std::string limits = std::string("a database has 1 to ") + std::to_string(largest) + " " + what + "s";
    if (count < 1) problems.push_back(std::string("no ") + what + "s left; " + limits);
    if (count > largest) problems.push_back(Counted(count, what) + ": " + limits);
}

bool RowTitleWidthAllowed(int longestRowTitle) {
    return longestRowTitle >= 1 && longestRowTitle <= LongestRowTitleLimit;
}

// The widest column beside the row titles; beside a row-title-width out of
// bounds, the widest there could be.
int ColumnWidthBound(const DatabaseLayout& layout) {
    const int longest = LongestRowTitleOf(layout.rowTitleWidth);
    return LargestColumnWidth(RowTitleWidthAllowed(longest) ? longest : 1);
}

void CheckWidths(const DatabaseLayout& layout, std::vector<std::string>& problems) {
    const int longest = LongestRowTitleOf(layout.rowTitleWidth);
    if (!RowTitleWidthAllowed(longest)) {
        problems.push_back("row-title-width " + std::to_string(longest) + ": it is 1 to " +
                           std::to_string(LongestRowTitleLimit) + " (the characters of the longest row title)");
    }
    const int largest = ColumnWidthBound(layout);
    if (layout.columnWidth < 1 || layout.columnWidth > largest) {
        const std::string beside =
            RowTitleWidthAllowed(longest) ? "beside row-title-width " + std::to_string(longest) + " " : "";
        problems.push_back("column-width " + std::to_string(layout.columnWidth) + ": " + beside + "it is 1 to " +
                           std::to_string(largest) + " (row-title-width and column-width together are at most " +
                           std::to_string(WidthsTogetherLimit) + ")");
    }
}

// The room of the row titles or of the column titles, in the text's terms:
// a title fits in width less margin; width may be least to largest.
struct TitleRoom {
    const char* what;
    const char* widthName;
    int width;
    int margin;
    int least;
    int largest;
};

void CheckTitles(const std::vector<std::string>& titles, int count, const TitleRoom& room,
                 std::vector<std::string>& problems) {
    // Against a width out of bounds, said already, every title would be named.
    const bool measured = room.width >= room.least && room.width <= room.largest;
    for (int i = 0; i < count && i < static_cast<int>(titles.size()); ++i) {
        const std::string& title = titles[static_cast<std::size_t>(i)];
        const std::string named = NamedTitle(room.what, i + 1, title);
        if (std::any_of(title.begin(), title.end(),
                        [](char c) { return IsControlByte(static_cast<unsigned char>(c)); })) {
            problems.push_back(named + " holds control characters");
        }
        const int needed = static_cast<int>(Kept(title).size()) + room.margin;
        if (!measured || needed <= room.width) continue;
        const std::string needs = named + " has " + Counted(needed - room.margin, "character") + ": it needs " +
                                  room.widthName + " " + std::to_string(needed);
        problems.push_back(needed > room.largest
                               ? needs + ", more than the " + std::to_string(room.largest) + " the screen allows"
                               : needs + ", not " + std::to_string(room.width));
    }
}

}  // namespace

bool TitleBytes(std::string_view typed, std::string& bytes, std::string& problem) {
    const std::size_t end = typed.find_last_not_of(' ');
    const Cp437Conversion converted = Cp437FromUtf8(end == std::string_view::npos ? "" : typed.substr(0, end + 1));
    if (!converted.problem.empty()) {
        problem = converted.problem;
        return false;
    }
    bytes = converted.bytes;
    return true;
}

std::string TitleText(std::string_view bytes) { return Utf8FromCp437(Kept(bytes)); }

std::vector<std::string> LayoutProblems(const DatabaseLayout& layout) {
    std::vector<std::string> problems;
    CheckCount(layout.rowCount, MaxRows, "row", problems);
    CheckCount(layout.columnCount, MaxColumns, "column", problems);
    CheckWidths(layout, problems);
    CheckTitles(
        layout.rowTitles, layout.rowCount,
        {"row", "row-title-width", LongestRowTitleOf(layout.rowTitleWidth), 0, 1, LongestRowTitleLimit}, problems);
    CheckTitles(layout.columnTitles, layout.columnCount,
                {"column", "column-width", layout.columnWidth, ColumnTitleMargin, 1, ColumnWidthBound(layout)},
                problems);
    return problems;
}

}  // namespace vrt
