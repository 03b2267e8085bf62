#pragma once
// F5 in the table viewer: every page of the database as plain text in
// VRT.TXT, for word processing and printing.

#include "console/Platform.h"
#include "storage/DatabaseLayout.h"
#include "storage/FileNames.h"
#include "storage/PageFile.h"
#include "storage/PageRecord.h"

namespace vrt {

// Shows " Saving... " at row 23, column 65, writes pages 1 to pageCount to
// VRT.TXT in the current directory, reads currentPage back into page, holds
// for about a second and puts back what the message covered. VRT.TXT is replaced
// only once the new one is complete and on disk; a failure leaves the old
// file as it was and is reported on row 25, and a later export that succeeds
// takes that report away; one that succeeds says on row 25 how many pages it
// wrote ("VRT.TXT: 13 pages written"). A VRT.TXT that is a link, a pipe or a device is not
// written: row 25 says why. Nothing else is redrawn. Returns false, with
// nothing written and at once, when the parameter file no longer gives the
// layout once the pages are read (the database was set up anew in another
// window): the note for the menu says why.
[[nodiscard]] bool ExportDatabaseText(Console& console, const DatabaseLayout& layout, PageFile& pageFile,
                                      PageRecord& page, long long pageCount, long long currentPage);

}  // namespace vrt
