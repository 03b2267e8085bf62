/*
 * Runs vrt-data as a user would and checks what its command line accepts, prints and refuses. The
 * fixture writes one small database, SHOP, which the tests then export or name wrongly. Success
 * means status 0 and the expected text on standard output; bad usage or a refused file means
 * status 2, a message on the error stream and nothing on standard output.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "storage/FileNames.h"

namespace vrt {
namespace {

// One row, two columns and one page with only Lathe/Ann set, small enough for whole exports to be
// written out as expected strings.
struct CommandLine : testing::Test {
    TempDirectory dir;
    DatabaseLayout layout = MakeLayout("SHOP", {"Lathe"}, {"Ann", "Bo"});
    void SetUp() override { WriteDatabase(layout, PageBytes(layout, {"x."}, "Cy", "Tools")); }
};

TEST_F(CommandLine, HelpAndVersionPrintAndSucceed) {
    const struct {
        std::vector<std::string> args;
        std::string shown;
    } cases[] = {
        {{"--help"}, "totals"},
        {{"export", "--help"}, "--format FORMAT"},
        {{"export", "--help"}, "csv, long, json or text:"},
        {{"export", "--help"}, "--separator SEP"},
        {{"export", "--help"}, ", (default), ; or tab"},
        {{"totals", "--help"}, "--csv"},
        {{"import", "--help"}, "--replace"},
        {{"import", "--help"}, "with commas, semicolons or tabs"},
        {{"check", "--help"}, "--partial HOW"},
        {{"check", "--help"}, "pad or cut"},
        {{"--version"}, "vrt-data "},
    };
    for (const auto& c : cases) {
        const CommandResult result = RunData(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    }
}

// Covers missing and unknown commands, bad option values, options that do not go together, and
// files that are refused. Several messages are matched with their final newline, so nothing may
// follow on that line.
TEST_F(CommandLine, BadUsageAndRefusedFilesExitWithTwo) {
    WriteFile("BAD.VRT", "BAD.@#@\r\n0\r\n4\r\n1\r\n4\r\n");
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{}, "subcommand"},
        {{"frobnicate"}, "frobnicate"},
        {{"export", "--format", "xml"}, "vrt-data: export: --format must be csv, long, json or text, not xml\n"},
        {{"export", "--separator", "|"}, "vrt-data: export: --separator must be \",\", \";\" or tab, not |\n"},
        {{"export", "--format", "json", "--separator", ";"}, "vrt-data: export: --separator goes with --format csv or long\n"},
        {{"export", "--format", "text", "--separator", ","}, "vrt-data: export: --separator goes with --format csv or long\n"},
        {{"check", "--repair", "--partial", "trim"}, "vrt-data: check: --partial must be pad or cut, not trim\n"},
        {{"export", "NONE.VRT"}, "NONE.VRT: no such parameter file in the current folder"},
        {{"export", "../SHOP.VRT"}, "../SHOP.VRT: not a file name in the current folder"},
        {{"totals", "BAD.VRT"}, "BAD.VRT: vrt refuses it: it has 0 rows; a database has 1 to 17"},
        {{"import"}, "FILE"},
        {{"export", "SHOP.VRT", "more"}, "more"},
    };
    for (const auto& c : cases) {
        const CommandResult result = RunData(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
        // A refused export must not leave part of its output to a reader of the pipe.
        EXPECT_EQ(result.out, "");
    }
}

// The choices in any letter case; without --format and --separator, the
// csv form with commas.
TEST_F(CommandLine, FormatAndSeparatorChooseTheExport) {
    // csv has one line per page with 1 or 0 for each cell; long has one line per set cell, so Bo,
    // who is not set, gives none.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"export"}, "page,name,department,Lathe/Ann,Lathe/Bo\r\n1,Cy,Tools,1,0\r\n"},
        {{"export", "--separator", ";"}, "page;name;department;Lathe/Ann;Lathe/Bo\r\n1;Cy;Tools;1;0\r\n"},
        {{"export", "--format", "LONG", "--separator", "Tab"}, "page\tname\tdepartment\trow\tcolumn\r\n1\tCy\tTools\tLathe\tAnn\r\n"},
        {{"export", "--format", "Text"}, "        Ann  Bo \nLathe    X      \nCy - Tools\n\n"},
    };
    for (const auto& c : cases) {
        const CommandResult result = RunData(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }
}

TEST_F(CommandLine, TheDatabaseIsTheCurrentOneOrOneNamedInAnyLetterCase) {
    const std::string expected = "page,name,department,Lathe/Ann,Lathe/Bo\r\n1,Cy,Tools,1,0\r\n";
    // No name uses the pointer file; shop.vrt differs in case, and Shop lacks the ending too. All
    // three must reach the same database.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"export"}, {"export", "shop.vrt"}, {"export", "Shop"}}) {
        const CommandResult result = RunData(args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected);
    }
    // Removes the pointer under both names the program uses, so that no current database is left.
    // Unlinking one that does not exist merely fails.
    for (const char* name : {PointerFileName, PointerFileWriteName}) unlink(name);
    const CommandResult result = RunData({"export"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("vRT.dbs: names no current database"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vrt
