// ChallengeStatus: start, the timeline, the end of the run and its results,
// pause, settings and photo mode, and the payout.
#include "game/events/challenge_status.h"

#include <array>
#include <exception>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/player_status.h"
#include "game/events/challenge_manager.h"
#include "game/events/challenge_rules.h"
#include "game/events/event_menu.h"
#include "game/profile/my_game_data.h"

namespace {

using event_menu::Show;
using event_menu::Shown;

// An empty reference is skipped, so a label that is not wired does not stop the event.
void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.Get()) t->text = std::move(value);
}

// Two decimals, so 42.5 reads "42.50s".
std::string Seconds(float value) { return engine::FormatNumber(value, "0.00") + "s"; }

// Indexed by placing minus one, as the prize arrays are; Placing returns 1 to 4, which keeps the
// index within 0 to 3.
constexpr std::array<const char*, 4> kPlacingNames = {"1st", "2nd", "3rd", "4th"};

// Phases in seconds after the start button: the intro's reveals, the
// countdown's numerals, "GO", and "GO" leaving the screen.
enum Phase { kTrackName, kLine1, kNote, kLine2, kCount5, kCount4, kCount3, kCount2, kCount1, kGo, kGoOff, kDone };
// One start per phase before kDone, in the same order as the enum. The times must ascend, because
// Timeline stops at the first one not yet reached; a new phase needs an entry in both places.
constexpr std::array<float, 11> kPhaseStart = {0, 1, 1.3f, 1.6f, 10, 11, 12, 13, 14, 15, 16};

}  // namespace

// ShowResults reads and PrepareFinish writes through this key. Changing its text would leave the
// times already stored under the old key unread.
std::string ChallengeStatus::BestTimeKey(const std::string& name) { return "High Score: " + name + " High Score"; }
std::string ChallengeStatus::StarsKey(const std::string& name) { return "Stars: " + name + " Stars"; }

// ---- start ----

void ChallengeStatus::ManualStart() {
    engine::Time::SetTargetFrameRate(-1);
    // Elapsed time is measured as TimerStart minus Timer, so the timeline begins at zero whatever
    // value Timer starts with.
    TimerStart = Timer;
    event_menu::StartIntro(*this);
    event_menu::AddEventSources(*this, AudioAmbient);

    // The driving display stays hidden through the intro; the kCount5 phase brings it up.
    Show(RaceUI, false);
    const std::array<float, 3> targets = {ScoreToBeat1, ScoreToBeat2, ScoreToBeat3};
    const std::array<Ref<engine::Text>*, 3> ends = {&txtScoreToBeat1End, &txtScoreToBeat2End, &txtScoreToBeat3End};
    for (std::size_t i = 0; i < 3; ++i) SetText(*ends[i], engine::FormatNumber(targets[i], "#") + " sec");
    Show(imgMultiplier, false);
    // No phase entered yet: the first Timeline call then enters kTrackName, whose start is 0.
    phase_ = -1;
}

void ChallengeStatus::StartRace() {
    // Update calls Timeline only while this is 1, so neither the intro nor the countdown advances
    // before the button is pressed. Escape cannot open the pause panel before then either.
    ReadyToGo = 1;
    Show(btnReady, false);
}

// ---- each frame ----

void ChallengeStatus::Update() {
    // Escape closes an open pause panel first; it opens one only when the settings, finish and
    // photo panels are all down, so panels do not stack.
    if (engine::Input::Current().GetKeyDown(engine::Key::Escape)) {
        if (Shown(PausePanel)) {
            UnPause();
        } else if (ReadyToGo == 1 && !Shown(SettingsPanel) && !Shown(FinishPanel) && !Shown(PhotoModePanel)) {
            Pause();
        }
    }
    if (ReadyToGo == 1) Timeline(engine::Time::deltaTime());
}

