// The totals of the table viewer's F6 as storage makes them, on the largest
// grid (17 rows, 100 columns) of 10,000 and 100,000 pages, against one
// sequential read of the page file: its bytes read once, in blocks of 1 MiB,
// as cat does (budget: at most twice). The list of the pages that mark one
// cell is a sequential read too, and is timed against the same budget. The
// file is in the page cache for every run; the figures are medians.
//
// memory: the peak resident memory of a fresh process that opens the page
// file and makes its totals, at both sizes (budget: 100,000 pages at most
// 256 KiB more than 10,000, i.e. not growing with the pages).
//
// The files are made in a new folder under TMPDIR (or /tmp). With
// VRT_BENCH_FIGURES naming a file, each figure is also added to it as a line
// of tab-separated fields: group, figure, value, budget, verdict.
//
// usage: totals_pages

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BenchFigures.h"

#include "storage/MarkCounts.h"
#include "storage/PageFile.h"

namespace {

constexpr int Rows = 17;
constexpr int Columns = 100;
constexpr int Runs = 7;
constexpr double Budget = 2.0;      // at most this many reads' time
constexpr long MemoryGrowthKib = 256;
constexpr const char* CountArgument = "--count";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "totals_pages: %s; no figures\n", what.c_str());
    std::exit(1);
}

std::string FileNameFor(long long pages) { return "P" + std::to_string(pages) + ".@#@"; }

// About a fifth of the cells of each page marked, the same every run; the
// file is written a thousand pages at a time.
void WritePages(const std::string& name, long long pages) {
    std::mt19937 generator(4711);
    std::ofstream out(name, std::ios::binary);
    std::string bytes;
    for (long long n = 1; n <= pages; ++n) {
        for (int cell = 0; cell < Rows * Columns; ++cell) bytes += generator() % 5 == 0 ? '\x02' : ' ';
        std::string person = "Person " + std::to_string(n);
        person.resize(25, ' ');
        std::string department = "Department " + std::to_string(n % 7);
        department.resize(30, ' ');
        bytes += person + department;
        if (n % 1000 == 0 || n == pages) {
            out << bytes;
            bytes.clear();
        }
    }
    if (!out) Fail("the page file could not be written");
}

double Timed(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return bench::MsSince(start);
}

// The yardstick: every byte of the file read once, in blocks of 1 MiB.
long long ReadOnce(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("the page file could not be opened");
    std::vector<char> buffer(1 << 20);
    long long total = 0;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) total += got;
    close(fd);
    return total;
}

// The page file open as the viewer has it when F6 is pressed.
void OpenForViewing(vrt::PageFile& file, const std::string& name) {
    if (const vrt::FileResult opened = vrt::OpenPageFile(file, name, Rows, Columns, vrt::PageAccess::View);
        !opened || !vrt::IsOpen(file)) {
        Fail("the page file could not be opened for viewing");
    }
}

void Record(const std::string& figure, const std::string& value, const std::string& budget, bool within) {
    bench::RecordFigure("viewer", figure, value, budget, within);
}

// The peak resident memory of this program run anew to count the file: a
// child made by fork alone would start with all the memory of this one.
long PeakKibOfCounting(const std::string& name) {
    const pid_t child = fork();
    if (child < 0) Fail("no process for the memory figure");
    if (child == 0) {
        execl("/proc/self/exe", "totals_pages", CountArgument, name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("the counting process failed");
    }
    return usage.ru_maxrss;
}

struct Figures {
    double readMs = 0;
    double totalsMs = 0;
    double listMs = 0;
    long long bytes = 0;
    long peakKib = 0;
};

Figures Measure(long long pages) {
    const std::string name = FileNameFor(pages);
    WritePages(name, pages);
    Figures figures;
    figures.bytes = ReadOnce(name);  // and into the page cache
    std::vector<double> reads, totals, lists;
    long long largest = 0;
    std::size_t listed = 0;
    vrt::PageFile file;
    OpenForViewing(file, name);
    for (int run = 0; run < Runs; ++run) {
        reads.push_back(Timed([&] { ReadOnce(name); }));
        totals.push_back(Timed([&] { largest = vrt::CountMarksInFile(file).largest; }));
        lists.push_back(Timed([&] { listed = vrt::PagesMarking(file, Rows, Columns).size(); }));
    }
    vrt::ClosePageFile(file);
    // A fifth of the pages mark each cell, give or take.
    if (largest < pages / 6 || listed < static_cast<std::size_t>(pages / 6)) Fail("the counts are not those written");
    figures.readMs = bench::Median(reads);
    figures.totalsMs = bench::Median(totals);
    figures.listMs = bench::Median(lists);
    figures.peakKib = PeakKibOfCounting(name);
    std::filesystem::remove(name);
    return figures;
}

void Report(long long pages, const Figures& figures) {
    const double mb = static_cast<double>(figures.bytes) / 1e6;
    const struct {
        const char* what;
        double ms;
    } timed[] = {{"totals", figures.totalsMs}, {"pages of one cell", figures.listMs}};
    for (const auto& t : timed) {
        const bool within = t.ms <= Budget * figures.readMs;
        std::printf("viewer %s of %lld pages: %.1f ms, one read of the %.1f MB file %.1f ms, ratio %.2f "
                    "(%s the budget of 2), median of %d\n",
                    t.what, pages, t.ms, mb, figures.readMs, t.ms / figures.readMs, within ? "within" : "over", Runs);
        char value[96];
        std::snprintf(value, sizeof value, "%.1f ms against %.1f ms, ratio %.2f", t.ms, figures.readMs,
                      t.ms / figures.readMs);
        Record(std::string(t.what) + " of " + std::to_string(pages) + " pages against one read", value,
               "ratio at most 2", within);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == CountArgument) {
        vrt::PageFile file;
        OpenForViewing(file, argv[2]);
        return vrt::CountMarksInFile(file).largest > 0 ? 0 : 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vrt-totals-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) Fail("no folder for the files");
    const Figures small = Measure(10000);
    const Figures large = Measure(100000);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);

    Report(10000, small);
    Report(100000, large);
    const bool within = large.peakKib - small.peakKib <= MemoryGrowthKib;
    std::printf("viewer totals memory: peak resident %ld KiB for 10,000 pages, %ld KiB for 100,000 (%s the budget of "
                "%ld KiB growth)\n",
                small.peakKib, large.peakKib, within ? "within" : "over", MemoryGrowthKib);
    Record("peak memory of the totals of 10,000 and 100,000 pages",
           std::to_string(small.peakKib) + " KiB and " + std::to_string(large.peakKib) + " KiB",
           "at most 256 KiB more for 100,000", within);
    return 0;
}
