#pragma once
// The times that history, --since, --as-of and --forget-before take and
// show: local time, to the second.

#include <string>

namespace vrt {

// "YYYY-MM-DD" (its first second), "YYYY-MM-DD HH:MM[:SS]" or
// "YYYY-MM-DDTHH:MM[:SS]" in local time, as seconds since the epoch. False
// for anything else, a day the month does not have included.
bool ParseLocalTime(const std::string& text, long long& time);
// What ParseLocalTime takes, for the refusal of anything else.
extern const char* const LocalTimeForms;

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string LocalTimeText(long long time);

// The times of many entries, one after another: the local time is worked
// out once a minute and the seconds counted on from it (the zone's offset
// changes on the minute).
struct TimeWriter {
    long long minuteStart = 0;  // the time at which the minute held below starts
    bool held = false;
    std::string minute;  // "YYYY-MM-DD HH:MM:"
    std::string offset;  // "+HH:MM"
};
// Appends "YYYY-MM-DD HH:MM:SS", or with iso "YYYY-MM-DDTHH:MM:SS+HH:MM".
void AppendTime(TimeWriter& writer, long long time, bool iso, std::string& text);

}  // namespace vrt
