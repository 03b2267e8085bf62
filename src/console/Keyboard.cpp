/*
 * Stands between the screens and the platform's keyboard: each read presents the screen first,
 * then passes the key through AsTaken, which withholds what the calling screen does not take, and
 * WaitForKey is built on WaitForKeyOrChange.
 */
#include "console/Keyboard.h"

#include "console/Keys.h"

namespace vrt {

namespace {

// The key as the screen takes it; "" for a paste it refuses, with the tone.
std::string AsTaken(Console& console, const std::string& key, const TakenKeys& taken) {
    if (IsPaste(key) && !taken.pastes) {
        ErrorBuzz(console);
        return std::string();
    }
    return taken.shiftArrows ? key : PlainArrow(key);
}

}  // namespace

std::string PollKey(Console& console, const TakenKeys& taken) {
    console.platform.present(console.screen);
    const std::string key = console.platform.pollKey();
    return key == KeyFilesChanged ? std::string() : AsTaken(console, key, taken);
}

void DiscardTypedAhead(Console& console) { console.platform.discardTypedAhead(); }

std::string WaitForKey(Console& console, const TakenKeys& taken) {
    for (;;) {
        const std::string key = WaitForKeyOrChange(console, taken);
        if (key != KeyFilesChanged) return key;
    }
}

std::string WaitForKeyOrChange(Console& console, const TakenKeys& taken) {
    for (;;) {
        console.platform.present(console.screen);
        std::string key = AsTaken(console, console.platform.waitKey(), taken);
        // An empty key here, such as a refused paste, starts the wait again, so callers never get
        // an empty string.
        if (!key.empty()) return key;
    }
}

void WatchFiles(Console& console, const std::vector<std::string>& paths) {
    // A platform may leave watchFiles unset, and calling an empty std::function throws.
    if (console.platform.watchFiles) console.platform.watchFiles(paths);
}

void ErrorBuzz(Console& console) {
    console.platform.present(console.screen);
    console.platform.buzz();
}

}  // namespace vrt
