#pragma once
// Whole-file reads and crash-safe whole-file writes for the small files the
// engine keeps in the data folder (preferences, device identifier).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

struct FileResult {
    bool ok = false;
    std::string error;  // why it failed, naming the file; empty on success
    explicit operator bool() const { return ok; }
};

struct FileRead {
    bool exists = false;  // false: no such file, which is not an error
    std::string bytes;
    std::string error;    // set when the file exists but could not be read
};

// Fault points of WriteFileAtomically, for tests that stop a write half way.
struct AtomicWriteHooks {
    std::function<void(std::size_t bytesWritten)> afterChunk;  // after each chunk of the temp file
    std::function<void()> beforeRename;                        // temp file complete and synced
};

FileRead ReadWholeFile(const std::filesystem::path& path);

// Writes `bytes` to "<path>.tmp", syncs it, renames it over `path` and syncs
// the folder. A crash at any point leaves either the old file or the new one,
// never a mixture; a leftover temp file is overwritten by the next write.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteHooks* hooks = nullptr);

// Moves a damaged file out of the way, to "<name>.damaged" (or
// "<name>.damaged-2", -3, ... when that exists), so that writing a fresh file
// never destroys what may still be recovered by hand. Returns the new path,
// or empty with `error` set.
std::filesystem::path KeepAside(const std::filesystem::path& path, std::string* error);

}  // namespace engine
