/*
 * Sets up a run's device services and follows the one task left over, the write of a new device
 * identifier. The constructor keeps that write's outcome, EndFrame polls it without blocking and
 * drops it once done, so a failure is reported once. The destructor waits, then calls EndFrame for
 * a write that no frame saw finish.
 */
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
    // Without a folder the identifier lasts for this run only.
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
    // The identifier is known at once; the start of the run need not wait for its file.
    DeviceIdResult id = LoadOrCreateDeviceId(def_.dataFolder, DeviceIdWrite::Background);
    deviceId_ = id.id;
    deviceIdWrite_ = std::move(id.write);
    if (!id.error.empty()) {
        errors_.push_back(id.error);
        Log::Error(id.error);
    }
}

Platform::~Platform() {
    if (!deviceIdWrite_) return;
    // The wait goes by path, so this must name the file LoadOrCreateDeviceId writes.
    WaitForBackgroundWrites(def_.dataFolder / kDeviceIdFileName);
    EndFrame();
}

void Platform::EndFrame() {
    if (!deviceIdWrite_ || !deviceIdWrite_->done()) return;
    if (!deviceIdWrite_->result()) {
        errors_.push_back(deviceIdWrite_->result().error);
        Log::Error(deviceIdWrite_->result().error);
    }
    deviceIdWrite_.reset();
}

}  // namespace engine
