/*
 * Builds ticks from dates, splits them into calendar fields and text, reads the clock, and
 * converts between local time and UTC. Dates go through a day count relative to 1970: DateToTicks
 * multiplies it up to ticks and CivilOf splits ticks back. The constructors check their values, so
 * the accessors can rely on ticks in 0..MaxTicks. Zone offsets come from the C library, looked up
 * by UTC instant or by wall-clock time, whichever the caller holds. The clock override is shared
 * by the whole process and replaces the clock, not the zone.
 */
#include "engine/text/date_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "engine/text/number_format.h"

namespace engine {
namespace {

constexpr std::int64_t kDaysTo1970 = 719162;   // 0001-01-01 to 1970-01-01
// The largest whole millisecond count within MaxTicks; AddMilliseconds stays below it so that
// multiplying back to ticks cannot overflow.
constexpr std::int64_t kMaxMillis = DateTime::MaxTicks / DateTime::TicksPerMillisecond;

// A function-local static is constructed on first use, so code that runs during static
// initialization can already read it. Empty means the system clock.
std::optional<std::int64_t>& ClockOverride() {
    static std::optional<std::int64_t> utcTicks;
    return utcTicks;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years start in March here, which puts the leap day last in its year; January and February
    // belong to the year before.
    y -= m <= 2;
    // Taking off 399 first makes the division round down for negative years, so yoe stays in
    // 0..399.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp counted from March: 0, 31, 61, 92
    // and so on. January is mp 10 and gives 306. Adding -3 to the unsigned m wraps round to m - 3.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01 era is 4 and doe 135080,
    // and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Month and day count from 1, so lookups in the name tables subtract one from the month.
struct Civil {
    int year;
    int month;
    int day;
};

Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. The last term matters on day 146096 alone,
    // the leap day that closes an era: it keeps yoe at 399 instead of 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of DaysFromCivil: day 306 of the March-based year gives mp 10,
    // which becomes January, day 1.
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Ticks must not be negative: the division truncates toward zero, so a negative count would land
// on the wrong day.
Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / DateTime::TicksPerDay - kDaysTo1970); }

// Returns its argument so that it can stand in a member initializer and throw before the object
// exists.
std::int64_t CheckedTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range("date-time ticks out of range: " + std::to_string(ticks));
    return ticks;
}

