#pragma once
// Inserting a blank page before the current one, and deleting the current
// page after asking. Both work on the page editor's file, buffer and state.

#include "console/Platform.h"
#include "editor/EditorState.h"
#include "storage/PageFile.h"

namespace vrt {

// Moves the current page and those after it one record towards the end,
// writes a blank page in its place, counts it and shows it.
void InsertPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state);
// Asks "Delete y/n"; on an answer starting with y or Y moves the pages after
// the current one a record towards the front (the last record becomes zero
// bytes; the file keeps its length) and shows the page now current.
void DeletePage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state);

}  // namespace vrt
