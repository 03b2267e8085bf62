// A CSV file of any bytes imported into a small database, as vrt-data import
// does. The input is one byte (odd: --replace) and then the CSV file. An
// import either is refused and leaves the page file as it was, or writes
// whole records of marks and blanks, with printing names and departments,
// after the old pages when it appends; its result exported and imported
// again gives the same page file.

#include <dirent.h>

#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "data/DataText.h"
#include "data/answers/ExportCommand.h"
#include "data/import/ImportCommand.h"
#include "data/source/DataSource.h"
#include "storage/PageRecord.h"
#include "storage/ParameterFile.h"

namespace vrt {
namespace {

constexpr const char* ParameterFileName = "F.VRT";
constexpr const char* PageFileName = "F.@#@";
constexpr const char* CsvFileName = "in.csv";

// Two rows by three columns, with a title shared by two columns.
DatabaseLayout Layout() {
    DatabaseLayout layout;
    layout.parameterFileName = ParameterFileName;
    layout.pageFileName = PageFileName;
    layout.rowCount = 2;
    layout.rowTitleWidth = 4;
    layout.columnCount = 3;
    layout.columnWidth = 4;
    layout.rowTitles = {"Mon", "Tue"};
    layout.columnTitles = {"9", "10", "9"};
    return layout;
}

std::string OldPages(const DatabaseLayout& layout) {
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    page.rowCells = {std::string("\x02 \x02", 3), std::string("  \x02", 3)};
    page.name = "Old";
    page.department = "Pages";
    return EncodeRecord(page);
}

bool NoTemporaryFiles() {
    DIR* dir = opendir(".");
    FUZZ_CHECK(dir != nullptr);
    bool none = true;
    while (const dirent* entry = readdir(dir)) {
        if (std::strstr(entry->d_name, ".tmp") != nullptr) none = false;
    }
    closedir(dir);
    return none;
}

bool Printing(std::string_view text) {
    for (char c : text) {
        if (IsControlByte(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

int Import(const std::string& csv, bool replace) {
    fuzz::WriteWholeFile(CsvFileName, csv);
    std::ostringstream err;
    return ImportPages(ParameterFileName, ImportOptions{CsvFileName, replace}, err);
}

}  // namespace
}  // namespace vrt

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vrt;
    fuzz::EnterPrivateDirectory();
    const DatabaseLayout layout = Layout();
    static const bool written = WriteParameterFile(layout).error == 0;
    FUZZ_CHECK(written);
    const std::string old = OldPages(layout);
    fuzz::WriteWholeFile(PageFileName, old);
    fuzz::InputReader input(data, size);
    const bool replace = (input.Byte() & 1) != 0;

    const int status = Import(std::string(input.rest), replace);
    FUZZ_CHECK(status == ExitSuccess || status == ExitRefused);
    FUZZ_CHECK(NoTemporaryFiles());
    const std::string pages = fuzz::ReadWholeFile(PageFileName);
    if (status == ExitRefused) {
        FUZZ_CHECK(pages == old);
        return 0;
    }
    const auto recordLength = static_cast<std::size_t>(RecordLength(layout.rowCount, layout.columnCount));
    FUZZ_CHECK(pages.size() % recordLength == 0);
    FUZZ_CHECK(pages.size() > (replace ? 0 : old.size()));
    if (!replace) FUZZ_CHECK(pages.compare(0, old.size(), old) == 0);
    const std::size_t cells = recordLength - NameWidth - DepartmentWidth;
    for (std::size_t at = 0; at < pages.size(); at += recordLength) {
        for (std::size_t cell = 0; cell < cells; ++cell) {
            const auto code = static_cast<unsigned char>(pages[at + cell]);
            FUZZ_CHECK(code == MarkedCell || code == EmptyCell);
        }
        FUZZ_CHECK(Printing(std::string_view(pages).substr(at + cells, NameWidth + DepartmentWidth)));
    }

    // What was imported comes back through an export.
    Database database;
    std::string error;
    FUZZ_CHECK(OpenDatabase(ParameterFileName, database, error));
    std::ostringstream exported, err;
    FUZZ_CHECK(ExportPages(database, ExportFormat::Csv, exported, err) == ExitSuccess);
    CloseDatabase(database);
    FUZZ_CHECK(Import(exported.str(), true) == ExitSuccess);
    FUZZ_CHECK(fuzz::ReadWholeFile(PageFileName) == pages);
    return 0;
}
