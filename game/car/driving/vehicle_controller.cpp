/*
 * Sets a car up for driving, runs its work in a fixed order each frame and each physics step, and
 * registers the class with the engine's reflection. Awake reads player settings and gathers the
 * wheels, and Start builds on that for smoke limits, control types and grip defaults. Update then
 * handles controls, sound, gearbox and flames, while FixedUpdate goes from tyre contact through
 * the drivetrain to steering, drag and grip. The steps hand results to each other through the
 * object's fields, so their order matters. CarEnabled decides in both loops which steps run, and
 * WriteJudge copies the engine and gear state to PlayerStatus.
 */
#include "game/car/driving/vehicle_controller.h"

#include <sstream>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/projected_decal.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/driving_rules.h"
#include "game/car/effects/car_pieces.h"
#include "game/car/effects/engine_effects.h"
#include "game/car/judge/player_status.h"

namespace {

using VC = VehicleController;

// These four constants exist for the side effect of their initialisers, which register the enum
// names during static initialisation. Nothing reads the bools, hence maybe_unused. A new
// enumerator needs its own entry here, because the list is written by hand.
[[maybe_unused]] const bool driveTrainRegistered = engine::RegisterEnum<VC::DriveTrain>(
    "DriveTrain", {{"FWD", VC::DriveTrain::FWD}, {"RWD", VC::DriveTrain::RWD},
                   {"AWD", VC::DriveTrain::AWD}, {"NOWD", VC::DriveTrain::NOWD}});
[[maybe_unused]] const bool tyreCompoundRegistered = engine::RegisterEnum<VC::TyreCompound>(
    "TyreCompound", {{"Economy", VC::TyreCompound::Economy}, {"Street", VC::TyreCompound::Street},
                     {"Sport", VC::TyreCompound::Sport}, {"Drag", VC::TyreCompound::Drag}});
[[maybe_unused]] const bool steeringTypeRegistered = engine::RegisterEnum<VC::SteeringType>(
    "SteeringType", {{"Buttons", VC::SteeringType::Buttons}, {"Slider", VC::SteeringType::Slider},
                     {"Tilt", VC::SteeringType::Tilt}});
[[maybe_unused]] const bool accelTypeRegistered = engine::RegisterEnum<VC::AccelType>(
    "AccelType", {{"Buttons", VC::AccelType::Buttons}, {"Slider", VC::AccelType::Slider}});

// Gives the judge the drive type as text. The spellings equal those registered above, and the two
// lists must be kept in step by hand.
const char* DriveTrainName(VC::DriveTrain d) {
    switch (d) {
        case VC::DriveTrain::FWD: return "FWD";
        case VC::DriveTrain::RWD: return "RWD";
        case VC::DriveTrain::AWD: return "AWD";
        case VC::DriveTrain::NOWD: return "NOWD";
    }
    // Reached only when the value lies outside the enumeration. The switch has no default, so a
    // compiler can warn when a new enumerator lacks a case.
    return "";
}

}  // namespace

// Prepares what does not depend on the body or the scene. Start uses fullsendmode from here for
// its smoke limits, so this must have run first.
void VehicleController::Awake() {
    m_PlayerStatus = GetComponent<PlayerStatus>();
    towPoint = GetComponentInChildren<TowPoint>();
    engine::Prefs& prefs = engine::Prefs::Current();
    // Only the exact text "False", which is also the fallback for a missing setting, gives the
    // multiplier 1; any other text gives 3.
    fullsendmode = prefs.GetString("EffectMoreSmoke", "False") == "False" ? 1 : 3;
    autocountersteer = prefs.GetString("CounterSteer", "True") == "False" ? 0 : 1;
    // Copies the four references in the order FL, FR, RL, RR. A wheel reference replaced after
    // this point is not seen by loops over the array until the array is filled again.
    wheels = {wheelCollider_FL, wheelCollider_FR, wheelCollider_RL, wheelCollider_RR};
    // With no authored keys the curve is left as it was. Otherwise each Vec4 becomes one keyframe,
    // with x as time, y as value, z as the in tangent and w as the out tangent.
    if (!rpmTorqueCurveKeys.empty()) {
        std::vector<engine::Keyframe> keys;
        keys.reserve(rpmTorqueCurveKeys.size());
        for (const engine::Vec4& k : rpmTorqueCurveKeys) keys.emplace_back(k.x, k.y, k.z, k.w);
        rpmTorqueCurve.SetKeys(std::move(keys));
    }
}