std::int64_t DateToTicks(int year, int month, int day) {
    // The month is checked before DaysInMonth is asked for its length; the year limits keep the
    // result within MaxTicks.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month))
        throw std::out_of_range("no such date: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                                std::to_string(day));
    return (DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970) *
           DateTime::TicksPerDay;
}

std::int64_t TimeToTicks(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw std::out_of_range("no such time of day");
    // The tick constants are 64-bit, so the products are too; 23 hours alone are 828000000000
    // ticks, far more than an int holds.
    return hour * DateTime::TicksPerHour + minute * DateTime::TicksPerMinute + second * DateTime::TicksPerSecond +
           millisecond * DateTime::TicksPerMillisecond;
}

std::int64_t SystemUtcTicks() {
    if (ClockOverride()) return *ClockOverride();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // A tick is 100 ns, hence tv_nsec / 100.
    return DateTime::UnixEpochTicks + static_cast<std::int64_t>(now.tv_sec) * DateTime::TicksPerSecond +
           now.tv_nsec / 100;
}

// The local zone's offset from UTC at a UTC instant, in ticks.
std::int64_t LocalOffsetAtUtc(std::int64_t utcTicks) {
    std::time_t seconds = static_cast<std::time_t>((utcTicks - DateTime::UnixEpochTicks) / DateTime::TicksPerSecond);
    std::tm local{};
    // An instant the C library cannot break down is treated as having no offset.
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
}

// The offset that applies to a local wall-clock time (the zone's rules decide gaps and overlaps).
std::int64_t LocalOffsetAtLocal(std::int64_t localTicks) {
    Civil c = CivilOf(localTicks);
    std::tm local{};
    local.tm_year = c.year - 1900;
    local.tm_mon = c.month - 1;
    local.tm_mday = c.day;
    std::int64_t secondsOfDay = localTicks % DateTime::TicksPerDay / DateTime::TicksPerSecond;
    local.tm_hour = static_cast<int>(secondsOfDay / 3600);
    local.tm_min = static_cast<int>(secondsOfDay / 60 % 60);
    local.tm_sec = static_cast<int>(secondsOfDay % 60);
    // With -1, mktime decides whether daylight time applies. It also rewrites local, so tm_gmtoff
    // afterwards holds the offset it chose.
    local.tm_isdst = -1;
    std::time_t utc = mktime(&local);
    if (utc == static_cast<std::time_t>(-1)) return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::TicksPerSecond;
}

// Applied after a zone shift: a time within hours of either end of the calendar stops at that end,
// where the constructor would otherwise throw.
std::int64_t ClampTicks(std::int64_t ticks) { return ticks < 0 ? 0 : ticks > DateTime::MaxTicks ? DateTime::MaxTicks : ticks; }

// ---- Text ----------------------------------------------------------------

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 12> kMonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Indexed by DayOfWeek, so Sunday must come first.
constexpr std::array<const char*, 7> kDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kDayAbbreviations = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The width is a minimum: 2024 at width 3 stays 2024. Zeros go in front of the whole text, so the
// value must not be negative.
void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

int RepeatCount(std::string_view format, std::size_t pos) {
    std::size_t end = pos;
    while (end < format.size() && format[end] == format[pos]) ++end;
    return static_cast<int>(end - pos);
}

// An offset of 5 h 30 min gives +5 for count 1, +05 for 2 and +05:30 for 3. The sign is written
// first and removed, so that the hours and minutes come from a positive number.
void AppendOffset(std::string& out, std::int64_t offsetTicks, int count) {
    out.push_back(offsetTicks < 0 ? '-' : '+');
    std::int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / DateTime::TicksPerMinute;
    if (count == 1) {
        out += std::to_string(minutes / 60);
    } else {
        AppendPadded(out, minutes / 60, 2);
        if (count >= 3) {
            out.push_back(':');
            AppendPadded(out, minutes % 60, 2);
        }
    }
}

// An unknown letter gives an empty pattern, which ToString turns into a FormatError.
std::string_view StandardPattern(char letter) {
    switch (letter) {
        case 'd': return "MM/dd/yyyy";
        case 'D': return "dddd, dd MMMM yyyy";
        case 'g': return "MM/dd/yyyy HH:mm";
        case 'G': return "MM/dd/yyyy HH:mm:ss";
        case 'o':
        case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't': return "HH:mm";
        case 'T': return "HH:mm:ss";
        default: return {};
    }
}

// Walks the format by runs of equal characters. Each case writes its text and leaves in count the
// number of format characters it used, which the end of the loop skips; cases that take one
// character at a time therefore set count back to 1.
std::string FormatCustomDate(const DateTime& t, std::string_view format) {
    std::int64_t ticks = t.Ticks();
    DateTimeKind kind = t.Kind();
    Civil c = CivilOf(ticks);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        char ch = format[i];
        int count = RepeatCount(format, i);
        switch (ch) {
            case 'y':
                // 2005 is 5 under y and 05 under yy; longer runs pad the full year instead.
                if (count <= 2)
                    AppendPadded(out, c.year % 100, count);
                else
                    AppendPadded(out, c.year, count);
                break;
            case 'M':
                if (count <= 2)
                    AppendPadded(out, c.month, count);
                else
                    out += count == 3 ? kMonthAbbreviations[c.month - 1] : kMonthNames[c.month - 1];
                break;
            case 'd':
                if (count <= 2)
                    AppendPadded(out, c.day, count);
                else
                    out += count == 3 ? kDayAbbreviations[t.DayOfWeek()] : kDayNames[t.DayOfWeek()];
                break;
            case 'H':
                // Only the padding is capped at two; count keeps the run's length, so all of HHH
                // is consumed.
                AppendPadded(out, t.Hour(), std::min(count, 2));
                break;
            case 'h': {
                int hour12 = t.Hour() % 12;
                AppendPadded(out, hour12 == 0 ? 12 : hour12, std::min(count, 2));
                break;
            }
            case 'm':
                AppendPadded(out, t.Minute(), std::min(count, 2));
                break;
            case 's':
                AppendPadded(out, t.Second(), std::min(count, 2));
                break;
            case 'f':
            case 'F': {
                if (count > 7) throw FormatError("more than seven fraction digits in a date format");
                std::int64_t fraction = ticks % DateTime::TicksPerSecond;
                // The fraction starts as seven digits, and the low ones are dropped, not rounded:
                // 1239999 under fff gives 123. Rounding up could need a carry into seconds already
                // written.
                for (int k = count; k < 7; ++k) fraction /= 10;
                std::string digits;
                AppendPadded(digits, fraction, count);
                if (ch == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();  // no bare point
                }
                out += digits;
                break;
            }
            case 't': {
                const char* designator = t.Hour() < 12 ? "AM" : "PM";
                out += count == 1 ? std::string(1, designator[0]) : std::string(designator);
                break;
            }
            case 'z': {
                // Unspecified time takes the local offset here, whereas K writes nothing for it.
                std::int64_t offset = kind == DateTimeKind::Utc ? 0 : LocalOffsetAtLocal(ticks);
                AppendOffset(out, offset, std::min(count, 3));
                break;
            }
            case 'K':
                if (kind == DateTimeKind::Utc) out.push_back('Z');
                else if (kind == DateTimeKind::Local) AppendOffset(out, LocalOffsetAtLocal(ticks), 3);
                count = 1;
                break;
            case 'g':
                out += "A.D.";
                break;
            case ':':
            case '/':
                out.push_back(ch);
                count = 1;
                break;
            case '\'':
            case '"': {
                std::size_t j = i + 1;
                for (;; ++j) {
                    if (j >= format.size()) throw FormatError("unterminated quoted text in a date format");
                    if (format[j] == ch) break;
                    if (format[j] == '\\') {
                        if (++j >= format.size()) throw FormatError("a date format ends in an escape");
                    }
                    out.push_back(format[j]);
                }
                // j stopped on the closing quote, so the count covers both quotes. The other kind
                // of quote inside is plain text.
                count = static_cast<int>(j - i + 1);
                break;
            }
            case '%':
                // "%d" is the one-letter custom pattern "d", not the standard format.
                if (i + 1 >= format.size() || format[i + 1] == '%') throw FormatError("a date format has a stray '%'");
                // One character is passed on and a second '%' was refused above, so the recursion
                // goes one level deep.
                out += FormatCustomDate(t, format.substr(i + 1, 1));
                count = 2;
                break;
            case '\\':
                if (i + 1 >= format.size()) throw FormatError("a date format ends in an escape");
                out.push_back(format[i + 1]);
                count = 2;
                break;
            default:
                out.push_back(ch);
                count = 1;
                break;
        }
        i += static_cast<std::size_t>(count);
    }
    return out;
}

}  // namespace

