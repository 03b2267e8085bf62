/*
 * Writes reports as HTML, takes them apart again with regular expressions and holds them against
 * what the other commands say of the same database: the totals for the counts, who for the names,
 * gaps for the thin cells and the CSV export for the marks on the page cards. Further tests cover
 * escaping, references, the command line and the colour scale. The patterns follow the markup
 * closely, so a changed attribute or order makes them match nothing; the checks on how many rows,
 * cells and cards were found turn that into a failure.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>

#include "data/AnswerFixture.h"
#include "data/DataFixture.h"
#include "data/DataText.h"
#include "data/answers/GapsCommand.h"
#include "data/answers/WhoCommand.h"
#include "data/report/HeatScale.h"
#include "data/report/ReportCommand.h"
#include "data/report/ReportHtml.h"
#include "data/report/ReportPrint.h"

namespace vrt {
namespace {

// Runs the report with its two streams caught and returns the HTML. A bad status or any text on
// the error stream fails the test, but the caller goes on with what was written.
std::string Report(const Database& database, const ReportOptions& options = {}) {
    const Answer report =
        Answered([&](std::ostream& out, std::ostream& err) { return WriteReport(database, options, out, err); });
    EXPECT_EQ(report.status, ExitSuccess) << report.err;
    EXPECT_EQ(report.err, "");
    return report.out;
}

// Undoes the report's escaping. &amp; has to come last: the escaped form of a literal &lt; is
// &amp;lt;, which must end as &lt;. With &amp; first, a later pass would turn it into a bare <.
std::string Unescaped(std::string text) {
    const std::pair<const char*, const char*> references[] = {{"&lt;", "<"},  {"&gt;", ">"},   {"&quot;", "\""},
                                                              {"&#39;", "'"}, {"&#10;", "\n"}, {"&ndash;", "\u2013"},
                                                              {"&amp;", "&"}};
    for (const auto& [reference, character] : references) {
        // The search goes on behind the start of what was just put in, so a new & is not read
        // again: &amp;amp; gives &amp; and no less.
        for (std::size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, at + 1)) {
            text.replace(at, std::string(reference).size(), character);
        }
    }
    return text;
}

// The text between the first from after start and the next to.
std::string Between(const std::string& text, const std::string& from, const std::string& to, std::size_t start = 0) {
    const std::size_t begin = text.find(from, start);
    // A missing start gives an empty text, which the check of the name lists relies on for cells
    // that have no entry.
    if (begin == std::string::npos) return "";
    // Starting behind from keeps to from being found inside from itself.
    const std::size_t end = text.find(to, begin + from.size());
    return text.substr(begin + from.size(), end == std::string::npos ? std::string::npos : end - begin - from.size());
}

// Returns copies of one group of each match, so the results outlive the text and the pattern,
// which may both be temporaries in the call. The pattern needs a group 1 unless another is asked
// for.
std::vector<std::string> AllMatches(const std::string& text, const std::regex& pattern, int group = 1) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[group].str());
    }
    return found;
}

// One cell of the map as the HTML has it.
struct MapCell {
    // The counts and steps start at -1, a value the patterns cannot yield, as they take digits
    // only. ParseMap fills the fields by position, so their order here matters.
    int step = -1;
    bool thin = false;
    std::string tooltip;  // unescaped
    long long count = -1;
};

struct ParsedMap {
    std::vector<std::string> columns;  // the column titles, the sums' "total" left out
    std::vector<std::string> rows;
    // By row, then by column, both from 0 and in step with rows and columns.
    std::vector<std::vector<MapCell>> cells;
    std::vector<long long> rowSums;
    std::vector<long long> columnSums;  // the last is the sum of all
};

// Reads the map's table in three parts: the column titles from its head, the rows with their cells
// and sums from its body, and the column sums from its foot. It checks nothing itself; markup it
// does not know leaves lists short, and the caller compares their sizes first.
ParsedMap ParseMap(const std::string& html) {
    ParsedMap map;
    // The class is left open at its end, so that further classes may follow map.
    const std::string table = Between(html, "<table class=\"map", "</table>");
    for (const std::string& title :
         AllMatches(Between(table, "<thead>", "</thead>"),
                    std::regex("<th scope=\"col\"(?: title=\"[^\"]*\")?><span>([^<]*)</span>"))) {
        map.columns.push_back(Unescaped(title));
    }
    // The cells are matched as few characters as possible, so that a row ends at its own sum and
    // does not run on into the next. The dot matches no line break, so a row has to stand on one
    // line.
    const std::regex row(
        "<tr><th scope=\"row\"(?: title=\"[^\"]*\")?><span>([^<]*)</span></th>(.*?)<td "
        "class=\"sum\">([0-9]+)</td></tr>");
    // The groups are the step, the mark for a thin cell, the tooltip and the count. The link
    // around the count is optional.
    const std::regex cell(
        "<td class=\"h([0-9])( thin)?\" title=\"([^\"]*)\">(?:<a href=\"#c[0-9]+-[0-9]+\">)?([0-9]+)(?:</a>)?</td>");
    // Held in a variable because the iterators below keep pointing into the text; a temporary
    // would be gone after the loop's first step. The same goes for cells.
    const std::string body = Between(table, "<tbody>", "</tbody>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it) {
        map.rows.push_back(Unescaped((*it)[1].str()));
        map.rowSums.push_back(std::stoll((*it)[3].str()));
        const std::string cells = (*it)[2].str();
        // The row gets its list before any cell is matched, so cells keeps the same length as rows
        // even when no cell fits the pattern.
        map.cells.emplace_back();
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c) {
            map.cells.back().push_back(
                {std::stoi((*c)[1].str()), (*c)[2].matched, Unescaped((*c)[3].str()), std::stoll((*c)[4].str())});
        }
    }
    for (const std::string& sum :
         AllMatches(Between(table, "<tfoot>", "</tfoot>"), std::regex("<td class=\"sum\">([0-9]+)</td>"))) {
        map.columnSums.push_back(std::stoll(sum));
    }
    return map;
}

// Asks who for one cell, given by its titles, and returns the names in page order as who prints
// them. A page without a name becomes its number, such as "page 17", the way the report writes it.
std::vector<std::string> WhoNames(const Database& database, const std::string& row, const std::string& column) {
    const WhoOptions options{{row, column}, false, std::nullopt, ListFormat::Csv};
    const Answer who =
        Answered([&](std::ostream& out, std::ostream& err) { return ShowWho(database, options, out, err); });
    std::vector<std::string> names;
    for (const std::vector<std::string>& line : CsvRows(who.out)) {
        // The line that begins with "page" is the CSV's heading.
        if (line[0] != "page") names.push_back(line[1].empty() ? "page " + line[0] : line[1]);
    }
    return names;
}

// Joins the first count parts, or all of them when there are fewer, with between only in the gaps:
// three parts with a count of 2 give "a; b".
std::string Joined(const std::vector<std::string>& parts, std::size_t count, const std::string& between) {
    std::string text;
    for (std::size_t i = 0; i < std::min(count, parts.size()); ++i) text += (i > 0 ? between : "") + parts[i];
    return text;
}

// Every cell of the map holds the count totals gives, in the colour of its
// step and outlined when under min, with the sums; the legend gives each
// count its step; the list of thin cells is what gaps lists; each cell's
// tooltip and its entry in the list name whom who names, as many as they
// show.
void ExpectReportAgrees(const Database& database, long long min) {
    const DatabaseLayout& layout = database.layout;
    ReportOptions options;
    options.min = min;
    const std::string html = Report(database, options);
    const ParsedMap map = ParseMap(html);
    // The totals are keyed by row and column title, so the database under test needs titles that
    // differ.
    const auto totals = TotalsByCell(database);
    long long most = 0;
    // The fullest cell sets the scale: a cell's step depends on its own count and on this one.
    for (const auto& [cell, count] : totals) most = std::max(most, count);

    // These sizes are asserted, not just expected, because the loops below index by them. The foot
    // has one sum more than there are columns, the sum of all.
    ASSERT_EQ(map.columns.size(), static_cast<std::size_t>(layout.columnCount));
    ASSERT_EQ(map.rows.size(), static_cast<std::size_t>(layout.rowCount));
    ASSERT_EQ(map.columnSums.size(), map.columns.size() + 1);
    std::vector<long long> columnSums(map.columns.size() + 1, 0);
    for (std::size_t row = 0; row < map.rows.size(); ++row) {
        ASSERT_EQ(map.cells[row].size(), map.columns.size()) << map.rows[row];
        long long rowSum = 0;
        for (std::size_t column = 0; column < map.columns.size(); ++column) {
            const MapCell& cell = map.cells[row][column];
            // A title that was parsed or unescaped wrongly is not among the keys, and at() then
            // throws instead of giving a count of 0.
            const long long count = totals.at({map.rows[row], map.columns[column]});
            SCOPED_TRACE(map.rows[row] + " " + map.columns[column]);
            EXPECT_EQ(cell.count, count);
            EXPECT_EQ(cell.step, HeatStep(count, most));
            EXPECT_EQ(cell.thin, count < min);
            const std::vector<std::string> names = WhoNames(database, map.rows[row], map.columns[column]);
            // Ties the two commands together before the names are used: who must list as many
            // pages as the totals count.
            ASSERT_EQ(static_cast<long long>(names.size()), count);
            // Gives the closing words for the names not shown, or an empty text when all are: 65
            // names with 60 shown give "and 5 more".
            const auto more = [&](std::size_t shown) {
                return names.size() > shown ? "and " + std::to_string(names.size() - shown) + " more" : std::string();
            };
            std::string tooltip = map.rows[row] + " " + map.columns[column] + ": " + Counted(count, "page");
            for (std::size_t i = 0; i < std::min(names.size(), TooltipNames); ++i) tooltip += "\n" + names[i];
            if (!more(TooltipNames).empty()) tooltip += "\n" + more(TooltipNames);
            EXPECT_EQ(cell.tooltip, tooltip);
            std::string listed = Joined(names, ListedNames, "; ");
            if (!more(ListedNames).empty()) listed += "; " + more(ListedNames);
            // The ids count rows and columns from 1, so the first cell is c1-1. What lies between
            // its opening tag and the end of the entry is the column, the count and the names.
            const std::string entry = Between(
                html, "<dt id=\"c" + std::to_string(row + 1) + "-" + std::to_string(column + 1) + "\">", "</dd>");
            // A cell that no page marks has no entry at all, so Between finds nothing and returns
            // an empty text.
            EXPECT_EQ(Unescaped(entry),
                      count == 0 ? "" : map.columns[column] + " (" + std::to_string(count) + ")</dt><dd>" + listed);
            rowSum += count;
            columnSums[column] += count;
        }
        EXPECT_EQ(map.rowSums[row], rowSum);
        // The last place gathers the row sums and so becomes the sum of all, as in the table's
        // foot.
        columnSums.back() += rowSum;
    }
    EXPECT_EQ(map.columnSums, columnSums);

    // Each count in one swatch's range, of its own step.
    const std::regex swatch("<i class=\"h([0-9])\"></i>([0-9]+)(?:&ndash;([0-9]+))?</span>");
    // One place for each count from 0 to the fullest, -1 until a swatch covers it. The checks that
    // follow thus catch both a count in two ranges and one in none.
    std::vector<int> legendStep(static_cast<std::size_t>(most + 1), -1);
    const std::string legend = Between(html, "<div class=\"legend\">", "</div>");
    for (auto it = std::sregex_iterator(legend.begin(), legend.end(), swatch); it != std::sregex_iterator(); ++it) {
        const long long first = std::stoll((*it)[2].str());
        // A swatch for a single count has no end, and its range is then that one count.
        const long long last = (*it)[3].matched ? std::stoll((*it)[3].str()) : first;
        for (long long count = first; count <= last; ++count) {
            // Asserted because the count is an index into legendStep, whose last place is most.
            ASSERT_LE(count, most);
            EXPECT_EQ(legendStep[static_cast<std::size_t>(count)], -1) << count << " is in two ranges";
            legendStep[static_cast<std::size_t>(count)] = std::stoi((*it)[1].str());
        }
    }
    for (long long count = 0; count <= most; ++count)
        EXPECT_EQ(legendStep[static_cast<std::size_t>(count)], HeatStep(count, most)) << count;

    const GapsOptions gapsOptions{min, std::nullopt, ListFormat::Csv};
    const Answer gaps =
        Answered([&](std::ostream& out, std::ostream& err) { return ShowGaps(database, gapsOptions, out, err); });
    std::vector<std::vector<std::string>> thin;
    for (const std::vector<std::string>& line : CsvRows(gaps.out)) {
        // Skips the CSV's heading, which begins with "row".
        if (line[0] != "row") thin.push_back(line);
    }
    // Two empty lists would agree without showing anything, so the limit must leave at least one
    // thin cell.
    ASSERT_FALSE(thin.empty());
    const std::string listed = Between(html, "<section id=\"thin\"", "</section>");
    EXPECT_NE(listed.find(": " + std::to_string(thin.size()) + "</h2>"), std::string::npos);
    std::vector<std::vector<std::string>> rows;
    const std::regex line("<tr><td>([^<]*)</td><td>([^<]*)</td><td class=\"count\">([0-9]+)</td></tr>");
    for (auto it = std::sregex_iterator(listed.begin(), listed.end(), line); it != std::sregex_iterator(); ++it) {
        rows.push_back({Unescaped((*it)[1].str()), Unescaped((*it)[2].str()), (*it)[3].str()});
    }
    // The order counts too: the report has to list its thin cells as gaps does.
    EXPECT_EQ(rows, thin);
}

TEST(ReportOnTheExamples, TheMapAndItsListsAgreeWithTotalsGapsAndWho) {
    TempDirectory dir;
    CopyExamples();
    for (const char* name : {"AVAIL.VRT", "SKILLS.VRT"}) {
        SCOPED_TRACE(name);
        OpenedDatabase opened(name);
        ExpectReportAgrees(opened.database, 3);
    }
}

// Cells that more pages mark than a list names, in a grid of 21 cells
// (not a whole number of eights), some pages without a name.
TEST(ReportNames, ManyPagesAgreeWithWhoToo) {
    TempDirectory dir;
    std::vector<std::string> columns;
    for (int n = 1; n <= 7; ++n) columns.push_back("C" + std::to_string(n));
    const DatabaseLayout layout = MakeLayout("R", {"A", "B", "C"}, columns);
    // A fixed seed, with the remainder taken by hand below, gives the same pages with any standard
    // library; the library's distributions may differ between them.
    std::mt19937 random(3);
    std::string pages;
    for (int n = 1; n <= 300; ++n) {
        std::vector<std::string> marks;
        for (int row = 0; row < 3; ++row) {
            std::string line;
            // Cell 21 is marked by a page in fifty, the others by more.
            for (int column = 0; column < 7; ++column) {
                // The chance of a mark grows by column from 10 to 82 in a hundred, but is 2 for
                // the last cell. On 300 pages that makes about 30 marks in the first column and 6
                // in cell 21.
                line += static_cast<int>(random() % 100) < (row == 2 && column == 6 ? 2 : 10 + 12 * column) ? 'x' : '.';
            }
            marks.push_back(line);
        }
        pages += PageBytes(layout, marks, n % 17 == 0 ? "" : "P" + std::to_string(n), "");
    }
    WriteDatabase(layout, pages);
    OpenedDatabase opened("R.VRT");
    // With a limit of 100 the map has both kinds of cell: column C1 expects about 30 marks and C4
    // about 138.
    ExpectReportAgrees(opened.database, 100);
}

// Titles, names and departments that look like markup, with ampersands,
// quotes and a code page 437 glyph (0xB1, a shade), are text in the report.
TEST(ReportText, EveryTextFromTheFilesIsEscaped) {
    TempDirectory dir;
    // The row title has 25 characters, so the layout needs a wider row title than the usual one.
    const DatabaseLayout layout = MakeLayout("H", {"<script>alert(1)</script>"}, {"a&b", "\"q'", "\xB1"}, 30, 10);
    WriteDatabase(layout, PageBytes(layout, {"xx."}, "<b>Ann</b> & \"Co\"", "<i>O'Neil</i>"));
    OpenedDatabase opened("H.VRT");
    ReportOptions options;
    options.pages = true;
    // Given in another letter case than the page has it: the filter still finds the page, and the
    // report's title shows the department as it was typed.
    options.department = "<i>o'neil</i>";
    const std::string html = Report(opened.database, options);
    // Looks for the raw markup first, then for its escaped form, since a text that was simply
    // dropped would pass the first check alone.
    for (const char* markup : {"<script", "<b>Ann", "<i>"}) EXPECT_EQ(html.find(markup), std::string::npos) << markup;
    for (const char* text : {"&lt;script&gt;alert(1)&lt;/script&gt;", "a&amp;b", "&quot;q&#39;", "\u2592",
                             "&lt;b&gt;Ann&lt;/b&gt; &amp; &quot;Co&quot;", "&lt;i&gt;O&#39;Neil&lt;/i&gt;",
                             "<title>H.VRT &ndash; &lt;i&gt;o&#39;neil&lt;/i&gt;</title>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
    const ParsedMap map = ParseMap(html);
    EXPECT_EQ(map.rows, std::vector<std::string>{"<script>alert(1)</script>"});
    EXPECT_EQ(map.columns, (std::vector<std::string>{"a&b", "\"q'", "\u2592"}));
    ASSERT_EQ(map.cells.size(), 1u);
    EXPECT_EQ(map.cells[0][0].tooltip, "<script>alert(1)</script> a&b: 1 page\n<b>Ann</b> & \"Co\"");
}

// Nothing is fetched: no address, no import, no source, no script; the only
// references are to the document's own ids.
TEST(ReportText, IsSelfContained) {
    TempDirectory dir;
    CopyExamples();
    OpenedDatabase opened("SKILLS.VRT");
    ReportOptions options;
    // The page cards are part of the report only on request, and their references are to be
    // checked too.
    options.pages = true;
    const std::string html = Report(opened.database, options);
    // The bare // also finds addresses that leave out the scheme.
    for (const char* outside : {"http:", "https:", "//", "@import", "src=", "<link", "<script", "<img", "<iframe"}) {
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    }
    const std::vector<std::string> references = AllMatches(html, std::regex("(?:href=\"|url\\()([^\")]*)"));
    // Guards the loop below: a pattern that matched nothing would let it pass.
    ASSERT_GT(references.size(), 100u);
    for (const std::string& reference : references) {
        ASSERT_EQ(reference.substr(0, 1), "#") << reference;
        // A reference has to lead somewhere: the id it names must be in the same document.
        EXPECT_NE(html.find("id=\"" + reference.substr(1) + "\""), std::string::npos) << reference;
    }
}

// Each card's path draws exactly its page's marks: the export's ones.
TEST(ReportPages, EachCardDrawsItsPagesMarks) {
    TempDirectory dir;
    CopyExamples();
    OpenedDatabase opened("SKILLS.VRT");
    const Database& database = opened.database;
    ReportOptions options;
    options.pages = true;
    const std::string html = Report(database, options);
    const Answer csv = Answered(
        [&](std::ostream& out, std::ostream& err) { return ExportPages(database, ExportFormat::Csv, out, err); });
    const std::vector<std::vector<std::string>> pages = CsvRows(csv.out);
    const std::regex card(
        "<figure class=\"card\"><svg [^>]*><rect [^>]*/><path "
        "d=\"([^\"]*)\"/></svg><figcaption><b>([0-9]+)</b>([^<]*)<br>");
    // A run is a rectangle one cell high: start column and row, width, one down, the width back.
    // M2 1h3v1h-3z covers columns 2 to 4 of row 1, counted from 0.
    const std::regex run("M([0-9]+) ([0-9]+)h([0-9]+)v1h-([0-9]+)z");
    const int columns = database.layout.columnCount;
    std::size_t n = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), card); it != std::sregex_iterator(); ++it, ++n) {
        ASSERT_LT(n + 1, pages.size());
        // The export's first line is its heading, so card n goes with line n + 1.
        const std::vector<std::string>& page = pages[n + 1];
        EXPECT_EQ((*it)[2].str(), page[0]);
        EXPECT_EQ(Unescaped((*it)[3].str()), page[1]);
        // The first three fields of a line are not marks, the number and the name among them; from
        // the fourth on there is one field for each cell, row by row.
        std::string drawn(page.size() - 3, '0');
        const std::string path = (*it)[1].str();
        for (auto r = std::sregex_iterator(path.begin(), path.end(), run); r != std::sregex_iterator(); ++r) {
            const int column = std::stoi((*r)[1].str()), row = std::stoi((*r)[2].str()),
                      width = std::stoi((*r)[3].str());
            // The way back must be as long as the way out, or the shape is not a rectangle.
            EXPECT_EQ((*r)[3].str(), (*r)[4].str());
            for (int i = 0; i < width; ++i) drawn[static_cast<std::size_t>(row * columns + column + i)] = '1';
        }
        EXPECT_EQ(drawn, Joined(std::vector<std::string>(page.begin() + 3, page.end()), page.size(), ""))
            << "page " << page[0];
    }
    // Fails when cards are missing, which the loop alone would not notice.
    EXPECT_EQ(n, static_cast<std::size_t>(database.pageCount));
    // In sheets of as many as a printed page holds.
    const int perSheet = CardsPerSheet(PrintedCards(database.layout.rowCount, database.layout.columnCount));
    // Fewer than 30 to a sheet means that the 30 cards need at least two, so the division into
    // sheets is really tried.
    ASSERT_LT(perSheet, 30);
    // The empty group gives AllMatches its group 1; only the number of matches is used.
    const std::size_t sheets = AllMatches(html, std::regex("<div class=\"cards\">()")).size();
    // Rounds up: with 12 to a sheet, (30 + 11) / 12 is 3.
    EXPECT_EQ(sheets, static_cast<std::size_t>((30 + perSheet - 1) / perSheet));
}

