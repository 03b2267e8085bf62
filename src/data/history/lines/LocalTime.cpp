/*
 * Converts between local calendar text and seconds since the epoch. ParseLocalTime checks every
 * field before mktime sees it, because mktime would carry an impossible date over into a possible
 * one. AppendTime goes the other way and keeps the minute it worked out in the caller's
 * TimeWriter, so that a run of times within one minute needs a single localtime_r.
 */
#include "data/history/lines/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace vrt {

namespace {

// Reads count digits of text from at on.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int& value) {
    // Checked before any byte is read, so a caller may ask for digits beyond the end of text.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : Days[month - 1];
}

std::tm LocalParts(long long time) {
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

void AppendTwo(std::string& text, int value) {
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
}

}  // namespace

const char* const LocalTimeForms =
    "YYYY-MM-DD, YYYY-MM-DD HH:MM or YYYY-MM-DD HH:MM:SS (local time; T in place of the blank will do)";

bool ParseLocalTime(const std::string& text, long long& time) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length is tested before text[4] and text[7] are looked at, which keeps both within the
    // text.
    if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day)) {
        return false;
    }
    if (text.size() > 10) {
        const bool clock = (text[10] == ' ' || text[10] == 'T') && Digits(text, 11, 2, hour) && text.size() >= 16 &&
                           text[13] == ':' && Digits(text, 14, 2, minute);
        if (!clock) return false;
        // After the date and minutes only the full form with seconds may follow, so lengths of 17,
        // 18 or more than 19 are refused.
        if (text.size() > 16 && (text.size() != 19 || text[16] != ':' || !Digits(text, 17, 2, second))) return false;
    }
    // The month is tested before DaysIn, which uses it as an index into its table. 2023-02-29
    // fails here, as that month has 28 days.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return false;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // whichever the zone has on that day
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return false;
    time = static_cast<long long>(when);
    return true;
}

std::string LocalTimeText(long long time) {
    TimeWriter writer;
    std::string text;
    AppendTime(writer, time, false, text);
    return text;
}

void AppendTime(TimeWriter& writer, long long time, bool iso, std::string& text) {
    // Both bounds are tested, so times may also come in falling order.
    if (!writer.held || time < writer.minuteStart || time >= writer.minuteStart + 60) {
        const std::tm local = LocalParts(time);
        char minute[64];
        std::snprintf(minute, sizeof minute, "%04d-%02d-%02d %02d:%02d:", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min);
        writer.minute = minute;
        const long offset = local.tm_gmtoff / 60;
        // The sign is taken off before dividing: an offset of -12600 seconds is -210 minutes, and
        // 210 gives 3 and 30, written as -03:30.
        const long size = offset < 0 ? -offset : offset;
        char zone[32];
        std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', size / 60, size % 60);
        writer.offset = zone;
        // For time 1000042 with 22 seconds on the clock the minute starts at 1000020, and times up
        // to 1000079 use it again.
        writer.minuteStart = time - local.tm_sec;
        writer.held = true;
    }
    const std::size_t at = text.size();
    text += writer.minute;
    // Counted from at, as text may already hold earlier output; the blank stands 10 characters
    // into the minute.
    if (iso) text[at + 10] = 'T';
    AppendTwo(text, static_cast<int>(time - writer.minuteStart));
    if (iso) text += writer.offset;
}

}  // namespace vrt
