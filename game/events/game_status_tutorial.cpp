/*
 * Runs the tutorial scene as a chain of panels. ManualStart sets up the sounds and leaves the
 * welcome panel showing; each NextTutorialStep call then swaps one panel for the next, until the
 * last explanation sets ReadyToGo. That flag is the hand-over: Update enables the car on each
 * frame while it is 1, and EndOnRearBurst puts it back to 0. In between, Update reads the judge's
 * total each frame to choose the hint panel and the crowd level. Pause, settings and leaving by
 * the menu go through event_menu.
 */
#include "game/events/game_status_tutorial.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/text/number_format.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/camera/camera_follow.h"
#include "game/car/judge/player_status.h"
#include "game/events/event_menu.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

using event_menu::Show;
using event_menu::Shown;

// The engine's standard tutorial events: sent whether or not Firebase is up.
constexpr const char* kTutorialCompleteEvent = "tutorial_complete";
constexpr const char* kTutorialSkipEvent = "tutorial_skip";

// A missing profile counts as Firebase being down. Only the custom events ask this first; the two
// standard ones above are sent without asking.
bool FirebaseUp() {
    const MyGameData* profile = MyGameData::control.Get();
    return profile && profile->firebaseinit;
}

void Play(engine::AudioSource* source, float volume) {
    if (!source) return;
    source->volume = volume;
    source->Play();
}

}  // namespace

// Bands are open below and closed above, so a total exactly on a boundary stays in the lower band:
// 2500 gives 0, 2501 gives 1, 5000 still gives 1 and 5001 gives 2. The result is a valid index
// into BandPanels for every input.
int GameStatusTutorial::ScoreBand(float s) {
    // Written as a negated comparison so that NaN, for which every > is false, lands in band 0
    // along with negative totals.
    if (!(s > kBandStep)) return 0;
    const float band = std::ceil(s / kBandStep) - 1;
    // Capped while still a float: a huge or infinite total cannot be converted to int, and
    // anything above 15000 belongs to band 6 anyway.
    return band >= kBandCount - 1 ? kBandCount - 1 : static_cast<int>(band);
}

// The position in this array is the band number, so TutorialStartSkid is band 0 and
// TutorialPopTyres band 6. An entry may be null, which ShowBandPanels checks for.
std::array<engine::GameObject*, GameStatusTutorial::kBandCount> GameStatusTutorial::BandPanels() const {
    return {TutorialStartSkid.Get(), TutorialBasicMoves.Get(),   TutorialReverse.Get(), TutorialWallTaps.Get(),
            TutorialEngineDamage.Get(), TutorialEngineTemp.Get(), TutorialPopTyres.Get()};
}

// ---- start ----

void GameStatusTutorial::ManualStart() {
    engine::Time::SetTargetFrameRate(-1);
    event_menu::HoldForOpening(*this);

    engine::GameObject& self = gameObject();
    AudioCrunchSource = event_menu::AddSource(self, AudioCrunch, 1, false, false);
    AudioBeepSource = event_menu::AddSource(self, AudioBeep, 1, false, false);
    AudioScoreBankSource = event_menu::AddSource(self, AudioScoreBank, 1, false, false);
    AudioButtonClickSource = event_menu::AddSource(self, AudioButtonClick, 1, false, false);
    AudioAmbientSource = event_menu::AddSource(self, AudioAmbient, 1, true, true);
    AudioCrowdIdleSource = event_menu::AddSource(self, AudioCrowdIdle, 0.1f, true, true);
    AudioCrowdMidSource = event_menu::AddSource(self, AudioCrowdMid, 0, true, true);
    AudioProgressTutorialSource = event_menu::AddSource(self, AudioProgressTutorial, 0, false, true);

    if (CameraFollow* rig = CameraControl.Get()) rig->SwitchCamera();
    // Update shows RaceUI again on the first frame with no menu open, so hiding it here does not
    // last. The display groups are therefore hidden one by one as well, until NextTutorialStep
    // reveals them.
    Show(RaceUI, false);
    for (const Ref<engine::GameObject>* group : {&UITacho, &UITemp, &UICarStats, &UIScoreBar, &UIScoreBarText, &UIControls})
        Show(*group, false);
    for (const Ref<engine::GameObject>* panel :
         {&TutorialControlsAccellerator, &TutorialTacho, &TutorialTempGauge, &TutorialTyreStatus, &TutorialScore,
          &TutorialStartSkid, &TutorialBasicMoves, &TutorialReverse, &TutorialWallTaps, &TutorialEngineDamage,
          &TutorialEngineTemp, &TutorialPopTyres, &TutorialFinishedTutorial})
        Show(*panel, false);
    Show(TutorialWelcomePanel, true);
}

