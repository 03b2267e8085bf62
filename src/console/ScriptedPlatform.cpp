#include "console/ScriptedPlatform.h"

#include <algorithm>

#include "console/Random.h"

namespace vrt {

void Type(Script& script, const std::string& key, double gapMs) {
    script.lastTypedMs = std::max(script.lastTypedMs, script.nowMs) + gapMs;
    script.keys.push_back({script.lastTypedMs, key});
}

void TypeText(Script& script, const std::string& text, double gapMs) {
    for (char c : text) Type(script, std::string(1, c), gapMs);
}

void Pause(Script& script, double ms) {
    script.lastTypedMs = std::max(script.lastTypedMs, script.nowMs) + ms;
}

Platform ScriptedPlatform(Script& script) {
    Platform platform;
    platform.pollKey = [&script] {
        if (!script.keys.empty() && script.keys.front().atMs <= script.nowMs) {
            std::string key = script.keys.front().key;
            script.keys.pop_front();
            ++script.keysRead;
            return key;
        }
        if (script.keys.empty() && script.nowMs > script.lastTypedMs + script.idleAfterEndMs) throw ScriptEnded();
        script.nowMs += script.pollCostMs;
        return std::string();
    };
    platform.discardTypedAhead = [&script] {
        while (!script.keys.empty() && script.keys.front().atMs <= script.nowMs) {
            script.keys.pop_front();
            ++script.keysDiscarded;
        }
    };
    platform.secondsSinceMidnight = [&script] {
        script.nowMs += script.readCostMs;
        return script.midnightOffset + script.nowMs / 1000.0;
    };
    platform.monotonicMs = [&script] {
        script.nowMs += script.readCostMs;
        return script.nowMs;
    };
    platform.sleepMs = [&script](double ms) {
        script.nowMs += ms;
        if (script.keys.empty() && script.nowMs > script.lastTypedMs + script.idleAfterEndMs + 60000) throw ScriptEnded();
    };
    platform.buzz = [&script] {
        ++script.buzzes;
        script.nowMs += 1000.0 / 18.2;
    };
    platform.random = [&script] { return NextReal(script.generator); };
    platform.reseed = [&script](std::uint32_t seed) { script.generator.seed(seed); };
    platform.present = [&script](const Screen&) { ++script.presents; };
    return platform;
}

}  // namespace vrt
