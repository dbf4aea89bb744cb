#pragma once
// VehicleController: the driving model of a drivable car. It sits on the car's
// root object beside the rigid body, the assembler and the judge, reads the
// controls each frame and drives the four wheels each physics step.
//
// Speeds are m/s, engine and wheel speeds rpm, angles degrees, torques in the
// wheel component's units. Wheel-indexed data runs FL, FR, RL, RR.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vec.h"
#include "game/car/driving/driving_rules.h"

namespace engine {
class Transform;
class Rigidbody;
class WheelPhysics;
class ParticleSystem;
class AudioSource;
class EngineSoundPlayer;
class Light;
class ProjectedDecal;
class Slider;
class Button;
}  // namespace engine

class CameraFollow;
class PlayerStatus;
class CarCustomisation;
class FlapRotateSimple;
class WindowsFront;
class AnimateDriver;
class TowPoint;
class TrailerController;

class VehicleController final : public engine::Behaviour {
public:
    enum class DriveTrain { FWD = 0, RWD = 1, AWD = 2, NOWD = 3 };
    enum class TyreCompound { Economy = 0, Street = 1, Sport = 2, Drag = 3 };
    enum class SteeringType { Buttons = 0, Slider = 1, Tilt = 2 };
    enum class AccelType { Buttons = 0, Slider = 1 };

    template <class T> using Ref = engine::Ref<T>;

