#include "engine/platform/device_id.h"

#include <random>

#include "engine/platform/atomic_file.h"

namespace engine {
std::string MakeDeviceId() {
    // From the system's entropy source, not the game's seeded Random: the
    // identifier must differ between devices and must not shift the game's draws.
    std::random_device entropy;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = entropy();
        for (int n = 0; n < 8; ++n) id += kHex[(word >> (n * 4)) & 0xF];
    }
    return id;
}

bool IsValidDeviceId(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

DeviceIdResult LoadOrCreateDeviceId(const std::filesystem::path& folder, DeviceIdWrite write) {
    DeviceIdResult result;
    const std::filesystem::path file = folder / kDeviceIdFileName;
    FileRead read = ReadWholeFile(file, 4096);  // an identifier is 32 characters; anything far larger is not one
    if (read.exists && read.error.empty()) {
        std::string text = read.bytes;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (IsValidDeviceId(text)) {
            result.id = text;
            return result;
        }
        std::string asideError;
        std::filesystem::path aside = KeepAside(file, &asideError);
        if (aside.empty()) {
            // Never overwrite what could not be moved aside; run with a fresh
            // identifier for this session only.
            result.id = MakeDeviceId();
            result.error = "device identifier file " + file.string() + " is damaged and " + asideError;
            return result;
        }
        result.error = "device identifier file " + file.string() + " was damaged; kept as " +
                       aside.string() + ", made a new identifier";
    } else if (read.exists) {
        result.id = MakeDeviceId();
        result.error = read.error + "; using a new identifier for this run";
        return result;
    }
    result.id = MakeDeviceId();
    if (write == DeviceIdWrite::Background) {
        result.write = WriteFileInBackground(file, result.id + "\n");
        return result;
    }
    if (FileResult w = WriteFileAtomically(file, result.id + "\n"); !w) {
        result.error += (result.error.empty() ? "" : "; ") + w.error;
    }
    return result;
}

}  // namespace engine
