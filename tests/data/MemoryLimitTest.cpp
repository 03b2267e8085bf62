// vrt-data with its address space limited (RLIMIT_AS, which ulimit -v sets):
// a long-form import of more pages than the limit could hold still fits, and
// memory that runs out ends a command with status 2, a line that says so and
// no temporary file left.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>

#include "DataFixture.h"
#include "data/source/DataSource.h"

#if defined(__SANITIZE_ADDRESS__)
#define VRT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VRT_ADDRESS_SANITIZER 1
#endif
#endif

namespace vrt {
namespace {

#ifdef VRT_ADDRESS_SANITIZER
constexpr bool AddressSanitizer = true;
#else
constexpr bool AddressSanitizer = false;
#endif

constexpr long long KiB = 1024;
constexpr long long MiB = 1024 * KiB;
// The limits tried, from the least that vrt-data starts with, go up by this.
constexpr long long LimitStep = 256 * KiB;

// Runs vrt-data with args in the working directory, in an address space of
// limit bytes; its standard input is empty.
CommandResult RunLimited(const std::vector<std::string>& args, long long limit) {
    return RunData(args, "", [](long long bytes) {
        const rlimit space{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(RLIMIT_AS, &space);
    }, limit);
}

// The least limit, in steps, that vrt-data starts in; 0 when none below 64 MiB.
long long StartingLimit() {
    for (long long limit = LimitStep; limit < 64 * MiB; limit += LimitStep) {
        if (RunLimited({"--version"}, limit).status == 0) return limit;
    }
    return 0;
}

std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename();
        if (name.starts_with(".vrt-")) names.push_back(name);
    }
    return names;
}

DatabaseLayout Layout(int rowCount, int columnCount) {
    std::vector<std::string> rows, columns;
    for (int n = 1; n <= rowCount; ++n) rows.push_back("R" + std::to_string(n));
    for (int n = 1; n <= columnCount; ++n) columns.push_back("C" + std::to_string(n));
    return MakeLayout("M", rows, columns);
}

std::string LongLine(int page, int row, int column) {
    return std::to_string(page) + ",P" + std::to_string(page) + ",D" + std::to_string(page % 7) + ",R" +
           std::to_string(row + 1) + ",C" + std::to_string(column + 1) + "\r\n";
}

// 200,000 pages of 480 bytes: their records alone would take 96 MiB, three
// times the limit. Each page's first line comes in order, then a second line
// of each, the last page first, so that every page is found again by its
// number and read back from the new file.
TEST(MemoryLimit, ALongFormImportOfManyPagesFitsFarBelowWhatHoldingThemTakes) {
    if (AddressSanitizer) GTEST_SKIP() << "RLIMIT_AS does not work with AddressSanitizer";
    TempDirectory dir;
    const DatabaseLayout layout = Layout(17, 25);
    WriteDatabase(layout, "");
    constexpr int PageCount = 200'000;
    const auto firstCell = [](int page) { return std::pair{page % 17, page % 25}; };
    const auto secondCell = [](int page) { return std::pair{page / 17 % 17, (page / 25 + 3) % 25}; };
    std::string csv = "page,name,department,row,column\r\n";
    for (int page = 1; page <= PageCount; ++page) csv += LongLine(page, firstCell(page).first, firstCell(page).second);
    for (int page = PageCount; page >= 1; --page) csv += LongLine(page, secondCell(page).first, secondCell(page).second);
    WriteFile("long.csv", csv);

    const CommandResult result = RunLimited({"import", "--replace", "long.csv"}, 32 * MiB);
    EXPECT_EQ(result.status, ExitSuccess) << result.err;
    EXPECT_EQ(result.err, "vrt-data: long.csv: 200000 pages put in place of the pages of M.@#@\n");
    const std::string pages = ReadFile(layout.pageFileName);
    const std::size_t recordLength = 17 * 25 + 55;
    ASSERT_EQ(pages.size(), PageCount * recordLength);
    for (int page = 1; page <= PageCount; ++page) {
        std::vector<std::string> marks(17, std::string(25, '.'));
        for (const auto& [row, column] : {firstCell(page), secondCell(page)}) {
            marks[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = 'x';
        }
        const std::string expected = PageBytes(layout, marks, "P" + std::to_string(page), "D" + std::to_string(page % 7));
        if (pages.compare(static_cast<std::size_t>(page - 1) * recordLength, recordLength, expected) != 0) {
            ADD_FAILURE() << "page " << page << " differs";
            break;
        }
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// From the least limit vrt-data starts in, up to one the import fits in:
// every run that is not a success ends with status 2, one line, the page
// file as it was and no temporary file, and in some the import's own catch
// gave its new page file up.
TEST(MemoryLimit, AnImportThatRunsOutEndsWithStatus2ALineAndNoTemporaryFile) {
    if (AddressSanitizer) GTEST_SKIP() << "RLIMIT_AS does not work with AddressSanitizer";
    TempDirectory dir;
    const DatabaseLayout layout = Layout(17, 100);
    const std::string old = PageBytes(layout, std::vector<std::string>(17, "x.x"), "Old", "Desk");
    WriteDatabase(layout, old + old + old);
    std::string longForm = "page,name,department,row,column\r\n", csvForm = "page,name,department";
    for (int row = 0; row < 17; ++row) {
        for (int column = 0; column < 100; ++column) {
            csvForm += ",R" + std::to_string(row + 1) + "/C" + std::to_string(column + 1);
        }
    }
    csvForm += "\r\n";
    for (int page = 1; page <= 3000; ++page) {
        longForm += LongLine(page, page % 17, page % 100);
        if (page > 300) continue;
        csvForm += std::to_string(page) + ",P,D";
        for (int cell = 0; cell < 1700; ++cell) csvForm += cell % 3 == page % 3 ? ",1" : ",0";
        csvForm += "\r\n";
    }
    const long long start = StartingLimit();
    ASSERT_GT(start, 0) << "vrt-data starts in no limit below 64 MiB";

    const struct {
        const char* form;
        const std::string& csv;
        long long pages;
    } cases[] = {{"long", longForm, 3000}, {"csv", csvForm, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        WriteFile("in.csv", c.csv);
        bool imported = false, givenUp = false;
        for (long long limit = start; limit < start + 64 * MiB && !imported; limit += LimitStep) {
            SCOPED_TRACE("limit " + std::to_string(limit));
            WriteFile(layout.pageFileName, old + old + old);
            const CommandResult result = RunLimited({"import", "in.csv"}, limit);
            EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
            imported = result.status == ExitSuccess;
            if (imported) {
                EXPECT_EQ(ReadFile(layout.pageFileName).size(), (3 + c.pages) * old.size());
                break;
            }
            EXPECT_EQ(result.status, ExitRefused);
            const bool byImport = result.err == "vrt-data: out of memory while importing in.csv; nothing is imported\n";
            EXPECT_TRUE(byImport || result.err == "vrt-data: out of memory\n") << result.err;
            givenUp = givenUp || byImport;
            EXPECT_TRUE(ReadFile(layout.pageFileName) == old + old + old) << "the page file changed";
        }
        EXPECT_TRUE(imported) << "the import fits in no limit tried";
        EXPECT_TRUE(givenUp) << "memory ran out in no run while the new page file was written";
    }
}

// The same for a repair, whose repaired file is a temporary file until it
// takes the old one's place.
TEST(MemoryLimit, ARepairThatRunsOutEndsWithStatus2ALineAndNoTemporaryFile) {
    if (AddressSanitizer) GTEST_SKIP() << "RLIMIT_AS does not work with AddressSanitizer";
    TempDirectory dir;
    const DatabaseLayout layout = Layout(17, 100);
    std::string mended;
    for (int page = 0; page < 2000; ++page) mended += PageBytes(layout, std::vector<std::string>(17, "x"), "P", "D");
    const std::string damaged = mended + "abc";  // a last record of 3 bytes, which the repair cuts off
    WriteDatabase(layout, damaged);
    const long long start = StartingLimit();
    ASSERT_GT(start, 0) << "vrt-data starts in no limit below 64 MiB";

    bool repaired = false, givenUp = false;
    for (long long limit = start; limit < start + 64 * MiB && !repaired; limit += LimitStep) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        std::filesystem::remove(layout.pageFileName + ".bak");
        WriteFile(layout.pageFileName, damaged);
        const CommandResult result = RunLimited({"check", "--repair", "--partial", "cut"}, limit);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        const std::string pages = ReadFile(layout.pageFileName);
        // The backup is kept only with the repaired file, which may have
        // taken its place before memory ran out.
        const bool installed = pages == mended && ReadFile(layout.pageFileName + ".bak") == damaged;
        EXPECT_TRUE(installed || (pages == damaged && !std::filesystem::exists(layout.pageFileName + ".bak")));
        repaired = result.status == ExitSuccess;
        if (repaired) {
            EXPECT_TRUE(installed);
            break;
        }
        EXPECT_EQ(result.status, ExitRefused);
        const bool byCheck = result.err == "vrt-data: out of memory while checking M.@#@\n";
        EXPECT_TRUE(byCheck || result.err == "vrt-data: out of memory\n") << result.err;
        givenUp = givenUp || (byCheck && !installed);
    }
    EXPECT_TRUE(repaired) << "the repair fits in no limit tried";
    EXPECT_TRUE(givenUp) << "memory ran out in no run while the repaired file was written";
}

}  // namespace
}  // namespace vrt
