/*
 * Moves whole files between memory and disk through POSIX descriptors, each held by an Fd that
 * closes it on scope exit. Fail turns an errno value into a FileError, while a missing file in
 * Read or a failed statx gives nullopt instead. WriteAtomically fills a temporary beside the
 * target and renames it into place, calling the hook kept by FaultHook at fixed points on the way.
 */
#include "game/profile/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace save_file {

namespace {

// The static local is the one slot that Reach reads and SetWriteFaultHook replaces; while it is
// empty, Reach does nothing.
std::function<void(WriteStage)>& FaultHook() {
    static std::function<void(WriteStage)> hook;
    return hook;
}

void Reach(WriteStage stage) {
    if (FaultHook()) FaultHook()(stage);
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int error) {
    throw FileError(what + " \"" + path.string() + "\": " + std::strerror(error));
}

// Closes the descriptor on every path out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void WriteAll(int fd, const std::uint8_t* data, std::size_t size, const std::filesystem::path& path) {
    // write may accept fewer bytes than asked, so the loop advances by n until nothing is left; a
    // call interrupted by a signal is retried.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks since year 1

engine::serial::DateTime LocalDateTime(std::int64_t unixSeconds, std::int64_t nanoseconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // A tick is 100 ns, so half a second, 500,000,000 ns, adds 5,000,000 ticks; anything below a
    // tick is dropped.
    std::int64_t ticks = kUnixEpochTicks + (unixSeconds + local.tm_gmtoff) * engine::serial::DateTime::kTicksPerSecond +
                         nanoseconds / 100;
    return engine::serial::DateTime{ticks, engine::serial::DateTimeKind::Local};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        Fail("cannot open", path, errno);
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot read", path, errno);
        }
        // Zero means end of file, so an existing empty file returns an empty vector, not nullopt.
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        Fd file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (file.fd < 0) Fail("cannot create", temp, errno);
        Reach(WriteStage::TempCreated);
        // For 5 bytes the halves are 2 and 3; for none, both writes do nothing and an empty file
        // still replaces the target.
        std::size_t half = bytes.size() / 2;
        WriteAll(file.fd, bytes.data(), half, temp);
        Reach(WriteStage::HalfWritten);
        WriteAll(file.fd, bytes.data() + half, bytes.size() - half, temp);
        // The data must be on the disk before the rename makes it the save,
        // or a power cut could leave an empty file under the real name.
        if (::fsync(file.fd) != 0) Fail("cannot flush", temp, errno);
        // The descriptor is taken out of the guard first, so a failing close throws without ~Fd
        // closing the same number again.
        int fd = std::exchange(file.fd, -1);
        if (::close(fd) != 0) Fail("cannot close", temp, errno);
    }
    Reach(WriteStage::Written);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        int error = errno;
        ::unlink(temp.c_str());
        Fail("cannot replace", path, error);
    }
    // Make the rename itself durable; a failure here leaves a complete file
    // either way, so it is not reported.
    std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
    Reach(WriteStage::Renamed);
}

std::filesystem::path SetAside(const std::filesystem::path& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::filesystem::path target = path;
    target += std::string(".unreadable-") + stamp;
    // rename would silently replace an existing target, so a second file set aside within the same
    // second gets the suffix -2, the next -3.
    for (int n = 2; std::filesystem::exists(target); ++n) {
        target = path;
        target += std::string(".unreadable-") + stamp + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) Fail("cannot set aside", path, errno);
    return target;
}

std::optional<engine::serial::DateTime> CreationTime(const std::filesystem::path& path) {
    struct statx info{};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) return std::nullopt;
    // The returned mask tells whether a birth time was filled in; asking for one does not
    // guarantee it.
    const statx_timestamp& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_ctime;
    return LocalDateTime(t.tv_sec, t.tv_nsec);
}

void SetWriteFaultHook(std::function<void(WriteStage)> hook) { FaultHook() = std::move(hook); }

}  // namespace save_file
