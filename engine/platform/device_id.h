#pragma once
// The device's unique identifier: made once per data folder and kept there,
// so it stays the same across runs (and across reinstalls that keep the data).

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/background_writes.h"

namespace engine {

inline constexpr const char* kDeviceIdFileName = "device_id";

struct DeviceIdResult {
    std::string id;       // 32 lower-case hexadecimal digits; empty only if it could not be stored
    std::string error;    // set when the stored file was damaged (kept aside) or could not be written
    // With DeviceIdWrite::Background, the new identifier's write while it is
    // under way: its failure is the caller's to report.
    std::shared_ptr<const BackgroundWrite> write;
};

// How a new identifier is stored: before returning, or by the background writer.
enum class DeviceIdWrite { Wait, Background };

// Reads "<folder>/device_id"; makes and stores a new identifier when it is
// missing, or when it is damaged (the damaged file is kept aside first).
DeviceIdResult LoadOrCreateDeviceId(const std::filesystem::path& folder, DeviceIdWrite write = DeviceIdWrite::Wait);

bool IsValidDeviceId(const std::string& text);
// A new identifier from the system's entropy source.
std::string MakeDeviceId();

}  // namespace engine
