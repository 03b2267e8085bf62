// What the screens get of the keys: every screen the keys it knows, Shift
// with an arrow as the arrow and a paste refused with one tone; the screens
// that take more get them as they come.

#include "console/Keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/Keys.h"
#include "console/ScriptedPlatform.h"

namespace vrt {
namespace {

struct KeyboardRun {
    Script script;
    Platform platform = ScriptedPlatform(script);
    Console console{Screen{}, platform};
};

using Reader = std::function<std::string(Console&, const TakenKeys&)>;

// The keys a screen reads, typed one after another, until the script ends.
std::vector<std::string> KeysRead(const std::vector<std::string>& typed, const TakenKeys& taken, const Reader& read,
                                  int& buzzes) {
    KeyboardRun run;
    for (const std::string& key : typed) Type(run.script, key);
    std::vector<std::string> keys;
    try {
        for (;;) {
            std::string key = read(run.console, taken);
            if (!key.empty()) keys.push_back(key);
        }
    } catch (const ScriptEnded&) {
    }
    buzzes = run.script.buzzes;
    return keys;
}

TEST(Keyboard, EachScreenGetsTheKeysItTakes) {
    const MouseEvent click{MouseAction::Press, 3, 4};
    const std::vector<std::string> typed{KeyShiftUp, "a", PasteKey("4\r"), KeyShiftLeft, MouseKey(click),
                                         PasteKey("x"), KeyRight};
    const struct {
        const char* name;
        TakenKeys taken;
        std::vector<std::string> keys;
        int buzzes;
    } cases[] = {
        {"every screen", {}, {KeyUp, "a", KeyLeft, MouseKey(click), KeyRight}, 2},
        {"where text is typed",
         {.pastes = true},
         {KeyUp, "a", PasteKey("4\r"), KeyLeft, MouseKey(click), PasteKey("x"), KeyRight},
         0},
        {"where a block is stretched",
         {.shiftArrows = true},
         {KeyShiftUp, "a", KeyShiftLeft, MouseKey(click), KeyRight},
         2},
    };
    const struct {
        const char* name;
        Reader read;
    } readers[] = {
        {"WaitForKey", [](Console& console, const TakenKeys& taken) { return WaitForKey(console, taken); }},
        {"WaitForKeyOrChange",
         [](Console& console, const TakenKeys& taken) { return WaitForKeyOrChange(console, taken); }},
        {"PollKey", [](Console& console, const TakenKeys& taken) { return PollKey(console, taken); }},
    };
    for (const auto& reader : readers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(reader.name) + ", " + c.name);
            int buzzes = 0;
            EXPECT_EQ(KeysRead(typed, c.taken, reader.read, buzzes), c.keys);
            EXPECT_EQ(buzzes, c.buzzes) << "one tone a paste refused";
        }
    }
}

// A paste refused does not end the wait: the key after it is the one read,
// and a change of a watched file still ends WaitForKeyOrChange.
TEST(Keyboard, ARefusedPasteDoesNotEndAWait) {
    KeyboardRun run;
    Type(run.script, PasteKey("abc"));
    Type(run.script, KeyFilesChanged);
    Type(run.script, PasteKey("d"));
    Type(run.script, "e");
    EXPECT_EQ(WaitForKeyOrChange(run.console), KeyFilesChanged);
    EXPECT_EQ(run.script.buzzes, 1);
    EXPECT_EQ(WaitForKey(run.console), "e");
    EXPECT_EQ(run.script.buzzes, 2);
}

}  // namespace
}  // namespace vrt
