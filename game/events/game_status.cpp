// GameStatus: start, the timeline and its displays, the crowd, pause, settings
// and photo mode. The payout is in game_status_payout.cpp.
#include "game/events/game_status.h"

#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/burnout_rules.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/player_status.h"
#include "game/events/driving_line_controller.h"
#include "game/events/event_menu.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

using event_menu::Show;
using event_menu::Shown;

// An unassigned or dead reference is skipped, so callers can set optional displays without
// checking them first.
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.Get()) t->text = std::move(value);
}

}  // namespace

bool GameStatus::SceneNameHas(std::string_view part) const {
    // Found after the first character, as the scene-name checks of the modes want.
    const std::size_t at = SceneName.find(part);
    // A match at index 0 is refused: "Burnout_Practice" has "Practice", but "Practice_Burnout"
    // does not. Only the first occurrence is looked at, so a name that starts with the part fails
    // even if the part comes again later.
    return at != std::string::npos && at > 0;
}

// ---- start ----

void GameStatus::ManualStart() {
    // Must come first: SceneNameHas reads SceneName, and both the ambient clip and the music line
    // below are chosen through it.
    SceneName = engine::SceneManager::GetActiveScene().name();
    RewardMultiplierDriverCar = 1;
    // The full length is kept because the intro and countdown phases start at offsets from it,
    // while Timer itself keeps falling. Changing Timer before this line moves the whole timeline;
    // changing it afterwards only moves the position on it.
    TimerStart = Timer;
    event_menu::StartIntro(*this);
    event_menu::AddEventSources(*this, SceneNameHas("Practice") ? AudioAmbientPractice : AudioAmbient);

    if (CameraFollow* rig = CameraControl.Get()) rig->SwitchCamera();
    Show(RaceUI, false);

    // Without a car the targets are computed from zero torque instead of the start being
    // abandoned.
    const float torque = CarController ? CarController->engineTorque : 0.0f;
    const burnout::Targets targets = burnout::ScoreTargets(BaseScore, torque, engine::Random::Current());
    ScoreToBeat1 = targets.first;
    ScoreToBeat2 = targets.second;
    ScoreToBeat3 = targets.third;
    const std::array<float, 3> scores = {ScoreToBeat1, ScoreToBeat2, ScoreToBeat3};
    // Each row holds the three places one target is shown: on the driving display, on the results
    // and on the pause panel. Row i must belong to scores[i], as the loop below pairs them by
    // index.
    const std::array<std::array<Ref<engine::Text>*, 3>, 3> texts = {{
        {&txtScoreToBeat1, &txtScoreToBeat1End, &txtScoreToBeat1Pause},
        {&txtScoreToBeat2, &txtScoreToBeat2End, &txtScoreToBeat2Pause},
        {&txtScoreToBeat3, &txtScoreToBeat3End, &txtScoreToBeat3Pause},
    }};
    for (std::size_t i = 0; i < 3; ++i)
        for (Ref<engine::Text>* text : texts[i]) SetText(*text, engine::FormatNumber(scores[i], "#"));
    SetText(txtReward1, engine::FormatNumber(Prize1, "$#"));
    SetText(txtReward2, engine::FormatNumber(Prize2, "$#"));
    SetText(txtReward3, engine::FormatNumber(Prize3, "$#"));

    // From here Update runs the timeline. The start time and the targets are already set, which
    // the phases and the placing depend on.
    ReadyToGo = 1;
    Show(imgMultiplier, false);
    Show(imgMultiplierDriverBonus, false);
    Show(imgDriverBonus, false);
    if (SceneNameHas("HeatXXXfest")) {
        SetText(txtMusicName, "Rustwing - Chase the Flare");
        Show(imgMusicIcon, true);
    } else {
        Show(imgMusicIcon, false);
        SetText(txtMusicName, "");
    }
    // The start is logged only when a profile exists and its firebaseinit flag is set; otherwise
    // the event begins without a log entry.
    const MyGameData* profile = MyGameData::control.Get();
    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("custom_burnout_started_burnout", {{"levelName", SceneName}});
}

// ---- each frame ----

