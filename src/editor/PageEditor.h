#pragma once
// The page editor: the pages of the current database one at a time, a
// cursor over the grid whose Enter toggles a mark, the name and department
// on Tab, pages inserted and deleted. Every change goes to the page file
// when it is made; leaving writes nothing.

#include "console/Platform.h"
#include "storage/PageFile.h"

namespace vrt {

// Runs until Esc, then closes the page file. Expects a blank screen and the
// page file open with page shaped for its layout.
void EditDatabase(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                  float loopsPerMs);
// The editor's three help lines on rows 21 to 23.
void DrawEditorHelp(Screen& screen);

}  // namespace vrt