TimeSpan TimeSpan::FromSeconds(double seconds) {
    // Half a millisecond is added away from zero and the cast then truncates: 0.0006 s is 0.6 +
    // 0.5 = 1.1, so 1 ms, and -0.0006 s gives -1 ms.
    double millis = seconds * 1000 + (seconds >= 0 ? 0.5 : -0.5);
    // The negated form also catches NaN, which fails both comparisons. 9.2e14 ms are 9.2e18 ticks,
    // just under the 64-bit limit.
    if (!(millis > -9.2e14 && millis < 9.2e14)) throw std::out_of_range("time span out of range");
    return {static_cast<std::int64_t>(millis) * DateTime::TicksPerMillisecond};
}

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(CheckedTicks(ticks)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind) : ticks_(DateToTicks(year, month, day)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, millisecond)), kind_(kind) {}

DateTime DateTime::UtcNow() { return DateTime(SystemUtcTicks(), DateTimeKind::Utc); }

DateTime DateTime::Now() {
    std::int64_t utc = SystemUtcTicks();
    // The time and its offset come from one clock reading, so they cannot fall on different sides
    // of a clock change.
    return DateTime(ClampTicks(utc + LocalOffsetAtUtc(utc)), DateTimeKind::Local);
}

DateTime DateTime::Today() { return Now().Date(); }

