#pragma once
// GameStatus: the mode controller of a judged burnout event scene. Started
// once by the scene set-up when the car is built, it computes three scores to
// beat, runs the event's timeline from one countdown timer (intro, countdown
// with the clutch held, the timed burnout, the results reveal), handles pause,
// settings and photo mode, and at the finish pays the placing into the
// profile once per scene load. The judge on the car computes the score.
//
// The timeline is a table of phases with their start times; each frame one
// place walks every phase whose start has passed, in order, so a long frame or
// the upside-down jump never skips a phase's one-off actions (sounds, reveals),
// and then keeps the state of the window the timer is in, so that whatever a
// pause or an overlay changed comes back as that window has it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Text;
class Image;
class Button;
class Slider;
class Dropdown;
class AudioSource;
}  // namespace engine

class CameraFollow;
class VehicleController;
class PlayerStatus;
class DrivingLineController;

class GameStatus final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    // Phases of the timeline, in order.
    enum Phase {
        kNotStarted = -1,
        kIntro, kLine1, kTrackNote, kLine2, kIntroHold,
        kCount5, kCount4, kCount3, kCount2, kCount1, kGo,
        kCoast, kResults,
        kTipInPoints, kDonutsPoints, kTapsPoints, kReversePoints, kLaunchPoints, kTyresPoints, kSmokePoints,
        kCloseCallsPoints, kEnginePoints, kPadUsePoints, kPlacing, kReward,
        kPhaseCount
    };

    Ref<engine::GameObject> CarUI;
    Ref<engine::Text> TimerText;
    float Timer = 75;               // seconds, counting down through zero into the results
    float TimerStart = 0;
    float TimerUpsideDown = 3;      // seconds of upside-down time allowed over the event
    Ref<engine::GameObject> PausePanel, SettingsPanel, FinishPanel, TrackIntroPanel, RaceUI, PhotoModePanel;
    Ref<engine::Slider> sldVolume, sldMusicVolume;
    Ref<engine::Dropdown> ddlQuality;
    Ref<engine::Button> BtnQualityLow, BtnQualityMed, BtnQualityHigh;
    Ref<engine::Text> txtTotalPoints, txtPosition, txtReward;
    Ref<engine::Text> txtTipInPoints, txtDonutsPoints, txtTapsPoints, txtTyresPoints, txtSmokePoints,
        txtCloseCallsPoints, txtEnginePoints, txtReversePoints, txtLaunchPoints, txtPadUsePoints;
    Ref<engine::Text> txtRaceStart5, txtRaceStart4, txtRaceStart3, txtRaceStart2, txtRaceStart1, txtRaceStartGo;
    Ref<engine::Text> txtScoreToBeat1, txtScoreToBeat2, txtScoreToBeat3;
    Ref<engine::Text> txtScoreToBeat1End, txtScoreToBeat2End, txtScoreToBeat3End;
    Ref<engine::Text> txtScoreToBeat1Pause, txtScoreToBeat2Pause, txtScoreToBeat3Pause;
    float ScoreToBeat1 = 0, ScoreToBeat2 = 0, ScoreToBeat3 = 0;
    Ref<engine::Text> txtReward1, txtReward2, txtReward3;
    Ref<engine::Text> txtTrackName;
    Ref<engine::Image> imgLine1;
    Ref<engine::Text> txtTrackNote;
    Ref<engine::Image> imgLine2;
    Ref<engine::Text> txtMusicName;
    Ref<engine::Image> imgMusicIcon;
    Ref<engine::Button> btnShowAd;
    Ref<engine::Image> imgMultiplier, imgMultiplierDriverBonus, imgDriverBonus;
    Ref<engine::Text> txtBonusAmount;
    int reward = 0;                 // the placing's prize as shown
    Ref<engine::Button> btnFinish, btnRestart;
    Ref<CameraFollow> CameraControl;
    Ref<VehicleController> CarController;
    Ref<PlayerStatus> PlayerScore;
    bool disableDrivingLines = false;
    Ref<DrivingLineController> drivingLineController;   // the scene's guide registers itself
    float waitTime = 2;             // seconds over which the results total counts up
    float currentTime = 0;
    std::string AudioCrunch, AudioBeep, AudioScoreBank, AudioAmbientPractice, AudioAmbient, AudioCrowdIdle,
        AudioCrowdMid;              // clip keys
    Ref<engine::AudioSource> AudioCrunchSource, AudioBeepSource, AudioScoreBankSource, AudioAmbientSource,
        AudioCrowdIdleSource, AudioCrowdMidSource;
    int tmpCameraID = 0;
    int CrowdStatus = 0;            // 1 while the crowd cheers
    int DoRewardComplete = 0;       // 1 once the finish was paid
    std::string LevelName;
    int BaseScore = 0;
    std::string LeaderboardID, LeaderboardIDAndroid;
    int Prize1 = 0, Prize2 = 0, Prize3 = 0, Prize4 = 0;   // cash, already scaled by the receive multiplier
    int PrizeXP1 = 0, PrizeXP2 = 0, PrizeXP3 = 0, PrizeXP4 = 0;
    int ReadyToGo = 0;
    int RewardMultiplier = 1;       // set by the rewarded-video button
    float RewardMultiplierDriverCar = 1;
    std::string SceneName;
    int timerinternal = 0;

    void Update() override;
    void OnApplicationPause(bool paused) override;

    void ManualStart();
    void PlayCrowdSound();
    void Pause();
    void UnPause();
    void RestartLevel();
    void ShowSettings();
    void HideSettings();
    void SetQuality(int level);
    void SetVolume(float value);
    void SetMusicVolume(float value);
    void ShowPhotoMode();
    void HidePhotoMode();
    void SetPhotoMode(std::string type);
    void TakeScreenshot();
    void QuitLevel();
    void FinishLevel();
    void RestartFinishLevel();
    void ShareResult() {}
    void PrepareFinish();

    // The phase the timeline has reached; kNotStarted before ManualStart.
    Phase phase() const { return phase_; }
    // The total the placing is shown and paid from: the judge's total, frozen
    // when the burnout ends.
    float PlacingTotal() const;
    // 1 to 4 for PlacingTotal() against the targets.
    int CurrentPlacing() const;

private:
    void Timeline(float dt);
    void EnterPhase(Phase phase);                  // the window's one-off actions, then HoldPhase
    void HoldPhase(Phase phase, float dt);         // the window's state, kept in each of its frames
    void ShowCountdown(Phase phase);
    Ref<engine::Text>* RevealedPart(Phase phase);  // the part text a reveal window shows; null for others
    void ResultsStep(float dt);
    void ShowPlacing();
    void RewardDisplay();
    void FinishAndLeave(bool reload);
    void LogResult(float total, int placing, int cash, int xp) const;
    void PlaySound(engine::AudioSource* source, float pitch = 1);
    bool SceneNameHas(std::string_view part) const;
    static float PhaseStart(Phase phase, float timerStart);
    static bool Reached(Phase phase, float timer, float timerStart);

    static constexpr float kGoShownFor = 1;        // seconds "GO" stays up, as long as each numeral

    Phase phase_ = kNotStarted;
    bool totalFrozen_ = false;
    float frozenTotal_ = 0;
    float frozenParts_[10] = {};
    bool resultsRun_ = false;
    // The bonus line as last formatted, and the value it was formatted from:
    // the text is set every frame, formatted only when the value changes.
    bool bonusFormatted_ = false;
    float bonusValue_ = 0;
    std::string bonusText_;
};
