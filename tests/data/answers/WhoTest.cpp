/*
 * Checks the who command, which lists the pages marked at given cells, either at all of them or,
 * with --any, at one or more. The fixture's tests and the one on numbered titles go through
 * RunData and cover how cells are named, how departments match, the output forms and the refusals.
 * The last test calls ShowWho directly on the example databases and compares its answers with
 * lists built from the long export, so the two readings of the marks have to agree.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

#include "data/AnswerFixture.h"
#include "data/CsvForm.h"
#include "data/DataFixture.h"
#include "data/answers/WhoCommand.h"

namespace vrt {
namespace {

// Two rows by three columns; Bo's department differs from Ann's only in
// letter case and a blank after it; page 4 was never written.
struct WhoDatabase : testing::Test {
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("W", {"Mon", "Tue"}, {"9", "10", "11"});
    void SetUp() override {
        WriteDatabase(layout, PageBytes(layout, {"xx.", ".x."}, "Ann", "Ward 1") +
                                  PageBytes(layout, {"x..", "xxx"}, "Lee, \"Bo\"", "ward 1 ") +
                                  PageBytes(layout, {"xxx", "..."}, "Cy", "Ops") +
                                  std::string(static_cast<std::size_t>(RecordLength(2, 3)), '\0'));
    }
};

// Cells are given as pairs of row and column, with the database name, if there is one, in front.
// Mon/9 is marked by all three written pages and Mon/10 by Ann and Cy, so asking for both leaves
// those two. Mon/11 has only Cy and Tue/9 only Bo: with --any both are listed, without it nobody
// is, and that empty answer still has status 0. The department has to match as a whole, so "Ward"
// does not find "Ward 1", while letter case and outer blanks are ignored.
TEST_F(WhoDatabase, ListsThePagesMarkedAtEveryCellOrAtAnyWithAny) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"Mon", "9"}, "1  Ann        Ward 1\n2  Lee, \"Bo\"  ward 1\n3  Cy         Ops\n"},
        {{"W", "mon", "9", "MON", "10"}, "1  Ann  Ward 1\n3  Cy   Ops\n"},
        {{"Mon", "11", "Tue", "9", "--any"}, "2  Lee, \"Bo\"  ward 1\n3  Cy         Ops\n"},
        {{"Mon", "11", "Tue", "9"}, ""},
        // By number where no title is the text given: Tue at 11.
        {{"2", "3"}, "2  Lee, \"Bo\"  ward 1\n"},
        {{"Mon", "9", "--department", " WARD 1"}, "1  Ann        Ward 1\n2  Lee, \"Bo\"  ward 1\n"},
        {{"Mon", "9", "--department", "ops", "--any"}, "3  Cy  Ops\n"},
        {{"Mon", "9", "--department", "Ward"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args{"who"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The columns are as wide as the pages listed need: "Ann" is padded to the width of the
        // longer name only where that page is listed too.
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST_F(WhoDatabase, WritesCsvAndJsonForScripts) {
    const CommandResult csv = RunData({"who", "Tue", "10", "--csv"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "page,name,department\r\n1,Ann,Ward 1\r\n2,\"Lee, \"\"Bo\"\"\",ward 1\r\n");

    // The cells come back in the order asked but with the titles of the layout, so "mon" returns
    // as "Mon". Ann and Bo mark Tue/10 and Cy marks Mon/11, which together give all three pages in
    // page order.
    const CommandResult json = RunData({"who", "Tue", "10", "mon", "11", "--any", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    const nlohmann::json parsed = nlohmann::json::parse(json.out);
    EXPECT_EQ(parsed["cells"], nlohmann::json::parse(R"([{"row":"Tue","column":"10"},{"row":"Mon","column":"11"}])"));
    EXPECT_EQ(parsed["any"], true);
    EXPECT_EQ(parsed["pages"], nlohmann::json::parse(R"([{"page":1,"name":"Ann","department":"Ward 1"},
        {"page":2,"name":"Lee, \"Bo\"","department":"ward 1"},{"page":3,"name":"Cy","department":"Ops"}])"));
}

// A title that names no row or column, or several, is refused with every
// row or column it could mean; nothing is written to standard output.
TEST_F(WhoDatabase, RefusesCellsItCannotFind) {
    // The two row titles differ only in letter case and a blank, so "A" fits both. No page file is
    // written for this database; the complaint about the row is expected all the same. Cases that
    // name no database still expect the titles of the fixture's.
    WriteFile("D.VRT", "D.@#@\r\n2\r\n4\r\n2\r\n4\r\nA\r\na \r\nX\r\nY\r\n");
    // Row numbers start at 1, so "0" finds nothing. The escape byte in a title given by the user
    // must come back spelled out as \x1B, which keeps the message from sending a control sequence
    // to the terminal.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"who", "Wed", "9"}, "vrt-data: who: no row \"Wed\"; the rows are 1 \"Mon\" and 2 \"Tue\"\n"},
        {{"who", "Mon", "12"}, "vrt-data: who: no column \"12\"; the columns are 1 \"9\", 2 \"10\", and 3 \"11\"\n"},
        {{"who", "0", "9"}, "vrt-data: who: no row \"0\"; the rows are 1 \"Mon\" and 2 \"Tue\"\n"},
        {{"who", "D", "A", "X"}, "vrt-data: who: row \"A\" names 2 rows: 1 \"A\" and 2 \"a\"\n"},
        {{"who", "Mon", "9", "Tue", "\x1b[2J"}, "vrt-data: who: no column \"\\x1B[2J\"; the columns are"},
        {{"who", "W"}, "vrt-data: who: give a row and a column\n"},
        {{"who"}, "CELLS"},
        {{"who", "Mon", "9", "--csv", "--json"}, "excludes"},
        {{"who", "NONE", "Mon", "9"}, "NONE: no such parameter file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandResult result = RunData(c.args);
        EXPECT_EQ(result.status, 2);
        // Searched for and not compared in full, because several cases give only a telling part of
        // the message, such as "excludes".
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// A title that is a number comes before the row that number counts to.
TEST(WhoPlaces, ATitleComesBeforeANumber) {
    TempDirectory dir;
    const DatabaseLayout layout = MakeLayout("N", {"Early", "1"}, {"A"});
    WriteDatabase(layout, PageBytes(layout, {"x", "."}, "Ann", "") + PageBytes(layout, {".", "x"}, "Bo", ""));
    // "1" is the title of the second row and therefore finds Bo, not Ann in the first row. "2" is
    // no title, so it counts as a number and leads to that same second row.
    const struct {
        const char* row;
        std::string out;
    } cases[] = {{"Early", "1  Ann\n"}, {"1", "2  Bo\n"}, {"2", "2  Bo\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const CommandResult result = RunData({"who", c.row, "A"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

// On both examples, who agrees with the long export: for every cell alone,
// and for each cell with its right-hand neighbour, both and either.
TEST(WhoOnTheExamples, AgreesWithTheLongExport) {
    TempDirectory dir;
    CopyExamples();
    for (const char* name : {"AVAIL.VRT", "SKILLS.VRT"}) {
        SCOPED_TRACE(name);
        OpenedDatabase opened(name);
        const Database& database = opened.database;
        // The long export is the yardstick: it has one line for each mark, with the page's three
        // fields first and then the row and column titles.
        const Answer exported = Answered(
            [&](std::ostream& out, std::ostream& err) { return ExportPages(database, ExportFormat::Long, out, err); });
        ASSERT_EQ(exported.status, ExitSuccess);
        // "page,name,department" of each page marking a cell, by row and column.
        std::map<std::pair<std::string, std::string>, std::set<std::string>> marking;
        std::map<std::string, long long> pageNumbers;
        const std::vector<std::vector<std::string>> lines = CsvRows(exported.out);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::string page;
            // The fields were unquoted when the rows were read. Putting them together again with
            // the csv quoting gives the very line that who should print for the page.
            for (std::size_t field = 0; field < 3; ++field) {
                if (field > 0) page += ',';
                AppendCsvField(page, lines[i][field]);
            }
            marking[{lines[i][3], lines[i][4]}].insert(page);
            // Kept apart because the sets order their lines as text, where page 10 would come
            // before page 2.
            pageNumbers[page] = std::stoll(lines[i][0]);
        }
        const DatabaseLayout& layout = database.layout;
        long long compared = 0;
        for (int row = 0; row < layout.rowCount; ++row) {
            const std::string rowTitle = RowTitle(layout, row);
            for (int column = 0; column < layout.columnCount; ++column) {
                const std::string columnTitle = ColumnTitle(layout, column);
                // The remainder wraps round, so the last column is paired with the first and each
                // cell has a neighbour.
                const std::string next = ColumnTitle(layout, (column + 1) % layout.columnCount);
                // Looking up a cell that no page marks adds an empty set for it. That does not
                // disturb the other reference, since inserting into a std::map leaves references
                // to its elements valid.
                const std::set<std::string>& here = marking[{rowTitle, columnTitle}];
                const std::set<std::string>& there = marking[{rowTitle, next}];
                // Only the second set starts as a copy of this cell's pages; the first starts
                // empty and receives the pages found in both cells.
                std::set<std::string> both, either = here;
                for (const std::string& page : here) {
                    if (there.count(page) > 0) both.insert(page);
                }
                either.insert(there.begin(), there.end());
                const struct {
                    std::vector<std::string> places;
                    bool any;
                    // A reference, so the sets are not copied for each question; they all live
                    // until the end of this pass through the columns.
                    const std::set<std::string>& expected;
                } asked[] = {
                    {{rowTitle, columnTitle}, false, here},
                    {{rowTitle, columnTitle, rowTitle, next}, false, both},
                    {{rowTitle, columnTitle, rowTitle, next}, true, either},
                };
                for (const auto& ask : asked) {
                    const WhoOptions options{ask.places, ask.any, std::nullopt, ListFormat::Csv};
                    const Answer who = Answered(
                        [&](std::ostream& out, std::ostream& err) { return ShowWho(database, options, out, err); });
                    ASSERT_EQ(who.status, ExitSuccess) << who.err;
                    // In page order, as the export has them.
                    std::vector<std::string> expected(ask.expected.begin(), ask.expected.end());
                    // Restores page order. Each line in these sets was entered in pageNumbers
                    // along with its number, so the lookups add nothing to that map.
                    std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
                        return pageNumbers[a] < pageNumbers[b];
                    });
                    std::string text = "page,name,department\r\n";
                    for (const std::string& page : expected) text += page + "\r\n";
                    // For a cell without marks only the heading is expected, so an empty answer is
                    // checked as strictly as a full one.
                    EXPECT_EQ(who.out, text) << testing::PrintToString(ask.places) << (ask.any ? " --any" : "");
                    compared += static_cast<long long>(expected.size());
                }
            }
        }
        // Empty answers would match too, so this makes sure that a fair number of page lines was
        // really compared.
        EXPECT_GT(compared, 100);
    }
}

}  // namespace
}  // namespace vrt