void DateTime::SetClockOverride(std::optional<std::int64_t> utcTicks) {
    // Checked before it is stored, so a refused value leaves the earlier override in place.
    if (utcTicks) CheckedTicks(*utcTicks);
    ClockOverride() = utcTicks;
}

int DateTime::Year() const { return CivilOf(ticks_).year; }
int DateTime::Month() const { return CivilOf(ticks_).month; }
int DateTime::Day() const { return CivilOf(ticks_).day; }

int DateTime::DayOfYear() const {
    Civil c = CivilOf(ticks_);
    // The division drops the time of day: 1 February is 31 whole days after 1 January, which makes
    // it day 32.
    return static_cast<int>((ticks_ - DateToTicks(c.year, 1, 1)) / TicksPerDay) + 1;
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Compares with the room left, because the sum itself could overflow; ticks_ is never
    // negative, so neither MaxTicks - ticks_ nor -ticks_ can.
    if ((ticks > 0 && ticks > MaxTicks - ticks_) || (ticks < 0 && ticks < -ticks_))
        throw std::out_of_range("date-time arithmetic left the calendar");
    return DateTime(ticks_ + ticks, kind_);
}

DateTime DateTime::AddMilliseconds(double value) const {
    double millis = value + (value >= 0 ? 0.5 : -0.5);
    if (!(millis > -static_cast<double>(kMaxMillis) && millis < static_cast<double>(kMaxMillis)))
        throw std::out_of_range("date-time arithmetic left the calendar");
    return AddTicks(static_cast<std::int64_t>(millis) * TicksPerMillisecond);
}

// The amount is scaled first and rounded once in AddMilliseconds, so AddDays(0.5) adds exactly
// 43200000 ms.
DateTime DateTime::AddSeconds(double value) const { return AddMilliseconds(value * 1000); }
DateTime DateTime::AddMinutes(double value) const { return AddMilliseconds(value * 60000); }
DateTime DateTime::AddHours(double value) const { return AddMilliseconds(value * 3600000); }
DateTime DateTime::AddDays(double value) const { return AddMilliseconds(value * 86400000); }

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    return DateTime(ClampTicks(ticks_ - LocalOffsetAtLocal(ticks_)), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    return DateTime(ClampTicks(ticks_ + LocalOffsetAtUtc(ticks_)), DateTimeKind::Local);
}

std::uint64_t DateTime::Packed() const {
    // MaxTicks is about 3.16e18 and 2^62 about 4.61e18, so the ticks never reach the kind bits.
    return static_cast<std::uint64_t>(ticks_) | (static_cast<std::uint64_t>(kind_) << 62);
}

// Kind bits of 3 become Local, which Packed writes as 2, so such a value does not get its original
// bits back.
DateTime DateTime::FromPacked(std::uint64_t packed) {
    std::int64_t ticks = static_cast<std::int64_t>(packed & 0x3FFFFFFFFFFFFFFFULL);
    unsigned kindBits = static_cast<unsigned>(packed >> 62);
    // 3 marks a local time in the repeated hour of a clock change: still local.
    DateTimeKind kind = kindBits == 0 ? DateTimeKind::Unspecified : kindBits == 1 ? DateTimeKind::Utc : DateTimeKind::Local;
    return DateTime(ticks, kind);
}

bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    // A lone character is looked up as a standard letter, so "M" throws while "%M" gives the month
    // number.
    if (format.size() == 1) {
        format = StandardPattern(format[0]);
        if (format.empty()) throw FormatError("unknown standard date format");
    }
    return FormatCustomDate(*this, format);
}

// Kinds are ignored: between a local and a UTC time the zone offset stays in the result.
TimeSpan operator-(DateTime a, DateTime b) { return {a.Ticks() - b.Ticks()}; }
// AddTicks keeps the kind of a and applies the calendar's range check.
DateTime operator+(DateTime a, TimeSpan b) { return a.AddTicks(b.ticks); }
DateTime operator-(DateTime a, TimeSpan b) { return a.AddTicks(-b.ticks); }

}  // namespace engine
