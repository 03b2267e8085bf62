#pragma once
// The new page file of an import: the old pages when appending, then the
// imported ones, written beside the old file until it takes its place.

#include <iosfwd>
#include <string>
#include <string_view>

#include "data/source/DataSource.h"
#include "storage/DatabaseLayout.h"
#include "storage/FileWrites.h"
#include "storage/PageFile.h"

namespace vrt {

// Where a record of the layout holds its name and department, and a record
// with every cell blank and no name or department.
struct RecordShape {
    std::size_t nameOffset = 0;
    std::size_t departmentOffset = 0;
    std::string blank;
};

RecordShape ShapeOf(const DatabaseLayout& layout);

struct PageWriter {
    ReplacementFile file;
    std::string part;  // imported pages not yet written to the file
    long long pages = 0;  // imported so far
    long long firstOffset = 0;  // where the imported pages begin
    long long recordLength = 0;
};

// Appends the next imported page.
void AddPage(PageWriter& writer, std::string_view record);
// Imported page index (from 0, below writer.pages) into record, from the
// file or the part not yet written.
void ReadImportedPage(PageWriter& writer, long long index, std::string& record);
// Writes imported page index anew, or, when it is writer.pages, adds it.
void WriteImportedPage(PageWriter& writer, long long index, const std::string& record);
// After a failure nothing more is written or read back; the import then
// ends with it when it finishes the file.
inline bool Writing(const PageWriter& writer) { return static_cast<bool>(writer.file.result); }

// Opens the page file and takes vrt-data's lock on it, held while it stays
// open, and begins the new page file: with the old one's permissions and,
// when appending, its pages. False, with why on err, when the import cannot
// go on, among others when the database is no longer the one whose layout
// was read (set up anew meanwhile).
bool BeginPageFile(const Database& database, bool replace, PageFile& pageFile, PageWriter& writer, std::ostream& err);

}  // namespace vrt
