#pragma once
#include <string>
#include <vector>

#include "console/Platform.h"

namespace vrt {

// What a screen takes besides the keys that every screen knows. Without
// them, Shift with an arrow comes as the arrow, and a paste is refused here
// with one error tone and never comes as a key, so that nothing pasted acts
// as keys where text is not typed.
struct TakenKeys {
    bool pastes = false;       // where text is typed: a paste comes as its key
    bool shiftArrows = false;  // where a block is stretched
};

// Returns at once with the next waiting key, or "" when none is waiting.
// The screen is presented first, so what was drawn is seen before any wait.
std::string PollKey(Console& console, const TakenKeys& taken = {});
// Keys typed but not yet read are lost.
void DiscardTypedAhead(Console& console);
// Presents the screen and waits, with no timer, until a key arrives. A change
// of a watched file is no key here: only screens that follow the files hear
// of it, through WaitForKeyOrChange.
std::string WaitForKey(Console& console, const TakenKeys& taken = {});
// As WaitForKey, but also returns KeyFilesChanged when a file named to
// WatchFiles changed.
std::string WaitForKeyOrChange(Console& console, const TakenKeys& taken = {});
// Names the files whose changes WaitForKeyOrChange reports; {} stops.
void WatchFiles(Console& console, const std::vector<std::string>& paths);
// The error tone, once the screen is presented. It holds up nothing: the
// keys after it come at once.
void ErrorBuzz(Console& console);

}  // namespace vrt
