/*
 * Passes key reads and the error tone on to the platform, presenting the screen first except when
 * discarding keys, so that callers need not do it.
 */
#include "console/Keyboard.h"

namespace vrt {

std::string PollKey(Console& console) {
    console.platform.present(console.screen);
    return console.platform.pollKey();
}

void DiscardTypedAhead(Console& console) { console.platform.discardTypedAhead(); }

std::string WaitForKey(Console& console) {
    console.platform.present(console.screen);
    return console.platform.waitKey();
}

void ErrorBuzz(Console& console) {
    console.platform.present(console.screen);
    console.platform.buzz();
}

}  // namespace vrt
