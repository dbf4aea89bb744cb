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
    // The file exists but this user may not read it: not damage, so callers
    // leave it where it is rather than setting it aside or writing over it.
    bool permissionDenied = false;
};

// Fault points of WriteFileAtomically, for tests that stop a write half way.
struct AtomicWriteHooks {
    std::function<void(std::size_t bytesWritten)> afterChunk;  // after each chunk of the temp file
    std::function<void()> beforeRename;                        // temp file complete and synced
};

// Reads a regular file (or a link to one) whole, up to `maxBytes`. Opening
// never blocks (a named pipe in its place is refused, not waited on), and a
// folder, pipe, device or socket is an error, as is a file larger than
// `maxBytes`: nothing is read past the bound, whatever the file claims.
// Writes of the path queued by WriteFileInBackground land first.
inline constexpr std::size_t kDefaultReadLimit = 64u << 20;
FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes = kDefaultReadLimit);

// When the folder holding a replaced file is synced: at once, or by the
// caller with SyncFolderOf once several files of one folder were replaced
// (one sync makes every rename into the folder durable).
enum class FolderSync { Now, ByCaller };

// Writes `bytes` to a temporary file of a name of its own in the same folder
// ("<name>.tmp-<unique>"), syncs it, renames it over `path` and syncs the
// folder. A crash at any point leaves either the old file or the new one,
// never a mixture. Temporary files a crashed write of this path left behind
// are removed first; whatever sits under a name in the way (a folder, say)
// never blocks the write. A folder that cannot be synced fails the write:
// the rename might not survive a power cut. With FolderSync::ByCaller the
// write is whole on return but durable only after the caller's SyncFolderOf.
FileResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                               const AtomicWriteHooks* hooks = nullptr, FolderSync folderSync = FolderSync::Now);

// Syncs the folder that holds `path`, so that renames into it survive a power cut.
FileResult SyncFolderOf(const std::filesystem::path& path);

// Moves a damaged file out of the way, to "<name>.damaged" (or
// "<name>.damaged-2", -3, ... when that exists), so that writing a fresh file
// never destroys what may still be recovered by hand. Returns the new path,
// or empty with `error` set.
std::filesystem::path KeepAside(const std::filesystem::path& path, std::string* error);

}  // namespace engine