// Steps 0 to 5 walk the table and 99 ends the tutorial; other numbers do nothing, not even the
// click. The current step is not stored, so the caller has to pass the numbers in order: each
// entry hides the panel that the one before it showed.
void GameStatusTutorial::NextTutorialStep(int step) {
    struct Step {
        Ref<engine::GameObject> GameStatusTutorial::* hides;
        Ref<engine::GameObject> GameStatusTutorial::* shows;
        Ref<engine::GameObject> GameStatusTutorial::* reveals;   // the display group it explains, if any
    };
    using G = GameStatusTutorial;
    // Member pointers let one constant table serve the instance through this->*. Step 1, for
    // example, hides TutorialControlsAccellerator, shows TutorialTacho and reveals UITacho. The
    // last entry reveals nothing because it opens the hint panel of band 0.
    static constexpr Step kSteps[] = {
        {&G::TutorialWelcomePanel, &G::TutorialControlsAccellerator, &G::UIControls},
        {&G::TutorialControlsAccellerator, &G::TutorialTacho, &G::UITacho},
        {&G::TutorialTacho, &G::TutorialTempGauge, &G::UITemp},
        {&G::TutorialTempGauge, &G::TutorialTyreStatus, &G::UICarStats},
        {&G::TutorialTyreStatus, &G::TutorialScore, &G::UIScoreBar},
        {&G::TutorialScore, &G::TutorialStartSkid, nullptr},
    };
    if (step >= 0 && step < static_cast<int>(std::size(kSteps))) {
        if (engine::AudioSource* click = AudioButtonClickSource.Get()) click->Play();
        const Step& s = kSteps[step];
        Show(this->*s.hides, false);
        Show(this->*s.shows, true);
        if (s.reveals) Show(this->*s.reveals, true);
        if (step == 4) Show(UIScoreBarText, true);
        if (step == 5) {
            // From the next Update on, this enables the car. The panel just shown is the hint of
            // band 0, which ShowBandPanels itself never turns on.
            ReadyToGo = 1;
            if (FirebaseUp()) services::Analytics().LogEvent("ftua_popup_complete");
        }
    } else if (step == 99) {
        if (engine::AudioSource* click = AudioButtonClickSource.Get()) click->Play();
        services::Analytics().LogEvent(kTutorialCompleteEvent);
        if (FirebaseUp()) services::Analytics().LogEvent("ftua_main_screen");
        engine::SceneManager::LoadScene("MainMenuSimple");
    }
}

// ---- each frame ----

void GameStatusTutorial::Update() {
    // One press takes one branch: the second test runs only if the first failed, so a press that
    // closes the menu cannot open it again in the same frame. With the settings panel open,
    // neither applies and the key does nothing.
    if (engine::Input::Current().GetKeyDown(engine::Key::Escape)) {
        if (Shown(PausePanel) && !Shown(SettingsPanel))
            UnPause();
        else if (!Shown(PausePanel) && !Shown(SettingsPanel))
            Pause();
    }
    // Applied again every frame while the flag is 1, so turning the car off for good needs
    // ReadyToGo cleared too, as EndOnRearBurst does.
    if (ReadyToGo == 1) {
        Show(TrackIntroPanel, false);
        if (VehicleController* car = CarController.Get()) car->CarEnabled = true;
    }
    // The display stays behind the pause menu while it is open.
    if (!Shown(PausePanel) && !Shown(SettingsPanel)) Show(RaceUI, true);
    PlayCrowdSound();

    const PlayerStatus* judge = PlayerScore.Get();
    if (!judge) return;
    // The order matters after the end: with a total above 15000 ShowBandPanels turns
    // TutorialPopTyres on again each frame, and EndOnRearBurst then hides it.
    ShowBandPanels(judge->CurrentScore);
    EndOnRearBurst();
}

