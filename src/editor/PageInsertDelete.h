#pragma once
// Inserting a blank page before the current one or after the last, a copy
// of the current page's marks after the last, and deleting the current page
// after asking. All work on the page editor's file, buffer and state.

#include "console/Platform.h"
#include "editor/EditorState.h"
#include "storage/PageFile.h"

namespace vrt {

// Once a change is written, row 25's failure for the page file or its
// journal goes.
void ClearChangeFailure(Console& console, const PageFile& pageFile);
// The page count as the file gives it, with the current page kept within it.
void TakeCountFromFile(const PageFile& pageFile, EditorState& state);

// Puts a blank page in the file before the current one, as one replacement
// of the file, and shows it; the count is taken from the file.
void InsertPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state);
// Puts a blank page in the file after the last one, in the same way, and
// shows it.
void AppendPage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state);
// F4: puts a page after the last one holding the current page's marks, with
// a blank name and department, in the same way, and shows it; false when it
// could not be written.
bool CopyPageToEnd(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                   EditorState& state);
// Asks "Delete y/n": whether the answer starts with y or Y.
bool AskToDelete(Console& console, const EditorState& state);
// Takes the current page out of the file, which becomes a record shorter, as
// one replacement of the file, and shows the page now current.
void DeletePage(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                EditorState& state);

}  // namespace vrt