void GameStatus::Update() {
    const engine::Input& input = engine::Input::Current();
    // Escape closes an open pause panel, and opens one only when no settings, results, photo or
    // intro panel is showing. On those panels the key does nothing here.
    if (input.GetKeyDown(engine::Key::Escape)) {
        if (Shown(PausePanel)) {
            UnPause();
        } else if (!Shown(SettingsPanel) && !Shown(FinishPanel) && !Shown(PhotoModePanel) &&
                   !Shown(TrackIntroPanel)) {
            Pause();
        }
    }
    // The timeline runs before the bonus line below, so a reward set by the results this frame is
    // already in the bonus shown this frame.
    if (ReadyToGo == 1) Timeline(engine::Time::deltaTime());

    // The finish button becomes interactable only in the last phase, so until then the ad button
    // is left as it was. After that it follows, frame by frame, whether a rewarded video is
    // loaded.
    engine::Button* finish = btnFinish.Get();
    if (engine::Button* ad = btnShowAd.Get())
        if (finish && finish->interactable) ad->interactable = EventLinks().RewardedVideoLoaded();
    if (RewardMultiplier == 2) {
        Show(imgMultiplier, true);
        Show(imgDriverBonus, true);
    }
    // Looked up every frame, so a car assigned after the start still gets its bonus. Once set, the
    // 1.2 stays until ManualStart puts the multiplier back to 1.
    const CarDetails* details = CarController ? CarController->GetComponent<CarDetails>() : nullptr;
    if (details && details->CarType == "Premium") {
        Show(imgMultiplierDriverBonus, true);
        Show(imgDriverBonus, true);
        RewardMultiplierDriverCar = 1.2f;
    }
    // The bonus is only what the multipliers add to the prize. A reward of 1000 with the 1.2 car
    // and a doubled reward gives 1.2 * 1000 * 2 - 1000 = 1400; with both multipliers at 1 it is 0.
    const float bonus = RewardMultiplierDriverCar * static_cast<float>(reward) * static_cast<float>(RewardMultiplier) -
                        static_cast<float>(reward);
    // Compares bits rather than values, so a repeated NaN counts as unchanged instead of being
    // formatted again each frame. The flag forces the first formatting, when bonusValue_ has not
    // yet come from a bonus.
    if (!bonusFormatted_ || std::memcmp(&bonus, &bonusValue_, sizeof bonus) != 0) {
        bonusText_ = "+" + engine::FormatNumber(bonus, "$##,###");
        bonusValue_ = bonus;
        bonusFormatted_ = true;
    }
    SetText(txtBonusAmount, bonusText_);
    PlayCrowdSound();
}

// Gives the timer value at which a phase begins. Up to "GO" the bounds are offsets from the start
// time t0; from the coast on they are fixed values at or below zero. With t0 = 75 the countdown
// starts at 65, "GO" at 60, and the coast below 0, which leaves 60 seconds of burnout. The bounds
// must fall in enum order, because Timeline steps through the phases one at a time and stops at
// the first not yet reached.
float GameStatus::PhaseStart(Phase phase, float t0) {
    switch (phase) {
        case kIntro: return t0;
        case kLine1: return t0 - 1;
        case kTrackNote: return t0 - 1.3f;
        case kLine2: return t0 - 1.6f;
        case kIntroHold: return t0 - 1.9f;
        case kCount5: return t0 - 10;
        case kCount4: return t0 - 11;
        case kCount3: return t0 - 12;
        case kCount2: return t0 - 13;
        case kCount1: return t0 - 14;
        case kGo: return t0 - 15;
        case kCoast: return 0;
        // The coast lasts 5 seconds and the results window 2.2, from -5 to -7.2. A waitTime above
        // 2.2 would be cut short by the first reveal.
        case kResults: return -5;
        case kTipInPoints: return -7.2f;
        case kDonutsPoints: return -7.4f;
        case kTapsPoints: return -7.6f;
        case kReversePoints: return -7.8f;
        case kLaunchPoints: return -8;
        case kTyresPoints: return -8.2f;
        case kSmokePoints: return -8.4f;
        case kCloseCallsPoints: return -8.6f;
        case kEnginePoints: return -8.8f;
        case kPadUsePoints: return -9;
        case kPlacing: return -9.4f;
        case kReward: return -10;
        // Far below any timer value an event gets to, so a value outside the table never counts as
        // reached.
        default: return -1e30f;
    }
}