void GameStatusTutorial::ShowBandPanels(float s) {
    const int band = ScoreBand(s);
    if (band == 0) {
        if (s > 50 && FirebaseUp()) services::Analytics().LogEvent("ftua_burnout");
        return;
    }
    const std::array<engine::GameObject*, kBandCount> panels = BandPanels();
    if (engine::GameObject* below = panels[static_cast<std::size_t>(band - 1)]) below->SetActive(false);
    engine::GameObject* own = panels[static_cast<std::size_t>(band)];
    const bool top = band == kBandCount - 1;
    // Read before SetActive below: the cue has to sound on the frame the panel appears and stay
    // quiet while it remains up.
    const bool alreadyShown = own && own->activeSelf();
    // The top band needs the second test because EndOnRearBurst hides TutorialPopTyres every
    // frame; without it the panel would look new each time and the cue would restart on every
    // frame after the end.
    if (!alreadyShown && !(top && Shown(TutorialFinishedTutorial))) Play(AudioProgressTutorialSource.Get(), 1);
    if (own) own->SetActive(true);
}

void GameStatusTutorial::EndOnRearBurst() {
    const PlayerStatus* judge = PlayerScore.Get();
    // The judge scores the tyres only when a rear tyre bursts; a front burst
    // leaves the part at 0 and the tutorial running.
    if (!judge || judge->CurrentScoreTyres <= 0) return;
    if (VehicleController* car = CarController.Get()) car->CarEnabled = false;
    // Without this the next Update would still see 1 and enable the car again.
    ReadyToGo = 0;
    Show(TutorialFinishedTutorial, true);
    Show(TutorialPopTyres, false);
    finished_ = true;
    // Logged once: the end holds every frame from here, and one tutorial is one completion.
    if (finishLogged_ || !FirebaseUp()) return;
    // Set only when the event is about to be sent; while Firebase is down the return above leaves
    // it false and a later frame tries again.
    finishLogged_ = true;
    auto f = [](float v) { return engine::FormatNumber(v, "#"); };
    services::Analytics().LogEvent(
        "ftue_burnout_complete",
        {{"total_score", f(judge->CurrentScore)}, {"smoke_score", f(judge->CurrentScoreSmoke)},
         {"tyre_score", f(judge->CurrentScoreTyres)}, {"engine_score", f(judge->CurrentScoreEngine)},
         {"reverse_score", f(judge->CurrentScoreReverse)}, {"taps_score", f(judge->CurrentScoreTaps)},
         {"tipins_score", f(judge->CurrentScoreTipIn)}, {"donuts_score", f(judge->CurrentScoreDonuts)},
         {"closecalls_score", f(judge->CurrentScoreCloseCalls)}, {"launch_score", f(judge->CurrentScoreLaunch)},
         {"paduse_score", f(judge->CurrentScorePadUse)}});
}

// Checks the judge itself, since Update calls it before its own check. An empty target leaves the
// middle crowd source untouched for this frame.
void GameStatusTutorial::PlayCrowdSound() {
    const PlayerStatus* judge = PlayerScore.Get();
    if (!judge) return;
    if (const std::optional<float> target = event_menu::CrowdMidTarget(judge->CurrentScore))
        event_menu::MoveCrowdMid(AudioCrowdMidSource.Get(), *target, engine::Time::deltaTime());
}

// ---- pause and settings ----

void GameStatusTutorial::Pause() { event_menu::Pause(*this); }

void GameStatusTutorial::UnPause() { event_menu::Resume(*this, PausePanel, FinishPanel, SettingsPanel, PhotoModePanel); }

void GameStatusTutorial::ShowSettings() { event_menu::OpenSettings(*this, event_menu::SettingsPlace::OnTop); }

void GameStatusTutorial::HideSettings() { event_menu::CloseSettings(*this, event_menu::SettingsPlace::OnTop); }

void GameStatusTutorial::SetQuality(int level) { event_menu::SetQuality(level); }

void GameStatusTutorial::SetVolume(float value) { event_menu::SetVolume(value); }

// ---- leaving ----

void GameStatusTutorial::Resume() { event_menu::ResumeTime(); }

void GameStatusTutorial::RestartLevel() { event_menu::RestartScene(); }

// Leaving early counts as a skip, logged before the scene change is asked for. Step 99 of
// NextTutorialStep is the way out that logs completion instead.
void GameStatusTutorial::QuitLevel() {
    services::Analytics().LogEvent(kTutorialSkipEvent);
    event_menu::LeaveFor("MainMenuSimple");
}

// Saves before leaving. A missing profile costs the save but not the exit: a warning is logged and
// LeaveFor is still called.
void GameStatusTutorial::FinishLevel() {
    if (MyGameData* profile = MyGameData::control.Get())
        profile->Save();
    else
        engine::Log::Warning("No player profile in the tutorial: nothing was saved");
    event_menu::LeaveFor("MainMenuSimple");
}

