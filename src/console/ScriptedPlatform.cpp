/*
 * Plays a Script in place of a keyboard and a clock. Type, TypeText and Pause lay keys out in
 * time, and the operations that ScriptedPlatform makes move nowMs forward until a key is due. They
 * hold a reference to the Script, which must outlive the Platform.
 */
#include "console/ScriptedPlatform.h"

#include <algorithm>

#include "console/Random.h"

namespace vrt {

void Type(Script& script, const std::string& key, double gapMs) {
    // Counting from the later of the last key and now keeps the queue in time order, as TakeDueKey
    // looks only at its front: last key at 100, clock at 250 and a gap of 50 give 300.
    script.lastTypedMs = std::max(script.lastTypedMs, script.nowMs) + gapMs;
    script.keys.push_back({script.lastTypedMs, key});
}

void TypeText(Script& script, const std::string& text, double gapMs) {
    for (char c : text) Type(script, std::string(1, c), gapMs);
}

void Pause(Script& script, double ms) {
    script.lastTypedMs = std::max(script.lastTypedMs, script.nowMs) + ms;
}

namespace {

std::string TakeDueKey(Script& script) {
    if (script.keys.empty() || script.keys.front().atMs > script.nowMs) return std::string();
    std::string key = std::move(script.keys.front().key);
    script.keys.pop_front();
    ++script.keysRead;
    return key;
}

}  // namespace

Platform ScriptedPlatform(Script& script) {
    Platform platform;
    platform.pollKey = [&script] {
        if (script.beforePoll) script.beforePoll();
        std::string key = TakeDueKey(script);
        if (key.empty()) {
            // With the defaults, a last key at 300 lets a screen poll until the clock is past
            // 5300.
            if (script.keys.empty() && script.nowMs > script.lastTypedMs + script.idleAfterEndMs) throw ScriptEnded();
            script.nowMs += script.pollCostMs;
            ++script.emptyPolls;
        }
        if (script.afterPoll) script.afterPoll(key);
        return key;
    };
    // The clock jumps to the next key; with none left the script has ended.
    platform.waitKey = [&script] {
        for (;;) {
            if (script.beforePoll) script.beforePoll();
            std::string key = TakeDueKey(script);
            if (script.afterPoll) script.afterPoll(key);
            if (!key.empty()) return key;
            if (script.keys.empty()) {
                script.nowMs = std::max(script.nowMs, script.lastTypedMs + script.idleAfterEndMs);
                throw ScriptEnded();
            }
            // The next pass finds the key due; max keeps the clock from running back.
            script.nowMs = std::max(script.nowMs, script.keys.front().atMs);
        }
    };
    platform.discardTypedAhead = [&script] {
        // Only keys already due go; those scripted for later stay queued.
        while (!script.keys.empty() && script.keys.front().atMs <= script.nowMs) {
            script.keys.pop_front();
            ++script.keysDiscarded;
        }
    };
    platform.watchFiles = [&script](const std::vector<std::string>& paths) { script.watchedFiles = paths; };
    platform.takeSuspendKey = [&script](bool taken) { script.suspendKeyTaken = taken; };
    platform.secondsSinceMidnight = [&script] {
        // Reading costs time, so a loop that only watches the clock still gets on.
        script.nowMs += script.readCostMs;
        return script.midnightOffset + script.nowMs / 1000.0;
    };
    platform.monotonicMs = [&script] {
        script.nowMs += script.readCostMs;
        return script.nowMs;
    };
    platform.sleepMs = [&script](double ms) {
        script.nowMs += ms;
        // Ends a loop that sleeps without polling, a scripted minute later than polling would end.
        if (script.keys.empty() && script.nowMs > script.lastTypedMs + script.idleAfterEndMs + 60000) throw ScriptEnded();
    };
    platform.buzz = [&script] { ++script.buzzes; };
    platform.random = [&script] { return NextReal(script.generator); };
    platform.reseed = [&script](std::uint32_t seed) { script.generator.seed(seed); };
    platform.present = [&script](const Screen&) { ++script.presents; };
    return platform;
}

}  // namespace vrt
