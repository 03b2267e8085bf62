/*
 * Checks how the setup screen lists parameter files, from a single cell up to the listing drawn on
 * a scripted console. ListingCell and ListingLines are tested as plain text functions with fixed
 * input. ParameterFileNames and ShowParameterListing need real files, so those tests first build a
 * SetupRun, whose temporary directory the relative file names land in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "setup/ParameterListing.h"
#include "SetupRun.h"

namespace vrt {
namespace {

TEST(ParameterListing, CellsOfEighteenColumns) {
    // A cell is 8 columns for the part before the dot, 4 for the dot and extension, and 6 that are
    // blank or hold "<DIR> ". FARM is padded to 8, so 8 + 4 + 6 gives 18.
    const struct {
        ListedName entry;
        const char* cell;
    } cases[] = {
        {{"FARM.VRT"}, "FARM    .VRT      "},
        {{"ABCDEFGH.VRT"}, "ABCDEFGH.VRT      "},
        {{"farm.vrt"}, "farm    .vrt      "},
        {{"OLD.VRT", true}, "OLD     .VRT<DIR> "},
        {{"LONGERNAME.VRT"}, "LONGERNA.VRT      "},  // the part before the dot cut to 8
        {{"A.B.VRT"}, "A.B     .VRT      "},        // split at the last dot
        {{"X.VRTX"}, "X       .VRT      "},         // the extension cut to 4
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListingCell(c.entry), c.cell) << c.entry.name;
        EXPECT_EQ(ListingCell(c.entry).size(), 18u);
    }
}

TEST(ParameterListing, FourCellsALineThenTheFreeSpace) {
    const std::vector<ListedName> names{{"A.VRT"}, {"B.VRT"}, {"C.VRT"}, {"D.VRT"}, {"E.VRT"}};
    const std::vector<std::string> expected{
        "/data",
        "A       .VRT      B       .VRT      C       .VRT      D       .VRT      ",
        "E       .VRT      ",
        " 123456789 Bytes free",
    };
    EXPECT_EQ(ListingLines("/data", names, 123456789), expected);
    // An empty list drops the free space too, although 5 bytes were passed in.
    EXPECT_EQ(ListingLines("/data", {}, 5), std::vector<std::string>{"/data"}) << "no name, no free space";
    EXPECT_EQ(ListingLines("/data", {{"A.VRT"}}, std::nullopt).size(), 2u) << "unknown free space is left out";
}

TEST(ParameterListing, ListsEveryLetterCaseOfVrtAndNothingElse) {
    SetupRun run;
    for (const char* name : {"ONE.VRT", "two.vrt", "Three.Vrt", "notes.txt", "VRT", "X.VRT.BAK", ".HIDDEN.VRT"}) {
        WriteFile(name, "x");
    }
    std::filesystem::create_directory("OLD.VRT");
    std::vector<ListedName> names = ParameterFileNames();
    // The checks go by position, so sorting frees them from the order the names come back in. Byte
    // order puts capitals first: OLD, ONE, Three, two.
    std::sort(names.begin(), names.end(), [](const ListedName& a, const ListedName& b) { return a.name < b.name; });
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].name, "OLD.VRT");
    EXPECT_TRUE(names[0].isDirectory);
    EXPECT_EQ(names[1].name, "ONE.VRT");
    EXPECT_FALSE(names[1].isDirectory);
    EXPECT_EQ(names[2].name, "Three.Vrt");
    EXPECT_EQ(names[3].name, "two.vrt");
}

TEST(ParameterListing, ShownAtTheCursorWithThePathAndFreeSpace) {
    SetupRun run;
    Screen& screen = run.console.screen;
    SetColour(screen, 15, 0);
    MoveCursor(screen, 3, 1);
    EXPECT_FALSE(ShowParameterListing(run.console));
    EXPECT_EQ(run.Row(3).substr(0, run.directory.path.string().size()), run.directory.path.string());
    EXPECT_EQ(CursorRow(screen), 4) << "only the directory line without a name";

    WriteFile("FARM.VRT", "x");
    MoveCursor(screen, 10, 1);
    EXPECT_TRUE(ShowParameterListing(run.console));
    EXPECT_EQ(run.Row(11).substr(0, 18), "FARM    .VRT      ");
    // The figure itself moves with whatever else writes to the disk.
    EXPECT_TRUE(std::regex_match(run.Row(12), std::regex(" [1-9][0-9]* Bytes free *"))) << run.Row(12);
    EXPECT_EQ(ReadScreenColour(screen, 11, 1), 15) << "in the colours in effect";
}

}  // namespace
}  // namespace vrt
