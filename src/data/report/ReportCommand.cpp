#include "data/report/ReportCommand.h"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <system_error>

#include "data/DataText.h"
#include "data/ListFormat.h"
#include "data/answers/CellTotals.h"
#include "data/report/HtmlText.h"
#include "data/report/ReportHtml.h"
#include "data/source/PageSelection.h"
#include "storage/FileNames.h"
#include "storage/PageRecord.h"

namespace vrt {

namespace {

std::string MinuteText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// When the page file last changed, in local time; "" when there is none.
// Turned back to an earlier time, the last change up to then as the journal
// has it, or else that time.
std::string AsOf(const Database& database) {
    const PastPages& past = database.past;
    if (past.shown) return MinuteText(static_cast<std::time_t>(past.lastChange > 0 ? past.lastChange : past.time));
    struct stat status {};
    if (database.fd < 0 || fstat(database.fd, &status) != 0) return "";
    return MinuteText(status.st_mtime);
}

// Whether the output would take the place of one of the database's files:
// the same file, or a name of the folder that vrt could take for one of
// them, as it finds them in any letter case.
bool IsDatabaseFile(const Database& database, const std::string& output) {
    const std::string own[] = {database.layout.parameterFileName, database.pageFileName,
                               ResolveFileName(PointerFileName)};
    for (const std::string& name : own) {
        std::error_code error;
        if (std::filesystem::equivalent(output, name, error)) return true;
        if (IsPlainFileName(output) && UpperCase(output) == UpperCase(name)) return true;
    }
    return false;
}

// The first ListedNames pages of each cell, with their names. The cells are
// looked at eight at a time, as the bytes of a word: those marked and not yet
// full come out as the high bits of their bytes, so that a page costs a few
// operations a word and one for each cell it adds to, and once every list is
// full only the counting goes on.
struct NameCollector {
    std::vector<std::uint64_t> open;  // 0x80 in the byte of each cell whose list is not full
    std::size_t openCells = 0;
};

constexpr std::uint64_t LowBits = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t MarkBytes = 0x0202020202020202;

NameCollector StartCollecting(std::size_t cells) {
    NameCollector collector;
    collector.open.assign((cells + 7) / 8, ~LowBits);
    // The bytes past the last cell stand for no cell.
    if (cells % 8 != 0) collector.open.back() &= ~LowBits >> (8 * (8 - cells % 8));
    collector.openCells = cells;
    return collector;
}

void CollectNames(NameCollector& collector, ReportData& data, long long n, std::string_view record) {
    if (collector.openCells == 0) return;
    const auto index = static_cast<std::uint32_t>(data.listed.size());
    bool named = false;
    for (std::size_t word = 0; word < collector.open.size(); ++word) {
        std::uint64_t& open = collector.open[word];
        if (open == 0) continue;
        // The record holds its name and department after the cells, so eight
        // bytes can always be read.
        std::uint64_t bytes = 0;
        std::memcpy(&bytes, record.data() + 8 * word, sizeof bytes);
        // The first cell in the lowest byte, as the masks have it.
        if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
        // A mark becomes 0, and only the bytes that are 0 get their high bit.
        const std::uint64_t differ = bytes ^ MarkBytes;
        for (std::uint64_t found = ~(((differ & LowBits) + LowBits) | differ | LowBits) & open; found != 0;
             found &= found - 1) {
            const std::size_t cell = 8 * word + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            named = true;
            data.cellPages[cell * ListedNames + data.cellListed[cell]] = index;
            if (++data.cellListed[cell] < ListedNames) continue;
            open &= ~(std::uint64_t{0x80} << (8 * (cell % 8)));
            --collector.openCells;
        }
    }
    if (!named) return;
    const std::string name = Html(ShownText(NameField(*data.layout, record)));
    data.listed.push_back(name.empty() ? "page " + std::to_string(n) : name);
}

}  // namespace

int WriteReport(const Database& database, const ReportOptions& options, std::ostream& out, std::ostream& err) {
    const DatabaseLayout& layout = database.layout;
    if (!options.outputFile.empty() && IsDatabaseFile(database, options.outputFile)) {
        err << "vrt-data: report: " << Printable(options.outputFile) << " is one of the database's files\n";
        return ExitRefused;
    }
    ReportData data;
    data.layout = &layout;
    data.pageCount = database.pageCount;
    data.department = options.department;
    data.asOf = AsOf(database);
    data.min = options.min;
    const std::size_t cells = static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount);
    data.cellPages.resize(cells * ListedNames);
    data.cellListed.resize(cells);
    NameCollector collector = StartCollecting(cells);
    MarkCounter counter = StartCounting(layout.rowCount, layout.columnCount);
    ForEachSelectedPage(database, SelectDepartment(options.department), [&](long long n, std::string_view record) {
        CountPage(counter, record);
        CollectNames(collector, data, n, record);
        if (options.pages) {
            data.cards.emplace_back();
            AppendCard(data.cards.back(), layout, n, record);
        }
    });
    data.totals = FinishCounting(counter);
    const std::string html = ReportHtml(data);

    if (options.outputFile.empty()) {
        out.write(html.data(), static_cast<std::streamsize>(html.size()));
        return FlushedStatus(out, err);
    }
    std::ofstream file(options.outputFile, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        err << "vrt-data: report: " << Printable(options.outputFile) << ": " << std::strerror(errno) << "\n";
        return ExitRefused;
    }
    file.write(html.data(), static_cast<std::streamsize>(html.size()));
    file.close();
    if (!file) {
        err << "vrt-data: report: " << Printable(options.outputFile) << ": cannot be written\n";
        return ExitRefused;
    }
    return ExitSuccess;
}

}  // namespace vrt
