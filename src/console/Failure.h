#pragma once
#include <string>

#include "console/Platform.h"

namespace vrt {

// Tells the user that a file could not be written: one line on row 25 in
// light red, naming the file and the system's reason, with the error buzz.
// The cursor and the colours are left as they were, so the screen goes on.
void ShowWriteFailure(Console& console, const std::string& fileName, int error);
// Tells the user, in the same way, that what was asked (verb: "edit",
// "overwrite") is not done to a database because another program holds it:
// "Cannot edit NAME.VRT: " and what holds it ("alice is editing it"), the
// name cut so that the holder stays in view.
void ShowEditedElsewhere(Console& console, const std::string& verb, const std::string& databaseName,
                         const std::string& holder);
// Tells the user in the same way that a file is not used, and why (a link,
// not a regular file).
void ShowRefusedFile(Console& console, const std::string& fileName, int error);
// Tells the user in the same way that a find found nothing: before, the text
// looked for and after on one row, the text cut with "..." when the row is
// too short for it. ClearNotFound takes it away again.
void ShowNotFound(Console& console, const std::string& before, const std::string& text, const std::string& after);
void ClearNotFound(Console& console);
// Tells the user what was done, on row 25 in light cyan, with no tone: an
// undo, a deletion, a change cut off by a crash and put right. ClearNote
// takes it away again.
void ShowNote(Console& console, const std::string& text);
void ClearNote(Console& console);
// Whether row 25 still shows a note.
bool NoteShown(const Console& console);
// Shows the note kept for the next screen, if there is one.
void ShowPendingNote(Console& console);
// Once fileName has been written, a failure row 25 shows for it goes, and
// what the message covered is shown again.
void ClearWriteFailure(Console& console, const std::string& fileName);

}  // namespace vrt
