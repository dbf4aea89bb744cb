#pragma once
// File operations of the save: whole-file reads, writes that replace a file
// atomically (a crash leaves the old file or the new one, never a torn one),
// setting a damaged file aside, and a file's creation time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/serial/object.h"

namespace save_file {

// Failure to read or write a file; the text names the file and the reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file, or nullopt when it does not exist. Throws FileError when it
// exists but cannot be read.
std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& path);

// Writes `bytes` to `path` + ".tmp", flushes it to the disk, then renames it
// over `path`. Throws FileError; `path` is untouched when it throws.
void WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Renames `path` to `path` + ".unreadable-" + UTC time stamp (and a counter when
// that name is taken). Returns the new name; throws FileError.
std::filesystem::path SetAside(const std::filesystem::path& path);

// When the file was created (its birth time where the file system records
// one, else its last change), as a local date-time; nullopt when missing.
std::optional<engine::serial::DateTime> CreationTime(const std::filesystem::path& path);

// Points inside WriteAtomically where tests stop the process to check that a
// save interrupted there leaves a readable file.
enum class WriteStage { TempCreated, HalfWritten, Written, Renamed };
// Test seam: called at each stage; empty by default.
void SetWriteFaultHook(std::function<void(WriteStage)> hook);

}  // namespace save_file
