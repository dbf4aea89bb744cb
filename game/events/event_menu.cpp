/*
 * Holds the non-template half of the shared mode helpers: settings, pausing, crowd volume, photo
 * mode and leaving a scene. Settings travel through the stored preferences: the Set functions
 * write a value and apply it, the ApplyStored functions apply it again when a scene is set up, and
 * LoadSettingsControls shows it in the controls. Pausing acts on the engine's time scale and audio
 * listener, so each PauseTime needs a ResumeTime before play goes on.
 */
#include "game/events/event_menu.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/text/date_time.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "game/camera/camera_follow.h"
#include "game/profile/my_game_data.h"

namespace event_menu {

int LoadSettingsControls(engine::Slider* volume, engine::Slider* musicVolume, engine::Dropdown* quality) {
    const engine::Prefs& prefs = engine::Prefs::Current();
    // The fallbacks 0.5, 0.5 and 2 match those of the ApplyStored functions, so with nothing
    // stored the controls still show what is in force. Keep the two places equal.
    if (volume) volume->SetValueWithoutNotify(prefs.GetFloat("Volume", 0.5f));
    if (musicVolume) musicVolume->SetValueWithoutNotify(prefs.GetFloat("MusicVolume", 0.5f));
    const int level = prefs.GetInt("Quality", 2);
    if (quality) quality->SetValueWithoutNotify(level);
    return level;
}

void PauseTime() {
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPause(true);
}

void ResumeTime() {
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetPause(false);
}

void SetQuality(int level) {
    engine::Prefs::Current().SetInt("Quality", level);
    engine::Platform::Current().quality().SetLevel(level, true);
}

void SetVolume(float value) {
    engine::Prefs::Current().SetFloat("Volume", value);
    engine::AudioListener::SetVolume(value);
}

void SetMusicVolume(float value) {
    engine::Prefs::Current().SetFloat("MusicVolume", value);
    engine::SoundManager::Get().globalMusicVolume = value;
}

std::optional<float> CrowdMidTarget(float total) {
    if (total > 30000 || (total > 5000 && total <= 15000)) return 1.0f;
    // Totals above 30000 have already returned, so this catches only those above 15000 up to
    // 30000: 12000 gives 1, 20000 gives 0, 31000 gives 1 and 4000 gives none.
    if (total > 15000) return 0.0f;
    return std::nullopt;
}

void MoveCrowdMid(engine::AudioSource* source, float target, float dt) {
    // At dt 0.02 the volume covers a fifth of the distance, from 0 to 0.2 for a target of 1. The
    // cap lets a frame longer than 0.1 s land on the target instead of overshooting it.
    if (source) source->volume += (target - source->volume) * std::min(10 * dt, 1.0f);
}

void TintQualityButtons(const std::array<engine::Button*, 3>& buttons, int quality) {
    if (quality < 0 || quality > 2) return;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (engine::Button* b = buttons[i])
            b->normalColor = int(i) == quality ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1};
}

void OpenPhotoMode(CameraFollow* rig, int& remembered) {
    if (rig && !rig->PhotoModeFlag) remembered = rig->EnterPhotoMode();
}

void ClosePhotoMode(CameraFollow* rig, int remembered) {
    // The flag check makes a close without an open do nothing, so an outdated `remembered` is not
    // put back.
    if (rig && rig->PhotoModeFlag) rig->LeavePhotoMode(remembered);
}

void ShowErrorDialog(const std::string& message) {
    engine::Platform::Current().dialogs().Show(
        {.title = "Error",
         .message = message,
         .buttons = {{.label = "Ok", .onPress = [] { engine::Log::Debug("Okay button pressed"); }}}});
}

void ApplyStoredSettings() {
    const engine::Prefs& prefs = engine::Prefs::Current();
    engine::AudioListener::SetVolume(prefs.GetFloat("Volume", 0.5f));
    engine::Platform::Current().quality().SetLevel(prefs.GetInt("Quality", 2), true);
}

void ApplyStoredSettingsWithMusic(MyGameData* profile) {
    ApplyStoredSettings();
    if (profile) profile->SetResolution();
    engine::SoundManager::Get().globalMusicVolume = engine::Prefs::Current().GetFloat("MusicVolume", 0.5f);
}

engine::Ref<engine::AudioSource> AddSource(engine::GameObject& owner, const std::string& clip, float volume,
                                           bool loop, bool play) {
    auto* source = owner.AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->volume = volume;
    source->loop = loop;
    // Play comes last, so the source starts with its clip, volume and loop already set.
    if (play) source->Play();
    return engine::Ref<engine::AudioSource>(source);
}

void SavePhoto(engine::GameObject* photoModePanel) {
    engine::Log::Info("Storage permissions requested for the photo");
    if (photoModePanel) photoModePanel->SetActive(false);
    const std::string name = "Tarmacus_" + engine::DateTime::Now().ToString("yyyy-MM-dd_HH-mm-ss") + ".png";
    const bool saved = engine::Platform::Current().gallery().SaveScreenshot(name, 3840);
    // The panel returns before the result is looked at, so it is back after a failed save too.
    if (photoModePanel) photoModePanel->SetActive(true);
    if (!saved)
        engine::Platform::Current().dialogs().Show(
            {.title = "Error",
             .message = "Photo not saved, Ensure Tarmacus App has 'Files and Media' Permissions in your App Settings. ",
             .buttons = {{.label = "Ok", .onPress = {}}}});
}

void RestartScene() {
    // The hold is on the engine, not on the scene, so it is released before the load; otherwise
    // the pause could carry over into the reloaded scene.
    ResumeTime();
    engine::SceneManager::ReloadActiveScene();
}

void LeaveFor(std::string_view scene) {
    ResumeTime();
    engine::SceneManager::LoadScene(scene);
}

}  // namespace event_menu
