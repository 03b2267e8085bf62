#include "console/Failure.h"

#include <algorithm>

#include "common/FileErrors.h"
#include "console/Keyboard.h"

namespace vrt {

namespace {

// The whole of row 25, so that no older text stays beside it; the cursor and
// the colours are put back for the screen to go on.
void ShowLine(Console& console, const std::string& fileName, std::string line, int colour, bool buzz) {
    Screen& screen = console.screen;
    const auto row25 = screen.cells.begin() + (ScreenRows - 1) * ScreenColumns;
    const bool shownStill =
        !console.failure.fileName.empty() && std::equal(console.failure.shown.begin(), console.failure.shown.end(), row25);
    if (!shownStill) std::copy(row25, row25 + ScreenColumns, console.failure.under.begin());
    console.failure.fileName = fileName;
    const int row = screen.cursorRow;
    const int column = screen.cursorColumn;
    const int foreground = screen.foreground;
    const int background = screen.background;
    line.resize(ScreenColumns, ' ');
    SetColour(screen, colour, 0);
    MoveCursor(screen, ScreenRows, 1);
    WriteText(screen, line);
    std::copy(row25, row25 + ScreenColumns, console.failure.shown.begin());
    screen.cursorRow = row;
    screen.cursorColumn = column;
    screen.foreground = foreground;
    screen.background = background;
    if (buzz) ErrorBuzz(console);
}

void ShowFailureLine(Console& console, const std::string& fileName, const std::string& line) {
    ShowLine(console, fileName, line, 12, true);
}

// before, the name and after on one row; a name too long for it is cut,
// with "..." at the cut, so that the reason after it stays in view.
std::string LineNaming(const std::string& before, const std::string& name, const std::string& after) {
    const std::size_t room = ScreenColumns > before.size() + after.size() ? ScreenColumns - before.size() - after.size() : 0;
    if (name.size() <= room) return before + name + after;
    return before + name.substr(0, room > 3 ? room - 3 : 0) + "..." + after;
}

// What row 25 is kept for while it says that a find found nothing: no
// file's name holds a zero byte.
const std::string NotFoundKey(1, '\0');
// And while it shows a note.
const std::string NoteKey(1, '\1');

}  // namespace

void ShowWriteFailure(Console& console, const std::string& fileName, int error) {
    ShowFailureLine(console, fileName, LineNaming("Could not write ", fileName, ": " + FileErrorText(error)));
}

void ShowEditedElsewhere(Console& console, const std::string& verb, const std::string& databaseName,
                         const std::string& holder) {
    ShowFailureLine(console, databaseName, LineNaming("Cannot " + verb + " ", databaseName, ": " + holder));
}

void ShowRefusedFile(Console& console, const std::string& fileName, int error) {
    ShowFailureLine(console, fileName, LineNaming("Cannot use ", fileName, ": " + FileErrorText(error)));
}

void ShowNotFound(Console& console, const std::string& before, const std::string& text, const std::string& after) {
    ShowFailureLine(console, NotFoundKey, LineNaming(before, text, after));
}

void ClearNotFound(Console& console) { ClearWriteFailure(console, NotFoundKey); }

void ShowNote(Console& console, const std::string& text) {
    ShowLine(console, NoteKey, text.substr(0, ScreenColumns), 11, false);
}

void ClearNote(Console& console) { ClearWriteFailure(console, NoteKey); }

bool NoteShown(const Console& console) {
    const auto row25 = console.screen.cells.begin() + (ScreenRows - 1) * ScreenColumns;
    return console.failure.fileName == NoteKey &&
           std::equal(console.failure.shown.begin(), console.failure.shown.end(), row25);
}

void ShowPendingNote(Console& console) {
    if (console.pendingNote.empty()) return;
    ShowNote(console, console.pendingNote);
    console.pendingNote.clear();
}

void ClearWriteFailure(Console& console, const std::string& fileName) {
    if (console.failure.fileName.empty() || console.failure.fileName != fileName) return;
    console.failure.fileName.clear();
    Screen& screen = console.screen;
    const auto row25 = screen.cells.begin() + (ScreenRows - 1) * ScreenColumns;
    // A screen drawn anew since has nothing of the message to take away.
    if (!std::equal(console.failure.shown.begin(), console.failure.shown.end(), row25)) return;
    std::copy(console.failure.under.begin(), console.failure.under.end(),
              screen.cells.begin() + (ScreenRows - 1) * ScreenColumns);
    ++screen.version;
}

}  // namespace vrt
