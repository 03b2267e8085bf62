#include "data/history/lines/LocalTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vrt {
namespace {

// Local time is the zone given while it lives.
struct Zone {
    std::optional<std::string> saved;
    explicit Zone(const char* zone) {
        if (const char* now = std::getenv("TZ")) saved = now;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~Zone() {
        if (saved) {
            setenv("TZ", saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
};

// Central European time, summer time from the last Sunday of March at 2:00
// to the last of October at 3:00, given by rule so that no zone files are
// needed.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(LocalTime, TheThreeFormsAreReadInLocalTime) {
    const struct {
        const char* zone;
        std::string text;
        long long time;
    } cases[] = {
        {"UTC0", "2026-01-04", 1767484800},
        {"UTC0", "2026-01-04 10:00", 1767520800},
        {"UTC0", "2026-01-04T10:00:30", 1767520830},
        {"UTC0", "2024-02-29 23:59:59", 1709251199},
        {CentralEurope, "2026-01-04 11:00", 1767520800},
        {CentralEurope, "2026-07-01T12:00", 1782900000},
        {"IST-5:30", "2026-01-04 15:30:00", 1767520800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        Zone zone(c.zone);
        long long time = 0;
        ASSERT_TRUE(ParseLocalTime(c.text, time));
        EXPECT_EQ(time, c.time);
    }
}

TEST(LocalTime, AnythingElseIsRefused) {
    Zone zone("UTC0");
    for (const std::string text :
         {"", "yesterday", "2026-1-04", "2026-01-4", "2026/01/04", "2026-01-04 10", "2026-01-04 10:", "2026-01-04 10:5",
          "2026-01-04 10:00:", "2026-01-04 10:00:5", "2026-01-04 10:00:00Z", "2026-01-04x10:00", "2026-01-04  10:00",
          "2026-02-29", "2100-02-29", "2026-04-31", "2026-13-01", "2026-00-10", "2026-01-00", "2026-01-04 24:00",
          "2026-01-04 10:60", "2026-01-04 10:00:60", "1969-12-31", " 2026-01-04"}) {
        long long time = 0;
        EXPECT_FALSE(ParseLocalTime(text, time)) << "'" << text << "'";
    }
}

std::string Strftime(long long time, const char* format) {
    const std::time_t when = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The times written one after another, a minute's conversion kept for the
// next, are those of the system's own conversion of each, across the
// changes to and from summer time and in zones whose offsets are not whole
// hours.
TEST(LocalTime, TimesWrittenInTurnAreTheSystemsOwn) {
    const struct {
        const char* zone;
        long long around;
    } cases[] = {
        {CentralEurope, 1774746000},  // 2026-03-29 01:00 UTC, on to summer time
        {CentralEurope, 1792890000},  // 2026-10-25 01:00 UTC, back
        {"IST-5:30", 1767520800},
        {"NST3:30NDT,M3.2.0,M11.1.0", 1772953200},  // 2026-03-08 07:00 UTC, St John's on to summer time at 2:00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        Zone zone(c.zone);
        TimeWriter local, iso;
        for (long long time = c.around - 7200; time <= c.around + 7200; time += 7) {
            std::string text;
            AppendTime(local, time, false, text);
            ASSERT_EQ(text, Strftime(time, "%Y-%m-%d %H:%M:%S")) << time;
            std::string isoText;
            AppendTime(iso, time, true, isoText);
            std::string offset = Strftime(time, "%z");
            offset.insert(3, ":");
            ASSERT_EQ(isoText, Strftime(time, "%Y-%m-%dT%H:%M:%S") + offset) << time;
        }
        EXPECT_EQ(LocalTimeText(c.around), Strftime(c.around, "%Y-%m-%d %H:%M:%S"));
    }
}

}  // namespace
}  // namespace vrt