// The parameter is the current timer, with t0 only used to place the early bounds.
bool GameStatus::Reached(Phase phase, float timer, float t0) {
    // Up to "GO" a phase starts at its bound; from the end of the burnout on,
    // once the timer is below it.
    if (phase == kIntro) return true;
    // At exactly 0 the burnout is still on, since the coast needs a timer below its bound, while a
    // timer of exactly t0 - 15 already is "GO".
    const float start = PhaseStart(phase, t0);
    return phase <= kGo ? timer <= start : timer < start;
}

void GameStatus::Timeline(float dt) {
    // An up vector pointing below the horizon means the car is on its roof. The allowance is used
    // up over the whole event and is not refilled when the car rolls back onto its wheels.
    if (VehicleController* car = CarController.Get())
        if (car->transform().up().y < 0) TimerUpsideDown -= dt;
    // Nothing stops the timer at zero, because the results phases are placed on its negative side,
    // down to -10.
    Timer -= dt;
    // Ends the burnout early by leaving a tenth of a second, so the coast is entered in the normal
    // way. The check for more than 1 keeps this to a single jump: the allowance stays negative,
    // and without the check the timer would be put back to 0.1 every frame and never reach the
    // coast.
    if (Timer > 1 && TimerUpsideDown < 0) Timer = 0.1f;
    // The text is rebuilt only when the rounded second changes, not on every frame.
    const int shown = engine::Mathf::RoundToInt(Timer);
    if (shown != timerinternal) {
        timerinternal = shown;
        SetText(TimerText, engine::FormatNumber(Timer, "#"));
    }
    // The judge gets this frame's time before the phases are walked, so anything it reads from
    // these fields includes an upside-down jump.
    if (PlayerStatus* judge = PlayerScore.Get()) {
        judge->ExtTimer = Timer;
        judge->ExtTimerStart = TimerStart;
    }
    // Walks every phase passed since the last frame. With a start of 75, a frame that takes the
    // timer from 64.5 to 62.9 enters kCount4 (64) and then kCount3 (63), with a beep for each.
    // phase_ begins at -1, so the first pass enters kIntro.
    while (phase_ + 1 < kPhaseCount && Reached(static_cast<Phase>(phase_ + 1), Timer, TimerStart)) {
        phase_ = static_cast<Phase>(phase_ + 1);
        EnterPhase(phase_);
    }
    // While time stands the pause, settings and photo panels own the display;
    // the window's state comes back when the event resumes (UnPause).
    if (engine::Time::timeScale() > 0) HoldPhase(phase_, dt);
}

void GameStatus::PlaySound(engine::AudioSource* source, float pitch) {
    // Sources are optional; a missing one is silent.
    if (!source) return;
    source->pitch = pitch;
    source->Play();
}