ENGINE_REGISTER_COMPONENT(GameStatusTutorial) {
    using G = GameStatusTutorial;
    type.Field<&G::CarUI>("CarUI")
        .Field<&G::PausePanel>("PausePanel")
        .Field<&G::SettingsPanel>("SettingsPanel")
        .Field<&G::FinishPanel>("FinishPanel")
        .Field<&G::TrackIntroPanel>("TrackIntroPanel")
        .Field<&G::RaceUI>("RaceUI")
        .Field<&G::PhotoModePanel>("PhotoModePanel")
        .Field<&G::TutorialWelcomePanel>("TutorialWelcomePanel")
        .Field<&G::TutorialControlsAccellerator>("TutorialControlsAccellerator")
        .Field<&G::TutorialTacho>("TutorialTacho")
        .Field<&G::TutorialTempGauge>("TutorialTempGauge")
        .Field<&G::TutorialTyreStatus>("TutorialTyreStatus")
        .Field<&G::TutorialScore>("TutorialScore")
        .Field<&G::TutorialStartSkid>("TutorialStartSkid")
        .Field<&G::TutorialBasicMoves>("TutorialBasicMoves")
        .Field<&G::TutorialReverse>("TutorialReverse")
        .Field<&G::TutorialWallTaps>("TutorialWallTaps")
        .Field<&G::TutorialEngineDamage>("TutorialEngineDamage")
        .Field<&G::TutorialEngineTemp>("TutorialEngineTemp")
        .Field<&G::TutorialPopTyres>("TutorialPopTyres")
        .Field<&G::TutorialFinishedTutorial>("TutorialFinishedTutorial")
        .Field<&G::UITacho>("UITacho")
        .Field<&G::UITemp>("UITemp")
        .Field<&G::UICarStats>("UICarStats")
        .Field<&G::UIScoreBar>("UIScoreBar")
        .Field<&G::UIScoreBarText>("UIScoreBarText")
        .Field<&G::UIControls>("UIControls")
        .Field<&G::sldVolume>("sldVolume")
        .Field<&G::ddlQuality>("ddlQuality")
        .Field<&G::CameraControl>("CameraControl")
        .Field<&G::CarController>("CarController")
        .Field<&G::PlayerScore>("PlayerScore")
        .Field<&G::waitTime>("waitTime")
        .Field<&G::currentTime>("currentTime")
        .Field<&G::AudioCrunch>("AudioCrunch")
        .Field<&G::AudioCrunchSource>("AudioCrunchSource")
        .Field<&G::AudioBeep>("AudioBeep")
        .Field<&G::AudioBeepSource>("AudioBeepSource")
        .Field<&G::AudioScoreBank>("AudioScoreBank")
        .Field<&G::AudioScoreBankSource>("AudioScoreBankSource")
        .Field<&G::AudioAmbient>("AudioAmbient")
        .Field<&G::AudioAmbientSource>("AudioAmbientSource")
        .Field<&G::AudioCrowdIdle>("AudioCrowdIdle")
        .Field<&G::AudioCrowdIdleSource>("AudioCrowdIdleSource")
        .Field<&G::AudioCrowdMid>("AudioCrowdMid")
        .Field<&G::AudioCrowdMidSource>("AudioCrowdMidSource")
        .Field<&G::AudioButtonClick>("AudioButtonClick")
        .Field<&G::AudioButtonClickSource>("AudioButtonClickSource")
        .Field<&G::AudioProgressTutorial>("AudioProgressTutorial")
        .Field<&G::AudioProgressTutorialSource>("AudioProgressTutorialSource")
        .Field<&G::tmpCameraID>("tmpCameraID")
        .Field<&G::ReadyToGo>("ReadyToGo")
        .Method<&G::NextTutorialStep>("NextTutorialStep")
        .Method<&G::Pause>("Pause")
        .Method<&G::UnPause>("UnPause")
        .Method<&G::RestartLevel>("RestartLevel")
        .Method<&G::ShowSettings>("ShowSettings")
        .Method<&G::HideSettings>("HideSettings")
        .Method<&G::SetQuality>("SetQuality")
        .Method<&G::SetVolume>("SetVolume")
        .Method<&G::QuitLevel>("QuitLevel")
        .Method<&G::FinishLevel>("FinishLevel");
}