    float AngleToCamera = 0;                    // dot of car forward and main camera forward
    Ref<CameraFollow> m_CameraFollow;
    Ref<PlayerStatus> m_PlayerStatus;
    bool CarEnabled = false;                    // false freezes the controls
    SteeringType steeringType = SteeringType::Buttons;
    AccelType accelType = AccelType::Buttons;
    float inputThrottle = 0;                    // 0..1
    float directinputThrottle = 0;              // 0..1, from the on-screen throttle slider
    float inputBrake = 0;                       // 0..1
    float inputHandbrake = 0;                   // 0..1
    float inputSteering = 0;                    // -1..1, negative to the left
    float inputClutch = 0;                      // 1 engaged (drive), 0 pushed
    Ref<engine::Transform> cOM;                 // its local position is the body's centre of mass
    Ref<engine::Transform> CameraTarget;
    Ref<engine::Rigidbody> carRigidbody;
    float engineTorque = 0;
    float engineTorqueEXTRA = 0;
    float brakesTorqueFront = 0;
    float brakesTorqueRear = 0;
    float carVelocityZ = 0;                     // body velocity along the body's forward
    float currentTorque = 0;                    // drive torque before the split
    float frontBrakeTorque = 0;
    float rearBrakeTorque = 0;
    Ref<engine::WheelPhysics> wheelCollider_FL;
    Ref<engine::WheelPhysics> wheelCollider_FR;
    Ref<engine::WheelPhysics> wheelCollider_RL;
    Ref<engine::WheelPhysics> wheelCollider_RR;
    std::array<Ref<engine::WheelPhysics>, 4> wheels;  // FL, FR, RL, RR; built in Awake
    Ref<engine::Transform> wheelTrans_FL;
    Ref<engine::Transform> wheelTrans_FR;
    Ref<engine::Transform> wheelTrans_RL;
    Ref<engine::Transform> wheelTrans_RR;
    Ref<engine::ParticleSystem> wheelSmoke_FL, wheelSparks_FL, wheelDebris_FL;
    Ref<engine::ParticleSystem> wheelSmoke_FR, wheelSparks_FR, wheelDebris_FR;
    Ref<engine::ParticleSystem> wheelSmoke_RL, wheelSparks_RL, wheelDebris_RL, wheelFire_RL, wheelDirt_RL;
    Ref<engine::ParticleSystem> wheelSmoke_RR, wheelSparks_RR, wheelDebris_RR, wheelFire_RR, wheelDirt_RR;
    Ref<engine::ParticleSystem> CollisionParticles;
    int fullsendmode = 1;                       // smoke multiplier: 1, or 3 with more smoke
    int autocountersteer = 1;
    DriveTrain driveTrain = DriveTrain::FWD;
    float powerRatio = 0.5f;                    // rear share of the torque in AWD
    float engineRPM = 0;
    float wheelSpeed = 0;                       // gauge speed from engine speed and gearing
    float shiftDownRPM = 1000;
    float shiftUpRPM = 4000;
    float minRPM = 1000;
    float maxRPM = 10000;
    engine::AnimationCurve rpmTorqueCurve;      // torque factor over engineRPM / maxRPM
    float rpmCurveEvaluate = 0;
    float lastWheelRPM = 0;                     // smoothed driven-wheel speed of RWD
    bool hitLimiter = false;
    bool automaticTrans = false;
    int currentGear = 1;                        // index into gearRatios: 0 reverse, 1 first
    float currentRatio = 0;
    bool isReverse = false;
    std::vector<float> gearRatios;              // [0] reverse, [1] first, ...
    float finalGearRatio = 0;
    bool changingGear = false;                  // a gear change is under way (throttle cut)
    float shiftTime = 0;                        // seconds since start of the last change request
    float autoShiftTime = 0;
    float frontSlip_FL = 0, frontSlip_FR = 0, frontSlip_RL = 0, frontSlip_RR = 0;  // 2 decimals
    float sideSlip_FL = 0, sideSlip_FR = 0, sideSlip_RL = 0, sideSlip_RR = 0;      // 2 decimals
    TyreCompound tyreCompound = TyreCompound::Street;
    float WheelColliderSideForceBase = 0;       // rear side grip of the compound
    float WheelColliderForwardForceBase = 0;    // rear forward grip of the compound
    Ref<engine::Light> redLeft, redRight, whiteLeft, whiteRight;
    float maxSteeringAngle = 0;                 // lock at low speed
    float currentSteeringAngle = 0;
    Ref<engine::Slider> steeringSlider;
    Ref<engine::Button> SteerLeft;
    Ref<engine::Button> SteerRight;
    float sliderValue = 0;                      // -1..1 steering target
    bool doSteer = false;                       // an on-screen steering control is held
    bool aiDriven = false;                      // controls come from an AI driver, not the player
    bool doSteerKeyboard = false;               // A or D is held
    float steeringDirection = 0;
    float carStability = 1.0f;                  // scales the angular drag
    Ref<engine::Slider> AccelSlider;
    Ref<engine::Button> AccelButton;
    Ref<engine::AudioSource> engineSound, tireSound, tirePopSound, exhaustExplosion, exhaustExplosionSecond;
    Ref<engine::AudioSource> SuperchargerSound, TurboSound, BOVSound, HardCrash;
    Ref<engine::ParticleSystem> exhaustBurst1, exhaustBurst2;
    std::vector<Ref<engine::ParticleSystem>> exhaustBurstEngine;
    bool disableInbuiltBackfire = false;
    std::vector<Ref<engine::ParticleSystem>> exhaustBurstCar;
    bool startThrottle = false, startBraking = false, startHandBraking = false, clutchPushed = false;
    float lastExplosionTime = 0;
    Ref<engine::Transform> engineAnimated;
    Ref<FlapRotateSimple> engineFlaps;
    int QualityLevel = 0;
    float TyreQuality = driving::kDefaultTyreQuality;  // divisor of the tyre wear
    int BOVPlayed = 0;
    int HitCount = 0;
    int CloseCallCount = 0;
    int HitCountStart = 0;
    int HitCOuntEnd = 0;
    int CloseCallInProgress = 0;
    int PadUseCounter = 0;
    int TyreFireEnabled = 0;
    int TyreFireScoreHit = 0;
    int TyreFireEnabledForLevel = 0;
    int Offtrack = 0;
    Ref<engine::EngineSoundPlayer> SoundController;
    bool SoundEnabled = true;
    float WheelColliderSideForceFrontDefault = 0;
    float WheelColliderSideForceRearDefault = 0;
    int TyreSlapLevel = 0;                      // 0..4
    std::vector<Ref<engine::ProjectedDecal>> TyreSlapLeft;
    std::vector<Ref<engine::ProjectedDecal>> TyreSlapRight;
    bool LockoutController = false;             // true ignores the game controller
    Ref<WindowsFront> goWindowsFront;
    Ref<AnimateDriver> driver;
    std::string CurrentSceneName;
    Ref<TowPoint> towPoint;
    Ref<TrailerController> availableTrailer;
    Ref<TrailerController> connectedTrailer;
    bool remoteCar = false;                     // driven on another device; the room's car component sets it
    Ref<CarCustomisation> carCustomisation;
    bool needHelp = false;
    // Authored form of rpmTorqueCurve (time, value, in and out tangent per key);
    // Awake builds the curve from it when it holds keys.
    std::vector<engine::Vec4> rpmTorqueCurveKeys;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Public operations.
    void StartAddingThrottle() { startThrottle = true; }
    void StopAddingThrottle() { startThrottle = false; }
    void StartBraking() { startBraking = true; }
    void StopBraking() { startBraking = false; }
    void StartHandBraking() { startHandBraking = true; }
    void StopHandBraking() { startHandBraking = false; }
    void StartClutch() { clutchPushed = true; }
    void StopClutch() { clutchPushed = false; }

