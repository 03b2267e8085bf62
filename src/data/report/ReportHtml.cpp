/*
 * Builds one HTML page as a single string from counts and names gathered beforehand. ReportHtml
 * first makes the titles, in plain text and in HTML, then measures them and the sums into a
 * MapShape, from which Style works out the print sizes. Map, legend, lists and cards are then
 * appended in the order they appear on the page. The helpers keep no state between calls; they
 * extend the string they are handed. The map and the list of names meet in CellId, for link and
 * target, and in ListedPages, which gives both the same names.
 */
#include "data/report/ReportHtml.h"

#include <algorithm>
#include <cstdio>

#include "data/DataText.h"
#include "data/TextColumns.h"
#include "data/report/HeatScale.h"
#include "data/report/HtmlText.h"
#include "data/report/PageGrid.h"
#include "data/report/ReportPrint.h"
#include "data/source/DataSource.h"

namespace vrt {

namespace {

// Heads the column of row sums and the row of column sums, so ShapeOf counts its width among the
// row titles.
constexpr const char* Total = "total";
// Titles longer than this may be cut on the screen.
constexpr std::size_t LongTitle = 16;

// The styles for the screen; the print's and the steps' are worked out.
constexpr const char* ScreenStyle =
    R"(* { box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 16px; font: 13px/1.35 "DejaVu Sans", "Liberation Sans", Arial, sans-serif;
  color: #111; background: #fff; }
h1 { font-size: 20px; margin: 0 0 2px; }
h2 { font-size: 16px; margin: 24px 0 6px; }
h3 { font-size: 13px; margin: 12px 0 4px; }
.facts { margin: 0 0 12px; color: #444; }
table.map { border-collapse: collapse; font-variant-numeric: tabular-nums; }
.map th, .map td { border: 1px solid #b4b4b4; padding: 0 4px; height: 26px;
  white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.map td { min-width: 34px; text-align: center; }
.map thead th { text-align: center; vertical-align: bottom; }
.map tbody th, .map tfoot th { text-align: left; }
.map th span { display: inline-block; max-width: 16em; overflow: hidden; text-overflow: ellipsis;
  vertical-align: bottom; }
.map.upright thead th:not(.sum) span { writing-mode: vertical-rl; transform: rotate(180deg);
  max-width: none; max-height: 12em; }
.map .sum { background: #ececec; font-weight: bold; text-align: center; }
.map td a { color: inherit; text-decoration: none; display: block; }
.map td.thin { outline: 2px solid #d7301f; outline-offset: -2px; }
.legend { margin: 8px 0 0; display: flex; flex-wrap: wrap; gap: 4px 14px; align-items: center; }
.legend span { display: inline-flex; align-items: center; gap: 5px; }
.legend i { display: inline-block; width: 18px; height: 14px; border: 1px solid #b4b4b4; }
.legend i.thin { outline: 2px solid #d7301f; outline-offset: -2px; }
table.thin { border-collapse: collapse; }
table.thin th, table.thin td { border: 1px solid #ccc; padding: 1px 8px; text-align: left; }
table.thin td.count { text-align: right; }
#names dt { font-weight: bold; margin-top: 4px; }
#names dd { margin: 0 0 0 18px; }
.pages-list { display: flex; flex-wrap: wrap; gap: 10px; }
.cards { display: contents; }
.card { margin: 0; padding: 4px; border: 1px solid #ccc; }
.card svg.grid { display: block; }
.card path { fill: #253494; }
.card figcaption { font-size: 11px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.card figcaption b { margin-right: 5px; }
svg.defs { position: absolute; }
)";

// The print's rules that do not depend on the grid's shape.
constexpr const char* PrintStyle = R"(body { margin: 0; font-size: 8pt; }
.screen-only { display: none; }
h1 { font-size: 14pt; }
.facts { font-size: 8pt; margin-bottom: 3mm; }
table.map { table-layout: fixed; width: 100%; }
.map th, .map td { padding: 0 0.4mm; line-height: 1; min-width: 0; }
.map th span { max-width: 100%; line-height: 1.15; }
.map td.thin { outline-width: 0.4mm; outline-offset: -0.4mm; }
.legend { font-size: 7pt; margin-top: 2mm; }
.legend i { width: 5mm; height: 3.5mm; }
.cards { break-before: page; display: grid; }
.card { width: auto; padding: 1mm; overflow: hidden; }
.card figcaption { font-size: 7pt; }
)";

// Two decimals are kept, so 4.8 with "px" gives "4.80px". snprintf cuts a longer text at 31
// characters instead of writing past the buffer.
std::string Length(double value, const char* unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

std::string Mm(double value) { return Length(value, "mm"); }
std::string Pt(double value) { return Length(value, "pt"); }

// Zero gives 1, so a grid without marks still yields a width of one digit, and PrintedMap, which
// divides by these widths, never divides by zero.
int Digits(long long number) { return static_cast<int>(std::to_string(number).size()); }

std::string Pages(long long count) { return Counted(count, "page"); }

// The plain titles are for measuring and the HTML ones for output: an escaped character takes more
// characters in the markup than on the page. Both pairs of vectors run parallel, indexed by row or
// column from 0.
struct Titles {
    std::vector<std::string> rows;
    std::vector<std::string> columns;
    std::vector<std::string> rowsHtml;
    std::vector<std::string> columnsHtml;
};

Titles ShownTitles(const DatabaseLayout& layout) {
    Titles titles;
    for (int row = 0; row < layout.rowCount; ++row) titles.rows.push_back(RowTitle(layout, row));
    for (int column = 0; column < layout.columnCount; ++column) titles.columns.push_back(ColumnTitle(layout, column));
    for (const std::string& title : titles.rows) titles.rowsHtml.push_back(Html(title));
    for (const std::string& title : titles.columns) titles.columnsHtml.push_back(Html(title));
    return titles;
}

// Measures what PrintedMap needs to fit the map on paper. Counts of 60 and 50 in one row and 70
// and 20 in the next give two digits for a cell (70), three for a column sum (130) and three for
// the total (200).
MapShape ShapeOf(const ReportData& data, const Titles& titles) {
    MapShape shape;
    shape.rows = data.layout->rowCount;
    shape.columns = data.layout->columnCount;
    shape.rowTitleChars = static_cast<int>(Width(Total));
    for (const std::string& title : titles.rows)
        shape.rowTitleChars = std::max(shape.rowTitleChars, static_cast<int>(Width(title)));
    for (const std::string& title : titles.columns) {
        shape.columnTitleChars = std::max(shape.columnTitleChars, static_cast<int>(Width(title)));
    }
    long long sum = 0, widestColumn = 0;
    for (int column = 0; column < shape.columns; ++column) {
        long long columnSum = 0;
        // The loops count from 0, but CountOf takes rows and columns from 1, here and in the other
        // walks over the grid.
        for (int row = 0; row < shape.rows; ++row) columnSum += CountOf(data.totals, row + 1, column + 1);
        widestColumn = std::max(widestColumn, columnSum);
        sum += columnSum;
    }
    shape.countDigits = Digits(data.totals.largest);
    shape.columnSumDigits = Digits(widestColumn);
    shape.sumDigits = Digits(sum);
    return shape;
}

// Joins the fixed styles with those that depend on the data. The order matters: the print rules
// follow the screen's because a media query adds no weight to a selector, and between equal
// selectors the later one wins.
std::string Style(const ReportData& data, const MapShape& shape) {
    std::string css = ScreenStyle;
    // One class for each step, h0 upwards; the map's cells and the legend's swatches both use
    // them, so their colours cannot differ. Dark steps get white text to stay readable.
    for (int step = 0; step < HeatSteps; ++step) {
        css += ".h" + std::to_string(step) + " { background: " + CssColour(HeatColour(step)) +
               "; color: " + (DarkStep(step) ? "#fff" : "#111") + "; }\n";
    }
    const DatabaseLayout& layout = *data.layout;
    if (!data.cards.empty()) {
        // Square cells of at most 8 pixels, shrunk so that a grid stays within 480 by 200. With
        // 100 columns and 20 rows the smallest of 8, 4.8 and 10 is 4.8, which makes the grid 480
        // by 96 pixels.
        const double cell = std::min({8.0, 480.0 / layout.columnCount, 200.0 / layout.rowCount});
        // A card is at least 150 pixels wide inside, to leave a narrow grid's caption some room.
        // The 10 added is the card's padding of 4 and border of 1 on both sides, which box-sizing
        // counts as part of the width.
        css += ".card svg.grid { width: " + Length(cell * layout.columnCount, "px") +
               "; height: " + Length(cell * layout.rowCount, "px") +
               "; }\n.card { width: " + Length(std::max(cell * layout.columnCount, 150.0) + 10, "px") + "; }\n";
    }
    const MapPrint map = PrintedMap(shape);
    const CardSheet cards = PrintedCards(layout.rowCount, layout.columnCount);
    // The media block opened here stays open through the rules below and is closed by the second
    // brace after the printed grid's size. A print rule added later has to go before that brace.
    css += "@page { size: landscape; margin: " + Mm(PrintMargin) + "; }\n@media print {\n" + PrintStyle;
    css += ".map col.titles { width: " + Mm(map.titleWidth) + "; }\n";
    css += ".map col.sums { width: " + Mm(map.sumWidth) + "; }\n";
    // Sets the title font for heads and cells alike; the next rule has the same weight for td and
    // must come after it, or the counts would print in the title font.
    css += ".map th, .map td { height: " + Mm(map.rowHeight) + "; font-size: " + Pt(map.titleFont) + "; }\n";
    css += ".map td { font-size: " + Pt(map.cellFont) + "; }\n";
    css += ".map tfoot td { font-size: " + Pt(map.sumFont) + "; }\n";
    // The last sum cell of a row is the row's sum or, in the foot, the grand total. This selector
    // outweighs the foot's rule above, so the grand total gets the font of its own column, not
    // that of the column sums.
    css += ".map td.sum:last-child { font-size: " + Pt(map.totalFont) + "; }\n";
    css += ".map thead th { height: " + Mm(map.headHeight) + "; font-size: " + Pt(map.headFont) + "; }\n";
    css += ".map thead th.sum { font-size: " + Pt(map.titleFont) + "; }\n";
    // Print can need upright titles where the screen does not. Titles of four characters stay
    // level on the screen, but at 8 points they take about 10.3 mm and are turned when the printed
    // cell is narrower. The class on the table therefore cannot decide this.
    if (map.upright) {
        css += ".map thead th:not(.sum) span { writing-mode: vertical-rl; transform: rotate(180deg); max-height: " +
               Mm(map.headHeight - 1) + "; }\n";
    }
    css += ".cards { grid-template-columns: repeat(" + std::to_string(cards.across) + ", " + Mm(cards.cardWidth) +
           "); grid-auto-rows: " + Mm(cards.cardHeight) + "; gap: " + Mm(cards.gap) + "; }\n";
    // Overrides the pixel size set for the screen, so that the grid has the size from which the
    // card's width and height were worked out.
    css += ".card svg.grid { width: " + Mm(cards.cell * layout.columnCount) +
           "; height: " + Mm(cards.cell * layout.rowCount) + "; }\n}\n";
    return css;
}

// Row by row, from 0: with 10 columns, row 2 and column 3 give 23. ReportData's cellListed and
// cellPages must be filled in this same order. The casts come before the product, so it is not
// computed in int.
std::size_t CellIndex(const DatabaseLayout& layout, int row, int column) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(layout.columnCount) +
           static_cast<std::size_t>(column);
}

// Counted from 1, so row 2 and column 3 give "c3-4". The dash keeps row 1, column 12 apart from
// row 11, column 2. The map's links and the entries in AppendNames both take their name from here.
std::string CellId(int row, int column) { return "c" + std::to_string(row + 1) + "-" + std::to_string(column + 1); }

// "and 12 more", after the names a list shows.
std::string More(long long count, std::size_t shown) {
    // An empty result means that nothing was left out; callers test for it before they write a
    // separator.
    return count > static_cast<long long>(shown)
               ? "and " + std::to_string(count - static_cast<long long>(shown)) + " more"
               : std::string();
}

// Writes the title attribute into a tag that the caller has left open. The place and the listed
// names go in unescaped, so they must already be HTML that can stand between double quotes.
void AppendTooltip(std::string& html, const ReportData& data, const std::string& place, int row, int column) {
    const long long count = CountOf(data.totals, row + 1, column + 1);
    html += " title=\"" + place + ": " + Pages(count);
    const std::span<const std::uint32_t> pages = ListedPages(data, CellIndex(*data.layout, row, column));
    const std::size_t shown = std::min(pages.size(), TooltipNames);
    for (std::size_t i = 0; i < shown; ++i) {
        // The character reference for a line feed, which puts each name on a line of its own in
        // the tooltip.
        html += "&#10;";
        html += data.listed[pages[i]];
    }
    // The rest is taken from the full count, not from the stored names: with 45 pages, of which 30
    // are stored and 10 shown, it says "and 35 more".
    if (!More(count, shown).empty()) html += "&#10;" + More(count, shown);
    html += "\"";
}

// A row's or a column's title; one that the map may show cut is whole in
// its tooltip.
void AppendHead(std::string& html, const char* scope, const std::string& title, const std::string& titleHtml) {
    html += std::string("<th scope=\"") + scope + "\"";
    // The plain title is measured, but its HTML form is written. A title of exactly 16 gets no
    // tooltip.
    if (Width(title) > LongTitle) html += " title=\"" + titleHtml + "\"";
    html += "><span>" + titleHtml + "</span></th>";
}

void AppendMap(std::string& html, const ReportData& data, const Titles& titles, const MapShape& shape) {
    const DatabaseLayout& layout = *data.layout;
    const long long most = data.totals.largest;
    // The fixed table layout in print takes its widths from these col elements: the first and last
    // have a width in the styles, and the grid's columns share what is left evenly.
    html += std::string("<table class=\"map") + (UprightHeads(shape.columnTitleChars) ? " upright" : "") +
            "\">\n<colgroup><col class=\"titles\"><col span=\"" + std::to_string(layout.columnCount) +
            "\"><col class=\"sums\"></colgroup>\n<thead><tr><td></td>";
    for (std::size_t column = 0; column < titles.columns.size(); ++column) {
        AppendHead(html, "col", titles.columns[column], titles.columnsHtml[column]);
    }
    html += "<th scope=\"col\" class=\"sum\"><span>" + std::string(Total) + "</span></th></tr></thead>\n<tbody>\n";
    // The column sums are gathered while the rows are written, because the foot that shows them
    // comes last; one walk over the counts serves rows, columns and total.
    std::vector<long long> columnSums(static_cast<std::size_t>(layout.columnCount), 0);
    long long sum = 0;
    for (int row = 0; row < layout.rowCount; ++row) {
        const std::string rowTitle = titles.rowsHtml[static_cast<std::size_t>(row)];
        html += "<tr>";
        AppendHead(html, "row", titles.rows[static_cast<std::size_t>(row)], rowTitle);
        long long rowSum = 0;
        for (int column = 0; column < layout.columnCount; ++column) {
            const long long count = CountOf(data.totals, row + 1, column + 1);
            rowSum += count;
            columnSums[static_cast<std::size_t>(column)] += count;
            // The td tag stays open for the tooltip and is closed with the count below. The
            // outline's test is strict: with a min of 3, a count of 2 is outlined and 3 is not.
            html += "<td class=\"h" + std::to_string(HeatStep(count, most)) + (count < data.min ? " thin\"" : "\"");
            AppendTooltip(html, data, rowTitle + " " + titles.columnsHtml[static_cast<std::size_t>(column)], row,
                          column);
            // A cell without pages gets no link, since AppendNames writes no entry for it that the
            // link could lead to.
            html += count > 0 ? "><a href=\"#" + CellId(row, column) + "\">" + std::to_string(count) + "</a></td>"
                              : ">0</td>";
        }
        sum += rowSum;
        html += "<td class=\"sum\">" + std::to_string(rowSum) + "</td></tr>\n";
    }
    html += "</tbody>\n<tfoot><tr><th scope=\"row\"><span>" + std::string(Total) + "</span></th>";
    for (long long columnSum : columnSums) html += "<td class=\"sum\">" + std::to_string(columnSum) + "</td>";
    html += "<td class=\"sum\">" + std::to_string(sum) + "</td></tr></tfoot>\n</table>\n";
}

// Each step's swatch with the counts it stands for, and the outline's.
void AppendLegend(std::string& html, const ReportData& data) {
    const long long most = data.totals.largest;
    html += "<div class=\"legend\"><span>Pages marking a cell:</span><span><i class=\"h0\"></i>0</span>";
    long long first = 1;
    // Walks the counts and writes a swatch at the last count of each run with the same step. If
    // counts 1 to 5 had the steps 1, 1, 2, 3, 3, the legend would show 1–2, 3 and 4–5. Steps that
    // no count reaches get no swatch, and when the largest count is 0 the loop writes nothing.
    for (long long count = 1; count <= most; ++count) {
        const int step = HeatStep(count, most);
        // The next count is looked at only below the largest, so the last run is always written.
        if (count < most && HeatStep(count + 1, most) == step) continue;
        html += "<span><i class=\"h" + std::to_string(step) + "\"></i>" +
                (first == count ? std::to_string(count) : std::to_string(first) + "&ndash;" + std::to_string(count)) +
                "</span>";
        first = count + 1;
    }
    html += "<span><i class=\"thin\"></i>fewer than " + Pages(data.min) + "</span></div>\n";
}

void AppendThinCells(std::string& html, const ReportData& data, const Titles& titles) {
    const DatabaseLayout& layout = *data.layout;
    // The table rows are collected apart because the heading before them states how many there
    // are.
    std::string rows;
    long long thin = 0;
    for (int row = 0; row < layout.rowCount; ++row) {
        for (int column = 0; column < layout.columnCount; ++column) {
            const long long count = CountOf(data.totals, row + 1, column + 1);
            // The same limit as the map's outline, so this list and the outlined cells agree; a
            // change to one test must be made in the other.
            if (count >= data.min) continue;
            ++thin;
            rows += "<tr><td>" + titles.rowsHtml[static_cast<std::size_t>(row)] + "</td><td>" +
                    titles.columnsHtml[static_cast<std::size_t>(column)] + "</td><td class=\"count\">" +
                    std::to_string(count) + "</td></tr>\n";
        }
    }
    html += "<section id=\"thin\" class=\"screen-only\">\n<h2>Cells marked by fewer than " + Pages(data.min) + ": " +
            std::to_string(thin) + "</h2>\n";
    html += thin == 0
                ? "<p>None.</p>\n"
                : "<table class=\"thin\">\n<tr><th>row</th><th>column</th><th>pages</th></tr>\n" + rows + "</table>\n";
    html += "</section>\n";
}

void AppendNames(std::string& html, const ReportData& data, const Titles& titles) {
    const DatabaseLayout& layout = *data.layout;
    html += "<section id=\"names\" class=\"screen-only\">\n<h2>Who marks each cell</h2>\n";
    bool any = false;
    for (int row = 0; row < layout.rowCount; ++row) {
        bool marked = false;
        for (int column = 0; column < layout.columnCount; ++column) {
            const long long count = CountOf(data.totals, row + 1, column + 1);
            if (count == 0) continue;
            // A row's heading and list are opened at its first marked cell, so a row without marks
            // leaves nothing behind; the closing tag below depends on the same flag.
            if (!marked) html += "<h3>" + titles.rowsHtml[static_cast<std::size_t>(row)] + "</h3>\n<dl>\n";
            marked = true;
            html += "<dt id=\"" + CellId(row, column) + "\">" + titles.columnsHtml[static_cast<std::size_t>(column)] +
                    " (" + std::to_string(count) + ")</dt><dd>";
            const std::span<const std::uint32_t> pages = ListedPages(data, CellIndex(layout, row, column));
            for (std::size_t i = 0; i < pages.size(); ++i) {
                if (i > 0) html += "; ";
                html += data.listed[pages[i]];
            }
            // At most ListedNames names are stored for a cell, while count covers all its pages:
            // 45 pages end in "and 15 more".
            if (!More(count, pages.size()).empty()) html += "; " + More(count, pages.size());
            html += "</dd>\n";
        }
        if (marked) html += "</dl>\n";
        any = any || marked;
    }
    if (!any) html += "<p>No page marks a cell.</p>\n";
    html += "</section>\n";
}

// Needs at least one card: the first one opens the group that the end closes, and without it the
// closing tags would not match. ReportHtml skips the section when there are none.
void AppendCards(std::string& html, const ReportData& data) {
    const CardSheet sheet = PrintedCards(data.layout->rowCount, data.layout->columnCount);
    // For a grid of 10 by 10 a card is 48 by 36 mm, so 5 across and 4 down make 20 to a sheet. The
    // lower bound of 1 keeps the remainder below from dividing by zero.
    const std::size_t perSheet = static_cast<std::size_t>(std::max(1, CardsPerSheet(sheet)));
    html += "<section id=\"pages\">\n<h2 class=\"screen-only\">The pages</h2>\n" + PageGridPattern() +
            "<div class=\"pages-list\">\n";
    for (std::size_t i = 0; i < data.cards.size(); ++i) {
        // Each group starts a new printed page; on the screen the groups vanish from the layout
        // and the cards flow as one list. With 20 to a sheet, 45 cards open groups at 0, 20 and
        // 40.
        if (i % perSheet == 0) html += i == 0 ? "<div class=\"cards\">\n" : "</div>\n<div class=\"cards\">\n";
        html += data.cards[i];
    }
    html += "</div>\n</div>\n</section>\n";
}

// A little more than the report takes, so that it is built without copies:
// the styles, the markup of each cell and the names in its tooltip and its
// entry, and the cards.
std::size_t SizeAbout(const ReportData& data) {
    // Only a reservation, so a wrong guess costs time or memory and never changes the output. A
    // name among the first 10 counts twice, for tooltip and list, and 6 allows for its separator:
    // 12 names of 20 characters add 572.
    std::size_t size = 8192;
    for (std::size_t cell = 0; cell < data.cellListed.size(); ++cell) {
        const std::span<const std::uint32_t> pages = ListedPages(data, cell);
        size += 300;
        for (std::size_t i = 0; i < pages.size(); ++i)
            size += (i < TooltipNames ? 2 : 1) * (data.listed[pages[i]].size() + 6);
    }
    for (const std::string& card : data.cards) size += card.size();
    return size;
}

}  // namespace

// Each cell owns a fixed stretch of ListedNames places, so cell 23 starts at 690. Nothing is
// checked here: cell must be in range and its number listed at most ListedNames, or the view runs
// into the next cell. The view is valid as long as data.cellPages is left unchanged.
std::span<const std::uint32_t> ListedPages(const ReportData& data, std::size_t cell) {
    return std::span<const std::uint32_t>(data.cellPages).subspan(cell * ListedNames, data.cellListed[cell]);
}

// Makes the text that ReportData's cards hold, so it runs before ReportHtml. The record must
// belong to the layout, which says where the name and department fields lie.
void AppendCard(std::string& html, const DatabaseLayout& layout, long long n, std::string_view record) {
    const std::string name = Html(ShownText(NameField(layout, record)));
    const std::string department = Html(ShownText(DepartmentField(layout, record)));
    html += "<figure class=\"card\">";
    AppendPageGrid(html, record, layout.rowCount, layout.columnCount, "the marks of page " + std::to_string(n));
    html += "<figcaption><b>" + std::to_string(n) + "</b>" + name + "<br>" + department + "</figcaption></figure>\n";
}

// The layout pointer must be set, as it is followed without a test.
std::string ReportHtml(const ReportData& data) {
    const DatabaseLayout& layout = *data.layout;
    const Titles titles = ShownTitles(layout);
    const MapShape shape = ShapeOf(data, titles);
    // The page declares itself UTF-8, so the file name is converted from code page 437 first. The
    // department is only turned into HTML and has to be UTF-8 as given.
    const std::string name = Html(Utf8FromCp437(layout.parameterFileName));
    const std::string department = data.department ? Html(*data.department) : std::string();
    std::string heading = name + (data.department ? " &ndash; " + department : std::string());

    std::string html;
    html.reserve(SizeAbout(data));
    html +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
        heading + "</title>\n<style>\n" + Style(data, shape) + "</style>\n</head>\n<body>\n";
    html += "<section id=\"map\">\n<h1>" + heading + "</h1>\n<p class=\"facts\">";
    // With a department the selected pages are set against the whole file's, as in 12 of 40;
    // without one the file's count stands alone.
    html += data.department ? std::to_string(data.totals.pageCount) + " of " + Pages(data.pageCount) +
                                  ", those of department " + department
                            : Pages(data.pageCount);
    html += data.asOf.empty() ? "; no page file yet" : "; the page file as of " + data.asOf;
    html += "</p>\n";
    AppendMap(html, data, titles, shape);
    AppendLegend(html, data);
    html += "</section>\n";
    AppendThinCells(html, data, titles);
    AppendNames(html, data, titles);
    if (!data.cards.empty()) AppendCards(html, data);
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace vrt
