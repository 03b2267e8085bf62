#pragma once
#include "console/Platform.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// Asks every row title, then every column title, one prompt a line, and
// fills layout.rowTitles and layout.columnTitles. Row titles are cut to
// rowTitleWidth - 3 characters, column titles to columnWidth - 1; a title
// that is cut sounds the error tone once, at its Enter, and its line then
// shows it as it is kept.
void EnterTitles(Console& console, DatabaseLayout& layout);

}  // namespace vrt
