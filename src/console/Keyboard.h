#pragma once
#include <string>
#include <vector>

#include "console/Platform.h"

namespace vrt {

// Returns at once with the next waiting key, or "" when none is waiting.
// The screen is presented first, so what was drawn is seen before any wait.
std::string PollKey(Console& console);
// Keys typed but not yet read are lost.
void DiscardTypedAhead(Console& console);
// Presents the screen and waits, with no timer, until a key arrives. A change
// of a watched file is no key here: only screens that follow the files hear
// of it, through WaitForKeyOrChange.
std::string WaitForKey(Console& console);
// As WaitForKey, but also returns KeyFilesChanged when a file named to
// WatchFiles changed.
std::string WaitForKeyOrChange(Console& console);
// Names the files whose changes WaitForKeyOrChange reports; {} stops.
void WatchFiles(Console& console, const std::vector<std::string>& paths);
// The 50 Hz error tone for one clock tick.
void ErrorBuzz(Console& console);

}  // namespace vrt
