#pragma once
// What every mode controller's pause, settings and crowd do alike, written
// once: the controllers stay separate types and call these. The templates
// below work on a controller's own fields (PausePanel, SettingsPanel,
// PhotoModePanel, RaceUI, sldVolume, the optional sldMusicVolume, ddlQuality,
// CameraControl, tmpCameraID; for a mode's start its car, countdown texts and
// clips), whose names the scene content binds, so no controller needs a base
// class; where the modes differ, the caller says how.

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

class CameraFollow;
class MyGameData;

namespace engine {
class AudioSource;
class Button;
class Dropdown;
class Slider;
}  // namespace engine

namespace event_menu {

inline engine::GameObject* ObjectOf(engine::GameObject* go) { return go; }
inline engine::GameObject* ObjectOf(engine::Component* c) { return c ? &c->gameObject() : nullptr; }

// Shows or hides the object of a panel or element; an empty handle is ignored.
template <class T>
void Show(const engine::Ref<T>& element, bool shown) {
    if (engine::GameObject* go = element ? ObjectOf(element.Get()) : nullptr) go->SetActive(shown);
}

template <class T>
bool Shown(const engine::Ref<T>& element) {
    const engine::GameObject* go = element ? ObjectOf(element.Get()) : nullptr;
    return go && go->activeSelf();
}

// Hides every element given; empty handles are ignored.
template <class... Elements>
void Hide(const Elements&... elements) {
    (Show(elements, false), ...);
}

// Loads the settings controls from the stored "Volume", "MusicVolume" and
// "Quality" without notifying their handlers: showing the stored values is no
// change, and notifying would unmute a paused listener and apply the quality
// again. Any control may be null. Returns the stored quality level.
int LoadSettingsControls(engine::Slider* volume, engine::Slider* musicVolume, engine::Dropdown* quality);

// Pause as the modes other than the judged event do: time scale 0 and the
// audio listener held. ResumeTime undoes it.
void PauseTime();
void ResumeTime();

// Tints the low, medium and high quality buttons: the one of `quality` (0..2)
// white, the others grey; any other level tints none. Any button may be null.
void TintQualityButtons(const std::array<engine::Button*, 3>& buttons, int quality);

// Photo mode on the camera rig: opening twice keeps the entry the first open
// remembered in `remembered`, closing goes back to it. A null rig does nothing.
void OpenPhotoMode(CameraFollow* rig, int& remembered);
void ClosePhotoMode(CameraFollow* rig, int remembered);

// Store the setting and apply it at once.
void SetQuality(int level);
void SetVolume(float value);
void SetMusicVolume(float value);

// The crowd-mid loop swells while the total is just above 5000 up to 15000
// and again above 30000, and fades from just above 15000 to 30000; at 5000 or
// less it holds. The volume the loop moves toward, or none.
std::optional<float> CrowdMidTarget(float total);
// Moves `source`'s volume toward `target` by min(10 dt, 1) of the distance.
void MoveCrowdMid(engine::AudioSource* source, float target, float dt);

// An "Error" dialog with the message and an "Ok" button.
void ShowErrorDialog(const std::string& message);

// ---- a mode's scene set-up ----

// The stored volume and quality applied as a mode's scene is set up.
void ApplyStoredSettings();
// The same with the stored music volume and, when there is a profile, its
// screen resolution, for the scenes that play music.
void ApplyStoredSettingsWithMusic(MyGameData* profile);

// Whether a failed set-up is only logged (the scene stays, and its pause menu
// still leads out) or also shown to the player.
enum class SetUpFailure { Logged, Shown };

// Runs a scene controller's set-up; a failure stops it where it happened and
// is logged as "<what> set-up failed: ...".
template <class SetUp>
void RunSetUp(std::string_view what, SetUpFailure failure, SetUp&& setUp) {
    try {
        setUp();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(what) + " set-up failed: " + e.what());
        if (failure == SetUpFailure::Shown) ShowErrorDialog(std::string(e.what()) + "\n");
    }
}

// An audio source on `owner` for a clip key; `play` starts it at once.
engine::Ref<engine::AudioSource> AddSource(engine::GameObject& owner, const std::string& clip, float volume,
                                           bool loop, bool play);

// Saves a photo of the screen without the photo-mode panel on it, or tells
// the player it could not be saved. A null panel is left alone.
void SavePhoto(engine::GameObject* photoModePanel);

// Time and audio back, then the scene loaded again or another one.
void RestartScene();
void LeaveFor(std::string_view scene);

// ---- the pause overlay of a controller ----

// Time and audio held, the pause panel up over the hidden driving display.
template <class Mode>
void Pause(Mode& mode) {
    PauseTime();
    Show(mode.PausePanel, true);
    Show(mode.RaceUI, false);
}

