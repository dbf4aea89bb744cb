#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/platform/background_writes.h"

namespace engine {
namespace {

std::string Describe(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes, const AtomicWriteHooks* hooks) {
    // Each write call costs the file system a journal update of its own:
    // chunks of a page each made a save of a full garage several times dearer.
    constexpr std::size_t kChunk = 16384;
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t n = std::min(kChunk, bytes.size() - done);
        ssize_t w = ::write(fd, bytes.data() + done, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(w);
        if (hooks && hooks->afterChunk) hooks->afterChunk(done);
    }
    return true;
}

}  // namespace

FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // What this process queued for the file is what it reads back.
    WaitForBackgroundWrites(path);
    FileRead result;
    // Non-blocking: opening a named pipe for reading would otherwise wait for
    // a writer that never comes.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) return result;
        result.exists = true;
        result.permissionDenied = err == EACCES || err == EPERM;
        result.error = result.permissionDenied ? "cannot read " + path.string() + ": permission denied"
                                               : Describe("cannot open", path, err);
        return result;
    }
    result.exists = true;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = Describe("cannot read", path, errno);
        ::close(fd);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.error = "cannot read " + path.string() + ": " +
                       (S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
        ::close(fd);
        return result;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result.error = "cannot read " + path.string() + ": " + std::to_string(info.st_size) +
                       " bytes is more than the " + std::to_string(maxBytes) + " such a file may hold";
        ::close(fd);
        return result;
    }
    // The size is a hint only (the file may grow while read): the bound is
    // enforced on what is actually read. Read straight into the result, with
    // room for one byte more than the size, so that the end is seen at once.
    std::string& bytes = result.bytes;
    const std::size_t room = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;  // one past the bound shows it crossed
    // A file far past the bound is read only up to the byte that shows it, never allocated whole.
    bytes.resize(std::min(static_cast<std::size_t>(info.st_size) + 1, room));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(std::min(std::max(got * 2, got + 16384), room));
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = Describe("cannot read", path, errno);
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > maxBytes) {
            result.error = "cannot read " + path.string() + ": it holds more than the " + std::to_string(maxBytes) +
                           " bytes such a file may hold";
            break;
        }
    }
    if (result.error.empty()) bytes.resize(got);
    else bytes.clear();
    ::close(fd);
    return result;
}

namespace {

// Temporary files of earlier writes of `path` that a crash left behind.
void RemoveStaleTemps(const std::filesystem::path& folder, const std::string& prefix, const std::string& legacy) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != legacy && !name.starts_with(prefix)) continue;
        std::error_code typeError;
        // Only plain files are ours to delete; anything else is left alone, and
        // no longer in the way since each write picks a name of its own.
        if (it->symlink_status(typeError).type() == std::filesystem::file_type::regular) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

int CreateUniqueTemp(const std::filesystem::path& path, std::filesystem::path& temp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = path;
        temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteHooks* hooks, FolderSync folderSync) {
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    const std::string name = path.filename().string();
    RemoveStaleTemps(folder, name + ".tmp-", name + ".tmp");
    std::filesystem::path temp;
    int fd = CreateUniqueTemp(path, temp);
    if (fd < 0) return {false, Describe("cannot create a temporary file for", path, errno)};
    if (!WriteAll(fd, bytes, hooks) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return {false, Describe("cannot write", path, err)};
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {false, Describe("cannot write", path, err)};
    }
    if (hooks && hooks->beforeRename) hooks->beforeRename();
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {false, Describe("cannot replace", path, err)};
    }
    // The rename is only durable once the folder entry is on disk too.
    if (folderSync == FolderSync::ByCaller) return {true, {}};
    return SyncFolderOf(path);
}

FileResult SyncFolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {false, Describe("cannot sync the folder of", path, errno)};
    // Some file systems cannot sync a folder at all (EINVAL): nothing more can be done there.
    if (::fsync(dir) != 0 && errno != EINVAL) {
        int err = errno;
        ::close(dir);
        return {false, Describe("cannot sync the folder of", path, err)};
    }
    ::close(dir);
    return {true, {}};
}

std::filesystem::path KeepAside(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        std::filesystem::path aside = path;
        aside += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            if (error) *error = "cannot move " + path.string() + " aside: " + ec.message();
            return {};
        }
        return aside;
    }
    if (error) *error = "too many damaged copies beside " + path.string();
    return {};
}

}  // namespace engine
