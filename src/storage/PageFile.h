#pragma once
#include <string>

#include "storage/FileResult.h"
#include "storage/PageRecord.h"

namespace vrt {

// The page file open for record access. Records are numbered from 1; record
// n starts at byte (n - 1) * recordLength.
struct PageFile {
    int fd = -1;
    std::string fileName;
    long long recordLength = 0;
    int rowCount = 0;
    int columnCount = 0;
    int writeError = 0;  // why the file is open for reading only, if it is
};

// Opens the file (found without regard to letter case), creating it empty
// when missing. A file that cannot be opened for writing is opened for
// reading only, so its pages can still be shown: the result then says why,
// and so does every write.
FileResult OpenPageFile(PageFile& file, const std::string& name, int rowCount, int columnCount);
void ClosePageFile(PageFile& file);
bool IsOpen(const PageFile& file);
// Reads record n into page; bytes the file does not hold read as 0. Returns
// whether a whole record was read.
bool ReadRecord(PageFile& file, long long n, PageRecord& page);
// Writes page as record n, lengthening the file when needed, and waits until
// it is on disk.
FileResult WriteRecord(PageFile& file, long long n, const PageRecord& page);
long long FileLength(const PageFile& file);
// The file length divided by the record length, rounded half to even, and 1
// when that gives 0.
long long PageCount(long long fileLength, long long recordLength);

}  // namespace vrt
