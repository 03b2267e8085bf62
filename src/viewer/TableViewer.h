#pragma once
// The table viewer: a database's pages shown one at a time in its grid,
// read-only, with the text export on F5.

#include "console/Platform.h"
#include "storage/DatabaseLayout.h"
#include "storage/PageFile.h"
#include "storage/PageRecord.h"

namespace vrt {

// Runs the viewer on a cleared screen, the page file open and page shaped
// for the layout, until Esc; page then holds the page last shown. The page
// file is only read. Should the parameter file come to give another layout
// (the database set up anew, or its layout changed, in another window), the viewer goes at the next
// key that reads the pages, with a note for the menu saying why.
void ViewDatabase(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page);

}  // namespace vrt