// Moves the whole event by one frame: the clock, the phases, the race time, then the end and the
// results. As an example of the phases, a frame that takes the elapsed time from 0.9 to 1.4 enters
// kLine1 (1) and kNote (1.3) and stops before kLine2 (1.6).
void ChallengeStatus::Timeline(float dt) {
    Timer -= dt;
    // Written before TimerRace grows below, so the label shows the total as of the previous frame.
    SetText(TimerText, engine::FormatNumber(TimerRace, "#"));
    if (PlayerStatus* judge = PlayerScore.Get()) {
        // The judge receives the clock and its start together, so it can work out the same elapsed
        // time as the phases use.
        judge->ExtTimer = Timer;
        judge->ExtTimerStart = TimerStart;
    }
    // Every phase whose start has passed is entered, in order, so a long frame skips no numeral.
    const float elapsed = TimerStart - Timer;
    while (phase_ + 1 < kDone && elapsed >= kPhaseStart[static_cast<std::size_t>(phase_ + 1)]) EnterPhase(++phase_);

    // The phases were advanced just above, so the frame that enters kGo already adds its full dt
    // to TimerRace. ChallengeGhost takes the first positive TimerRace as its signal to record.
    if (phase_ >= kGo) {
        // The race clock freezes in the first frame that sees FinishFlag at 1; that frame's dt is
        // not counted.
        if (FinishFlag != 1) {
            if (VehicleController* car = CarController.Get()) {
                // Repeated in every frame of the run, so CarEnabled cleared elsewhere during the
                // run is set again on the next one. StopClutch answers the StartClutch call made
                // at kCount5.
                car->CarEnabled = true;
                car->StopClutch();
            }
            TimerRace += dt;
        }
    }
    // FinishFlag stays 1 after the end, so ended_ is what keeps EndRace to one call; a second
    // would reset the results delay.
    if (FinishFlag == 1 && !ended_) EndRace();
    // Uses the same dt as the frame that ended the run, so the first step of the five-second wait
    // is taken at once.
    if (ended_ && !resultsShown_) {
        resultsIn_ -= dt;
        if (resultsIn_ <= 0) ShowResults();
    }
}

// Applies a phase's changes once. The countdown cases assume their predecessor was entered, since
// each hides the numeral shown before it; Timeline guarantees that by going through the phases one
// by one.
void ChallengeStatus::EnterPhase(int phase) {
    switch (phase) {
        case kTrackName: Show(txtTrackName, true); break;
        case kLine1: Show(imgLine1, true); break;
        case kNote: Show(txtTrackNote, true); break;
        case kLine2: Show(imgLine2, true); break;
        case kCount5:
            Show(TrackIntroPanel, false);
            Show(RaceUI, true);
            Show(txtRaceStart5, true);
            PlayBeep(1);
            if (VehicleController* car = CarController.Get()) {
                // The car is enabled for the countdown, before the race clock runs, and
                // StartClutch holds from here until Timeline calls StopClutch at "GO".
                car->CarEnabled = true;
                car->StartClutch();
            }
            // The rig leaves its opening view once, as the event starts.
            if (CameraFollow* rig = CameraControl.Get()) rig->SwitchCamera();
            break;
        case kCount4: case kCount3: case kCount2: case kCount1: {
            const std::array<Ref<engine::Text>*, 5> numerals = {&txtRaceStart5, &txtRaceStart4, &txtRaceStart3,
                                                                &txtRaceStart2, &txtRaceStart1};
            // The offset from kCount5 picks the numeral: kCount4 gives 1, which hides entry 0
            // ("5") and shows entry 1 ("4"). kCount5 must not come here, as its offset of 0 would
            // index before the array.
            const auto i = static_cast<std::size_t>(phase - kCount5);
            Show(*numerals[i - 1], false);
            Show(*numerals[i], true);
            PlayBeep(1);
            break;
        }
        case kGo:
            // kCount1 hides only the "2", so the "1" is still up and has to be taken down here.
            Show(txtRaceStart1, false);
            Show(txtRaceStartGo, true);
            // The higher pitch sets "GO" apart from the numerals, which play at 1.
            PlayBeep(2);
            break;
        case kGoOff: Show(txtRaceStartGo, false); break;
        default: break;
    }
}

