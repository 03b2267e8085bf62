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
// Writes page as record n, lengthening the file when needed. SyncPageFile
// then puts what was written on disk, once for all the writes of one change.
FileResult WriteRecord(PageFile& file, long long n, const PageRecord& page);
// Copies count records from record from on to record to on, as copying them
// one by one in an order that reads each before it is overwritten would:
// bytes the file does not hold read as 0, and the file is lengthened when
// the copies end beyond it. The space is reserved first, so that a full disk
// refuses the copy before any record has changed.
FileResult CopyRecords(PageFile& file, long long from, long long to, long long count);
FileResult SyncPageFile(PageFile& file);
long long FileLength(const PageFile& file);
// The file length divided by the record length, rounded half to even, and 1
// when that gives 0.
long long PageCount(long long fileLength, long long recordLength);

}  // namespace vrt