void GameStatus::EnterPhase(Phase phase) {
    // What happens once, in the frame the timer enters the window; a frame
    // that crosses several windows runs each of these in order.
    switch (phase) {
        case kCount5: case kCount4: case kCount3: case kCount2: case kCount1:
            PlaySound(AudioBeepSource, 1);
            break;
        case kGo:
            // Double pitch sets the "GO" beep apart from the five count beeps.
            PlaySound(AudioBeepSource, 2);
            // Released once: the on-screen clutch is the player's for the burnout.
            if (VehicleController* car = CarController.Get()) car->StopClutch();
            break;
        case kCoast: {
            // The judge scores on while the car coasts; the placing is shown and
            // paid from the total the burnout ended with.
            if (const PlayerStatus* judge = PlayerScore.Get()) {
                // The frozen copy is what PlacingTotal and the reveals use from now on. The parts
                // are stored in the enum order of the reveal phases, because the array is later
                // indexed by phase - kTipInPoints.
                frozenTotal_ = judge->CurrentScore;
                const float parts[10] = {judge->CurrentScoreTipIn,   judge->CurrentScoreDonuts,
                                         judge->CurrentScoreTaps,    judge->CurrentScoreReverse,
                                         judge->CurrentScoreLaunch,  judge->CurrentScoreTyres,
                                         judge->CurrentScoreSmoke,   judge->CurrentScoreCloseCalls,
                                         judge->CurrentScoreEngine,  judge->CurrentScorePadUse};
                std::copy(std::begin(parts), std::end(parts), frozenParts_);
            }
            // Set even without a judge: the frozen values are then their zero defaults, and the
            // placing is worked out from a total of 0.
            totalFrozen_ = true;
            break;
        }
        case kTipInPoints: case kDonutsPoints: case kTapsPoints: case kReversePoints: case kLaunchPoints:
        case kTyresPoints: case kSmokePoints: case kCloseCallsPoints: case kEnginePoints: case kPadUsePoints: {
            // Turns the phase into an array index: kTipInPoints is 0, kTapsPoints is 2,
            // kPadUsePoints is 9. These cases cover exactly the range RevealedPart accepts, so its
            // result can be dereferenced without a null check.
            const auto part = static_cast<std::size_t>(phase - kTipInPoints);
            SetText(*RevealedPart(phase), engine::FormatNumber(frozenParts_[part], "f0"));
            PlaySound(AudioCrunchSource);
            break;
        }
        case kPlacing: PlaySound(AudioCrunchSource); break;
        case kReward:
            // A frame that jumped past the count-up still ends on the whole total.
            SetText(txtTotalPoints, engine::FormatNumber(std::floor(PlacingTotal()), "f0"));
            PlaySound(AudioCrunchSource);
            break;
        default: break;
    }
    // Applies the window's state even when the same frame goes on to a later phase. A long frame
    // over kCount5 would otherwise leave the intro panel up and the car disabled. The zero dt
    // keeps the results count-up from advancing twice, as Timeline passes the real dt afterwards.
    HoldPhase(phase, 0);
}

GameStatus::Ref<engine::Text>* GameStatus::RevealedPart(Phase phase) {
    // In the order the results reveal them.
    const std::array<Ref<engine::Text>*, 10> parts = {
        &txtTipInPoints, &txtDonutsPoints, &txtTapsPoints, &txtReversePoints, &txtLaunchPoints,
        &txtTyresPoints, &txtSmokePoints,  &txtCloseCallsPoints, &txtEnginePoints, &txtPadUsePoints,
    };
    // The array is local, but the pointers in it are to members, so the returned one stays valid
    // after the call. The order must match both the enum and frozenParts_.
    if (phase < kTipInPoints || phase > kPadUsePoints) return nullptr;
    return parts[static_cast<std::size_t>(phase - kTipInPoints)];
}

void GameStatus::ShowCountdown(Phase phase) {
    // Each numeral gives way to the next, and "GO" stays for its moment only:
    // left up together they would pile into one blot over the burnout.
    const std::array<Ref<engine::Text>*, 6> numerals = {&txtRaceStart5, &txtRaceStart4, &txtRaceStart3,
                                                        &txtRaceStart2, &txtRaceStart1, &txtRaceStartGo};
    // kGo lasts the whole burnout, so its text needs a time limit of its own. With a start of 75,
    // "GO" begins at 60 and shows while the timer is above 59.
    const bool goShowing = Timer > PhaseStart(kGo, TimerStart) - kGoShownFor;
    for (std::size_t i = 0; i < numerals.size(); ++i) {
        // Relies on kCount5 to kGo being consecutive in the enum: index 0 is kCount5 and index 5
        // is kGo.
        const auto own = static_cast<Phase>(kCount5 + static_cast<int>(i));
        // Every numeral is set on each call, so showing one also hides the other five, and from
        // the coast on all six are hidden.
        Show(*numerals[i], phase == own && (own != kGo || goShowing));
    }
}

