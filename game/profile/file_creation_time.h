#pragma once
// A file's creation time, which dates the install of a profile that has
// progress but no stored install date.

#include <filesystem>
#include <optional>

#include "engine/text/date_time.h"

// The file's birth time where the file system records one, else its last
// status change, as local time; nullopt when the file is missing.
std::optional<engine::DateTime> FileCreationTime(const std::filesystem::path& path);
