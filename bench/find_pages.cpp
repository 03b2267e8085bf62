// The find's search over the page file of the largest shape (17 rows, 100
// columns) with 10,000 and 100,000 pages, against one sequential read of the
// file: a plain loop of read() in pieces of 1 MiB, and cat into /dev/null.
// The file is read once before the runs, so that every run finds it in the
// page cache. Two searches are timed, each a whole pass over the file: a text
// that no page holds, from page 1 round to it, and the name of the last page
// in small letters, from page 1. Runs alternate with the reads; the figures
// are medians.
//
// The files are made in a new folder under TMPDIR (or /tmp). With
// VRT_BENCH_FIGURES naming a file, each figure is also added to it as a line
// of tab-separated fields: group, figure, value, budget, verdict.
//
// usage: find_pages

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchFigures.h"

#include "storage/PageFile.h"
#include "storage/PageSearch.h"

extern char** environ;

namespace {

constexpr int Rows = 17;
constexpr int Columns = 100;
constexpr int Runs = 9;
constexpr double Budget = 2.0;  // at most this many reads' time
constexpr const char* PageFileName = "BIG.@#@";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "find_pages: %s; no figures\n", what.c_str());
    std::exit(1);
}

// About half the cells of each page marked; names PERSON n, departments of
// seven kinds.
void WritePages(long long pages) {
    std::mt19937 generator(4711);
    std::ofstream out(PageFileName, std::ios::binary | std::ios::trunc);
    std::string record;
    for (long long n = 1; n <= pages; ++n) {
        record.clear();
        for (int cell = 0; cell < Rows * Columns; ++cell) record += (generator() & 1) != 0 ? '\x02' : ' ';
        record += vrt::FitField("PERSON " + std::to_string(n), vrt::NameWidth);
        record += vrt::FitField("DEPARTMENT " + std::to_string(n % 7), vrt::DepartmentWidth);
        out << record;
    }
    if (!out) Fail("the page file could not be written");
}

double ReadOnce() {
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(PageFileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("the page file could not be opened");
    std::vector<char> buffer(1 << 20);
    long long total = 0;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) total += got;
    close(fd);
    const double ms = bench::MsSince(start);
    if (total != static_cast<long long>(std::filesystem::file_size(PageFileName))) Fail("the read fell short");
    return ms;
}

double CatOnce() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char cat[] = "cat";
    char name[] = "BIG.@#@";
    char* argv[] = {cat, name, nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0) Fail("cat could not be started");
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = bench::MsSince(start);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("cat failed");
    return ms;
}

void Record(const std::string& figure, const std::string& value, const std::string& budget, bool within) {
    bench::RecordFigure("find", figure, value, budget, within);
}

void Measure(long long pages) {
    WritePages(pages);
    vrt::PageFile file;
    if (!vrt::OpenPageFile(file, PageFileName, Rows, Columns, vrt::PageAccess::View)) {
        Fail("the page file could not be opened for viewing");
    }
    if (vrt::PageCount(file) != pages) Fail("the page file holds another count of pages");
    struct Search {
        const char* what;
        std::string text;
        long long found;
        std::vector<double> ms;
    };
    std::vector<Search> searches{{"a text no page holds", "nobody at all", 0, {}},
                                 {"the last page's name in small letters", "person " + std::to_string(pages), pages, {}}};
    std::vector<double> reads;
    std::vector<double> cats;
    ReadOnce();  // into the page cache
    for (int run = 0; run < Runs; ++run) {
        for (Search& search : searches) {
            const auto start = std::chrono::steady_clock::now();
            const long long found = vrt::FindPageHolding(file, 1, search.text);
            search.ms.push_back(bench::MsSince(start));
            if (found != search.found) Fail(std::string("the search for ") + search.what + " found the wrong page");
        }
        reads.push_back(ReadOnce());
        cats.push_back(CatOnce());
    }
    vrt::ClosePageFile(file);
    const double read = bench::Median(reads);
    const double cat = bench::Median(cats);
    const double megabytes = static_cast<double>(std::filesystem::file_size(PageFileName)) / 1e6;
    std::printf("find: one read of %lld pages (%.1f MB): a read() loop %.2f ms, cat > /dev/null %.2f ms\n", pages,
                megabytes, read, cat);
    for (const Search& search : searches) {
        const double ms = bench::Median(search.ms);
        const bool within = ms <= Budget * read;
        std::printf("find: %s over %lld pages: %.2f ms, ratio %.2f to the read() loop, %.2f to cat "
                    "(%s the budget of 2), median of %d\n",
                    search.what, pages, ms, ms / read, ms / cat, within ? "within" : "over", Runs);
        char value[128];
        std::snprintf(value, sizeof value, "%.2f ms against %.2f ms, ratio %.2f", ms, read, ms / read);
        Record(std::string("find ") + search.what + " over " + std::to_string(pages) +
                   " pages against one read of the file",
               value, "ratio at most 2", within);
    }
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vrt-find-pages-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) Fail("no folder for the files");
    for (long long pages : {10000LL, 100000LL}) Measure(pages);
    std::filesystem::remove_all(folder);
    return 0;
}
