#pragma once
// ChallengeStatus: the mode controller of a timed challenge. Started by the
// challenge set-up once the car is built, it waits for the start button, runs
// the intro and countdown of the judged events, times the run from "GO" to
// the last gate, adds the cone penalty, places the total against the three
// target times and, on leaving, pays the placing, stars and best time once.

#include <string>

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
class ChallengeManager;
class VehicleController;
class PlayerStatus;

class ChallengeStatus final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<engine::GameObject> CarUI;
    Ref<engine::Text> TimerText;
    float Timer = 15;               // seconds, counting down through the intro and countdown and on
    float TimerStart = 0;
    float TimerFinish = 0;          // the run's time, penalties included once the results show
    float TimerRace = 0;            // seconds since "GO"
    Ref<engine::GameObject> PausePanel, SettingsPanel, FinishPanel, TrackIntroPanel, RaceUI, PhotoModePanel;
    Ref<engine::Slider> sldVolume;
    Ref<engine::Dropdown> ddlQuality;
    Ref<engine::Button> btnReady;
    Ref<engine::Text> txtPenalty, txtTotalPoints, txtPosition, txtReward, txtPreviousBest;
    Ref<engine::Text> txtRaceStart5, txtRaceStart4, txtRaceStart3, txtRaceStart2, txtRaceStart1, txtRaceStartGo;
    Ref<engine::Text> txtScoreToBeat1, txtScoreToBeat2, txtScoreToBeat3;
    Ref<engine::Text> txtScoreToBeat1End, txtScoreToBeat2End, txtScoreToBeat3End;
    float ScoreToBeat1 = 0, ScoreToBeat2 = 0, ScoreToBeat3 = 0;   // target seconds
    Ref<engine::Text> ChallengeName, ChallengeDesc;
    Ref<engine::Text> txtTrackName;
    Ref<engine::Image> imgLine1;
    Ref<engine::Text> txtTrackNote;
    Ref<engine::Image> imgLine2;
    Ref<engine::Button> btnShowAd;
    Ref<engine::Image> imgMultiplier;
    int FinishFlag = 0, FinishFlagSecondary = 0;
    Ref<CameraFollow> CameraControl;
    Ref<VehicleController> CarController;
    Ref<PlayerStatus> PlayerScore;
    float waitTime = 2;
    float currentTime = 0;
    std::string AudioCrunch;        // clip keys, each followed by its source
    Ref<engine::AudioSource> AudioCrunchSource;
    std::string AudioBeep;
    Ref<engine::AudioSource> AudioBeepSource;
    std::string AudioScoreBank;
    Ref<engine::AudioSource> AudioScoreBankSource;
    std::string AudioAmbient;
    Ref<engine::AudioSource> AudioAmbientSource;
    std::string AudioCrowdIdle;
    Ref<engine::AudioSource> AudioCrowdIdleSource;
    std::string AudioCrowdMid;
    Ref<engine::AudioSource> AudioCrowdMidSource;
    int tmpCameraID = 0;
    int CrowdStatus = 0;            // read by the crowd animation; a challenge has no cheering
    std::string LevelName;
    int BaseScore = 0;
    int Prize1 = 0, Prize2 = 0, Prize3 = 0, Prize4 = 0;           // cash, already scaled by the course
    int PrizeXP1 = 0, PrizeXP2 = 0, PrizeXP3 = 0, PrizeXP4 = 0;
    int ReadyToGo = 0;              // 1 once the start button was pressed
    int RewardMultiplier = 1;

    void Update() override;

    void ManualStart();
    void StartRace();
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
    void QuitLevel();
    void FinishLevel();
    void RestartFinishLevel();
    void TakeScreenshot() {}
    void ShowRewardedVideo() {}
    void PlayCrowdSound() {}
    void PrepareFinish();

    // The course the set-up activated; its cones are counted at the results.
    Ref<ChallengeManager> Course;

    // 1 to 4 for TimerFinish against the targets.
    int CurrentPlacing() const;
    bool resultsShown() const { return resultsShown_; }
    bool paid() const { return paid_; }
    // The run ended (last gate passed); the results follow 5 s later.
    bool ended() const { return ended_; }

    static std::string BestTimeKey(const std::string& name);   // "High Score: " + LevelName + " High Score"
    static std::string StarsKey(const std::string& name);

private:
    void Timeline(float dt);
    void EnterPhase(int phase);
    void EndRace();
    void ShowResults();
    void FinishAndLeave(bool reload);
    void PlayBeep(float pitch);

    static constexpr int kPhaseCount = 12;
    int phase_ = -1;                // the last phase entered
    bool ended_ = false;
    bool resultsShown_ = false;
    bool paid_ = false;
    float resultsIn_ = 0;           // scaled seconds until the results show
};
