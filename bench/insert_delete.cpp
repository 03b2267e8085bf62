// Insert and Delete as storage does them on the largest database (17 rows,
// 100 columns, 10,000 pages), at page 1 and at the last page, against
// moving the page file's bytes once: a copy of it into a new file beside it
// in pieces of 1 MiB, then fsync, as cp and sync -f do. Each Delete takes
// back the Insert before it, and each pair alternates with the copy; the
// figures are medians.
//
// The files are made in a new folder under TMPDIR (or /tmp), on the disk the
// program would use. With VRT_BENCH_FIGURES naming a file, each figure is
// also added to it as a line of tab-separated fields: group, figure, value,
// budget, verdict.
//
// usage: insert_delete

#include <fcntl.h>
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

#include "storage/PageFile.h"

namespace {

constexpr int Rows = 17;
constexpr int Columns = 100;
constexpr long long Pages = 10000;
constexpr int Runs = 9;
constexpr double Budget = 2.0;  // at most this many copies' time
constexpr const char* PageFileName = "BIG.@#@";
constexpr const char* CopyName = "COPY.@#@";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "insert_delete: %s; no figures\n", what.c_str());
    std::exit(1);
}

// About half the cells of each page marked, the same every run.
std::string MakePages() {
    std::mt19937 generator(4711);
    const long long length = vrt::RecordLength(Rows, Columns);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(Pages * length));
    for (long long n = 1; n <= Pages; ++n) {
        for (int cell = 0; cell < Rows * Columns; ++cell) bytes += (generator() & 1) != 0 ? '\x02' : ' ';
        std::string name = "Person " + std::to_string(n);
        name.resize(25, ' ');
        std::string department = "Department " + std::to_string(n % 7);
        department.resize(30, ' ');
        bytes += name + department;
    }
    return bytes;
}

double TimeChange(const char* what, const std::function<vrt::FileResult()>& change) {
    const auto start = std::chrono::steady_clock::now();
    if (const vrt::FileResult result = change(); !result) {
        Fail(std::string(what) + " failed with errno " + std::to_string(result.error));
    }
    return bench::MsSince(start);
}

// The yardstick: the page file's bytes read and written once into a new
// file, which is then brought to disk.
double CopyOnce() {
    const auto start = std::chrono::steady_clock::now();
    const int from = open(PageFileName, O_RDONLY | O_CLOEXEC);
    const int to = open(CopyName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (from < 0 || to < 0) Fail("the copy could not be opened");
    std::vector<char> buffer(1 << 20);
    for (ssize_t got; (got = read(from, buffer.data(), buffer.size())) > 0;) {
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put <= 0) Fail("the copy could not be written");
            done += put;
        }
    }
    if (fsync(to) != 0) Fail("the copy could not be synced");
    close(from);
    close(to);
    const double ms = bench::MsSince(start);
    unlink(CopyName);
    return ms;
}

void Record(const std::string& figure, const std::string& value, const std::string& budget, bool within) {
    bench::RecordFigure("editor", figure, value, budget, within);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vrt-insert-delete-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) Fail("no folder for the files");
    const std::string pages = MakePages();
    std::ofstream(PageFileName, std::ios::binary) << pages;

    vrt::PageFile file;
    if (const vrt::FileResult opened = vrt::OpenPageFile(file, PageFileName, Rows, Columns); !opened) {
        Fail("the page file could not be opened");
    }
    // The page the editor inserts: no cell marked, blank texts.
    vrt::PageRecord blank = vrt::ZeroPage(Rows, Columns);
    for (std::string& cells : blank.rowCells) cells.assign(cells.size(), static_cast<char>(vrt::EmptyCell));
    blank.name.assign(blank.name.size(), ' ');
    blank.department.assign(blank.department.size(), ' ');
    struct Timed {
        bool insert;
        long long page;
        std::vector<double> ms;
    };
    std::vector<Timed> timed{{true, 1, {}}, {false, 1, {}}, {true, Pages, {}}, {false, Pages, {}}};
    std::vector<double> copies;
    for (int run = 0; run < Runs; ++run) {
        for (Timed& t : timed) {
            const long long n = t.page;
            if (t.insert) {
                t.ms.push_back(TimeChange("Insert", [&] { return vrt::InsertRecord(file, n, blank); }));
            } else {
                t.ms.push_back(TimeChange("Delete", [&] { return vrt::DeleteRecord(file, n); }));
                copies.push_back(CopyOnce());
            }
        }
    }
    vrt::ClosePageFile(file);
    if (ReadAll(PageFileName) != pages) Fail("the page file is not as the changes should have left it");
    std::filesystem::remove_all(folder);

    const double copy = bench::Median(copies);
    for (const Timed& t : timed) {
        const double ms = bench::Median(t.ms);
        const bool within = ms <= Budget * copy;
        const std::string page = "page " + std::to_string(t.page) + " of " + std::to_string(Pages);
        const char* change = t.insert ? "Insert" : "Delete";
        std::printf("editor storage %s on %s: %.1f ms, a synced copy of the %.2f MB %.1f ms, ratio %.2f "
                    "(%s the budget of 2), median of %d\n",
                    change, page.c_str(), ms, static_cast<double>(pages.size()) / 1e6, copy, ms / copy,
                    within ? "within" : "over", Runs);
        char value[96];
        std::snprintf(value, sizeof value, "%.1f ms against %.1f ms, ratio %.2f", ms, copy, ms / copy);
        Record(std::string(change) + " in storage on " + page + " against a synced copy", value, "ratio at most 2",
               within);
    }
    return 0;
}
