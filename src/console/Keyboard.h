#pragma once
#include <string>

#include "console/Platform.h"

namespace vrt {

// Returns at once with the next waiting key, or "" when none is waiting.
// The screen is presented first, so what was drawn is seen before any wait.
std::string PollKey(Console& console);
// Keys typed but not yet read are lost.
void DiscardTypedAhead(Console& console);
// Presents the screen and waits, with no timer, until a key arrives.
std::string WaitForKey(Console& console);
// The 50 Hz error tone for one clock tick.
void ErrorBuzz(Console& console);

}  // namespace vrt
