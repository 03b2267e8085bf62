/*
 * Checks how a page of cells, a name and a department turns into one record of bytes and back, and
 * how many such records a file of a given length counts as. The expected bytes of the encoding
 * test are built with FitField, so the FitField cases carry that test too. Everything happens in
 * memory; no page file is opened.
 */
#include "storage/PageRecord.h"

#include <gtest/gtest.h>

#include "storage/PageFile.h"

using namespace std::string_literals;

namespace vrt {
namespace {

// Each cell takes one byte, and the name and department together add 55: 3 x 10 + 55 = 85, and 1 x
// 1 + 55 = 56.
TEST(RecordLength, IsTheCellsPlusNameAndDepartment) {
    struct Case {
        int rows;
        int columns;
        long long length;
    };
    for (const Case& c : {Case{3, 10, 85}, Case{17, 100, 17 * 100 + 55}, Case{1, 1, 56}}) {
        EXPECT_EQ(RecordLength(c.rows, c.columns), c.length) << c.rows << " x " << c.columns;
    }
}

TEST(PageCount, RoundsHalvesToEvenAndIsAtLeastOne) {
    struct Case {
        long long fileLength;
        long long recordLength;
        long long pages;
    };
    const Case cases[] = {
        {170, 85, 2},  // two whole records
        {212, 85, 2},  // 2.49 records
        {213, 85, 3},  // 2.51 records
        {140, 56, 2},  // 2.5: the half goes to the even 2
        {196, 56, 4},  // 3.5: the half goes to the even 4
        {0, 85, 1},    // an empty file is one page
        {28, 56, 1},   // half a record rounds to 0, still one page
        {42, 85, 1},
        {56LL * 5000000000LL, 56, 5000000000LL},  // far beyond 16 and 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageCount(c.fileLength, c.recordLength), c.pages) << c.fileLength << " bytes at " << c.recordLength;
    }
}

TEST(FitField, CutsOrFillsWithBlanks) {
    struct Case {
        std::string text;
        int width;
        std::string field;
    };
    const Case cases[] = {
        {"Smith", 8, "Smith   "},
        {"Smith", 5, "Smith"},
        {"Smithson", 5, "Smith"},
        {"", 3, "   "},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FitField(c.text, c.width), c.field) << '"' << c.text << "\" in " << c.width;
}

TEST(ZeroPage, HoldsOnlyZeroBytesInTheRecordShape) {
    PageRecord page = ZeroPage(3, 10);
    ASSERT_EQ(page.rowCells.size(), 3u);
    for (const std::string& cells : page.rowCells) EXPECT_EQ(cells, std::string(10, '\0'));
    EXPECT_EQ(page.name, std::string(NameWidth, '\0'));
    EXPECT_EQ(page.department, std::string(DepartmentWidth, '\0'));
    EXPECT_EQ(EncodeRecord(page), std::string(85, '\0'));
}

TEST(EncodeRecord, LaysOutRowsThenNameThenDepartmentWithoutGaps) {
    // The two rows hold three cells each, so the record is 2 x 3 + 55 = 61 bytes long.
    PageRecord page{{"\x02 \x02", "  \x02"}, "Ann Lee", "Sales"};
    std::string bytes = EncodeRecord(page);
    EXPECT_EQ(bytes, "\x02 \x02  \x02" + FitField("Ann Lee", NameWidth) + FitField("Sales", DepartmentWidth));
    EXPECT_EQ(static_cast<long long>(bytes.size()), RecordLength(2, 3));
}

TEST(EncodeRecord, FitsOverlongTextsToTheirFields) {
    PageRecord page{{"x"}, std::string(40, 'n'), std::string(40, 'd')};
    EXPECT_EQ(EncodeRecord(page), "x" + std::string(NameWidth, 'n') + std::string(DepartmentWidth, 'd'));
}

TEST(DecodeRecord, ReadsBackWhatWasEncoded) {
    // The s suffix keeps the zero byte inside the first row, where a plain literal would end. Name
    // and department are filled to their widths beforehand because decoding returns the whole
    // field, blanks included.
    PageRecord written{{"\x02\x00\x02"s, "ab\x02"}, FitField("Ann Lee", NameWidth), FitField("Sales", DepartmentWidth)};
    // DecodeRecord is handed no sizes, so the record passed in supplies them: two rows of three
    // cells decide where the bytes are cut.
    PageRecord read = ZeroPage(2, 3);
    DecodeRecord(EncodeRecord(written), read);
    EXPECT_EQ(read.rowCells, written.rowCells);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.department, written.department);
}

TEST(DecodeRecord, FillsWhatTheBytesLackWithZeros) {
    PageRecord read = ZeroPage(2, 3);
    read.name = "old";
    // Of the eight bytes, six fill the two rows and "Jo" starts the name. The rest of the name and
    // the whole department become zeros, so nothing of "old" survives.
    DecodeRecord("abcdefJo", read);
    EXPECT_EQ(read.rowCells, (std::vector<std::string>{"abc", "def"}));
    EXPECT_EQ(read.name, "Jo" + std::string(NameWidth - 2, '\0'));
    EXPECT_EQ(read.department, std::string(DepartmentWidth, '\0'));
}

}  // namespace
}  // namespace vrt
