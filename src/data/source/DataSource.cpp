/*
 * Turns a parameter file name into an open Database and serves page records from it. The name that
 * FindParameterFile settles on goes to OpenDatabase, and ReadPageRecord then reads through a
 * PageReader that keeps a block of pages between calls. RowCells, NameField and DepartmentField
 * cut views out of such a record without copying, so they last no longer than the record does. A
 * PageReader does not note which database filled it, so each database needs its own.
 */
#include "data/source/DataSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "common/FileErrors.h"
#include "data/DataText.h"
#include "data/source/DataJournal.h"
#include "storage/FileNames.h"
#include "storage/FileWrites.h"
#include "storage/PageFile.h"
#include "storage/ParameterFile.h"
#include "storage/PointerFile.h"
#include "storage/RegularFiles.h"

namespace vrt {

bool FindParameterFile(const std::string& given, std::string& parameterFile, std::string& error) {
    std::string name = given;
    if (name.empty()) {
        std::optional<std::string> pointed = ReadPointerFile();
        if (!pointed || pointed->empty()) {
            error = std::string(PointerFileName) + ": names no current database; give a parameter file name";
            return false;
        }
        name = *pointed;
    }
    if (!IsPlainFileName(name)) {
        error = Printable(name) + ": not a file name in the current folder";
        return false;
    }
    // The name is tried as given first, so a file found that way wins over one with .VRT added.
    // Below, the size test must come before substr, which would throw for a name shorter than four
    // characters.
    std::optional<std::string> found = FindFileIgnoringCase(name);
    // Parameter file names end in .VRT, which may be left off.
    if (!found && (name.size() < 4 || UpperCase(name.substr(name.size() - 4)) != ".VRT")) {
        found = FindFileIgnoringCase(name + ".VRT");
    }
    if (!found) {
        error = Printable(name) + ": no such parameter file in the current folder";
        return false;
    }
    parameterFile = *found;
    return true;
}

bool OpenDatabase(const std::string& parameterFile, Database& database, std::string& error) {
    // This comes before anything is read, so that the layout, file length and page count taken
    // next describe the files after the recovery.
    RecoverCutOffChange(parameterFile, std::cerr);
    return OpenDatabaseAsItIs(parameterFile, database, error);
}

bool OpenDatabaseAsItIs(const std::string& parameterFile, Database& database, std::string& error) {
    // The reset forgets an open descriptor without closing it, so a database in use must go
    // through CloseDatabase first.
    database = Database{};
    database.layout.parameterFileName = parameterFile;
    database.parameterSeen = SeeParameterFile(parameterFile);
    const std::string problem = LoadParameterFile(database.layout);
    if (!problem.empty()) {
        error = Printable(parameterFile) + ": vrt refuses it: " + problem;
        return false;
    }
    // Looked at only after the load, so that the loader's own reason is the one reported when both
    // failed.
    if (database.parameterSeen.error != 0) {
        error = Printable(parameterFile) + ": " + FileErrorText(database.parameterSeen.error);
        return false;
    }
    if (database.layout.pageFileName.empty()) {
        error = Printable(parameterFile) + ": names no page file";
        return false;
    }
    const DatabaseLayout& layout = database.layout;
    database.recordLength = RecordLength(layout.rowCount, layout.columnCount);
    database.pageFileName = ResolveFileName(layout.pageFileName);
    // Never through a link, and never waiting on a pipe.
    int openError = 0;
    database.fd = OpenRegularFile(database.pageFileName, O_RDONLY, openError);
    // ENOENT alone passes: fd stays -1 and the file length 0, which the reads below treat as a
    // file without bytes.
    if (database.fd < 0 && openError != ENOENT) {
        error = Printable(database.pageFileName) + ": " + FileErrorText(openError) + "; vrt does not use it";
        return false;
    }
    struct stat status {};
    if (database.fd >= 0) {
        if (fstat(database.fd, &status) != 0) {
            error = Printable(database.pageFileName) + ": " + std::strerror(errno);
            CloseDatabase(database);
            return false;
        }
        database.fileLength = status.st_size;
    }
    database.pageCount = PageCount(database.fileLength, database.recordLength);
    return true;
}

// Setting fd to -1 makes a second call harmless.
void CloseDatabase(Database& database) {
    if (database.fd >= 0) close(database.fd);
    database.fd = -1;
}

namespace {

// Gives page n out of the reader's block and refills the block from n on when n lies outside it.
// With records of 2000 bytes a block holds 1048576 / 2000 = 524 pages, so after page 1 the next
// read comes at page 525. A new reader has pages 0 and so fills at its first call.
std::string_view ReadTodaysRecord(const Database& database, PageReader& reader, long long n) {
    const auto length = static_cast<std::size_t>(database.recordLength);
    if (n < reader.firstPage || n >= reader.firstPage + reader.pages) {
        // About a megabyte at a time, from page n on.
        reader.firstPage = n;
        reader.pages = std::max<long long>(1, (1 << 20) / database.recordLength);
        // Zeroed before the read, so that pages past the end of the file, or of a missing one, do
        // not show bytes of the block before.
        reader.block.assign(static_cast<std::size_t>(reader.pages) * length, '\0');
        std::size_t got = 0;
        if (database.fd >= 0) ReadAllAt(database.fd, reader.block, (n - 1) * database.recordLength, got);
    }
    return std::string_view(reader.block).substr(static_cast<std::size_t>(n - reader.firstPage) * length, length);
}

}  // namespace

std::string_view ReadPageRecord(const Database& database, PageReader& reader, long long n) {
    const PastPages& past = database.past;
    if (!past.shown) return ReadTodaysRecord(database, reader, n);
    // For was = 5 the changes run from firstChange[4] up to firstChange[5], so firstChange needs
    // one entry more than today's pages. For was = -3 the record is records[2].
    const long long was = past.pages[static_cast<std::size_t>(n - 1)];
    if (was < 0) return past.records[static_cast<std::size_t>(-was - 1)];
    const std::string_view today = ReadTodaysRecord(database, reader, was);
    if (past.firstChange.empty()) return today;
    const std::size_t first = past.firstChange[static_cast<std::size_t>(was - 1)];
    const std::size_t end = past.firstChange[static_cast<std::size_t>(was)];
    if (first == end) return today;
    // The changes go into a copy, since the block must keep today's bytes for later calls.
    reader.page.assign(today);
    for (std::size_t i = first, at = past.firstByte[static_cast<std::size_t>(was - 1)]; i < end; ++i) {
        const PastBytes& change = past.changes[i];
        // As many bytes go in as come out, so the record keeps its length and later offsets still
        // fit. With at = 10 and lengths 3 and 2, the changes take bytes 10 to 12 and 13 to 14.
        reader.page.replace(change.offset, change.length, past.bytes, at, change.length);
        at += change.length;
    }
    return reader.page;
}

// In a 2 x 3 layout row 1 is bytes 3 to 5 of the record, and the name starts at byte 6. The row is
// not checked: 2 would give bytes of the name.
std::string_view RowCells(const DatabaseLayout& layout, std::string_view record, int row) {
    const auto columns = static_cast<std::size_t>(layout.columnCount);
    return record.substr(static_cast<std::size_t>(row) * columns, columns);
}

std::string_view NameField(const DatabaseLayout& layout, std::string_view record) {
    return record.substr(static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount), NameWidth);
}

std::string_view DepartmentField(const DatabaseLayout& layout, std::string_view record) {
    return record.substr(static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount) + NameWidth,
                         DepartmentWidth);
}

std::string RowTitle(const DatabaseLayout& layout, int row) {
    return ShownText(layout.rowTitles[static_cast<std::size_t>(row)]);
}

std::string ColumnTitle(const DatabaseLayout& layout, int column) {
    return ShownText(layout.columnTitles[static_cast<std::size_t>(column)]);
}

}  // namespace vrt
