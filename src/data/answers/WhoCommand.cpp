/*
 * Finds the pages marked at given cells and prints them as text, CSV or JSON. ShowWho has
 * FindCells turn the row and column pairs into offsets into a page record, then tests those
 * offsets on the pages of the chosen department. Matches are gathered in memory and printed once
 * the scan is over. Places are resolved before the scan, so a refused one leaves out untouched.
 */
#include "data/answers/WhoCommand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

#include "data/CsvForm.h"
#include "data/DataText.h"
#include "data/TextColumns.h"
#include "data/answers/GridPlaces.h"
#include "data/source/PageSelection.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

struct Found {
    long long page = 0;
    std::string name;
    std::string department;
};

// Where each cell lies in a record, from the rows and columns given.
bool FindCells(const DatabaseLayout& layout, const std::vector<std::string>& places, std::vector<std::size_t>& at,
               nlohmann::ordered_json& cells, std::ostream& err) {
    // Stepping by two with i + 1 in the bound keeps places[i + 1] in range; a last row without a
    // column is passed over.
    for (std::size_t i = 0; i + 1 < places.size(); i += 2) {
        int row = 0, column = 0;
        std::string error;
        if (!FindRow(layout, places[i], row, error) || !FindColumn(layout, places[i + 1], column, error)) {
            err << "vrt-data: who: " << error << "\n";
            return false;
        }
        // Cells lie row by row from the start of the record: with 5 columns, row 2 and column 3,
        // both from 0, give 2 * 5 + 3 = 13.
        at.push_back(static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.columnCount) +
                     static_cast<std::size_t>(column));
        cells.push_back({{"row", RowTitle(layout, row)}, {"column", ColumnTitle(layout, column)}});
    }
    return true;
}

// Goes over the pages twice, since the widest number and name must be known before the first line
// is padded.
std::string TextLines(const std::vector<Found>& found) {
    std::size_t pageWidth = 0, nameWidth = 0;
    for (const Found& page : found) {
        pageWidth = std::max(pageWidth, std::to_string(page.page).size());
        nameWidth = std::max(nameWidth, Width(page.name));
    }
    std::string text;
    for (const Found& page : found) {
        Pad(text, std::to_string(page.page), pageWidth, true);
        text += "  ";
        if (page.department.empty()) {
            text += page.name;
        } else {
            // The name is padded only when a department follows, so that other lines don't end in
            // blanks.
            Pad(text, page.name, nameWidth, false);
            text += "  " + page.department;
        }
        text += '\n';
    }
    return text;
}

// The header is written even when no page matches.
std::string CsvLines(const std::vector<Found>& found) {
    std::string text = std::string(PageHeader) + "," + NameHeader + "," + DepartmentHeader + CsvLineEnd;
    for (const Found& page : found) {
        text += std::to_string(page.page) + ",";
        AppendCsvField(text, page.name);
        text += ",";
        AppendCsvField(text, page.department);
        text += CsvLineEnd;
    }
    return text;
}

std::string JsonText(const std::vector<Found>& found, nlohmann::ordered_json cells, bool any) {
    nlohmann::ordered_json pages = nlohmann::ordered_json::array();
    for (const Found& page : found)
        pages.push_back({{"page", page.page}, {"name", page.name}, {"department", page.department}});
    const nlohmann::ordered_json answer = {{"cells", std::move(cells)}, {"any", any}, {"pages", std::move(pages)}};
    return answer.dump() + "\n";
}

}  // namespace

int ShowWho(const Database& database, const WhoOptions& options, std::ostream& out, std::ostream& err) {
    const DatabaseLayout& layout = database.layout;
    std::vector<std::size_t> at;
    nlohmann::ordered_json cells = nlohmann::ordered_json::array();
    if (!FindCells(layout, options.places, at, cells, err)) return ExitRefused;

    std::vector<Found> found;
    ForEachSelectedPage(database, SelectDepartment(options.department), [&](long long n, std::string_view record) {
        // A plain char may be signed, so the cast makes the comparison see the byte as 0 to 255.
        const auto marked = [&](std::size_t cell) { return static_cast<unsigned char>(record[cell]) == MarkedCell; };
        // With no cells, all_of holds for every page and any_of for none.
        const bool chosen =
            options.any ? std::any_of(at.begin(), at.end(), marked) : std::all_of(at.begin(), at.end(), marked);
        if (chosen)
            found.push_back({n, ShownText(NameField(layout, record)), ShownText(DepartmentField(layout, record))});
    });

    switch (options.format) {
        case ListFormat::Text: out << TextLines(found); break;
        case ListFormat::Csv: out << CsvLines(found); break;
        case ListFormat::Json: out << JsonText(found, std::move(cells), options.any); break;
    }
    return FlushedStatus(out, err);
}

}  // namespace vrt
