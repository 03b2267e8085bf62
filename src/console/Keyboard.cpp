#include "console/Keyboard.h"

#include "console/Keys.h"

namespace vrt {

std::string PollKey(Console& console) {
    console.platform.present(console.screen);
    const std::string key = console.platform.pollKey();
    return key == KeyFilesChanged ? std::string() : key;
}

void DiscardTypedAhead(Console& console) { console.platform.discardTypedAhead(); }

std::string WaitForKey(Console& console) {
    for (;;) {
        const std::string key = WaitForKeyOrChange(console);
        if (key != KeyFilesChanged) return key;
    }
}

std::string WaitForKeyOrChange(Console& console) {
    console.platform.present(console.screen);
    return console.platform.waitKey();
}

void WatchFiles(Console& console, const std::vector<std::string>& paths) {
    if (console.platform.watchFiles) console.platform.watchFiles(paths);
}

void ErrorBuzz(Console& console) {
    console.platform.present(console.screen);
    console.platform.buzz();
}

}  // namespace vrt
