#pragma once
// One run of the setup screen in a fresh working directory, driven by
// scripted keys.

#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"
#include "setup/SetupDatabase.h"
#include "support/TempDirectory.h"

namespace vrt {

struct SetupRun {
    TempDirectory directory;
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
    DatabaseLayout layout;

    // Types a line and Enter.
    void Answer(const std::string& text) {
        TypeText(script, text);
        Type(script, KeyEnter);
    }
    void Answers(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) Answer(text);
    }
    // Runs the setup screen; false when it was still waiting for keys once
    // the script was used up.
    bool Returns(int haveDatabase) {
        try {
            SetupDatabase(console, haveDatabase, layout);
            return true;
        } catch (const ScriptEnded&) {
            return false;
        }
    }
    std::string Row(int row) const { return ScreenRowText(console.screen, row); }
    // The row and column where text first stands on the screen, row 0 if nowhere.
    std::pair<int, int> Find(const std::string& text) const {
        for (int row = 1; row <= ScreenRows; ++row) {
            const std::size_t at = Row(row).find(text);
            if (at != std::string::npos) return {row, static_cast<int>(at) + 1};
        }
        return {0, 0};
    }
    bool Shows(const std::string& text) const { return Find(text).first != 0; }
};

// A screen row's text: text, then blanks to the end of the row.
inline std::string Padded(const std::string& text) { return text + std::string(ScreenColumns - text.size(), ' '); }

// A parameter file for a database with one row and one column.
constexpr const char* SmallParameterFile = "SMALL.@#@\r\n 1 \r\n 4 \r\n 1 \r\n 2 \r\nR\r\nC\r\n";

}  // namespace vrt
