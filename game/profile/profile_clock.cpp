/*
 * Takes time from the system clock or from file metadata and hands it out as local ticks or UTC
 * text. The two local results share one route: Unix seconds plus the zone offset in force at that
 * moment, scaled to ticks and moved to the year 1 epoch.
 */
#include "game/profile/profile_clock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

namespace profile_clock {

namespace {

using engine::serial::DateTime;

constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks since year 1

std::int64_t LocalOffsetSeconds(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

}  // namespace

DateTime Today() {
    std::time_t now = std::time(nullptr);
    std::int64_t localSeconds = static_cast<std::int64_t>(now) + LocalOffsetSeconds(now);
    // The remainder is brought into 0..86399 so the rounding goes down before 1970 too: -1 gives
    // 86399 and midnight -86400, where a plain % would give 0.
    std::int64_t midnight = localSeconds - ((localSeconds % 86400) + 86400) % 86400;
    return DateTime{kUnixEpochTicks + midnight * DateTime::kTicksPerSecond, engine::serial::DateTimeKind::Local};
}

std::string UtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::optional<DateTime> FileCreationTime(const std::filesystem::path& path) {
    struct statx info{};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) return std::nullopt;
    const statx_timestamp& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    std::int64_t localSeconds = t.tv_sec + LocalOffsetSeconds(static_cast<std::time_t>(t.tv_sec));
    return DateTime{kUnixEpochTicks + localSeconds * DateTime::kTicksPerSecond + t.tv_nsec / 100,
                    engine::serial::DateTimeKind::Local};
}

}  // namespace profile_clock
