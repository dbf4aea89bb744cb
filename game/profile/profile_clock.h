#pragma once
// The dates the profile takes from the system: today's local date, the time of
// a save as text, and a file's creation time.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/serial/object.h"

namespace profile_clock {

// Today, local time, at midnight, of the local kind.
engine::serial::DateTime Today();

// The current UTC time as "2026-12-26T05:41:45Z".
std::string UtcTimestamp();

// When the file was created (its birth time where the file system records
// one, else its last status change), as a local date-time; nullopt when missing.
std::optional<engine::serial::DateTime> FileCreationTime(const std::filesystem::path& path);

}  // namespace profile_clock
