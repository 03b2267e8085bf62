#pragma once
// Whether the layout the viewer shows the pages in is still the database's.

#include "console/Platform.h"
#include "storage/DatabaseLayout.h"

namespace vrt {

// Whether the parameter file no longer gives the layout: another window has
// set the database up anew, and its pages are records of another layout,
// never to be shown or exported in this one. The note for the next screen,
// the main menu, then says why the viewer is gone: set up anew, or what
// keeps the file that is there now from being used.
bool LayoutReplacedElsewhere(Console& console, const DatabaseLayout& layout);

}  // namespace vrt