void ChallengeStatus::PlayBeep(float pitch) {
    if (engine::AudioSource* beep = AudioBeepSource.Get()) {
        // Set on each call, because the one source is shared and would otherwise keep the pitch of
        // the last beep.
        beep->pitch = pitch;
        beep->Play();
    }
}

// ---- the end of the run ----

void ChallengeStatus::EndRace() {
    // Beyond stopping a second call, this flag tells UnPause and HidePhotoMode to leave the
    // driving display down.
    ended_ = true;
    if (VehicleController* car = CarController.Get()) car->CarEnabled = false;
    Show(RaceUI, false);
    Show(txtRaceStartGo, false);
    // The bare run time, without the cone penalty; ShowResults adds that, so TimerFinish is not
    // the final total until the results are up.
    TimerFinish = TimerRace;
    if (CameraFollow* rig = CameraControl.Get()) rig->SwitchCamera();
    resultsIn_ = 5;   // scaled: a pause holds the results back
}

void ChallengeStatus::ShowResults() {
    // Stops Timeline from calling this again, which would add the penalty twice, and opens the way
    // for PrepareFinish to pay.
    resultsShown_ = true;
    Show(FinishPanel, true);
    // An event without a course has no cones to count, so the penalty is 0.
    const int cones = Course ? Course->ConesHit() : 0;
    const float penalty = challenge_rules::TotalTime(0, cones);
    // Adds onto TimerFinish in place: a run of 42.5 s with 2 cones becomes 52.5 s, with 10 s shown
    // as the penalty. The texts, the placing, the payout and the saved ghost time all use this
    // total.
    TimerFinish = challenge_rules::TotalTime(TimerFinish, cones);
    SetText(txtPenalty, Seconds(penalty));
    SetText(txtTotalPoints, Seconds(TimerFinish));
    // Still the earlier best, because PrepareFinish stores the new one only when the player
    // leaves. With none stored it reads "0.00s".
    SetText(txtPreviousBest, Seconds(engine::Prefs::Current().GetFloat(BestTimeKey(LevelName), 0)));
    // Must follow the penalty: with targets of 45, 55 and 65, the bare 42.5 s would be first but
    // the total of 52.5 s is second and shows Prize2.
    const int placing = CurrentPlacing();
    const std::array<int, 4> prizes = {Prize1, Prize2, Prize3, Prize4};
    SetText(txtPosition, kPlacingNames[static_cast<std::size_t>(placing - 1)]);
    SetText(txtReward, engine::FormatNumber(prizes[static_cast<std::size_t>(placing - 1)], "$##,###"));
    engine::Log::Info("Challenge result: " + Seconds(TimerFinish) + " with " + std::to_string(cones) +
                      " cones hit, placing " + kPlacingNames[static_cast<std::size_t>(placing - 1)]);
}

// Used for both the results panel and the payout, so the two rank the same total by the same
// targets.
int ChallengeStatus::CurrentPlacing() const {
    return challenge_rules::Placing(TimerFinish, ScoreToBeat1, ScoreToBeat2, ScoreToBeat3);
}

// ---- payout ----

