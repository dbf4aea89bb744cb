#pragma once
// The device services of one run, owned together so that each test or run
// makes a fresh set: the data folder, the device identifier, the app's
// requests, dialogs, the gallery, the screen and the quality level. One per Engine, as a
// subsystem; game code reaches it with Platform::Current().

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"
#include "engine/platform/application.h"
#include "engine/platform/background_writes.h"
#include "engine/platform/dialogs.h"
#include "engine/platform/gallery.h"
#include "engine/platform/quality.h"
#include "engine/platform/screen.h"

namespace engine {

// The version string the build was made with.
const char* BuildVersion();

struct PlatformDef {
    std::filesystem::path dataFolder;      // already resolved (ResolveDataFolder); empty: none, nothing is stored
    bool headless = true;
    Resolution nativeResolution{1920, 1080};
    std::string version = BuildVersion();
};

class Platform final : public Subsystem {
public:
    // The current Engine's platform; when the app added none, a headless one
    // without a data folder.
    static Platform& Current();

    Platform() : Platform(PlatformDef{}) {}
    // Creates the data folder when missing and reads (or makes) the device
    // identifier. Failures are logged and collected in errors() (that of a new
    // identifier's write at the end of the frame that learns of it); ok() is false
    // only when the data folder itself is unusable.
    explicit Platform(PlatformDef def);
    // Waits for the new device identifier's write.
    ~Platform() override;

    // Reports the new device identifier's write once it has failed.
    void EndFrame() override;

    bool ok() const { return ok_; }
    std::span<const std::string> errors() const { return errors_; }

    const std::filesystem::path& dataFolder() const { return def_.dataFolder; }
    bool headless() const { return def_.headless; }
    const std::string& deviceUniqueIdentifier() const { return deviceId_; }

    Application& application() { return application_; }
    Dialogs& dialogs() { return dialogs_; }
    Gallery& gallery() { return gallery_; }
    Screen& screen() { return screen_; }
    Quality& quality() { return quality_; }

private:
    PlatformDef def_;
    bool ok_ = false;
    std::vector<std::string> errors_;
    std::string deviceId_;
    // A new identifier is written while the run starts; its failure is logged and kept with the errors.
    std::shared_ptr<const BackgroundWrite> deviceIdWrite_;
    Application application_;
    Dialogs dialogs_;
    Gallery gallery_;
    Screen screen_;
    Quality quality_;
};

}  // namespace engine