void GameStatus::HoldPhase(Phase phase, float dt) {
    // The state of the window the timer is in, kept in every frame of it.
    VehicleController* car = CarController.Get();
    // ShowCountdown runs in all later phases too, since it is also what clears the numerals.
    if (phase >= kCount5) ShowCountdown(phase);
    else Show(RaceUI, false);  // the intro has no driving display
    switch (phase) {
        case kIntro: Show(txtTrackName, true); break;
        case kLine1: Show(imgLine1, true); break;
        case kTrackNote: Show(txtTrackNote, true); break;
        case kLine2: Show(imgLine2, true); break;
        // The car is enabled for the countdown but its clutch is started, until EnterPhase
        // releases it at "GO". The four later counts have no case here: they keep what this one
        // set.
        case kCount5:
            Show(TrackIntroPanel, false);
            Show(RaceUI, true);
            if (car) {
                car->CarEnabled = true;
                car->StartClutch();
            }
            break;
        // Holds the car enabled through the whole burnout, until the coast takes it away.
        case kGo:
            if (car) car->CarEnabled = true;
            break;
        case kCoast:
            if (car) car->CarEnabled = false;
            Show(RaceUI, false);
            break;
        // The only window that uses dt; it drives the count-up of the total.
        case kResults: ResultsStep(dt); break;
        default: break;
    }
    if (phase > kResults) {
        // Shown by the results and never hidden again.
        Show(FinishPanel, true);
        Show(RaceUI, false);
        // Each reveal shows just its own text. Earlier ones stay up because nothing hides them
        // after the results window has passed.
        if (Ref<engine::Text>* part = RevealedPart(phase)) Show(*part, true);
        if (phase == kPlacing) Show(txtPosition, true);
        // The buttons ResultsStep disabled come back only here, once the reward is on show, so the
        // event cannot be left through them halfway through the reveal.
        if (phase == kReward) {
            Show(txtReward, true);
            if (btnFinish) btnFinish->interactable = true;
            if (btnRestart) btnRestart->interactable = true;
        }
    }
}

float GameStatus::PlacingTotal() const {
    // Before the coast this is the judge's live total, and 0 without a judge.
    if (totalFrozen_) return frozenTotal_;
    const PlayerStatus* judge = PlayerScore.Get();
    return judge ? judge->CurrentScore : 0.0f;
}

int GameStatus::CurrentPlacing() const {
    return burnout::Placing(PlacingTotal(), {ScoreToBeat1, ScoreToBeat2, ScoreToBeat3});
}

// Runs on entering the results and in each running frame of them. It blanks the panel for the
// reveals, counts the total up, and fills in the placing and prize texts while they are still
// hidden.
void GameStatus::ResultsStep(float dt) {
    // The pedals are zeroed as well as the car being disabled, so no throttle or brake value is
    // left over from the coast.
    if (VehicleController* car = CarController.Get()) {
        car->inputBrake = 0;
        car->inputThrottle = 0;
        car->CarEnabled = false;
    }
    Show(FinishPanel, true);
    Show(RaceUI, false);
    // All twelve reveal texts have to be in this list: one left out could be visible before its
    // own phase shows it.
    for (Ref<engine::Text>* text : {&txtPosition, &txtReward, &txtTipInPoints, &txtDonutsPoints, &txtTapsPoints,
                                    &txtTyresPoints, &txtSmokePoints, &txtCloseCallsPoints, &txtEnginePoints,
                                    &txtReversePoints, &txtLaunchPoints, &txtPadUsePoints})
        Show(*text, false);
    if (btnFinish) btnFinish->interactable = false;
    if (btnRestart) btnRestart->interactable = false;
    // Pausing adds nothing here, as HoldPhase is then either skipped or called with a dt of 0.
    currentTime += dt;
    const float total = PlacingTotal();
    // The share of the total shown so far, capped at 1 because the window outlasts the default
    // waitTime. After 0.5 of 2 seconds it is 0.25, so a total of 1001 shows floor(250.25) = 250. A
    // waitTime of zero or less shows the whole total at once instead of dividing by it.
    const float shownShare = waitTime > 0 ? std::min(currentTime / waitTime, 1.0f) : 1.0f;
    SetText(txtTotalPoints, engine::FormatNumber(std::floor(total * shownShare), "f0"));
    const std::array<std::pair<Ref<engine::Text>*, float>, 10> parts = {{
        {&txtTipInPoints, frozenParts_[0]}, {&txtDonutsPoints, frozenParts_[1]}, {&txtTapsPoints, frozenParts_[2]},
        {&txtReversePoints, frozenParts_[3]}, {&txtLaunchPoints, frozenParts_[4]}, {&txtTyresPoints, frozenParts_[5]},
        {&txtSmokePoints, frozenParts_[6]}, {&txtCloseCallsPoints, frozenParts_[7]},
        {&txtEnginePoints, frozenParts_[8]}, {&txtPadUsePoints, frozenParts_[9]},
    }};
    for (const auto& [text, part] : parts) SetText(*text, engine::FormatNumber(part, "f0"));
    static constexpr std::array<const char*, 4> placings = {"1st", "2nd", "3rd", "4th"};
    const std::array<int, 4> prizes = {Prize1, Prize2, Prize3, Prize4};
    // The placing runs from 1 to 4, so one less indexes both arrays: 2 gives "2nd" and Prize2. A
    // value outside that range would read past them.
    const int placing = CurrentPlacing();
    SetText(txtPosition, placings[static_cast<std::size_t>(placing - 1)]);
    // Holds the plain prize. The multipliers are left out here and appear only in the bonus line
    // that Update builds from this value.
    reward = prizes[static_cast<std::size_t>(placing - 1)];
    SetText(txtReward, engine::FormatNumber(reward, "$##,###"));
}