// Looks up the parts of the car, then fixes the values that hold for the whole run: smoke limits,
// control types, tyre fire chance and default side grip. Parts that are not found are tolerated
// here by the checks before each use.
void VehicleController::Start() {
    carRigidbody = GetComponent<engine::Rigidbody>();
    carCustomisation = GetComponent<CarCustomisation>();
    driver = GetComponentInChildren<AnimateDriver>();
    goWindowsFront = GetComponentInChildren<WindowsFront>();
    if (carRigidbody && cOM) carRigidbody->SetCenterOfMass(cOM->localPosition());
    // Replaces any loaded value so that the car starts in first; index 0 would be reverse.
    currentGear = 1;

    QualityLevel = engine::Platform::Current().quality().level();
    // The limit grows with quality and the smoke setting, and the cast drops the fraction. Level 5
    // with multiplier 1 gives 6 / 6 * 500 = 500 particles, level 2 with multiplier 3 gives 3 / 6 *
    // 500 * 3 = 750, and level 0 with multiplier 1 gives 83.
    const int smokeMax = static_cast<int>((QualityLevel + 1) / 6.0f * 500 * fullsendmode);
    for (const Ref<engine::ParticleSystem>& smoke : {wheelSmoke_FL, wheelSmoke_FR, wheelSmoke_RL, wheelSmoke_RR})
        if (smoke) smoke->maxParticles = smokeMax;

    engine::Prefs& prefs = engine::Prefs::Current();
    // A missing setting counts as Buttons. Text that matches none of the names changes nothing, so
    // steeringType then keeps the value loaded with the car. The throttle setting below follows
    // the same rule.
    const std::string steering = prefs.GetString("SteeringType", "Buttons");
    if (steering == "Buttons") steeringType = SteeringType::Buttons;
    else if (steering == "Slider") steeringType = SteeringType::Slider;
    else if (steering == "Tilt") steeringType = SteeringType::Tilt;
    const std::string accel = prefs.GetString("AccelType", "Buttons");
    if (accel == "Buttons") accelType = AccelType::Buttons;
    else if (accel == "Slider") accelType = AccelType::Slider;

    // Tyre fire is drawn once per start: only a draw of 1 copies the customisation's flag. With
    // any other draw, or without a customisation component, TyreFireEnabledForLevel keeps its
    // earlier value.
    if (engine::Random::Current().Range(1, 5) == 1 && carCustomisation)
        TyreFireEnabledForLevel = carCustomisation->TyreFireEnabled;

    // This only reports the value. TyreQuality itself is not corrected, so code that divides by it
    // has to handle an invalid number on its own.
    if (!driving::IsValidTyreQuality(TyreQuality)) {
        std::ostringstream message;
        message << "VehicleController of \"" << gameObject().name << "\": TyreQuality " << TyreQuality
                << " is not a positive number; the tyres wear as at " << driving::kDefaultTyreQuality;
        engine::Log::Warning(message.str());
    }

    // The left wheel stands for its whole axle, so both wheels of an axle are expected to start
    // with the same side grip. The values are read before the first physics step can change the
    // grip; without the wheel the default stays as loaded.
    if (wheelCollider_RL) WheelColliderSideForceRearDefault = wheelCollider_RL->sideGrip->forceCoefficient;
    if (wheelCollider_FL) WheelColliderSideForceFrontDefault = wheelCollider_FL->sideGrip->forceCoefficient;
    PrepareTyreSlap();  // before the scene name is taken: this first projection covers every decal
    CurrentSceneName = engine::SceneManager::GetActiveScene().name();
}

