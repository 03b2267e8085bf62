#include "storage/MarkCounts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TempDirectory.h"

namespace vrt {
namespace {

using namespace std::string_literals;

constexpr const char* FileName = "T.@#@";

// A record of rows x columns cells, each '\x02' where marks holds 'X' and a
// blank elsewhere (marks is read row by row, shorter ones padded with blanks),
// then the name and the department.
std::string Record(int rows, int columns, const std::string& marks, const std::string& name,
                   const std::string& department = "D") {
    std::string cells(static_cast<std::size_t>(rows * columns), ' ');
    for (std::size_t i = 0; i < marks.size() && i < cells.size(); ++i) {
        if (marks[i] == 'X') cells[i] = '\x02';
        if (marks[i] != 'X' && marks[i] != '.') cells[i] = marks[i];
    }
    return cells + FitField(name, NameWidth) + FitField(department, DepartmentWidth);
}

// The counts as ReadRecord gives the pages, one at a time.
std::vector<long long> CountedPageByPage(PageFile& file) {
    std::vector<long long> counts(static_cast<std::size_t>(file.rowCount * file.columnCount), 0);
    PageRecord page;
    for (long long n = 1; n <= PageCount(file); ++n) {
        ReadRecord(file, n, page);
        for (int row = 0; row < file.rowCount; ++row) {
            for (int column = 0; column < file.columnCount; ++column) {
                if (static_cast<unsigned char>(page.rowCells[row][column]) == MarkedCell) {
                    ++counts[static_cast<std::size_t>(row * file.columnCount + column)];
                }
            }
        }
    }
    return counts;
}

class MarkCountsTest : public TempDirectoryTest {
protected:
    void TearDown() override {
        ClosePageFile(file);
        TempDirectoryTest::TearDown();
    }
    void Open(int rows, int columns, const std::string* bytes) {
        if (bytes != nullptr) WriteBytes(FileName, *bytes);
        OpenPageFile(file, FileName, rows, columns, PageAccess::View);
    }
    PageFile file;
};

// Two rows of three columns: 61 bytes a record.
TEST_F(MarkCountsTest, CountsMarkedCellsOfEveryPageAsTheScreensReadThem) {
    const std::string page1 = Record(2, 3, "XX.X", "ONE");
    const std::string page2 = Record(2, 3, "X..X.X", "TWO");
    const struct {
        const char* name;
        bool exists;
        std::string bytes;
        long long pages;
        std::vector<long long> counts;
    } cases[] = {
        {"no page file", false, "", 1, {0, 0, 0, 0, 0, 0}},
        {"an empty page file", true, "", 1, {0, 0, 0, 0, 0, 0}},
        {"one page", true, page1, 1, {1, 1, 0, 1, 0, 0}},
        {"two pages", true, page1 + page2, 2, {2, 1, 0, 2, 0, 1}},
        {"bytes other than 2 are no marks", true, Record(2, 3, "\x01 x\x82\0X"s, "B"), 1, {0, 0, 0, 0, 0, 1}},
        {"a page never written", true, page1 + std::string(61, '\0'), 2, {1, 1, 0, 1, 0, 0}},
        // 1.5 records round to 2 pages: the part record's cells count.
        {"a part record counted as a page", true, page1 + page2.substr(0, 31), 2, {2, 1, 0, 2, 0, 1}},
        // 1.05 records round to 1 page: the bytes after it are no page.
        {"bytes after the last page", true, page1 + page2.substr(0, 3), 1, {1, 1, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(FileName);
        Open(2, 3, c.exists ? &c.bytes : nullptr);
        const MarkCounts counts = CountMarksInFile(file);
        EXPECT_EQ(counts.pageCount, c.pages);
        EXPECT_EQ(counts.counts, c.counts);
        long long largest = 0;
        for (long long count : c.counts) largest = std::max(largest, count);
        EXPECT_EQ(counts.largest, largest);
        EXPECT_EQ(CountOf(counts, 2, 3), c.counts[5]);
        ClosePageFile(file);
    }
}

// 17 x 100 cells (1,755 bytes a record): 1,300 pages are more than one
// block of the read and more than the 255 pages a cell's byte can count.
// Cell (17, 100) is marked on every page, cell (1, 1) on every third, the
// rest at random, with other bytes and zeros among them; a part record ends
// the file.
TEST_F(MarkCountsTest, ManyPagesAndBlocksGiveWhatPageByPageReadingGives) {
    std::mt19937 random(5);
    std::string bytes;
    for (int n = 0; n < 1300; ++n) {
        std::string marks(1700, '.');
        for (char& cell : marks) {
            const unsigned draw = random() % 10;
            cell = draw < 3 ? 'X' : draw == 3 ? '\0' : draw == 4 ? '\x03' : '.';
        }
        marks[0] = n % 3 == 0 ? 'X' : '.';
        marks[1699] = 'X';
        bytes += Record(17, 100, marks, "P" + std::to_string(n + 1));
    }
    bytes += Record(17, 100, std::string(1700, 'X'), "PART").substr(0, 1000);
    Open(17, 100, &bytes);
    const MarkCounts counts = CountMarksInFile(file);
    EXPECT_EQ(counts.pageCount, 1301);
    EXPECT_EQ(counts.counts, CountedPageByPage(file));
    EXPECT_EQ(CountOf(counts, 1, 1), 434 + 1);
    EXPECT_EQ(CountOf(counts, 17, 100), 1300);
    EXPECT_EQ(counts.largest, 1300);
}

TEST_F(MarkCountsTest, ListsThePagesThatMarkACellWithTheirTexts) {
    const std::string bytes = Record(2, 3, "X", "SMITH, ANN", "SALES") + Record(2, 3, ".X", "LEE, JO", "FARM") +
                              std::string(61, '\0') + Record(2, 3, "X.X", "SMITH, ANN", "SHOP") +
                              // A part record of more than half a record, so a page:
                              // its cells, its name and four bytes of its department.
                              Record(2, 3, "X", "PART, PAT").substr(0, 35);
    Open(2, 3, &bytes);
    const struct {
        const char* name;
        int row;
        int column;
        std::vector<long long> numbers;
    } cases[] = {
        {"repeated names", 1, 1, {1, 4, 5}},
        {"one page", 1, 2, {2}},
        {"none", 2, 3, {}},
        {"a row out of range", 3, 1, {}},
        {"a column out of range", 1, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long long> numbers;
        for (const MarkingPage& page : PagesMarking(file, c.row, c.column)) numbers.push_back(page.number);
        EXPECT_EQ(numbers, c.numbers);
    }
    const std::vector<MarkingPage> pages = PagesMarking(file, 1, 1);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].name, FitField("SMITH, ANN", NameWidth));
    EXPECT_EQ(pages[1].department, FitField("SHOP", DepartmentWidth));
    EXPECT_EQ(pages[2].name, FitField("PART, PAT", NameWidth));
    EXPECT_EQ(pages[2].department, "D   " + std::string(DepartmentWidth - 4, '\0'));
}

}  // namespace
}  // namespace vrt