// Called every frame, even before ManualStart has set things going.
void GameStatus::PlayCrowdSound() {
    engine::AudioSource* mid = AudioCrowdMidSource.Get();
    engine::AudioSource* idle = AudioCrowdIdleSource.Get();
    // These scenes have no crowd, so both sources are muted again each frame and CrowdStatus is
    // left alone.
    if (SceneNameHas("Practice") || SceneNameHas("Driveway")) {
        if (mid) mid->volume = 0;
        if (idle) idle->volume = 0;
        return;
    }
    const PlayerStatus* judge = PlayerScore.Get();
    // Uses the judge's live score, not the frozen one, so the crowd can still react during the
    // coast. With no target, both the volume and CrowdStatus stay as they were.
    const std::optional<float> target = event_menu::CrowdMidTarget(judge ? judge->CurrentScore : 0.0f);
    if (!target) return;
    // Only a target of exactly 1 counts as cheering; any lower one sets the status back to 0.
    CrowdStatus = *target == 1 ? 1 : 0;
    event_menu::MoveCrowdMid(mid, *target, engine::Time::deltaTime());
}

// ---- pause, settings, photo mode ----

void GameStatus::Pause() {
    // Stopping time also makes Timeline skip its HoldPhase call, which would otherwise show the
    // driving display again over the pause panel.
    engine::Time::SetTimeScale(0);
    Show(PausePanel, true);
    Show(RaceUI, false);
    engine::AudioListener::SetVolume(0);
    // Looks for the input component on this same object; without one there is no throttle to stop.
    if (InputGatherer* controls = GetComponent<InputGatherer>()) controls->StopAddingThrottle();
}

void GameStatus::UnPause() {
    engine::Time::SetTimeScale(1);
    // The results panel is hidden along with the overlays, even when the event is already in its
    // results. The HoldPhase call at the end brings it back from kResults on.
    event_menu::Hide(PausePanel, FinishPanel, SettingsPanel, PhotoModePanel);
    Show(RaceUI, true);
    // Pause set the listener to 0, so the level is read back from the player's saved setting, or
    // 0.5 if none was saved.
    engine::AudioListener::SetVolume(engine::Prefs::Current().GetFloat("Volume", 0.5f));
    // Back to what the window the timer is in shows: resuming in the coast
    // must not bring the driving display back.
    if (ReadyToGo == 1 && phase_ != kNotStarted) HoldPhase(phase_, 0);
}

void GameStatus::OnApplicationPause(bool paused) { event_menu::PauseWhenSentAway(*this, paused); }

void GameStatus::ShowSettings() {
    const int quality = event_menu::OpenSettings(*this, event_menu::SettingsPlace::InsteadOfPause);
    // The clamp is for the three buttons only: a stored level of 5 tints the highest button
    // without changing the level itself.
    event_menu::TintQualityButtonsOf(*this, engine::Mathf::Clamp(quality, 0, 2));
}

// Passes the same place as ShowSettings, so opening and closing work on the same pair of panels.
void GameStatus::HideSettings() { event_menu::CloseSettings(*this, event_menu::SettingsPlace::InsteadOfPause); }

void GameStatus::SetQuality(int level) { event_menu::ApplyQuality(*this, level); }

