/*
 * Asks Linux statx for a file's birth time and returns it as local time, or nothing when the call
 * fails.
 */
#include "game/profile/file_creation_time.h"

#include <fcntl.h>
#include <sys/stat.h>

std::optional<engine::DateTime> FileCreationTime(const std::filesystem::path& path) {
    struct statx info{};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) return std::nullopt;
    // Some filesystems record no birth time; the inode change time then stands in.
    const statx_timestamp& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    // A tick is 100 nanoseconds, so 1500 ns adds 15.
    std::int64_t ticks = engine::DateTime::UnixEpochTicks + std::int64_t(t.tv_sec) * engine::DateTime::TicksPerSecond +
                         t.tv_nsec / 100;
    return engine::DateTime(ticks, engine::DateTimeKind::Utc).ToLocalTime();
}
