/*
 * Runs the vrt-data program through RunData and checks that its help texts, and its refusal of an
 * unknown command, hold the words expected.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"

namespace vrt {
namespace {

TEST(AnswerCommands, HelpNamesTheirArgumentsAndOptions) {
    // No database is written here, so the help has to come without one.
    TempDirectory dir;
    // Each case is a run of its own that looks for one piece of text, so a command with several
    // options to check comes up several times.
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"--help"}, "who"},
        {{"--help"}, "gaps"},
        {{"--help"}, "report"},
        {{"who", "--help"}, "[DATABASE] ROW COLUMN [ROW COLUMN ...]"},
        {{"who", "--help"}, "--any"},
        {{"who", "--help"}, "--department TEXT"},
        {{"who", "--help"}, "--json"},
        {{"who", "--help"}, "vrt-data who AVAIL TUESDAY 9 TUESDAY 10"},
        {{"gaps", "--help"}, "--min K"},
        {{"gaps", "--help"}, "--csv"},
        {{"report", "--help"}, "-o,--output FILE"},
        {{"report", "--help"}, "--pages"},
        {{"report", "--help"}, "--min K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandResult result = RunData(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    }
    // "whom" begins with "who", so a match by prefix would wrongly take it for that command.
    const CommandResult unknown = RunData({"whom"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("the commands are export, totals, who, gaps, report, import, check, history and layout"),
              std::string::npos)
        << unknown.err;
}

}  // namespace
}  // namespace vrt