void GameStatus::SetVolume(float value) { event_menu::SetVolume(value); }

void GameStatus::SetMusicVolume(float value) { event_menu::SetMusicVolume(value); }

void GameStatus::ShowPhotoMode() { event_menu::ShowPhotoMode(*this); }

void GameStatus::HidePhotoMode() { event_menu::HidePhotoMode(*this); }

void GameStatus::SetPhotoMode(std::string type) {
    // Without a camera rig the chosen mode is dropped.
    if (CameraFollow* rig = CameraControl.Get()) rig->SetPhotoMoveMode(type);
}

// Registers members under string names, which do not follow when a C++ member is renamed. The
// audio source references, timerinternal and the private timeline state are not listed, and
// neither are ManualStart, PrepareFinish and PlayCrowdSound, which are called from code.
ENGINE_REGISTER_COMPONENT(GameStatus) {
    using G = GameStatus;
    type.Field<&G::CarUI>("CarUI")
        .Field<&G::TimerText>("TimerText")
        .Field<&G::Timer>("Timer")
        .Field<&G::TimerStart>("TimerStart")
        .Field<&G::TimerUpsideDown>("TimerUpsideDown")
        .Field<&G::PausePanel>("PausePanel")
        .Field<&G::SettingsPanel>("SettingsPanel")
        .Field<&G::FinishPanel>("FinishPanel")
        .Field<&G::TrackIntroPanel>("TrackIntroPanel")
        .Field<&G::RaceUI>("RaceUI")
        .Field<&G::PhotoModePanel>("PhotoModePanel")
        .Field<&G::sldVolume>("sldVolume")
        .Field<&G::sldMusicVolume>("sldMusicVolume")
        .Field<&G::ddlQuality>("ddlQuality")
        .Field<&G::BtnQualityLow>("BtnQualityLow")
        .Field<&G::BtnQualityMed>("BtnQualityMed")
        .Field<&G::BtnQualityHigh>("BtnQualityHigh")
        .Field<&G::txtTotalPoints>("txtTotalPoints")
        .Field<&G::txtPosition>("txtPosition")
        .Field<&G::txtReward>("txtReward")
        .Field<&G::txtTipInPoints>("txtTipInPoints")
        .Field<&G::txtDonutsPoints>("txtDonutsPoints")
        .Field<&G::txtTapsPoints>("txtTapsPoints")
        .Field<&G::txtTyresPoints>("txtTyresPoints")
        .Field<&G::txtSmokePoints>("txtSmokePoints")
        .Field<&G::txtCloseCallsPoints>("txtCloseCallsPoints")
        .Field<&G::txtEnginePoints>("txtEnginePoints")
        .Field<&G::txtReversePoints>("txtReversePoints")
        .Field<&G::txtLaunchPoints>("txtLaunchPoints")
        .Field<&G::txtPadUsePoints>("txtPadUsePoints")
        .Field<&G::txtRaceStart5>("txtRaceStart5")
        .Field<&G::txtRaceStart4>("txtRaceStart4")
        .Field<&G::txtRaceStart3>("txtRaceStart3")
        .Field<&G::txtRaceStart2>("txtRaceStart2")
        .Field<&G::txtRaceStart1>("txtRaceStart1")
        .Field<&G::txtRaceStartGo>("txtRaceStartGo")
        .Field<&G::txtScoreToBeat1>("txtScoreToBeat1")
        .Field<&G::txtScoreToBeat2>("txtScoreToBeat2")
        .Field<&G::txtScoreToBeat3>("txtScoreToBeat3")
        .Field<&G::txtScoreToBeat1End>("txtScoreToBeat1End")
        .Field<&G::txtScoreToBeat2End>("txtScoreToBeat2End")
        .Field<&G::txtScoreToBeat3End>("txtScoreToBeat3End")
        .Field<&G::txtScoreToBeat1Pause>("txtScoreToBeat1Pause")
        .Field<&G::txtScoreToBeat2Pause>("txtScoreToBeat2Pause")
        .Field<&G::txtScoreToBeat3Pause>("txtScoreToBeat3Pause")
        .Field<&G::ScoreToBeat1>("ScoreToBeat1")
        .Field<&G::ScoreToBeat2>("ScoreToBeat2")
        .Field<&G::ScoreToBeat3>("ScoreToBeat3")
        .Field<&G::txtReward1>("txtReward1")
        .Field<&G::txtReward2>("txtReward2")
        .Field<&G::txtReward3>("txtReward3")
        .Field<&G::txtTrackName>("txtTrackName")
        .Field<&G::imgLine1>("imgLine1")
        .Field<&G::txtTrackNote>("txtTrackNote")
        .Field<&G::imgLine2>("imgLine2")
        .Field<&G::txtMusicName>("txtMusicName")
        .Field<&G::imgMusicIcon>("imgMusicIcon")
        .Field<&G::btnShowAd>("btnShowAd")
        .Field<&G::imgMultiplier>("imgMultiplier")
        .Field<&G::imgMultiplierDriverBonus>("imgMultiplierDriverBonus")
        .Field<&G::imgDriverBonus>("imgDriverBonus")
        .Field<&G::txtBonusAmount>("txtBonusAmount")
        .Field<&G::reward>("reward")
        .Field<&G::btnFinish>("btnFinish")
        .Field<&G::btnRestart>("btnRestart")
        .Field<&G::CameraControl>("CameraControl")
        .Field<&G::CarController>("CarController")
        .Field<&G::PlayerScore>("PlayerScore")
        .Field<&G::disableDrivingLines>("disableDrivingLines")
        .Field<&G::drivingLineController>("drivingLineController")
        .Field<&G::waitTime>("waitTime")
        .Field<&G::currentTime>("currentTime")
        .Field<&G::AudioCrunch>("AudioCrunch")
        .Field<&G::AudioBeep>("AudioBeep")
        .Field<&G::AudioScoreBank>("AudioScoreBank")
        .Field<&G::AudioAmbientPractice>("AudioAmbientPractice")
        .Field<&G::AudioAmbient>("AudioAmbient")
        .Field<&G::AudioCrowdIdle>("AudioCrowdIdle")
        .Field<&G::AudioCrowdMid>("AudioCrowdMid")
        .Field<&G::tmpCameraID>("tmpCameraID")
        .Field<&G::CrowdStatus>("CrowdStatus")
        .Field<&G::DoRewardComplete>("DoRewardComplete")
        .Field<&G::LevelName>("LevelName")
        .Field<&G::BaseScore>("BaseScore")
        .Field<&G::LeaderboardID>("LeaderboardID")
        .Field<&G::LeaderboardIDAndroid>("LeaderboardIDAndroid")
        .Field<&G::Prize1>("Prize1")
        .Field<&G::Prize2>("Prize2")
        .Field<&G::Prize3>("Prize3")
        .Field<&G::Prize4>("Prize4")
        .Field<&G::PrizeXP1>("PrizeXP1")
        .Field<&G::PrizeXP2>("PrizeXP2")
        .Field<&G::PrizeXP3>("PrizeXP3")
        .Field<&G::PrizeXP4>("PrizeXP4")
        .Field<&G::ReadyToGo>("ReadyToGo")
        .Field<&G::RewardMultiplier>("RewardMultiplier")
        .Field<&G::RewardMultiplierDriverCar>("RewardMultiplierDriverCar")
        .Field<&G::SceneName>("SceneName")
        .Method<&G::Pause>("Pause")
        .Method<&G::UnPause>("UnPause")
        .Method<&G::RestartLevel>("RestartLevel")
        .Method<&G::ShowSettings>("ShowSettings")
        .Method<&G::HideSettings>("HideSettings")
        .Method<&G::SetQuality>("SetQuality")
        .Method<&G::SetVolume>("SetVolume")
        .Method<&G::SetMusicVolume>("SetMusicVolume")
        .Method<&G::ShowPhotoMode>("ShowPhotoMode")
        .Method<&G::HidePhotoMode>("HidePhotoMode")
        .Method<&G::SetPhotoMode>("SetPhotoMode")
        .Method<&G::TakeScreenshot>("TakeScreenshot")
        .Method<&G::QuitLevel>("QuitLevel")
        .Method<&G::FinishLevel>("FinishLevel")
        .Method<&G::RestartFinishLevel>("RestartFinishLevel")
        .Method<&G::ShareResult>("ShareResult");
}
