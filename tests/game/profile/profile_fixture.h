#pragma once
// The smallest real world for the profile: a data folder of its own, a run of
// the engine with the platform services on that folder, and a first-run
// profile object created in it.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/profile/my_game_data.h"

class ProfileFixture {
public:
    explicit ProfileFixture(bool createProfile = true) {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("profile_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        StartRun(createProfile);
    }
    ~ProfileFixture() {
        engine_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ProfileFixture(const ProfileFixture&) = delete;
    ProfileFixture& operator=(const ProfileFixture&) = delete;

    MyGameData& profile() { return *profile_; }
    engine::Engine& engine() { return *engine_; }
    engine::Prefs* prefs() { return &engine::Prefs::Current(); }
    engine::Screen& screen() { return engine::Platform::Current().screen(); }

    // Ends the run and starts a new one on the same data folder, as the next
    // launch of the game would; returns the new run's profile.
    MyGameData& Restart() {
        engine_.reset();
        StartRun(true);
        return *profile_;
    }
    // The same, without creating the profile object.
    void RestartWithoutProfile() {
        engine_.reset();
        StartRun(false);
    }

    // A profile object in the current scene, as the first scene holds one.
    MyGameData* CreateProfileObject(const std::string& name = "GameData") {
        engine::GameObject* go = engine::GameObject::Create(name);
        return go->AddComponent<MyGameData>();
    }

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path SavePath() const { return folder_ / "_icon.ico"; }
    std::filesystem::path BackupPath() const { return folder_ / "_icon.bak"; }

private:
    void StartRun(bool createProfile) {
        engine_ = std::make_unique<engine::Engine>();
        engine::PlatformDef def;
        def.dataFolder = folder_;
        def.nativeResolution = {1080, 2340};
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_);
        profile_ = createProfile ? CreateProfileObject() : nullptr;
    }

    std::filesystem::path folder_;
    std::unique_ptr<engine::Engine> engine_;
    MyGameData* profile_ = nullptr;
};