void ChallengeStatus::PrepareFinish() {
    // Once per run: the finish and the restart both pay, and a second press must not pay again.
    if (paid_) return;
    // Before the results the total is unknown (0 s would place first): nothing is paid.
    if (!resultsShown_) {
        engine::Log::Warning("Challenge left before its results; nothing paid");
        return;
    }
    // Set before the work begins, so a failure partway is not followed by a second payment on the
    // next press.
    paid_ = true;
    try {
        MyGameData* profile = MyGameData::control.Get();
        // Caught at the end of this method, where it is logged as a failed finish; the scene
        // change still follows.
        if (!profile) throw std::runtime_error("no player profile in the scene");
        engine::Prefs& prefs = engine::Prefs::Current();
        const CarDetails* details = CarController ? CarController->GetComponent<CarDetails>() : nullptr;
        int levelPoints = details ? details->CarLevelPoints : 0;

        const std::string bestKey = BestTimeKey(LevelName);
        // A course with no stored time counts as 9999 s, so the first finish below that becomes
        // the best. An equal time leaves the stored one alone.
        if (challenge_rules::BeatsBest(TimerFinish, prefs.GetFloat(bestKey, challenge_rules::kMissingBestTime)))
            prefs.SetFloat(bestKey, TimerFinish);

        // Load comes before the rewards and Save after them, so the amounts are added to the
        // loaded profile and written with it.
        profile->Load();
        const int placing = CurrentPlacing();
        const std::array<int, 4> prizes = {Prize1, Prize2, Prize3, Prize4};
        const std::array<int, 4> prizesXP = {PrizeXP1, PrizeXP2, PrizeXP3, PrizeXP4};
        // The multiplier applies to the cash alone: a prize of 500 at 2 pays 1000, while the
        // reputation is paid as authored.
        const int cash = RewardMultiplier * prizes[static_cast<std::size_t>(placing - 1)];
        const int xp = prizesXP[static_cast<std::size_t>(placing - 1)];
        profile->AddCash(cash);
        profile->AddPlayerRep(xp);
        // A running sum of event cash in the prefs, kept beside the profile's own balance.
        prefs.SetInt("Total Money", prefs.GetInt("Total Money", 0) + cash);
        // The reputation won also counts toward the car's level points, which are stored on the
        // owned car below.
        levelPoints += xp;
        const int stars = challenge_rules::StarsFor(placing);
        const std::string starsKey = StarsKey(LevelName);
        const int held = prefs.GetInt(starsKey, 0);
        // Written only on an improvement: with 3 stars held, a third place worth 1 changes
        // nothing.
        if (stars > held) prefs.SetInt(starsKey, challenge_rules::StarsToStore(held, stars));

        // There is no break, because several owned cars may carry the selected ID and each of them
        // gets the new points.
        for (OwnedCar& car : profile->OwnedCars)
            if (car.CarID == profile->SelectedCarID) car.CarLevelPoints = levelPoints;
        profile->Save();
        prefs.SetInt("Total Events", prefs.GetInt("Total Events", 0) + 1);
        engine::Log::Info("Challenge paid: " + engine::FormatNumber(cash, "$#,#") + " and " + std::to_string(xp) +
                          " reputation, " + std::to_string(stars) + " stars");
        // ended_ is set by now, so this resumes time and closes the pause panels but leaves the
        // results up.
        UnPause();
        EventLinks().StartCloudSaves();
    } catch (const std::exception& e) {
        // Failures end here, so FinishAndLeave goes on to load the scene; steps completed before
        // the failure, such as a stored best time, are not undone.
        engine::Log::Warning(std::string("Challenge finish failed: ") + e.what());
    }
}

// Pays first and then leaves, since the payout needs this scene's car, profile and totals. Leaving
// before the results is allowed but pays nothing.
void ChallengeStatus::FinishAndLeave(bool reload) {
    PrepareFinish();
    if (reload)
        engine::SceneManager::ReloadActiveScene();
    else
        engine::SceneManager::LoadScene("MainMenuSimple");
}

void ChallengeStatus::FinishLevel() { FinishAndLeave(false); }
void ChallengeStatus::RestartFinishLevel() { FinishAndLeave(true); }

// ---- pause, settings, photo mode ----

void ChallengeStatus::Pause() { event_menu::Pause(*this); }

