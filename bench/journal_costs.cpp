// The file work of one mark as the editor's Enter does it, WritePageChange of
// page 1 on 17 rows by 100 columns and 10,000 pages, with the journal open
// (the entry appended and synced, then the record written and synced) and
// with it not open (the record alone). Each line read from standard input
// asks for that many pairs, the two in each pair in turn, and is answered by
// a line "done" once they are made, so that bench/journal.sh can make them
// between the editor's keys, under the same load of the disk. At the end of
// the input the medians are printed; bench/journal.sh takes their difference
// as what the journal adds to the key.
//
// The files are made in a new folder under FOLDER (by default TMPDIR, or
// /tmp), on the file system the program's run uses.
//
// usage: journal_costs [FOLDER] < COUNTS   (as: echo 200 | journal_costs)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "BenchFigures.h"

#include "storage/PageFile.h"
#include "storage/journal/Journal.h"

namespace {

constexpr int Rows = 17;
constexpr int Columns = 100;
constexpr long long Pages = 10000;
constexpr int WarmUp = 5;  // pairs made first and not counted
constexpr const char* ParameterFileName = "V.VRT";
constexpr const char* PageFileName = "V.@#@";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "journal_costs: %s; no figures\n", what.c_str());
    std::exit(1);
}

// A fifth of the cells marked on every page, as bench_database.py has it.
std::string MakePages() {
    std::string bytes;
    const long long length = vrt::RecordLength(Rows, Columns);
    bytes.reserve(static_cast<std::size_t>(Pages * length));
    for (long long n = 0; n < Pages; ++n) {
        for (int cell = 0; cell < Rows * Columns; ++cell) {
            bytes += static_cast<char>((cell + n) % 5 == 0 ? vrt::MarkedCell : vrt::EmptyCell);
        }
        std::string name = "PERSON " + std::to_string(n);
        name.resize(vrt::NameWidth, ' ');
        std::string department = "DEPARTMENT " + std::to_string(n % 7);
        department.resize(vrt::DepartmentWidth, ' ');
        bytes += name + department;
    }
    return bytes;
}

// Enter on the first cell of page 1: the mark set where there is none, and
// taken off where there is one.
double ToggleFirstCell(vrt::PageFile& file) {
    vrt::PageRecord page;
    ReadRecord(file, 1, page);
    char& cell = page.rowCells[0][0];
    cell = static_cast<char>(cell == static_cast<char>(vrt::MarkedCell) ? vrt::EmptyCell : vrt::MarkedCell);
    const auto start = std::chrono::steady_clock::now();
    if (const vrt::FileResult written = vrt::WritePageChange(file, 1, page); !written) {
        Fail("the change failed with errno " + std::to_string(written.error));
    }
    return bench::MsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string parent = argc > 1 ? argv[1] : (tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
    std::string folder = parent + "/vrt-journal-costs-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) Fail("no folder for the files");
    std::ofstream(PageFileName, std::ios::binary) << MakePages();

    vrt::PageFile file;
    if (const vrt::FileResult opened = vrt::OpenPageFile(file, PageFileName, Rows, Columns); !opened) {
        Fail("the page file could not be opened");
    }
    vrt::Journal journal;
    if (const vrt::FileResult opened = vrt::OpenJournal(journal, ParameterFileName, true); !opened) {
        Fail("the journal could not be opened");
    }
    std::vector<double> with;
    std::vector<double> without;
    long long entries = 0;
    long long pairs = 0;
    // One change with the journal and one without, which goes first by turns.
    auto makePair = [&](bool counted) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool journaled = (pairs + turn) % 2 == 0;
            if (journaled) std::swap(file.journal, journal);
            const double ms = ToggleFirstCell(file);
            if (journaled) std::swap(file.journal, journal);
            entries += journaled ? 1 : 0;
            if (counted) (journaled ? with : without).push_back(ms);
        }
        ++pairs;
    };
    for (int pair = 0; pair < WarmUp; ++pair) makePair(false);
    for (std::string line; std::getline(std::cin, line);) {
        for (long long count = std::atoll(line.c_str()); count > 0; --count) makePair(true);
        std::printf("done\n");
        std::fflush(stdout);
    }
    const long long journalBytes = journal.length;
    const long long lastSeq = journal.lastSeq;
    vrt::CloseJournal(journal);
    vrt::ClosePageFile(file);
    std::filesystem::remove_all(folder);
    if (with.empty()) Fail("no pairs were asked for");
    if (lastSeq != entries) Fail("the journal holds " + std::to_string(lastSeq) + " entries, not " + std::to_string(entries));

    const double withMs = bench::Median(with);
    const double withoutMs = bench::Median(without);
    std::printf("journal_costs: a mark on page 1 of %lld in storage: %.3f ms with the journal open, %.3f ms without,"
                " the append and sync %.3f ms more; %.1f journal bytes a mark (medians of %zu)\n",
                Pages, withMs, withoutMs, withMs - withoutMs, static_cast<double>(journalBytes) / entries, with.size());
    return 0;
}