// The tyre fire and slap steps run even for a disabled car. The rest is either the full driving
// frame or the freeze, never both in one frame.
void VehicleController::Update() {
    // Once the level allows fire and the score has been hit, the flag is set to 1. Nothing here
    // sets it back, so clearing TyreFireScoreHit later does not put the fire out.
    if (TyreFireEnabledForLevel == 1 && TyreFireScoreHit == 1) TyreFireEnabled = 1;
    TyreSlapVisibility();
    if (CarEnabled) {
        ControlStep(engine::Time::deltaTime());
        EngineAudio(engine::Time::deltaTime());
        if (automaticTrans) AutomaticGearbox();
        // Runs after EngineAudio, which may have just lit the flames. Backfire puts
        // lastExplosionTime 0.2 s ahead, so flames lit in this frame are not stopped by this call.
        StopBackfireFlames();
    } else {
        FreezeControls();
    }
}

// Contact and compound come before the drivetrain, and the grip steps come last, after the drive
// and steering work of the same step. Keep this order when adding a step, since later calls work
// on fields that earlier ones have written.
void VehicleController::FixedUpdate() {
    const float dt = engine::Time::deltaTime();
    TyreContact(dt);
    SetTyreCompound();
    // Read once so that Drivetrain and the block below act on the same answer, even if CarEnabled
    // changes during the step.
    const bool carEnabled = CarEnabled;
    Drivetrain(dt, carEnabled);
    if (carEnabled) {
        SteerFrontWheels();
        ChassisDrag();
        BrakeLights();
        WriteJudge();
    }
    // These four also run for a disabled car, which still has a moving body and tyres on the
    // ground.
    YawAssist();
    FrontGrip();
    RearGrip();
    BrakeStandNudge();
}

// A car without a PlayerStatus counts as having a live engine.
bool VehicleController::EngineDead() const {
    const PlayerStatus* judge = m_PlayerStatus.Get();
    return judge && judge->engineDead;
}

// Tests the name stored by Start, so the answer does not follow a later change of the active
// scene.
bool VehicleController::IsFreeDrive() const { return driving::IsFreeDriveScene(CurrentSceneName); }

float VehicleController::CurrentSpeed() const {
    return carRigidbody ? carRigidbody->velocity().magnitude() : 0.0f;
}

// Below 1 m/s the car counts as standing. Above that, an angle strictly between -90 and 90 means
// forward: 45 gives 1, while 120 and exactly 90 give -1. The angle starts at 0, so a moving car
// reports 1 until SetVelocityAngle supplies another value.
int VehicleController::CarDirection() const {
    if (CurrentSpeed() < 1) return 0;
    return velocityAngle_ > -90 && velocityAngle_ < 90 ? 1 : -1;
}

// Steps through FWD, RWD, AWD and back to FWD. Only the field changes here, so the new layout
// takes effect where the driving code next reads it.
void VehicleController::ChangeDrivetrain() {
    switch (driveTrain) {
        case DriveTrain::FWD: driveTrain = DriveTrain::RWD; break;
        case DriveTrain::RWD: driveTrain = DriveTrain::AWD; break;
        case DriveTrain::AWD: driveTrain = DriveTrain::FWD; break;
        // No drive stays no drive: the next value would lie outside the enumeration.
        case DriveTrain::NOWD: break;
    }
}

// Hands the judge this step's values. FixedUpdate calls it after Drivetrain and only for an
// enabled car, so the judge keeps the last values while the car is disabled.
void VehicleController::WriteJudge() {
    PlayerStatus* judge = m_PlayerStatus.Get();
    // The component may be added after Awake, so the lookup is repeated each step until it
    // succeeds. The step that finds it writes nothing; the next one does.
    if (!judge) {
        m_PlayerStatus = GetComponent<PlayerStatus>();
        return;
    }
    // Share of the maximum engine speed, not clamped, so maxRPM must not be zero. At 5000 of 10000
    // rpm the load is 0.5, which gives a needle angle of 120 and a temperature factor of 0.25.
    const float load = engineRPM / maxRPM;
    judge->rpmAngle = load * 240;
    // The judge counts one lower than gearRatios: first gear is 0 there, second is 1, and reverse
    // is -1.
    judge->currentGear = currentGear - 1;
    judge->isReverse = isReverse;
    judge->currentVelocity = carVelocityZ;
    judge->driveTrain = DriveTrainName(driveTrain);
    judge->engineTempFactor = load * load;
}

