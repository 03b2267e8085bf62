/*
 * Asks for a page number or a text on one screen row and turns the answer into a page, or into 0
 * when there is none to go to. A valid page number is tried first, then a search through names and
 * departments. The last text is kept in the console, so an empty answer can repeat it.
 */
#include "grid/FindPrompt.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "console/Failure.h"
#include "entry/LineEntry.h"
#include "storage/PageSearch.h"

namespace vrt {

namespace {

constexpr int FindRow = 24;
constexpr int QuestionForeground = 15;

std::string WithoutBlanksAround(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The page a text of digits names, or 0 when it names none from 1 to
// pageCount.
long long PageNamed(const std::string& text, long long pageCount) {
    // More digits than a page count has are beyond it.
    if (!IsDigits(text) || text.size() > 18) return 0;
    const long long n = std::stoll(text);
    return n >= 1 && n <= pageCount ? n : 0;
}

// The line asked for, or none when Esc cancelled it; row 24 as it was.
std::optional<std::string> AskForText(Console& console) {
    Screen& screen = console.screen;
    // Row 24 starts at cell 23 * ScreenColumns, because the cells lie row after row from index 0.
    const auto row = screen.cells.begin() + (FindRow - 1) * ScreenColumns;
    std::array<Cell, ScreenColumns> under;
    std::copy(row, row + ScreenColumns, under.begin());
    SetColour(screen, QuestionForeground, 0);
    MoveCursor(screen, FindRow, 1);
    WriteText(screen, std::string(ScreenColumns, ' '));
    MoveCursor(screen, FindRow, 1);
    WriteText(screen, FindQuestion);
    const std::optional<std::string> typed = CancellableLineEntry(console, LongestFindText);
    std::copy(under.begin(), under.end(), row);
    // The row was copied straight into the cells, without WriteText, so the version is raised here
    // to mark the change.
    ++screen.version;
    SetColour(screen, 7, 0);
    return typed;
}

}  // namespace

long long AskForPage(Console& console, const PageFile& file, long long currentPage, long long pageCount) {
    ClearNotFound(console);
    const std::optional<std::string> typed = AskForText(console);
    if (!typed) return 0;
    std::string text = WithoutBlanksAround(*typed);
    if (text.empty()) text = console.lastFind;
    if (text.empty()) return 0;
    // Stored before the search, so a text that is not found can be repeated too.
    console.lastFind = text;
    if (const long long n = PageNamed(text, pageCount); n != 0) return n;
    // A number beyond the last page also gets here: with 100 pages, "250" is looked for as text.
    if (const long long found = FindPageHolding(file, currentPage, text); found != 0) return found;
    if (IsDigits(text)) {
        ShowNotFound(console, "There is no page ", text,
                     " (1 to " + std::to_string(pageCount) + "), and no name or department holds it");
    } else {
        ShowNotFound(console, "No name or department holds \"", text, "\"");
    }
    return 0;
}

}  // namespace vrt
