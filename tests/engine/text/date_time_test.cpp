/*
 * Checks DateTime, a count of ticks from the start of year 1 joined with a kind: UTC, local or
 * unspecified. Values are built from calendar fields or from ticks, then read back, formatted,
 * shifted, compared and packed. The calendar cases compare with literal fields, so an error in one
 * direction is not hidden by the same error in the other. Checks that depend on the time zone run
 * under a fixture that fixes both zone and clock and restores them afterwards.
 */
#include "engine/text/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ctime>
#include <stdexcept>
#include <string>

#include "engine/text/number_format.h"

using engine::DateTime;
using engine::DateTimeKind;

namespace {
// Pins the local zone to a fixed offset (+02:30, no daylight saving) and the clock to a given instant.
class FixedZoneAndClock : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The value is copied because setenv may overwrite the string that getenv points to. The
        // optional keeps an unset TZ apart from an empty one, so TearDown knows whether to restore
        // or remove it.
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        // POSIX counts TZ offsets westward, so -02:30 means two and a half hours ahead of UTC.
        setenv("TZ", "XYZ-02:30", 1);
        tzset();
    }
    void TearDown() override {
        // The override is static and would outlast the test, while SystemClockMoves needs the real
        // clock.
        DateTime::SetClockOverride(std::nullopt);
        if (savedTz_) setenv("TZ", savedTz_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> savedTz_;
};
}  // namespace

TEST(DateTime, TicksAndCalendarFields) {
    EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // A millisecond is 10,000 ticks, so the last one of year 9999 starts 9,999 ticks before the
    // maximum.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);
    // Weekdays count Monday as 1 and Saturday as 6. Days of the year start at 1: 29 February 2000
    // is 31 + 29 = 60, and so is 1 March 1900, 31 + 28 + 1.
    struct Case { int y, m, d; int dayOfWeek; int dayOfYear; } cases[] = {
        {1, 1, 1, 1, 1},                                     // a Monday
        {1970, 1, 1, 4, 1},
        {2000, 2, 29, 2, 60},
        {1900, 3, 1, 4, 60},                                 // 1900 was not a leap year
        {2026, 12, 26, 6, 360},
        {9999, 12, 31, 5, 365},
    };
    for (auto c : cases) {
        DateTime t(c.y, c.m, c.d, 13, 14, 15);
        DateTime back(t.Ticks());
        EXPECT_EQ(back.Year(), c.y) << c.y;
        EXPECT_EQ(back.Month(), c.m) << c.y;
        EXPECT_EQ(back.Day(), c.d) << c.y;
        EXPECT_EQ(back.Hour(), 13);
        EXPECT_EQ(back.Minute(), 14);
        EXPECT_EQ(back.Second(), 15);
        EXPECT_EQ(back.DayOfWeek(), c.dayOfWeek) << c.y;
        EXPECT_EQ(back.DayOfYear(), c.dayOfYear) << c.y;
        EXPECT_EQ(back.Date(), DateTime(c.y, c.m, c.d));
    }
}

TEST(DateTime, RejectsDatesThatDoNotExist) {
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_NO_THROW(DateTime(2024, 2, 29));
    EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), std::out_of_range);
    // A single integer is a tick count, valid from 0 to MaxTicks inclusive. Arithmetic that leaves
    // this range throws rather than wraps.
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    EXPECT_THROW(DateTime(9999, 12, 31).AddDays(1), std::out_of_range);
    EXPECT_THROW(DateTime(1, 1, 1).AddTicks(-1), std::out_of_range);
}

TEST(DateTime, CustomPatterns) {
    // The extra ticks are 0.1234567 s. Fractions are cut, not rounded: ss.FFFF gives 1234 where
    // rounding would give 1235.
    DateTime t = DateTime(2026, 12, 26, 5, 7, 9).AddTicks(1234567);
    struct Case { const char* format; const char* text; } cases[] = {
        {"yyyy-MM-dd_HH-mm-ss", "2026-12-26_05-07-09"},
        {"MM/dd/yyyy H:mm", "12/26/2026 5:07"},
        {"", "12/26/2026 05:07:09"},                         // the default format
        {"G", "12/26/2026 05:07:09"},
        {"d", "12/26/2026"},
        {"s", "2026-12-26T05:07:09"},
        {"dddd, MMMM d", "Saturday, December 26"},
        {"ddd dd MMM yy", "Sat 26 Dec 26"},
        {"h:mm tt", "5:07 AM"},
        {"hh t", "05 A"},
        {"ss.fff", "09.123"},
        {"ss.fffffff", "09.1234567"},
        {"ss.FFFF", "09.1234"},
        {"'Year' yyyy", "Year 2026"},
        {"\"at\" H\\h", "at 5h"},
        {"%H", "5"},
        {"yyyyy", "02026"},
        {"HHH", "05"},                                       // more than two letters: two digits
    };
    for (auto c : cases) EXPECT_EQ(t.ToString(c.format), c.text) << '"' << c.format << '"';

    DateTime whole(2005, 3, 4, 0, 30, 0);
    EXPECT_EQ(whole.ToString("y yy"), "5 05");
    EXPECT_EQ(whole.ToString("h:mm tt"), "12:30 AM");
    EXPECT_EQ(whole.ToString("ss.FFF"), "00");               // no digits: no bare point
    EXPECT_EQ(DateTime(2005, 3, 4, 13, 5, 0).ToString("h:mm tt"), "1:05 PM");
}

