#pragma once
// Calendar date and time of day in 100-nanosecond ticks since 0001-01-01 00:00,
// with a kind that says whether the ticks count local, UTC or unspecified time.
// Comparisons look at the ticks only, never at the kind. Text uses the
// invariant culture ("MM/dd/yyyy HH:mm:ss" by default, '/' and ':' as the
// date and time separators, English month and day names, "AM"/"PM").

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct TimeSpan {
    std::int64_t ticks = 0;

    // Rounded to the nearest millisecond; throws std::out_of_range for NaN or an overflow.
    static TimeSpan FromSeconds(double seconds);
    constexpr double TotalDays() const { return static_cast<double>(ticks) / 864000000000.0; }
    constexpr double TotalHours() const { return static_cast<double>(ticks) / 36000000000.0; }
    constexpr double TotalMinutes() const { return static_cast<double>(ticks) / 600000000.0; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / 10000000.0; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks) / 10000.0; }
    constexpr int Days() const { return static_cast<int>(ticks / 864000000000LL); }
    constexpr int Hours() const { return static_cast<int>(ticks / 36000000000LL % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks / 600000000LL % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks / 10000000LL % 60); }

    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

class DateTime {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10000;
    static constexpr std::int64_t TicksPerSecond = 10000000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;
    static constexpr std::int64_t MaxTicks = 3155378975999999999;        // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621355968000000000;   // 1970-01-01 00:00

    constexpr DateTime() = default;                                      // 0001-01-01 00:00, unspecified
    // These throw std::out_of_range for ticks outside 0..MaxTicks or a date that does not exist.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime Now();                                               // local
    static DateTime UtcNow();
    static DateTime Today();                                             // local, at midnight
    // Headless runs and tests can pin the clock: Now and UtcNow then read these
    // UTC ticks. nullopt returns to the system clock.
    static void SetClockOverride(std::optional<std::int64_t> utcTicks);

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
    int DayOfWeek() const { return static_cast<int>((ticks_ / TicksPerDay + 1) % 7); }  // 0 is Sunday
    int DayOfYear() const;
    DateTime Date() const { return DateTime(ticks_ - ticks_ % TicksPerDay, kind_); }
    TimeSpan TimeOfDay() const { return {ticks_ % TicksPerDay}; }

    // Fractional amounts are rounded to the nearest millisecond, as the platform
    // always did. These throw std::out_of_range when the result leaves the calendar.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;

    DateTime ToUniversalTime() const;                                    // local and unspecified count as local
    DateTime ToLocalTime() const;                                        // UTC and unspecified count as UTC
    DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    // Seconds since 1970-01-01 00:00 with their fraction, of the ticks as they stand.
    double ToUnixSeconds() const { return static_cast<double>(ticks_ - UnixEpochTicks) / TicksPerSecond; }

    // Ticks in the low 62 bits, the kind in the top two: the layout binary
    // records store. FromPacked throws std::out_of_range for ticks past MaxTicks.
    std::uint64_t Packed() const;
    static DateTime FromPacked(std::uint64_t packed);

    // Custom patterns (yyyy, yy, y, MM, M, MMM, MMMM, dd, d, ddd, dddd, HH, H, hh, h,
    // mm, m, ss, s, f.../F... up to 7, t, tt, z, zz, zzz, K, '/', ':', quoted text,
    // '\\' escapes, '%' before a lone specifier) or a standard letter: d, D, g, G
    // (the default), o/O, s, t, T. A malformed pattern throws FormatError.
    std::string ToString(std::string_view format = {}) const;

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);                         // 0 for a month outside 1..12

    friend bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
    friend std::strong_ordering operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }

private:
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

TimeSpan operator-(DateTime a, DateTime b);
DateTime operator+(DateTime a, TimeSpan b);
DateTime operator-(DateTime a, TimeSpan b);

}  // namespace engine
