/*
 * Builds the new page file of an import and gives access to the imported pages by index.
 * BeginPageFile comes first: it locks and checks the old file, starts the replacement, copies the
 * old pages when appending, and sets the offsets the other functions count from. Added pages
 * gather in writer.part and move to the file in large blocks, so a page is read or rewritten in
 * whichever of the two holds it. A failure stays in writer.file.result, which callers test through
 * Writing.
 */
#include "data/import/ImportPageFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "data/DataText.h"
#include "data/source/LayoutSeen.h"
#include "data/source/LockRefusal.h"
#include "storage/FileNames.h"
#include "storage/PageRecord.h"
#include "storage/locks/EditLock.h"

namespace vrt {

namespace {

// The new page file is written in parts of about this size.
constexpr std::size_t OutputPart = 1 << 20;
constexpr std::size_t CopyBlock = 1 << 20;

// Copies the old file's bytes to the start of the new one.
void CopyOldPages(int fd, PageWriter& writer) {
    std::string block;
    // Ends at the first failure or when a read gets nothing, which is the end of the file. The
    // block is set back to full size each round because a short read shrinks it.
    for (long long offset = 0; writer.file.result;) {
        block.resize(CopyBlock);
        std::size_t got = 0;
        if (const FileResult read = ReadAllAt(fd, block, offset, got); !read) writer.file.result = read;
        if (!writer.file.result || got == 0) break;
        block.resize(got);
        AppendToReplacement(writer.file, block);
        offset += static_cast<long long>(got);
    }
}

// With firstOffset 1000 and records of 100 bytes, page 3 starts at 1300.
long long OffsetOf(const PageWriter& writer, long long index) {
    return writer.firstOffset + index * writer.recordLength;
}

}  // namespace

// A record holds its cells row by row, one byte each, then the name, then the department. For 10
// rows of 5 columns the name starts at byte 50 and the department at 50 + NameWidth.
RecordShape ShapeOf(const DatabaseLayout& layout) {
    PageRecord page = ZeroPage(layout.rowCount, layout.columnCount);
    for (std::string& cells : page.rowCells) cells.assign(cells.size(), static_cast<char>(EmptyCell));
    page.name.clear();
    page.department.clear();
    const auto cellCount = static_cast<std::size_t>(layout.rowCount) * static_cast<std::size_t>(layout.columnCount);
    return RecordShape{cellCount, cellCount + NameWidth, EncodeRecord(page)};
}

// The part is handed over only between records, so a page never lies half in the file and half in
// the part.
void AddPage(PageWriter& writer, std::string_view record) {
    writer.part += record;
    ++writer.pages;
    if (writer.part.size() >= OutputPart) {
        AppendToReplacement(writer.file, writer.part);
        writer.part.clear();
    }
}

void ReadImportedPage(PageWriter& writer, long long index, std::string& record) {
    if (!Writing(writer)) return;
    const long long offset = OffsetOf(writer, index);
    const auto length = static_cast<std::size_t>(writer.recordLength);
    // Pages from file.length on are still in the part. With the numbers above and a file length of
    // 1300, page 4 at 1400 is found at byte 100 of the part.
    if (offset >= writer.file.length) {
        record.assign(writer.part, static_cast<std::size_t>(offset - writer.file.length), length);
        return;
    }
    record.resize(length);
    std::size_t got = 0;
    if (const FileResult read = ReadAllAt(writer.file.fd, record, offset, got); !read) {
        writer.file.result = read;
    } else if (got < length) {
        writer.file.result = {EIO};  // the file lost what was written to it
    }
}

void WriteImportedPage(PageWriter& writer, long long index, const std::string& record) {
    // Adding is not held back by an earlier failure, so pages keeps counting and the indexes given
    // out from it stay distinct.
    if (index == writer.pages) {
        AddPage(writer, record);
        return;
    }
    if (!Writing(writer)) return;
    const long long offset = OffsetOf(writer, index);
    if (offset >= writer.file.length) {
        // The record must have the full record length, or the pages behind it in the part would
        // shift.
        writer.part.replace(static_cast<std::size_t>(offset - writer.file.length), record.size(), record);
    } else {
        writer.file.result = WriteAllAt(writer.file.fd, record, offset);
    }
}

bool BeginPageFile(const Database& database, bool replace, PageFile& pageFile, PageWriter& writer, std::ostream& err) {
    const DatabaseLayout& layout = database.layout;
    const FileResult opened = OpenPageFile(pageFile, layout.pageFileName, layout.rowCount, layout.columnCount);
    const std::string shown = Printable(ResolveFileName(layout.pageFileName));
    if (!IsOpen(pageFile)) {
        err << "vrt-data: " << shown << ": " << std::strerror(opened.error) << "\n";
        return false;
    }
    // The lock comes before the checks below, so that what they find still holds while the new
    // file is written.
    if (!LockForEditing(pageFile, LockHolder::DataImport)) {
        err << "vrt-data: " << LockRefusal(shown, pageFile.fd) << "\n";
        return false;
    }
    // Setup writes a database anew only once it holds this lock on the file
    // at the page file's name, so from here on the layout stays as read.
    if (const std::string changed = ChangedSinceRead(layout, database.parameterSeen, pageFile.fd, pageFile.fileName);
        !changed.empty()) {
        err << "vrt-data: import: " << changed << "; nothing is imported\n";
        return false;
    }
    // A page file its owner keeps from being written is not replaced either.
    if (pageFile.writeError != 0) {
        err << "vrt-data: " << shown << ": " << std::strerror(pageFile.writeError) << "; nothing is imported\n";
        return false;
    }
    struct stat status {};
    if (fstat(pageFile.fd, &status) != 0) {
        err << "vrt-data: " << shown << ": " << std::strerror(errno) << "\n";
        return false;
    }
    // Imported pages must begin on a record boundary: 250 bytes with 100-byte records would leave
    // 50 over and put each new page out of step. With replace the old bytes are not copied, so
    // their count does not matter.
    if (!replace && status.st_size % pageFile.recordLength != 0) {
        err << "vrt-data: " << shown << ": " << Counted(status.st_size, "byte") << ", not a whole number of "
            << pageFile.recordLength << "-byte pages; run vrt-data check --repair first\n";
        return false;
    }
    // The mask keeps the permission bits and drops the file type, which st_mode also holds.
    if (BeginReplacement(writer.file, ResolveFileName(layout.pageFileName)) &&
        fchmod(writer.file.fd, status.st_mode & 07777) != 0) {
        writer.file.result = {errno};
    }
    if (!replace) CopyOldPages(pageFile.fd, writer);
    // One test covers starting the file, setting its permissions and copying, as each leaves its
    // failure in the same result. Only from here on is there a replacement to abandon; the earlier
    // returns come before it is begun.
    if (!writer.file.result) {
        err << "vrt-data: " << shown << ": no new page file can be written: " << std::strerror(writer.file.result.error)
            << "\n";
        AbandonReplacement(writer.file);
        return false;
    }
    // Taken after the copy, so that when appending, page 0 of the import follows the last old
    // page.
    writer.firstOffset = writer.file.length;
    writer.recordLength = pageFile.recordLength;
    return true;
}

}  // namespace vrt
