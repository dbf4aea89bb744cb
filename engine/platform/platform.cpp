#include "engine/platform/platform.h"

#include "engine/platform/data_folder.h"
#include "engine/platform/device_id.h"

namespace engine {

const char* BuildVersion() { return GAME_VERSION; }

Platform::Platform(PlatformDef def)
    : def_(std::move(def)), application_(def_.version), screen_(def_.nativeResolution) {
    if (FileResult folder = EnsureFolder(def_.dataFolder); !folder) {
        errors_.push_back(folder.error);
        return;
    }
    ok_ = true;
    DeviceIdResult id = LoadOrCreateDeviceId(def_.dataFolder);
    deviceId_ = id.id;
    if (!id.error.empty()) errors_.push_back(id.error);
}

}  // namespace engine
