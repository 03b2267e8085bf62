/*
 * Decides whether a typed parameter file name may be used, and tells the user why not.
 * NameRuleBroken judges the text alone; ValidateFileName then looks on disk in the
 * existing-database mode, and shows whichever message results.
 */
#include "setup/ValidateFileName.h"

#include "console/Clock.h"
#include "console/Keyboard.h"
#include "setup/ExistingFiles.h"
#include "storage/FileNames.h"

namespace vrt {

namespace {

constexpr std::size_t LongestName = 12;  // eight, a dot, three
constexpr double MessageHoldSeconds = 2.0;

bool HoldsForbiddenCharacter(const std::string& name) {
    // Tested one character of the list after another, as the message lists them.
    for (const char* c = ForbiddenNameCharacters; *c != '\0'; ++c) {
        if (name.find(*c) != std::string::npos) return true;
    }
    return false;
}

bool EndsInVrt(const std::string& name) {
    return name.size() >= 4 && UpperCase(name.substr(name.size() - 4)) == ".VRT";
}

}  // namespace

std::string NameRuleBroken(const std::string& name, int mode) {
    // With no dot both searches give npos, so only a second dot makes them differ.
    if (name.find('.') != name.rfind('.')) return "EXTRA .";
    if (HoldsForbiddenCharacter(name)) return std::string("IMPROPER CHARACTER IN NAME ") + ForbiddenNameCharacters;
    // ABCDEFGH.VRT is exactly 12 characters and passes; one more letter is refused.
    if (name.size() > LongestName) return "NAME TOO LONG";
    if (!name.empty() && name[0] == '.') return "NO PARENT NAME";
    if ((mode == NewDatabaseName || mode == ExistingDatabaseName) && !EndsInVrt(name)) {
        return "EXTENSION MUST END IN .VRT";
    }
    return "";
}

int ValidateFileName(Console& console, const std::string& name, int mode) {
    Screen& screen = console.screen;
    SetColour(screen, 12);
    std::string message = NameRuleBroken(name, mode);
    if (message.empty() && mode == ExistingDatabaseName) {
        // The upper-cased spelling is the one the pointer file will name.
        const std::string stored = UpperCase(name);
        if (!FileHoldsData(stored)) {
            // This acts only on an empty regular file; a missing name or a folder gets the same
            // message and stays untouched.
            DeleteIfEmpty(stored);
            message = "NO FILE WITH THIS NAME";
        }
    }
    if (message.empty()) return 0;
    ErrorBuzz(console);
    WriteLine(screen, message);
    // ChooseNewName clears the screen on its next round, so without the hold the message would
    // vanish at once.
    WaitSeconds(console, MessageHoldSeconds);
    SetColour(screen, 11);
    return 1;
}

}  // namespace vrt