ENGINE_REGISTER_COMPONENT(VehicleController) {
    // Each string is the name a field or method is known by outside the class, and it is separate
    // from the member's own name. Renaming a member therefore leaves the string alone, while
    // changing a string breaks whatever looks it up. Members not listed, such as wheels, aiDriven,
    // remoteCar and the trailer references, are unknown to reflection. The authored keys are
    // registered under the name "rpmTorqueCurve", while the curve built from them in Awake is not
    // registered.
    type.Field<&VC::AngleToCamera>("AngleToCamera")
        .Field<&VC::m_PlayerStatus>("m_PlayerStatus")
        .Field<&VC::CarEnabled>("CarEnabled")
        .Field<&VC::steeringType>("steeringType")
        .Field<&VC::accelType>("accelType")
        .Field<&VC::inputThrottle>("inputThrottle")
        .Field<&VC::directinputThrottle>("directinputThrottle")
        .Field<&VC::inputBrake>("inputBrake")
        .Field<&VC::inputHandbrake>("inputHandbrake")
        .Field<&VC::inputSteering>("inputSteering")
        .Field<&VC::inputClutch>("inputClutch")
        .Field<&VC::cOM>("cOM")
        .Field<&VC::CameraTarget>("CameraTarget")
        .Field<&VC::carRigidbody>("carRigidbody")
        .Field<&VC::engineTorque>("engineTorque")
        .Field<&VC::engineTorqueEXTRA>("engineTorqueEXTRA")
        .Field<&VC::brakesTorqueFront>("brakesTorqueFront")
        .Field<&VC::brakesTorqueRear>("brakesTorqueRear")
        .Field<&VC::carVelocityZ>("carVelocityZ")
        .Field<&VC::currentTorque>("currentTorque")
        .Field<&VC::frontBrakeTorque>("frontBrakeTorque")
        .Field<&VC::rearBrakeTorque>("rearBrakeTorque")
        .Field<&VC::wheelCollider_FL>("wheelCollider_FL")
        .Field<&VC::wheelCollider_FR>("wheelCollider_FR")
        .Field<&VC::wheelCollider_RL>("wheelCollider_RL")
        .Field<&VC::wheelCollider_RR>("wheelCollider_RR")
        .Field<&VC::wheelTrans_FL>("wheelTrans_FL")
        .Field<&VC::wheelTrans_FR>("wheelTrans_FR")
        .Field<&VC::wheelTrans_RL>("wheelTrans_RL")
        .Field<&VC::wheelTrans_RR>("wheelTrans_RR")
        .Field<&VC::wheelSmoke_FL>("wheelSmoke_FL")
        .Field<&VC::wheelSparks_FL>("wheelSparks_FL")
        .Field<&VC::wheelDebris_FL>("wheelDebris_FL")
        .Field<&VC::wheelSmoke_FR>("wheelSmoke_FR")
        .Field<&VC::wheelSparks_FR>("wheelSparks_FR")
        .Field<&VC::wheelDebris_FR>("wheelDebris_FR")
        .Field<&VC::wheelSmoke_RL>("wheelSmoke_RL")
        .Field<&VC::wheelSparks_RL>("wheelSparks_RL")
        .Field<&VC::wheelDebris_RL>("wheelDebris_RL")
        .Field<&VC::wheelFire_RL>("wheelFire_RL")
        .Field<&VC::wheelDirt_RL>("wheelDirt_RL")
        .Field<&VC::wheelSmoke_RR>("wheelSmoke_RR")
        .Field<&VC::wheelSparks_RR>("wheelSparks_RR")
        .Field<&VC::wheelDebris_RR>("wheelDebris_RR")
        .Field<&VC::wheelFire_RR>("wheelFire_RR")
        .Field<&VC::wheelDirt_RR>("wheelDirt_RR")
        .Field<&VC::CollisionParticles>("CollisionParticles")
        .Field<&VC::fullsendmode>("fullsendmode")
        .Field<&VC::autocountersteer>("autocountersteer")
        .Field<&VC::driveTrain>("driveTrain")
        .Field<&VC::powerRatio>("powerRatio")
        .Field<&VC::engineRPM>("engineRPM")
        .Field<&VC::wheelSpeed>("wheelSpeed")
        .Field<&VC::shiftDownRPM>("shiftDownRPM")
        .Field<&VC::shiftUpRPM>("shiftUpRPM")
        .Field<&VC::minRPM>("minRPM")
        .Field<&VC::maxRPM>("maxRPM")
        .Field<&VC::rpmTorqueCurveKeys>("rpmTorqueCurve")
        .Field<&VC::rpmCurveEvaluate>("rpmCurveEvaluate")
        .Field<&VC::lastWheelRPM>("lastWheelRPM")
        .Field<&VC::hitLimiter>("hitLimiter")
        .Field<&VC::automaticTrans>("automaticTrans")
        .Field<&VC::currentGear>("currentGear")
        .Field<&VC::currentRatio>("currentRatio")
        .Field<&VC::isReverse>("isReverse")
        .Field<&VC::gearRatios>("gearRatios")
        .Field<&VC::finalGearRatio>("finalGearRatio")
        .Field<&VC::changingGear>("changingGear")
        .Field<&VC::shiftTime>("shiftTime")
        .Field<&VC::autoShiftTime>("autoShiftTime")
        .Field<&VC::frontSlip_FL>("frontSlip_FL")
        .Field<&VC::frontSlip_FR>("frontSlip_FR")
        .Field<&VC::frontSlip_RL>("frontSlip_RL")
        .Field<&VC::frontSlip_RR>("frontSlip_RR")
        .Field<&VC::sideSlip_FL>("sideSlip_FL")
        .Field<&VC::sideSlip_FR>("sideSlip_FR")
        .Field<&VC::sideSlip_RL>("sideSlip_RL")
        .Field<&VC::sideSlip_RR>("sideSlip_RR")
        .Field<&VC::tyreCompound>("tyreCompound")
        .Field<&VC::WheelColliderSideForceBase>("WheelColliderSideForceBase")
        .Field<&VC::WheelColliderForwardForceBase>("WheelColliderForwardForceBase")
        .Field<&VC::redLeft>("redLeft")
        .Field<&VC::redRight>("redRight")
        .Field<&VC::whiteLeft>("whiteLeft")
        .Field<&VC::whiteRight>("whiteRight")
        .Field<&VC::maxSteeringAngle>("maxSteeringAngle")
        .Field<&VC::currentSteeringAngle>("currentSteeringAngle")
        .Field<&VC::steeringSlider>("steeringSlider")
        .Field<&VC::SteerLeft>("SteerLeft")
        .Field<&VC::SteerRight>("SteerRight")
        .Field<&VC::sliderValue>("sliderValue")
        .Field<&VC::doSteer>("doSteer")
        .Field<&VC::doSteerKeyboard>("doSteerKeyboard")
        .Field<&VC::steeringDirection>("steeringDirection")
        .Field<&VC::carStability>("carStability")
        .Field<&VC::AccelSlider>("AccelSlider")
        .Field<&VC::AccelButton>("AccelButton")
        .Field<&VC::engineSound>("engineSound")
        .Field<&VC::tireSound>("tireSound")
        .Field<&VC::tirePopSound>("tirePopSound")
        .Field<&VC::exhaustExplosion>("exhaustExplosion")
        .Field<&VC::exhaustExplosionSecond>("exhaustExplosionSecond")
        .Field<&VC::SuperchargerSound>("SuperchargerSound")
        .Field<&VC::TurboSound>("TurboSound")
        .Field<&VC::BOVSound>("BOVSound")
        .Field<&VC::HardCrash>("HardCrash")
        .Field<&VC::exhaustBurst1>("exhaustBurst1")
        .Field<&VC::exhaustBurst2>("exhaustBurst2")
        .Field<&VC::exhaustBurstEngine>("exhaustBurstEngine")
        .Field<&VC::disableInbuiltBackfire>("disableInbuiltBackfire")
        .Field<&VC::exhaustBurstCar>("exhaustBurstCar")
        .Field<&VC::startThrottle>("startThrottle")
        .Field<&VC::startBraking>("startBraking")
        .Field<&VC::startHandBraking>("startHandBraking")
        .Field<&VC::clutchPushed>("clutchPushed")
        .Field<&VC::lastExplosionTime>("lastExplosionTime")
        .Field<&VC::engineAnimated>("engineAnimated")
        .Field<&VC::engineFlaps>("engineFlaps")
        .Field<&VC::QualityLevel>("QualityLevel")
        .Field<&VC::TyreQuality>("TyreQuality")
        .Field<&VC::BOVPlayed>("BOVPlayed")
        .Field<&VC::HitCount>("HitCount")
        .Field<&VC::CloseCallCount>("CloseCallCount")
        .Field<&VC::HitCountStart>("HitCountStart")
        .Field<&VC::HitCOuntEnd>("HitCOuntEnd")
        .Field<&VC::CloseCallInProgress>("CloseCallInProgress")
        .Field<&VC::PadUseCounter>("PadUseCounter")
        .Field<&VC::TyreFireEnabled>("TyreFireEnabled")
        .Field<&VC::TyreFireScoreHit>("TyreFireScoreHit")
        .Field<&VC::TyreFireEnabledForLevel>("TyreFireEnabledForLevel")
        .Field<&VC::Offtrack>("Offtrack")
        .Field<&VC::SoundController>("SoundController")
        .Field<&VC::SoundEnabled>("SoundEnabled")
        .Field<&VC::WheelColliderSideForceFrontDefault>("WheelColliderSideForceFrontDefault")
        .Field<&VC::WheelColliderSideForceRearDefault>("WheelColliderSideForceRearDefault")
        .Field<&VC::TyreSlapLevel>("TyreSlapLevel")
        .Field<&VC::TyreSlapLeft>("TyreSlapLeft")
        .Field<&VC::TyreSlapRight>("TyreSlapRight")
        .Field<&VC::LockoutController>("LockoutController")
        .Field<&VC::goWindowsFront>("goWindowsFront")
        .Field<&VC::driver>("driver")
        .Field<&VC::CurrentSceneName>("CurrentSceneName")
        .Field<&VC::towPoint>("towPoint")
        .Field<&VC::carCustomisation>("carCustomisation")
        .Field<&VC::needHelp>("needHelp")
        .Method<&VC::StartAddingThrottle>("StartAddingThrottle")
        .Method<&VC::StopAddingThrottle>("StopAddingThrottle")
        .Method<&VC::StartBraking>("StartBraking")
        .Method<&VC::StopBraking>("StopBraking")
        .Method<&VC::StartHandBraking>("StartHandBraking")
        .Method<&VC::StopHandBraking>("StopHandBraking")
        .Method<&VC::StartClutch>("StartClutch")
        .Method<&VC::StopClutch>("StopClutch")
        .Method<&VC::ChangeDrivetrain>("ChangeDrivetrain")
        .Method<&VC::ShiftUp>("ShiftUp")
        .Method<&VC::ShiftDown>("ShiftDown")
        .Method<&VC::ToggleDriver>("ToggleDriver")
        .Method<&VC::TyreSlapVisibility>("TyreSlapVisibility")
        .Method<&VC::PrepareTyreSlap>("PrepareTyreSlap");
}