// A cell lists its first names, and says how many more there are; a page
// without a name is named by its number.
TEST(ReportNames, ACellListsItsFirstPagesAndCountsTheRest) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("M", {"R"}, {"A", "B"});
    // Page 1 has no name and marks both cells; pages 2 to 65 mark only the first. So A has 65
    // pages and B has one.
    std::string pages = PageBytes(layout, {"xx"}, "", "");
    for (int n = 2; n <= 65; ++n) pages += PageBytes(layout, {"x."}, "P" + std::to_string(n), "");
    WriteDatabase(layout, pages);
    OpenedDatabase opened("M.VRT");
    const std::string html = Report(opened.database);
    std::vector<std::string> names{"page 1"};
    for (int n = 2; n <= 65; ++n) names.push_back("P" + std::to_string(n));
    const ParsedMap map = ParseMap(html);
    ASSERT_EQ(map.cells.size(), 1u);
    // The lists must be shorter than the 65 names, or no rest would be left to count.
    ASSERT_LT(ListedNames, 65u);
    EXPECT_EQ(map.cells[0][0].tooltip, "R A: 65 pages\n" + Joined(names, TooltipNames, "\n") + "\nand " +
                                           std::to_string(65 - TooltipNames) + " more");
    EXPECT_EQ(map.cells[0][1].tooltip, "R B: 1 page\npage 1");
    EXPECT_EQ(Between(html, "<dt id=\"c1-1\">", "</dd>"), "A (65)</dt><dd>" + Joined(names, ListedNames, "; ") +
                                                              "; and " + std::to_string(65 - ListedNames) + " more");
}