// Serves the pause menu, Escape, the payout and QuitLevel alike, so it must work at any stage of
// the event; ended_ and phase_ decide what it brings back.
void ChallengeStatus::UnPause() {
    event_menu::ResumeTime();
    event_menu::Hide(PausePanel, SettingsPanel, PhotoModePanel);
    // After the run the driving display stays down and the results stay up.
    if (!ended_) {
        Show(FinishPanel, false);
        // During the intro the driving display has not been up yet, so a pause taken then must not
        // reveal it early.
        if (phase_ >= kCount5) Show(RaceUI, true);
    }
}

void ChallengeStatus::ShowSettings() { event_menu::OpenSettings(*this, event_menu::SettingsPlace::InsteadOfPause); }

void ChallengeStatus::HideSettings() { event_menu::CloseSettings(*this, event_menu::SettingsPlace::InsteadOfPause); }

void ChallengeStatus::SetQuality(int level) { event_menu::SetQuality(level); }
void ChallengeStatus::SetVolume(float value) { event_menu::SetVolume(value); }
void ChallengeStatus::SetMusicVolume(float value) { event_menu::SetMusicVolume(value); }

void ChallengeStatus::ShowPhotoMode() { event_menu::ShowPhotoMode(*this); }

// After the run the driving display stays down.
void ChallengeStatus::HidePhotoMode() { event_menu::HidePhotoMode(*this, !ended_); }

// Leaves without paying, unlike FinishLevel. UnPause comes first so that time is running again
// before the menu loads.
void ChallengeStatus::QuitLevel() {
    UnPause();
    engine::SceneManager::LoadScene("MainMenuSimple");
}

// Restarts without a payout; RestartFinishLevel is the restart that pays.
void ChallengeStatus::RestartLevel() { event_menu::RestartScene(); }

