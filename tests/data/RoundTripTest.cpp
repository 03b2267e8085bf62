#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "DataFixture.h"

namespace vrt {
namespace {

// Exports with form and separator, then imports the text with --replace
// into the same database emptied of its pages: the page file must come back
// byte for byte.
void ExpectRoundTrip(const DatabaseLayout& layout, const std::string& form, const std::string& separator = ",") {
    SCOPED_TRACE(layout.parameterFileName + " in the " + form + " form, separator " + separator);
    const std::string original = ReadFile(layout.pageFileName);
    const CommandResult exported =
        RunData({"export", "--format", form, "--separator", separator, layout.parameterFileName});
    ASSERT_EQ(exported.status, 0) << exported.err;
    WriteFile("pages.csv", exported.out);
    WriteFile(layout.pageFileName, "");
    const CommandResult imported = RunData({"import", "--replace", "pages.csv", layout.parameterFileName});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(ReadFile(layout.pageFileName) == original) << "the page file differs after the round trip";
}

TEST(RoundTrip, TheExampleDatabasesComeBackByteForByte) {
    TempDirectory dir;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VRT_SOURCE_DIR) + "/examples")) {
        std::filesystem::copy_file(entry.path(), entry.path().filename());
    }
    for (const char* name : {"AVAIL.VRT", "SKILLS.VRT"}) {
        DatabaseLayout layout;
        layout.parameterFileName = name;
        ASSERT_EQ(LoadParameterFile(layout), "");
        ExpectRoundTrip(layout, "csv");
    }
}

// The largest grid, with titles and texts that need quoting (with commas
// and with semicolons) and letters of the upper half of code page 437; every page has a mark, so that the long
// form keeps every page too. Titles may repeat (the csv form tells such
// cells apart by their order; the long form cannot).
DatabaseLayout WriteLargestGrid(bool repeatedTitles) {
    std::vector<std::string> rowTitles;
    for (int row = 1; row <= MaxRows; ++row) {
        rowTitles.push_back(repeatedTitles && row % 5 == 0 ? "Same" : "R\x81" + std::to_string(row));
    }
    std::vector<std::string> columnTitles;
    for (int column = 1; column <= MaxColumns; ++column) {
        const bool repeated = repeatedTitles && column % 11 == 0;
        columnTitles.push_back(repeated ? "Same" : column % 7 == 0 ? "\"q\", " + std::to_string(column) : std::to_string(column));
    }
    const DatabaseLayout layout = MakeLayout("BIG", rowTitles, columnTitles, 4, 2);
    std::mt19937 generator(7);
    std::string pages;
    for (int n = 0; n < 40; ++n) {
        std::vector<std::string> marks;
        for (int row = 0; row < MaxRows; ++row) {
            std::string line;
            for (int column = 0; column < MaxColumns; ++column) line += generator() % 4 == 0 ? 'x' : '.';
            marks.push_back(line);
        }
        marks[static_cast<std::size_t>(n % MaxRows)][static_cast<std::size_t>(n)] = 'x';
        const std::string name = n % 3 == 0 ? "Smith, \"Jo\" \x9a" : "P;" + std::to_string(n) + " \xe1\xb0";
        pages += PageBytes(layout, marks, name, std::string(DepartmentWidth, static_cast<char>('A' + n % 26)));
    }
    WriteDatabase(layout, pages);
    return layout;
}

TEST(RoundTrip, TheLargestGridWithAwkwardTextsComesBack) {
    TempDirectory dir;
    for (const char* separator : {",", ";", "tab"}) {
        ExpectRoundTrip(WriteLargestGrid(true), "csv", separator);
        ExpectRoundTrip(WriteLargestGrid(false), "csv", separator);
        ExpectRoundTrip(WriteLargestGrid(false), "long", separator);
    }
}

}  // namespace
}  // namespace vrt