// Time and audio back, the given panels closed and the driving display up.
template <class Mode, class... Panels>
void Resume(Mode& mode, const Panels&... closed) {
    ResumeTime();
    Hide(closed...);
    Show(mode.RaceUI, true);
}

// When the app is sent away while the car is being driven with no panel up,
// the controller pauses itself.
template <class Mode>
void PauseWhenSentAway(Mode& mode, bool paused) {
    if (paused && Shown(mode.RaceUI) && !Shown(mode.PausePanel) && !Shown(mode.SettingsPanel) &&
        !Shown(mode.FinishPanel) && !Shown(mode.PhotoModePanel) && !Shown(mode.TrackIntroPanel))
        mode.Pause();
}

// Where the settings panel opens: in place of the pause panel, which comes
// back when it closes, or on its own over whatever shows.
enum class SettingsPlace { InsteadOfPause, OnTop };

// Opens the settings with the stored values in the controls; returns the stored quality level.
template <class Mode>
int OpenSettings(Mode& mode, SettingsPlace place) {
    if (place == SettingsPlace::InsteadOfPause) Show(mode.PausePanel, false);
    Show(mode.SettingsPanel, true);
    engine::Slider* music = nullptr;
    if constexpr (requires { mode.sldMusicVolume; }) music = mode.sldMusicVolume.Get();
    return LoadSettingsControls(mode.sldVolume.Get(), music, mode.ddlQuality.Get());
}

template <class Mode>
void CloseSettings(Mode& mode, SettingsPlace place) {
    Show(mode.SettingsPanel, false);
    if (place == SettingsPlace::InsteadOfPause) Show(mode.PausePanel, true);
}

// The quality buttons of a settings panel tinted for `quality` (see TintQualityButtons).
template <class Mode>
void TintQualityButtonsOf(Mode& mode, int quality) {
    TintQualityButtons({mode.BtnQualityLow.Get(), mode.BtnQualityMed.Get(), mode.BtnQualityHigh.Get()}, quality);
}

// Photo mode in place of the pause panel and the driving display.
template <class Mode>
void ShowPhotoMode(Mode& mode) {
    OpenPhotoMode(mode.CameraControl.Get(), mode.tmpCameraID);
    Show(mode.PhotoModePanel, true);
    Show(mode.PausePanel, false);
    Show(mode.RaceUI, false);
}

// Back from photo mode to the pause panel; the driving display comes back
// with it unless the mode keeps it down.
template <class Mode>
void HidePhotoMode(Mode& mode, bool raceUI = true) {
    ClosePhotoMode(mode.CameraControl.Get(), mode.tmpCameraID);
    Show(mode.PhotoModePanel, false);
    Show(mode.PausePanel, true);
    if (raceUI) Show(mode.RaceUI, true);
}

// Stores and applies the quality, then shows the settings again so that the
// quality buttons tint for it.
template <class Mode>
void ApplyQuality(Mode& mode, int level) {
    SetQuality(level);
    mode.ShowSettings();
}

// ---- the start of a mode ----

// Every overlay closed and the car held, before a mode's opening.
template <class Mode>
void HoldForOpening(Mode& mode) {
    Hide(mode.PausePanel, mode.FinishPanel, mode.SettingsPanel, mode.PhotoModePanel);
    if (auto* car = mode.CarController.Get()) car->CarEnabled = false;
}

// An event's intro: the car held, the countdown numerals and the track's name
// and note lines hidden until their time, the intro panel up.
template <class Mode>
void StartIntro(Mode& mode) {
    HoldForOpening(mode);
    Hide(mode.txtRaceStart5, mode.txtRaceStart4, mode.txtRaceStart3, mode.txtRaceStart2, mode.txtRaceStart1,
         mode.txtRaceStartGo, mode.txtTrackName, mode.txtTrackNote, mode.imgLine1, mode.imgLine2);
    Show(mode.TrackIntroPanel, true);
}

// The sounds of a timed event on the controller's object: crunch, beep and
// score bank ready to play, the ambience (`ambient`) and the idle crowd
// looping, the excited crowd looping silent until the score raises it.
template <class Mode>
void AddEventSources(Mode& mode, const std::string& ambient) {
    engine::GameObject& self = mode.gameObject();
    mode.AudioCrunchSource = AddSource(self, mode.AudioCrunch, 1, false, false);
    mode.AudioBeepSource = AddSource(self, mode.AudioBeep, 0.5f, false, false);
    mode.AudioScoreBankSource = AddSource(self, mode.AudioScoreBank, 1, false, false);
    mode.AudioAmbientSource = AddSource(self, ambient, 1, true, true);
    mode.AudioCrowdIdleSource = AddSource(self, mode.AudioCrowdIdle, 1, true, true);
    mode.AudioCrowdMidSource = AddSource(self, mode.AudioCrowdMid, 0, true, true);
}

}  // namespace event_menu
