#pragma once
// PlayerStatus: the burnout judge and the car's health, on every drivable car
// beside its driving model. The driving model writes the car state below at
// the end of each physics step and wears the four tyre healths; the mode
// controller writes ExtTimer and ExtTimerStart each frame. Each physics step
// the judge scores the ten parts of a burnout; each frame it heats or cools
// the engine, bursts worn tyres and updates the display it was wired to.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/car/effects/needle_turn.h"

namespace engine {
class Text;
class Image;
class ParticleSystem;
class Transform;
class WheelPhysics;
}  // namespace engine

class VehicleController;

// The nine score-popup sprites on the popup image, indexed by popup number.
class ImageArray final : public engine::Behaviour {
public:
    std::vector<std::string> Images;    // sprite keys
};

class PlayerStatus final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    // Popup numbers: index into ImageArray.Images.
    enum Popup { kTip = 0, kDonut, kOuch, kBack, kBoom, kSmoke, kSoClose, kCooked, kLaunch };
    static constexpr int kPopupCount = 9;
    static const char* PopupText(int popup);

    float rpmAngle = 0;             // tachometer needle: engine rpm / maximum rpm * 240 degrees
    int currentGear = 0;            // the driving model's gear - 1: -1 reverse, 0 first
    float currentVelocity = 0;      // forward velocity, m/s
    bool isReverse = false;
    std::string driveTrain;         // "FWD", "RWD", "AWD" or "NOWD"
    float engineTempFactor = 0;     // (engine rpm / maximum rpm)^2
    float engineTempModifier = 1;   // the car's reliability, 0..1000, set by the assembler
    float GearAdjustment = 1;       // speed factor of the smoke part, 1..1.875
    Ref<engine::Text> tachometerSpeed, tachometerGear, tachometerDrive;
    Ref<engine::Image> tachometerNeedle, tachometerLaunchZone;
    Ref<engine::Text> healthStatus;
    Ref<engine::Image> TempNeedle;
    float engineTemperature = 0;    // 0..100
    Ref<engine::ParticleSystem> engineSteam;
    float engineSteamAmount = 30;   // coolant left
    Ref<engine::ParticleSystem> engineSmoke, engineFire;
    float CurrentScore = 0;
    float CurrentScoreTyres = 0, CurrentScoreDonuts = 0, CurrentScoreSmoke = 0, CurrentScoreTipIn = 0,
          CurrentScoreCloseCalls = 0, CurrentScoreTaps = 0, CurrentScoreEngine = 0, CurrentScoreReverse = 0,
          CurrentScoreLaunch = 0, CurrentScorePadUse = 0;
    Ref<engine::Text> ScoreText;
    Ref<engine::Image> ScoreImage, ScoreImageInner;
    Ref<engine::Text> ScoreTextInner;
    float tireHealth_FL = 100, tireHealth_FR = 100, tireHealth_RL = 100, tireHealth_RR = 100;  // 0..100
    Ref<engine::Image> TyreFrontRight, TyreFrontLeft, TyreRearRight, TyreRearLeft;
    Ref<engine::Transform> tireMesh_FL, tireMesh_FR, tireMesh_RL, tireMesh_RR;
    float forwardSlipFrontStart = 1, sideSlipFrontStart = 1.15f, forwardSlipRearStart = 2, sideSlipRearStart = 1;
    Ref<engine::WheelPhysics> wheelColl_FL, wheelColl_FR, wheelColl_RL, wheelColl_RR;
    // A wheel's radius and slip coefficients before its tyre burst; 0 = not recorded.
    float originalRadiusRL = 0, originalRadiusRR = 0, originalSlipCoefRL_F = 0, originalSlipCoefRL_S = 0,
          originalSlipCoefRR_F = 0, originalSlipCoefRR_S = 0, originalRadiusFL = 0, originalRadiusFR = 0,
          originalSlipCoefFL_F = 0, originalSlipCoefFL_S = 0, originalSlipCoefFR_F = 0, originalSlipCoefFR_S = 0;
    bool engineBlown = false, engineDead = false, waterWasted = false;
    float waterWastedTime = 0;      // scaled time at which the coolant ran out
    bool usedReverse = false;       // reverse was used after the first 20 s of the event
    int tiresPopped = 0, tiresPoppedScore = 0, tirePoppedLeft = 0, tirePoppedRight = 0, tirePoppedApplied = 0;
    Ref<VehicleController> CarController;
    float ExtTimer = 0, ExtTimerStart = 0;  // written by the mode controller; start - timer = time in the event
    int TipInComplete = 0;          // the driving model counts pad uses once this is 1
    int hit0 = 0, hit90 = 0, hit180 = 0, hit270 = 0;
    int Spins = 0;
    int LastScoreWasSmoke = 0;
    int TyreFireScoreRequirement = 0;  // total at which the driving model may start tyre fire
    int CurrentTypeSlapLevel = 0;   // 0..4
    bool multiplayerScoreActive = false;
    bool doScore = true;
    float multiplayerTimer = 30;    // seconds of zone scoring left
    int speedinternal = 0, gearinternal = 0;

    void Start() override;          // initialisation when the car starts
    void FixedUpdate() override;    // spins, then DoScore
    void Update() override;         // heat, tyres, display; the score-zone timer
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    void CalculateEngineTemperature();
    void CalculateTiresHealth();
    void SetGUI();
    void CountSpins();
    void DoScore();
    // Starts the popup sequence; the first popup of a step wins the image.
    void HaltScore(int popup, std::string text);
    void RestoreTyres();
    void RestoreFrontTyres();
    void SubmitMultiplayerScore(const std::string& zoneName);

    // "TyreSlapLevel|" + the car's ID.
    std::string TyreSlapKey() const;
    // Whether the popup image is showing.
    bool PopupShowing() const;

private:
    engine::Routine PopupSequence(int popup, std::string text);
    void BurstTyre(int wheel, float health);
    void RestoreWheel(int wheel);
    void SetTyreIcon(engine::Image* icon, float health) const;
    void AddSlapLevel(int level);
    void SumScore();

    int lastShownGear_ = -1000;
    NeedleTurn tachometerTurn_, temperatureTurn_;
    int lastShownSpeed_ = -1000;
    // The score as its text shows it: formatting anew only when the shown figure
    // changes, not at every step of the score beneath it.
    struct ShownNumber {
        bool negative = false;
        double rounded = 0;                     // NaN for a value not finite: never equal
        static ShownNumber Of(float value);
        bool operator==(const ShownNumber& o) const { return negative == o.negative && rounded == o.rounded; }
    };
    ShownNumber shownScore_;
    std::string shownScoreText_;
};
