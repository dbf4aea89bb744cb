#include "engine/platform/platform.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/device_id.h"

namespace engine {

const char* BuildVersion() { return GAME_VERSION; }

Platform& Platform::Current() { return Engine::Current().GetOrAddSubsystem<Platform>(); }

Platform::Platform(PlatformDef def)
    : def_(std::move(def)), application_(def_.version), screen_(def_.nativeResolution) {
    if (def_.dataFolder.empty()) {
        ok_ = true;
        deviceId_ = MakeDeviceId();
        return;
    }
    if (FileResult folder = EnsureFolder(def_.dataFolder); !folder) {
        errors_.push_back(folder.error);
        Log::Error(folder.error);
        return;
    }
    ok_ = true;
    DeviceIdResult id = LoadOrCreateDeviceId(def_.dataFolder);
    deviceId_ = id.id;
    if (!id.error.empty()) {
        errors_.push_back(id.error);
        Log::Error(id.error);
    }
}

}  // namespace engine
