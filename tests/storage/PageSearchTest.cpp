#include "storage/PageSearch.h"

#include <string>
#include <vector>

#include "TempDirectory.h"

namespace vrt {
namespace {

// Pages of one row of two cells: 57-byte records.
std::string Record(const std::string& name, const std::string& department = "") {
    return "\x02 " + FitField(name, NameWidth) + FitField(department, DepartmentWidth);
}

std::string Records(const std::vector<std::string>& names) {
    std::string bytes;
    for (const std::string& name : names) bytes += Record(name);
    return bytes;
}

class PageSearchTest : public TempDirectoryTest {
protected:
    void TearDown() override {
        ClosePageFile(file);
        TempDirectoryTest::TearDown();
    }
    long long Find(const std::string& bytes, long long after, const std::string& text) {
        WriteBytes("T.@#@", bytes);
        EXPECT_TRUE(OpenPageFile(file, "T.@#@", 1, 2, PageAccess::View));
        return FindPageHolding(file, after, text);
    }

    PageFile file;
};

TEST_F(PageSearchTest, FindsTheNextPageRoundToTheCurrentOne) {
    const std::string three = Records({"SMITH, J", "MILLER, A", "LEE, B"});
    const std::string repeated = Records({"MILLER, A", "MILLER, B", "LEE, C", "MILLER, D"});
    const struct {
        const char* name;
        const std::string& pages;
        long long after;
        std::string text;
        long long found;
    } cases[] = {
        {"a later page", three, 1, "MILLER", 2},
        {"a part of the name", three, 1, "LER, A", 2},
        {"round past the last page", three, 3, "MILLER", 2},
        {"round to the current page itself", three, 2, "MILLER", 2},
        {"the current page is looked at last", three, 1, "SMITH", 1},
        {"from before the first page", three, 0, "SMITH", 1},
        {"after beyond the last page", three, 9, "LEE", 3},
        {"letter case ignored", three, 1, "miller, a", 2},
        {"mixed case", three, 1, "sMiTh", 1},
        {"not found", three, 1, "JONES", 0},
        {"an empty text", three, 1, "", 0},
        {"repeated: the next", repeated, 1, "MILLER", 2},
        {"repeated: skips the ones between", repeated, 2, "miller", 4},
        {"repeated: round to the first", repeated, 4, "MILLER", 1},
        {"longer than any field", three, 1, std::string(31, 'a'), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(c.pages, c.after, c.text), c.found) << c.name;
    }
}

TEST_F(PageSearchTest, LooksInTheNameAndTheDepartmentEachOnItsOwn) {
    const std::string pages = Record("ANN", "SALES, NORTH") + Record(std::string(24, 'x') + "A", "BC");
    const struct {
        std::string text;
        long long found;
    } cases[] = {
        {"north", 1},
        {"SALES, NORTH", 1},
        {"xA", 2},
        {"BC", 2},
        {"ABC", 0},  // the end of the name and the start of the department
        {"ANN SALES", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Find(pages, 2, c.text), c.found) << c.text;
}

// The capitals of code page 437 match their small letters both ways; a
// letter with an accent is not its plain letter.
TEST_F(PageSearchTest, CodePageLettersAreFoldedToo) {
    const struct {
        std::string stored;
        std::string text;
        bool found;
    } cases[] = {
        {"M\x9ALLER", "m\x81ller", true},  // Ü and ü
        {"m\x81ller", "M\x9ALLER", true},
        {"\x80""ELIK", "\x87""elik", true},  // Ç and ç
        {"\x90MILE", "\x82mile", true},      // É and é
        {"\x8E\x8F\x92\x99\xA5", "\x84\x86\x91\x94\xA4", true},  // Ä Å Æ Ö Ñ and ä å æ ö ñ
        {"\xE4\xE8", "\xE5\xED", true},  // Σ Φ and σ φ
        {"\x82mile", "emile", false},
        {"STRA\xE1""E", "strasse", false},  // ß stays itself
        {"\x9A", "U", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(Record(c.stored), 1, c.text), c.found ? 1 : 0) << "[" << c.stored << "] [" << c.text << "]";
    }
}

TEST_F(PageSearchTest, EveryCodeFoldsToItselfButTheCapitalsAndZero) {
    const std::vector<std::pair<int, int>> changed = {
        {0, ' '},   {128, 135}, {142, 132}, {143, 134}, {144, 130}, {146, 145},
        {153, 148}, {154, 129}, {165, 164}, {228, 229}, {232, 237},
    };
    for (int code = 0; code < 256; ++code) {
        int expected = code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
        for (const auto& [from, to] : changed) {
            if (code == from) expected = to;
        }
        EXPECT_EQ(FoldedForSearch(static_cast<unsigned char>(code)), expected) << "code " << code;
    }
}

// A page the file holds only a part of is searched in the bytes it holds;
// an empty or missing file has its one page of zeros, which holds no text.
TEST_F(PageSearchTest, PartRecordsAndEmptyFilesAreSearchedAsReadRecordReadsThem) {
    const std::string part = Record("LEE").substr(0, 30);  // a page of its own: 87 bytes round to 2 pages
    EXPECT_EQ(Find(Records({"ANN"}) + part, 1, "lee"), 2);
    EXPECT_EQ(Find(Records({"ANN"}) + Record("LEE").substr(0, 5), 1, "l"), 0) << "5 bytes more are no page";
    EXPECT_EQ(Find("", 1, "a"), 0);
    ClosePageFile(file);
    ASSERT_TRUE(OpenPageFile(file, "NONE.@#@", 1, 2, PageAccess::View));
    EXPECT_FALSE(IsOpen(file));
    EXPECT_EQ(FindPageHolding(file, 1, "a"), 0);
}

// Records many blocks long: the search goes on across the blocks it reads.
TEST_F(PageSearchTest, FindsPagesAcrossReadBlocks) {
    std::vector<std::string> names(40000, "NOBODY");
    names[0] = "FIRST";
    names[18500] = "MIDDLE";
    names[39999] = "LAST";
    const std::string pages = Records(names);
    EXPECT_EQ(Find(pages, 1, "middle"), 18501);
    EXPECT_EQ(Find(pages, 18501, "last"), 40000);
    EXPECT_EQ(Find(pages, 20000, "first"), 1);
    EXPECT_EQ(Find(pages, 1, "nobody"), 2);
    EXPECT_EQ(Find(pages, 40000, "nowhere"), 0);
}

}  // namespace
}  // namespace vrt
