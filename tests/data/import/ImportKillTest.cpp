/*
 * Runs the real vrt-data binary as a child process, kills it during a replacing import, and
 * compares the page file byte for byte with the two contents it may have. The old and new pages
 * are built together with their CSV form, and whole imports are timed first, because that time is
 * the range the kill moments are drawn from. The old page file is put back before a run and
 * temporary files are cleared after a killing run, so that runs do not build on one another.
 * Enough kills must strike a running import, or the test would show little.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "data/DataFixture.h"

namespace vrt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned Seed = 20240611;
constexpr int Runs = 25;

// Starts vrt-data with args in the working directory, its streams on /dev/null.
pid_t StartData(const std::vector<std::string>& args) {
    std::string command = VRT_DATA_BINARY;
    // execv takes pointers to non-const char, so the arguments are copied. argv points into
    // command and copies, which must stay unchanged until the call.
    std::vector<std::string> copies = args;
    std::vector<char*> argv{command.data()};
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit runs none of the exit handlers inherited from the
        // test process, and 127 fails the exit check of the timed imports.
        _exit(127);
    }
    return child;
}

// Returns the raw wait status, to be read with WIFEXITED or WIFSIGNALED. A wait interrupted by a
// signal is begun again.
int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A killed import leaves its temporary file behind; the old page file is
// all that counts.
void RemoveTemporaryFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path());
    }
}

// Pages with marks in a pattern of their number, as the page file and as
// the csv form.
void MakePages(const DatabaseLayout& layout, int count, int salt, std::string& pages, std::string& csv) {
    csv = "page,name,department";
    for (int row = 0; row < layout.rowCount; ++row) {
        for (int column = 0; column < layout.columnCount; ++column) {
            csv += "," + layout.rowTitles[static_cast<std::size_t>(row)] + "/" +
                   layout.columnTitles[static_cast<std::size_t>(column)];
        }
    }
    csv += "\r\n";
    for (int n = 1; n <= count; ++n) {
        std::vector<std::string> marks;
        const std::string name = "Person " + std::to_string(n + salt), department = "Team " + std::to_string(n % 9);
        csv += std::to_string(n) + "," + name + "," + department;
        for (int row = 0; row < layout.rowCount; ++row) {
            std::string line;
            for (int column = 0; column < layout.columnCount; ++column) {
                // The salt shifts the pattern: on page 1, row 0, salt 1 marks columns 2, 6, 10 and
                // so on, salt 2 columns 1, 5, 9, so old and new pages of one number differ.
                const bool marked = (n + salt + row * 3 + column) % 4 == 0;
                line += marked ? 'x' : '.';
                csv += marked ? ",1" : ",0";
            }
            marks.push_back(line);
        }
        csv += "\r\n";
        pages += PageBytes(layout, marks, name, department);
    }
}

// vrt-data import --replace killed at seeded random moments from its start
// to its end: the page file is then the old one or the new one, whole.
TEST(ImportKill, AKilledImportLeavesTheOldPageFileOrTheNewOne) {
    TempDirectory dir;
    std::vector<std::string> rows, columns;
    for (int n = 1; n <= 12; ++n) rows.push_back("R" + std::to_string(n));
    for (int n = 1; n <= 40; ++n) columns.push_back("C" + std::to_string(n));
    const DatabaseLayout layout = MakeLayout("K", rows, columns);
    std::string oldPages, newPages, oldCsv, newCsv;
    MakePages(layout, 400, 1, oldPages, oldCsv);
    MakePages(layout, 3000, 2, newPages, newCsv);
    WriteDatabase(layout, oldPages);
    WriteFile("new.csv", newCsv);
    const std::vector<std::string> args{"import", "--replace", "new.csv"};

    // The kills are spread over the shortest of three whole imports.
    Clock::duration whole = Clock::duration::max();
    for (int run = 0; run < 3; ++run) {
        WriteFile(layout.pageFileName, oldPages);
        const Clock::time_point start = Clock::now();
        const int status = WaitFor(StartData(args));
        // The shortest time is kept so that fewer of the drawn moments fall after the import's
        // end.
        whole = std::min(whole, Clock::now() - start);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        ASSERT_TRUE(ReadFile(layout.pageFileName) == newPages) << "a whole import wrote other pages";
    }
    const auto wholeMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(whole).count();
    ASSERT_LT(wholeMicroseconds, 1'000'000) << "an import takes too long here for this test";

    std::mt19937 random(Seed);
    std::uniform_int_distribution<long long> moment(0, wholeMicroseconds);
    int killed = 0, leftOld = 0, leftNew = 0;
    for (int run = 0; run < Runs; ++run) {
        WriteFile(layout.pageFileName, oldPages);
        const long long delay = moment(random);
        const pid_t child = StartData(args);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        // The child has not been waited for yet, so its process id cannot have passed to another
        // process, even if it has already ended.
        kill(child, SIGKILL);
        const int status = WaitFor(child);
        // A child that finished before the signal reports a normal exit and is not counted.
        if (WIFSIGNALED(status)) ++killed;
        const std::string pages = ReadFile(layout.pageFileName);
        const bool isOld = pages == oldPages, isNew = pages == newPages;
        leftOld += isOld;
        leftNew += isNew;
        EXPECT_TRUE(isOld || isNew) << "seed " << Seed << ", run " << run << ", killed after " << delay
                                    << " us: a page file of " << pages.size() << " bytes, neither the old ("
                                    << oldPages.size() << ") nor the new (" << newPages.size() << ")";
        RemoveTemporaryFiles();
    }
    std::printf("whole import %lld us; %d of %d runs killed; old file left %d times, new %d times\n",
                static_cast<long long>(wholeMicroseconds), killed, Runs, leftOld, leftNew);
    // With 25 runs the integer division asks for at least 8 kills.
    EXPECT_GE(killed, Runs / 3) << "too few runs were killed while the import ran";
}

}  // namespace
}  // namespace vrt
