/*
 * Checks the gaps command, which lists the cells marked by fewer pages than a given minimum. The
 * fixture's tests run the whole command through RunData and compare status, output and messages
 * for a grid whose four counts all differ. The last test calls ShowGaps directly on the example
 * databases and compares its list with one derived from TotalsByCell, so that two ways of counting
 * have to agree.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/AnswerFixture.h"
#include "data/DataFixture.h"
#include "data/answers/GapsCommand.h"

namespace vrt {
namespace {

// Marked by 3, 2, 1 and 0 pages: Mon/9, Mon/10, Tue/9, Tue/10.
struct GapsDatabase : testing::Test {
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("G", {"Mon", "Tuesday"}, {"9", "10,5"});
    void SetUp() override {
        WriteDatabase(layout, PageBytes(layout, {"xx", "x."}, "Ann", "Ward") +
                                  PageBytes(layout, {"xx", ".."}, "Bo", "Ops") +
                                  PageBytes(layout, {"x.", ".."}, "Cy", "ward "));
    }
};

// The limit itself is not a gap: with 3, Mon/9 with its 3 pages stays out, and with 4 it comes in.
// "WARD" selects Ann and Cy, as letter case and the blank after "ward " do not matter, which
// lowers Mon/10,5 from 2 to 1. A department that no page has is no error; all four cells are then
// listed with 0.
TEST_F(GapsDatabase, ListsTheCellsFewerThanKPagesMarkInGridOrder) {
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--min", "1"}, "Tuesday  10,5  0\n"},
        {{"--min", "3"}, "Mon      10,5  2\nTuesday  9     1\nTuesday  10,5  0\n"},
        {{"--min", "4"}, "Mon      9     3\nMon      10,5  2\nTuesday  9     1\nTuesday  10,5  0\n"},
        {{"--min", "2", "--department", "WARD"}, "Mon      10,5  1\nTuesday  9     1\nTuesday  10,5  0\n"},
        {{"--min", "1", "--department", "none"},
         "Mon      9     0\nMon      10,5  0\nTuesday  9     0\nTuesday  10,5  0\n"},
        {{"G", "--min", "3", "--csv"}, "row,column,count\r\nMon,\"10,5\",2\r\nTuesday,9,1\r\nTuesday,\"10,5\",0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args{"gaps"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
    const CommandResult json = RunData({"gaps", "--min", "2", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    // Both sides are parsed first, so blanks and the order of keys do not matter, but the order of
    // the cells does.
    EXPECT_EQ(nlohmann::json::parse(json.out), nlohmann::json::parse(R"({"min":2,"pages":3,"cells":[
        {"row":"Tuesday","column":"9","count":1},{"row":"Tuesday","column":"10,5","count":0}]})"));
}

// The message ends with the text as it was given, so for the empty argument nothing stands between
// "not " and the line end.
TEST_F(GapsDatabase, RefusesAMinThatIsNotAPositiveWholeNumber) {
    for (const char* min : {"0", "-1", "two", "1.5", ""}) {
        SCOPED_TRACE(min);
        const CommandResult result = RunData({"gaps", "--min", min});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err,
                  std::string("vrt-data: gaps: --min must be a whole number of at least 1, not ") + min + "\n");
        EXPECT_EQ(result.out, "");
    }
    // The first element names its type because the compiler cannot deduce one from nested braces
    // alone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"gaps"}, {"gaps", "--min", "1", "--csv", "--json"}}) {
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
    }
}

// On both examples, gaps lists exactly the cells whose total is under K,
// for every K from 1 to one above the fullest cell.
TEST(GapsOnTheExamples, AgreeWithTotals) {
    TempDirectory dir;
    CopyExamples();
    for (const char* name : {"AVAIL.VRT", "SKILLS.VRT"}) {
        SCOPED_TRACE(name);
        OpenedDatabase opened(name);
        const auto totals = TotalsByCell(opened.database);
        long long most = 0;
        for (const auto& [cell, count] : totals) most = std::max(most, count);
        // Guards against a hollow pass: with no marks in the example, the loop below would have
        // almost nothing to tell apart.
        ASSERT_GT(most, 3);
        for (long long min = 1; min <= most + 1; ++min) {
            const GapsOptions options{min, std::nullopt, ListFormat::Csv};
            const Answer gaps = Answered(
                [&](std::ostream& out, std::ostream& err) { return ShowGaps(opened.database, options, out, err); });
            ASSERT_EQ(gaps.status, ExitSuccess) << gaps.err;
            std::map<std::pair<std::string, std::string>, long long> listed;
            for (const std::vector<std::string>& line : CsvRows(gaps.out)) {
                // The heading comes back from CsvRows as a row like the others and has to be
                // skipped, since std::stoll would throw on "count".
                if (line[0] != "row") listed[{line[0], line[1]}] = std::stoll(line[2]);
            }
            std::map<std::pair<std::string, std::string>, long long> under;
            for (const auto& [cell, count] : totals) {
                if (count < min) under[cell] = count;
            }
            EXPECT_EQ(listed, under) << "--min " << min;
            // One above the fullest cell, each count is under the limit, so the list must hold the
            // whole grid, cells with 0 included.
            if (min == most + 1) {
                EXPECT_EQ(listed.size(), totals.size());
            }
        }
    }
}

}  // namespace
}  // namespace vrt
