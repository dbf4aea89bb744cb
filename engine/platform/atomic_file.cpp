#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {
namespace {

std::string Describe(const std::string& what, const std::filesystem::path& path, int err) {
    return what + " " + path.string() + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes, const AtomicWriteHooks* hooks) {
    constexpr std::size_t kChunk = 4096;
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

FileRead ReadWholeFile(const std::filesystem::path& path) {
    FileRead result;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return result;
    result.exists = true;
    if (std::filesystem::is_directory(path, ec)) {
        result.error = "cannot read " + path.string() + ": it is a folder, not a file";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = Describe("cannot open", path, errno);
        return result;
    }
    // libstdc++ throws from a read error inside the stream buffer, whatever the stream's exception mask.
    try {
        result.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        in.setstate(std::ios::badbit);
    }
    if (in.bad()) {
        result.bytes.clear();
        result.error = "cannot read " + path.string();
    }
    return result;
}

FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteHooks* hooks) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {false, Describe("cannot create", temp, errno)};
    if (!WriteAll(fd, bytes, hooks) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return {false, Describe("cannot write", temp, err)};
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {false, Describe("cannot write", temp, err)};
    }
    if (hooks && hooks->beforeRename) hooks->beforeRename();
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return {false, Describe("cannot replace", path, err)};
    }
    // The rename is only durable once the folder entry is on disk too.
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
