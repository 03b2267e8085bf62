#pragma once
// A platform for tests: keys typed at scripted times, a clock that moves by
// itself (every poll, reading and sleep advances it), a tone that is counted,
// and a run that ends cleanly, by ScriptEnded, once the script is used up.
// A change of a watched file made by the test reaches the screen as the
// scripted key KeyFilesChanged, typed when the change is to be heard of.

#include <deque>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/Platform.h"

namespace vrt {

struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("the scripted keys are used up") {}
};

struct ScriptedKey {
    double atMs;      // when the key is typed, on the scripted clock
    std::string key;
};

struct Script {
    std::deque<ScriptedKey> keys;
    double nowMs = 0;              // the scripted monotonic clock
    double midnightOffset = 36000; // seconds since midnight at nowMs = 0
    double pollCostMs = 1;         // what one empty poll costs on the clock
    double readCostMs = 0.01;      // what one clock reading costs
    double idleAfterEndMs = 5000;  // how long screens may poll once the keys are used up
    double lastTypedMs = 0;        // when the last key was scripted
    int buzzes = 0;
    int presents = 0;
    int keysRead = 0;
    int emptyPolls = 0;            // pollKey calls that found no key: a screen waiting by the clock
    // Called at every look for a key, before it (the clock at its time) and
    // after it with what was found; waitKey looks once with nothing found
    // while the next key is still to come, then once more when it is there.
    std::function<void()> beforePoll;
    std::function<void(const std::string& key)> afterPoll;
    int keysDiscarded = 0;
    // As takeSuspendKey last set it. Scripted keys have no job control: a
    // Ctrl+Z is a key either way.
    bool suspendKeyTaken = false;
    // As watchFiles last set them.
    std::vector<std::string> watchedFiles;
    std::mt19937 generator{1};
};

// Queues keys, each gapMs after the one before (the first gapMs from the
// last scripted key, or from now).
void Type(Script& script, const std::string& key, double gapMs = 50);
// Queues each byte of the text as a key.
void TypeText(Script& script, const std::string& text, double gapMs = 50);
// Moves the time of the next scripted key on by ms.
void Pause(Script& script, double ms);

Platform ScriptedPlatform(Script& script);

}  // namespace vrt
