#pragma once
// GameStatusTutorial: the mode controller of the tutorial scene. Started by
// the tutorial set-up once the car is built, it walks the player through six
// explanation panels that reveal the display piece by piece, then lets them
// drive, shows one hint panel per band of the judge's total, swells the crowd
// with the total and ends when a rear tyre bursts. It runs no timer, so the
// judge's timed windows (tip-in, launch, pad use, reversing) never open.
// Nothing of it is stored but the profile save of FinishLevel.

#include <array>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Slider;
class Dropdown;
class AudioSource;
}  // namespace engine

class CameraFollow;
class VehicleController;
class PlayerStatus;

class GameStatusTutorial final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    // The hint panels' bands: band b > 0 covers totals above kBandStep * b (up
    // to kBandStep * (b + 1), the top band has no bound).
    static constexpr float kBandStep = 2500;
    static constexpr int kBandCount = 7;
    // 0 to 6: the band of the total `s`.
    static int ScoreBand(float s);

    Ref<engine::GameObject> CarUI;
    Ref<engine::GameObject> PausePanel, SettingsPanel, FinishPanel, TrackIntroPanel, RaceUI, PhotoModePanel;
    Ref<engine::GameObject> TutorialWelcomePanel, TutorialControlsAccellerator, TutorialTacho, TutorialTempGauge,
        TutorialTyreStatus, TutorialScore, TutorialStartSkid, TutorialBasicMoves, TutorialReverse, TutorialWallTaps,
        TutorialEngineDamage, TutorialEngineTemp, TutorialPopTyres, TutorialFinishedTutorial;
    Ref<engine::GameObject> UITacho, UITemp, UICarStats, UIScoreBar, UIScoreBarText, UIControls;
    Ref<engine::Slider> sldVolume;
    Ref<engine::Dropdown> ddlQuality;
    Ref<CameraFollow> CameraControl;
    Ref<VehicleController> CarController;
    Ref<PlayerStatus> PlayerScore;
    float waitTime = 2;             // seconds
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
    std::string AudioButtonClick;
    Ref<engine::AudioSource> AudioButtonClickSource;
    std::string AudioProgressTutorial;
    Ref<engine::AudioSource> AudioProgressTutorialSource;
    int tmpCameraID = 0;
    int ReadyToGo = 0;              // 1 once the explanations are done and the car drives

    void Update() override;

    void ManualStart();
    void NextTutorialStep(int step);
    void Pause();
    void UnPause();
    void RestartLevel();
    void ShowSettings();
    void HideSettings();
    void SetQuality(int level);
    void SetVolume(float value);
    void QuitLevel();
    void FinishLevel();

    // Set once the rear-tyre burst has ended the tutorial.
    bool finished() const { return finished_; }

private:
    void ShowBandPanels(float s);
    void EndOnRearBurst();
    void PlayCrowdSound();
    void Resume();
    std::array<engine::GameObject*, kBandCount> BandPanels() const;

    bool finished_ = false;
    bool finishLogged_ = false;
};