// Progress such as phase_, ended_, resultsShown_ and paid_ is not registered, nor is Course.
ENGINE_REGISTER_COMPONENT(ChallengeStatus) {
    using C = ChallengeStatus;
    type.Field<&C::CarUI>("CarUI")
        .Field<&C::TimerText>("TimerText")
        .Field<&C::Timer>("Timer")
        .Field<&C::TimerStart>("TimerStart")
        .Field<&C::TimerFinish>("TimerFinish")
        .Field<&C::TimerRace>("TimerRace")
        .Field<&C::PausePanel>("PausePanel")
        .Field<&C::SettingsPanel>("SettingsPanel")
        .Field<&C::FinishPanel>("FinishPanel")
        .Field<&C::TrackIntroPanel>("TrackIntroPanel")
        .Field<&C::RaceUI>("RaceUI")
        .Field<&C::PhotoModePanel>("PhotoModePanel")
        .Field<&C::sldVolume>("sldVolume")
        .Field<&C::ddlQuality>("ddlQuality")
        .Field<&C::btnReady>("btnReady")
        .Field<&C::txtPenalty>("txtPenalty")
        .Field<&C::txtTotalPoints>("txtTotalPoints")
        .Field<&C::txtPosition>("txtPosition")
        .Field<&C::txtReward>("txtReward")
        .Field<&C::txtPreviousBest>("txtPreviousBest")
        .Field<&C::txtRaceStart5>("txtRaceStart5")
        .Field<&C::txtRaceStart4>("txtRaceStart4")
        .Field<&C::txtRaceStart3>("txtRaceStart3")
        .Field<&C::txtRaceStart2>("txtRaceStart2")
        .Field<&C::txtRaceStart1>("txtRaceStart1")
        .Field<&C::txtRaceStartGo>("txtRaceStartGo")
        .Field<&C::txtScoreToBeat1>("txtScoreToBeat1")
        .Field<&C::txtScoreToBeat2>("txtScoreToBeat2")
        .Field<&C::txtScoreToBeat3>("txtScoreToBeat3")
        .Field<&C::txtScoreToBeat1End>("txtScoreToBeat1End")
        .Field<&C::txtScoreToBeat2End>("txtScoreToBeat2End")
        .Field<&C::txtScoreToBeat3End>("txtScoreToBeat3End")
        .Field<&C::ScoreToBeat1>("ScoreToBeat1")
        .Field<&C::ScoreToBeat2>("ScoreToBeat2")
        .Field<&C::ScoreToBeat3>("ScoreToBeat3")
        .Field<&C::ChallengeName>("ChallengeName")
        .Field<&C::ChallengeDesc>("ChallengeDesc")
        .Field<&C::txtTrackName>("txtTrackName")
        .Field<&C::imgLine1>("imgLine1")
        .Field<&C::txtTrackNote>("txtTrackNote")
        .Field<&C::imgLine2>("imgLine2")
        .Field<&C::btnShowAd>("btnShowAd")
        .Field<&C::imgMultiplier>("imgMultiplier")
        .Field<&C::FinishFlag>("FinishFlag")
        .Field<&C::FinishFlagSecondary>("FinishFlagSecondary")
        .Field<&C::CameraControl>("CameraControl")
        .Field<&C::CarController>("CarController")
        .Field<&C::PlayerScore>("PlayerScore")
        .Field<&C::waitTime>("waitTime")
        .Field<&C::currentTime>("currentTime")
        .Field<&C::AudioCrunch>("AudioCrunch")
        .Field<&C::AudioCrunchSource>("AudioCrunchSource")
        .Field<&C::AudioBeep>("AudioBeep")
        .Field<&C::AudioBeepSource>("AudioBeepSource")
        .Field<&C::AudioScoreBank>("AudioScoreBank")
        .Field<&C::AudioScoreBankSource>("AudioScoreBankSource")
        .Field<&C::AudioAmbient>("AudioAmbient")
        .Field<&C::AudioAmbientSource>("AudioAmbientSource")
        .Field<&C::AudioCrowdIdle>("AudioCrowdIdle")
        .Field<&C::AudioCrowdIdleSource>("AudioCrowdIdleSource")
        .Field<&C::AudioCrowdMid>("AudioCrowdMid")
        .Field<&C::AudioCrowdMidSource>("AudioCrowdMidSource")
        .Field<&C::tmpCameraID>("tmpCameraID")
        .Field<&C::CrowdStatus>("CrowdStatus")
        .Field<&C::LevelName>("LevelName")
        .Field<&C::BaseScore>("BaseScore")
        .Field<&C::Prize1>("Prize1")
        .Field<&C::Prize2>("Prize2")
        .Field<&C::Prize3>("Prize3")
        .Field<&C::Prize4>("Prize4")
        .Field<&C::PrizeXP1>("PrizeXP1")
        .Field<&C::PrizeXP2>("PrizeXP2")
        .Field<&C::PrizeXP3>("PrizeXP3")
        .Field<&C::PrizeXP4>("PrizeXP4")
        .Field<&C::ReadyToGo>("ReadyToGo")
        .Field<&C::RewardMultiplier>("RewardMultiplier")
        .Method<&C::StartRace>("StartRace")
        .Method<&C::Pause>("Pause")
        .Method<&C::UnPause>("UnPause")
        .Method<&C::RestartLevel>("RestartLevel")
        .Method<&C::ShowSettings>("ShowSettings")
        .Method<&C::HideSettings>("HideSettings")
        .Method<&C::SetQuality>("SetQuality")
        .Method<&C::SetVolume>("SetVolume")
        .Method<&C::SetMusicVolume>("SetMusicVolume")
        .Method<&C::ShowPhotoMode>("ShowPhotoMode")
        .Method<&C::HidePhotoMode>("HidePhotoMode")
        .Method<&C::QuitLevel>("QuitLevel")
        .Method<&C::FinishLevel>("FinishLevel")
        .Method<&C::RestartFinishLevel>("RestartFinishLevel")
        .Method<&C::TakeScreenshot>("TakeScreenshot")
        .Method<&C::ShowRewardedVideo>("ShowRewardedVideo")
        .Method<&C::PlayCrowdSound>("PlayCrowdSound");
}
