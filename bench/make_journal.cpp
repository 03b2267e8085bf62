// Writes a journal of many mark entries for a page file, quickly: the lines
// are made with EncodeEntry and written in one stream, with no sync per
// entry as AppendEntry makes. Each entry sets or takes off the mark of a cell
// of a page picked at random (the same every run), its bytes before and after
// as the page file held them, and the page file is left as the last entry
// has it, so that the journal is one whose every change was made.
//
// usage: make_journal PAGE_FILE JOURNAL_FILE ROWS COLUMNS ENTRIES

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "storage/PageRecord.h"
#include "storage/journal/JournalEntry.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_journal: %s\n", what.c_str());
    std::exit(1);
}

long long Number(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 1) Fail(std::string("not a count: ") + text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) Fail("usage: make_journal PAGE_FILE JOURNAL_FILE ROWS COLUMNS ENTRIES");
    const std::string pageFile = argv[1];
    const int rows = static_cast<int>(Number(argv[3]));
    const int columns = static_cast<int>(Number(argv[4]));
    const long long entries = Number(argv[5]);
    std::string pages;
    {
        std::ifstream in(pageFile, std::ios::binary);
        pages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const long long recordLength = vrt::RecordLength(rows, columns);
    const long long pageCount = static_cast<long long>(pages.size()) / recordLength;
    if (pageCount < 1) Fail("no whole page in " + pageFile);

    std::mt19937_64 generator(4711);
    std::ofstream journal(argv[2], std::ios::binary | std::ios::trunc);
    // One entry a second, the last one now.
    const long long now = static_cast<long long>(std::time(nullptr));
    vrt::JournalEntry entry;
    entry.uid = static_cast<unsigned>(getuid());
    for (long long seq = 1; seq <= entries; ++seq) {
        entry.seq = seq;
        entry.time = now - entries + seq;
        entry.page = static_cast<long long>(generator() % static_cast<unsigned long long>(pageCount)) + 1;
        entry.row = static_cast<int>(generator() % static_cast<unsigned>(rows)) + 1;
        entry.column = static_cast<int>(generator() % static_cast<unsigned>(columns)) + 1;
        char& cell = pages[static_cast<std::size_t>((entry.page - 1) * recordLength +
                                                    static_cast<long long>(entry.row - 1) * columns + entry.column - 1)];
        entry.before.assign(1, cell);
        cell = static_cast<char>(cell == static_cast<char>(vrt::MarkedCell) ? vrt::EmptyCell : vrt::MarkedCell);
        entry.after.assign(1, cell);
        journal << vrt::EncodeEntry(entry);
    }
    journal.close();
    if (!journal) Fail(std::string("could not write ") + argv[2]);
    std::ofstream out(pageFile, std::ios::binary | std::ios::trunc);
    out << pages;
    out.close();
    if (!out) Fail("could not write " + pageFile);
    return 0;
}