    void ChangeDrivetrain();
    // Timed gear change with a throttle cut; first gear is the lowest a request
    // reaches (reverse is entered with the brake pedal).
    void ShiftUp();
    void ShiftDown();
    // Shows or hides the driver figure, when the car has one.
    void ToggleDriver(bool enable);

    float CurrentSpeed() const;                 // magnitude of the body's velocity
    float SpeedInHour() const { return CurrentSpeed() * 3.6f; }
    int CarDirection() const;                   // 0 at rest, else 1 forward / -1 by VelocityAngle
    float VelocityAngle() const { return velocityAngle_; }
    void SetVelocityAngle(float value) { velocityAngle_ = value; }
    // Collects the shown tyre-slap decals into the two lists (appending), hides
    // them and projects them anew; run again after a remote car was assembled.
    void PrepareTyreSlap();
    // Shows the decal pair of TyreSlapLevel only; call after changing the level.
    void TyreSlapVisibility();
    // Re-projects the decals one per frame (only the shown ones with onlyactive),
    // hiding each after it when hide.
    void ApplyTyreSlap(bool hide, bool onlyactive);

    // The active scene at start-up was a free-drive scene.
    bool IsFreeDrive() const;

    // Towing (game/car/driving/vehicle_controller_trailer.cpp).
    void ConnectTrailer(TrailerController* trailer);
    // Drops the towed trailer, if any, where it stands.
    void DisconnectTrailer();

private:
    bool EngineDead() const;
    // Frame.
    void ControlStep(float dt);
    void Steer(float dt);
    void AutomaticGearbox();
    void FreezeControls();
    void EngineAudio(float dt);
    void Backfire(float now);
    void PlayBackfireFlames();
    void StopBackfireFlames();
    engine::Routine ChangingGear(int targetGear);
    // Physics step.
    void TyreContact(float dt);
    void WheelParticles();
    void SetTyreCompound();
    void Drivetrain(float dt, bool carEnabled);
    void CancelTorques();
    void SetDriveLimits();
    float EngineLimitedWheelRpm(float ratio) const;
    void SteerFrontWheels();
    void ChassisDrag();
    void BrakeLights();
    void WriteJudge();
    void YawAssist();
    void FrontGrip();
    void RearGrip();
    void BrakeStandNudge();
    // Contacts.
    engine::Routine RebuildTyreSlap(bool hide, bool onlyactive);
    bool TyreSlapUnchanged() const;
    engine::Routine CheckHitStatus();

    // What TyreSlapVisibility last left shown, and the hierarchy version after it:
    // while neither the level, the lists nor any object's activity or life changed
    // since, every decal is still as it was left and the pass is skipped.
    struct TyreSlapShown {
        std::uint64_t version = 0;             // 0: never applied
        int level = 0;
        std::vector<engine::ObjectHandle> decals;
    };
    TyreSlapShown tyreSlapShown_;

    float velocityAngle_ = 0;   // never set by the model itself
    float throttleRequested_ = 0;   // the player's throttle before a gear change's cut
    int reverseEntries_ = 0;    // lets a gear change that outlived a reverse entry drop its gear
};