TEST(ReportCommandLine, WritesTheFileNamedAndNeverOneOfTheDatabases) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("C", {"R"}, {"A"});
    WriteDatabase(layout, PageBytes(layout, {"x"}, "Ann", "Ward") + PageBytes(layout, {"."}, "Bo", "Ops"));
    const CommandResult shown = RunData({"report"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const CommandResult written = RunData({"report", "C", "-o", "report.html"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    // The two runs must give the same bytes, whether the database is named or not and whether the
    // report goes to a file or to the output.
    EXPECT_EQ(ReadFile("report.html"), shown.out);
    EXPECT_NE(shown.out.find("<p class=\"facts\">2 pages; the page file as of "), std::string::npos);

    const CommandResult ward = RunData({"report", "--department", "ward", "--min", "2"});
    ASSERT_EQ(ward.status, 0) << ward.err;
    EXPECT_NE(ward.out.find("<p class=\"facts\">1 of 2 pages, those of department ward;"), std::string::npos);
    // Only Ann's page is left, so a count of 1 is the fullest cell and has the darkest step, yet
    // lies under the limit of 2 and is outlined as well.
    EXPECT_NE(ward.out.find("<td class=\"h8 thin\" title=\"R A: 1 page&#10;Ann\">"), std::string::npos);

    const std::string pageFile = ReadFile("C.@#@");
    const auto FileNames = [] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = FileNames();
    // The database's files are recognised however they are spelled, with a leading ./ or in
    // another letter case, and the message repeats the name as it was given.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"report", "-o", "C.@#@"}, "vrt-data: report: C.@#@ is one of the database's files\n"},
        {{"report", "-o", "./C.VRT"}, "vrt-data: report: ./C.VRT is one of the database's files\n"},
        {{"report", "-o", "VRT.DBS"}, "vrt-data: report: VRT.DBS is one of the database's files\n"},
        {{"report", "-o", "c.@#@"}, "vrt-data: report: c.@#@ is one of the database's files\n"},
        {{"report", "-o", "no/such/folder.html"}, "vrt-data: report: no/such/folder.html: No such file or directory\n"},
        {{"report", "--min", "0"}, "vrt-data: report: --min must be a whole number of at least 1, not 0\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandResult result = RunData(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(ReadFile("C.@#@"), pageFile);
    EXPECT_EQ(ReadFile("C.VRT"), EncodeParameterFile(layout));
    // A refused run leaves no new file behind, not even an unfinished one.
    EXPECT_EQ(FileNames(), before);
}

// The steps run from none to the fullest cell, never back, and each is
// darker than the one before, so that the map reads in grey print too.
TEST(HeatScale, StepsGrowWithTheCountAndDarken) {
    // Covers fewer counts than shades, just as many, one more and far more.
    for (long long most : {1LL, 2LL, 7LL, 8LL, 9LL, 13LL, 10000LL}) {
        SCOPED_TRACE(most);
        EXPECT_EQ(HeatStep(0, most), 0);
        EXPECT_GE(HeatStep(1, most), 1);
        // With as many counts as shades, the fewest is the lightest.
        if (most >= HeatSteps - 1) {
            EXPECT_EQ(HeatStep(1, most), 1);
        }
        EXPECT_EQ(HeatStep(most, most), HeatSteps - 1);
        for (long long count = 1; count < most; ++count) EXPECT_LE(HeatStep(count, most), HeatStep(count + 1, most));
    }
    // A database without any mark has a fullest cell of 0, which must not be divided by.
    EXPECT_EQ(HeatStep(0, 0), 0);
    // Weighs the colours by how bright they look, green the most and blue the least, which is what
    // is left of them in grey print.
    const auto luminance = [](Rgb c) { return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue; };
    for (int step = 1; step < HeatSteps; ++step)
        EXPECT_LT(luminance(HeatColour(step)), luminance(HeatColour(step - 1))) << step;
}

}  // namespace
}  // namespace vrt
