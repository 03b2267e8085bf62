#pragma once
// The report's HTML: the database's name, its page count and the date of its
// page file; the heat map in the grid's shape with row and column sums and a
// legend, its cells coloured by HeatScale.h and outlined when fewer than min
// pages mark them; the list of those cells; the names behind each cell, in
// its tooltip and in a list under the map; with the pages, each page's grid.
// Styles and pictures are inline, nothing is fetched and no script runs.
// Printed, the map takes one landscape page (ReportPrint.h) and the cards
// the pages after it; the lists are for the screen.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/answers/CellTotals.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// The names a cell's tooltip shows, and its entry in the list.
constexpr std::size_t TooltipNames = 10;
constexpr std::size_t ListedNames = 30;

struct ReportData {
    const DatabaseLayout* layout = nullptr;
    long long pageCount = 0;                // every page of the file
    std::optional<std::string> department;  // as given, when the pages are those of one
    std::string asOf;                       // when the page file last changed; "" when there is none
    long long min = 1;
    MarkCounts totals;
    // The pages named in the lists, in page order, each with the name it
    // shows there (as HTML); for each cell (index as in totals) the first
    // ListedNames pages marking it, as indices into listed, from
    // cellPages[cell * ListedNames] on, cellListed[cell] of them.
    std::vector<std::string> listed;
    std::vector<std::uint32_t> cellPages;
    std::vector<std::uint8_t> cellListed;
    std::vector<std::string> cards;  // each selected page's card (AppendCard), with the pages only
};

// The pages listed for a cell.
std::span<const std::uint32_t> ListedPages(const ReportData& data, std::size_t cell);
std::string ReportHtml(const ReportData& data);
// The HTML of one page's card: its grid, its number, name and department.
void AppendCard(std::string& html, const DatabaseLayout& layout, long long n, std::string_view record);

}  // namespace vrt
