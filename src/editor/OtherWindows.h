#pragma once
// The other windows that edit the same database: their changes are taken in
// before each change of this one, under the change lock, and shown as they
// land. Their Insert and Delete move the page this window shows, so that it
// keeps showing the same page.

#include "console/Platform.h"
#include "editor/EditorState.h"
#include "storage/PageFile.h"

namespace vrt {

// Where the editor starts: the others' changes from here on are taken in.
void StartFollowing(Console& console, const DatabaseLayout& layout, const PageFile& pageFile, EditorState& state);

// What a change of this window's own may do once the others' are taken in:
// go ahead; nothing, as the lock or the file failed (row 25 says so); or
// nothing to the page shown, which another window deleted (row 25 says who,
// and the page that took its place is shown).
enum class OwnChange { Go, Failed, PageDeleted };

// Begins a change of this window's own: waits for the others' changes to
// end, takes them in and shows the page as the file now holds it.
// EndOwnChange follows whatever it gives.
OwnChange BeginOwnChange(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                    EditorState& state);
void EndOwnChange(PageFile& pageFile, EditorState& state);

// A watched file changed, or a key came: the others' changes are taken in
// and shown. True when another window deleted the page shown, which row 25
// then says: a key that came is not to act on the page that took its place.
bool FollowOtherWindows(Console& console, const DatabaseLayout& layout, PageFile& pageFile, PageRecord& page,
                        EditorState& state);

// The name line of the current page claimed for this window; false, with
// row 25 saying who types it, when another window has it.
bool ClaimPageNameLine(Console& console, PageFile& pageFile, EditorState& state);
void ReleasePageNameLine(PageFile& pageFile, EditorState& state);

}  // namespace vrt