TEST(DateTime, MalformedPatternsThrow) {
    DateTime t(2026, 1, 1);
    // A lone letter is looked up as a standard format, and H and x are not among them; %H asks for
    // the hour alone. Eight f's exceed the seven decimals a tick can give. The rest stop before
    // their quote, escape or percent sign is complete.
    for (const char* format : {"H", "x", "ffffffff", "'open", "HH\\", "%"})
        EXPECT_THROW(t.ToString(format), engine::FormatError) << '"' << format << '"';
}

TEST(DateTime, ComparisonUsesTicksOnly) {
    DateTime utc(2026, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    DateTime local(2026, 1, 1, 0, 0, 0, DateTimeKind::Local);
    EXPECT_TRUE(utc == local);
    EXPECT_TRUE(utc < utc.AddTicks(1));
    EXPECT_TRUE(utc.AddSeconds(-1) <= utc);
    EXPECT_DOUBLE_EQ((utc.AddHours(1.5) - utc).TotalSeconds(), 5400);
    EXPECT_EQ((DateTime(2026, 3, 1) - DateTime(2026, 2, 1)).Days(), 28);
    EXPECT_EQ(utc.AddSeconds(0.0004), utc);                  // rounded to whole milliseconds
    EXPECT_EQ(utc.AddSeconds(0.0005).Ticks() - utc.Ticks(), DateTime::TicksPerMillisecond);
    EXPECT_EQ(engine::TimeSpan::FromSeconds(1.5).ticks, 15000000);
}

TEST(DateTime, UnixSecondsWithFraction) {
    DateTime t = DateTime(2026, 12, 26, 5, 7, 9, DateTimeKind::Utc).AddMilliseconds(250);
    EXPECT_DOUBLE_EQ(t.ToUnixSeconds(), 1798261629.25);
    EXPECT_EQ(engine::FormatNumber(t.ToUnixSeconds()), "1798261629.25");
    EXPECT_DOUBLE_EQ(DateTime(1970, 1, 1).ToUnixSeconds(), 0);
    EXPECT_DOUBLE_EQ(DateTime(1969, 12, 31, 23, 59, 59).ToUnixSeconds(), -1);
}

TEST(DateTime, PackedKeepsTicksAndKind) {
    DateTime t = DateTime(2026, 12, 26, 5, 7, 9, DateTimeKind::Local);
    // The kind sits in the top two bits, above 62 bits of ticks. 1 is UTC, and both 2 and 3 read
    // back as local.
    EXPECT_EQ(t.Packed() >> 62, 2u);
    DateTime back = DateTime::FromPacked(t.Packed());
    EXPECT_EQ(back.Ticks(), t.Ticks());
    EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::FromPacked((3ULL << 62) | 5).Kind(), DateTimeKind::Local);
    EXPECT_EQ(DateTime::FromPacked((1ULL << 62) | 5).Kind(), DateTimeKind::Utc);
    // With all 62 tick bits set the count is about 4.6e18, above MaxTicks at about 3.2e18, so
    // unpacking has to check the range too.
    EXPECT_THROW(DateTime::FromPacked(0x3FFFFFFFFFFFFFFFULL), std::out_of_range);
}

TEST_F(FixedZoneAndClock, NowTodayAndConversions) {
    // 23:00 UTC plus 2:30 is 01:30 on the 27th, so mixing up UTC and local shows in the date as
    // well as the hour.
    DateTime instant(2026, 12, 26, 23, 0, 0, DateTimeKind::Utc);
    DateTime::SetClockOverride(instant.Ticks());
    EXPECT_EQ(DateTime::UtcNow(), instant);
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    DateTime now = DateTime::Now();
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    EXPECT_EQ(now.ToString("yyyy-MM-dd_HH-mm-ss"), "2026-12-27_01-30-00");   // the local date is a day on
    EXPECT_EQ(DateTime::Today(), DateTime(2026, 12, 27));
    // Equality ignores the kind, so the kind needs its own check.
    EXPECT_EQ(DateTime::Today().Kind(), DateTimeKind::Local);
    EXPECT_EQ(now.ToUniversalTime(), instant);
    EXPECT_EQ(instant.ToLocalTime(), now);
    EXPECT_EQ(now.ToString("zzz K"), "+02:30 +02:30");
    EXPECT_EQ(instant.ToString("zz K"), "+00 Z");
    EXPECT_EQ(DateTime(2026, 1, 1).ToString("%K"), "");     // unspecified: no zone
    EXPECT_EQ(instant.ToString("o"), "2026-12-26T23:00:00.0000000Z");
}

TEST(DateTime, SystemClockMoves) {
    DateTime a = DateTime::UtcNow();
    EXPECT_GT(a, DateTime(2020, 1, 1));
    // Two reads may fall on the same tick, so equality is allowed.
    EXPECT_LE(a, DateTime::UtcNow());
}
