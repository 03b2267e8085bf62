#pragma once
// The database a command works on: its parameter file, named on the command
// line or by the pointer file, and its page file, read as vrt reads it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/source/LayoutSeen.h"
#include "storage/DatabaseLayout.h"
#include "storage/PageRecord.h"

namespace vrt {

// Exit statuses of vrt-data.
constexpr int ExitSuccess = 0;
constexpr int ExitProblemsFound = 1;
constexpr int ExitRefused = 2;

// Bytes that one of today's pages held otherwise at an earlier time.
struct PastBytes {
    std::uint32_t offset = 0;  // in the page's record
    std::uint32_t length = 0;
};

// The pages as they were at an earlier time (--as-of, see
// data/history/TurnBack.h). Page n was today's page pages[n - 1] where that
// is positive, with changes[firstChange[p - 1]] up to changes[firstChange[p]]
// put back in order (p being that page), their bytes one after another in
// bytes from firstByte[p - 1] on; else it was records[-pages[n - 1] - 1], a
// page deleted since.
struct PastPages {
    bool shown = false;        // the pages below are read in place of today's
    long long time = 0;        // the time they are as of
    long long lastChange = 0;  // when the page file last changed up to then; 0 when not known
    std::vector<long long> pages;
    std::vector<std::string> records;
    std::vector<PastBytes> changes;
    std::vector<std::size_t> firstChange;  // empty when no page of today's is changed back
    std::vector<std::size_t> firstByte;
    std::string bytes;
};

struct Database {
    DatabaseLayout layout;
    ParameterFileSeen parameterSeen;  // the file the layout was read from
    std::string pageFileName;  // the spelling found, or the layout's name when there is none
    int fd = -1;               // the page file open for reading; -1 when it does not exist
    long long fileLength = 0;
    long long recordLength = 0;
    long long pageCount = 0;   // as the editor and the viewer count them
    PastPages past;
};

// The parameter file to use: given, found without regard to letter case and
// with or without its .VRT, or else the one the pointer file names. On failure, error says which file and
// why.
bool FindParameterFile(const std::string& given, std::string& parameterFile, std::string& error);
// Loads the layout of parameterFile and opens its page file for reading. A
// missing page file holds no bytes, as vrt would create it empty. False, with
// error set, when vrt would refuse the layout or the page file cannot be read.
// A change that the journal says was cut off is first finished or undone,
// with a word on standard error (RecoverCutOffChange).
bool OpenDatabase(const std::string& parameterFile, Database& database, std::string& error);
// The same without that, for the commands that see to it themselves.
bool OpenDatabaseAsItIs(const std::string& parameterFile, Database& database, std::string& error);
void CloseDatabase(Database& database);
// The pages' records read in blocks of many, for commands that go through
// them in order.
struct PageReader {
    std::string block;
    long long firstPage = 0;  // the page at the start of block
    long long pages = 0;      // how many block holds
    std::string page;         // a page of today's with its bytes of then put back
};
// Page n's record (n from 1), as the screens show it: bytes the file lacks
// read as 0; the page as it was then when database.past is shown. Valid
// until the next call.
std::string_view ReadPageRecord(const Database& database, PageReader& reader, long long n);
// The parts of a record: a grid row's cells (row from 0), the name, the
// department.
std::string_view RowCells(const DatabaseLayout& layout, std::string_view record, int row);
std::string_view NameField(const DatabaseLayout& layout, std::string_view record);
std::string_view DepartmentField(const DatabaseLayout& layout, std::string_view record);

// The titles as the exports show them (blanks around them dropped, UTF-8).
std::string RowTitle(const DatabaseLayout& layout, int row);        // row from 0
std::string ColumnTitle(const DatabaseLayout& layout, int column);  // column from 0

}  // namespace vrt
