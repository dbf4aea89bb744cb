// Engine, gearbox, drivetrain, brakes and the chassis forces of the physics step.

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "game/car/driving/driving_rules.h"
#include "game/car/driving/vehicle_controller.h"


namespace {

// Float bounds, so that whole-number literals read as the formulas are written.
inline float Clamp(float value, float min, float max) { return engine::Mathf::Clamp(value, min, max); }

float GearRatio(const std::vector<float>& ratios, int gear) {
    return gear >= 0 && gear < static_cast<int>(ratios.size()) ? ratios[static_cast<std::size_t>(gear)] : 0.0f;
}

}  // namespace

void VehicleController::Drivetrain(float dt, bool carEnabled) {
    engine::WheelPhysics* fl = wheelCollider_FL.Get();
    engine::WheelPhysics* fr = wheelCollider_FR.Get();
    engine::WheelPhysics* rl = wheelCollider_RL.Get();
    engine::WheelPhysics* rr = wheelCollider_RR.Get();
    if (!fl || !fr || !rl || !rr) return;
    const bool dead = EngineDead();
    const float gearRatio = GearRatio(gearRatios, currentGear);

    float w = 0;
    switch (driveTrain) {
        case DriveTrain::FWD: w = (fl->rpm() + fr->rpm()) / 2; break;
        case DriveTrain::RWD:
            lastWheelRPM += ((rl->rpm() + rr->rpm()) / 2 - lastWheelRPM) * engine::Mathf::Clamp01(dt);
            w = lastWheelRPM;
            break;
        case DriveTrain::AWD: w = (fl->rpm() + fr->rpm() + rl->rpm() + rr->rpm()) / 4; break;
        case DriveTrain::NOWD: break;
    }

    driving::EngineTargetInput target;
    target.engineDead = dead;
    target.currentGear = currentGear;
    target.isReverse = isReverse;
    target.inputClutch = inputClutch;
    target.inputThrottle = inputThrottle;
    target.drivenWheelRpm = w;
    target.finalGearRatio = finalGearRatio;
    target.gearRatio = gearRatio;
    target.reverseRatio = GearRatio(gearRatios, 0);
    target.minRPM = minRPM;
    target.maxRPM = maxRPM;
    engineRPM = driving::StepEngineRpm(engineRPM, driving::TargetEngineRpm(target), dt, minRPM, maxRPM);
    rpmCurveEvaluate = rpmTorqueCurve.Evaluate(engineRPM / maxRPM);

    if (!isReverse && !dead && engineTorque != 0) {
        currentTorque = inputClutch * inputThrottle * rpmCurveEvaluate *
                        Clamp(engineTorque + engineTorqueEXTRA, 600, 99999) * gearRatio * finalGearRatio * 0.7f;
    } else if (engineTorque == 0 || dead) {
        currentTorque = 0;
    }

    if (engineRPM > maxRPM - 400) hitLimiter = true;
    else if (engineRPM < maxRPM - 1000) hitLimiter = false;

    switch (driveTrain) {
        case DriveTrain::FWD:
            fl->motorTorque = fr->motorTorque = currentTorque * 0.5f;
            rl->motorTorque = rr->motorTorque = 0;
            break;
        case DriveTrain::RWD: {
            // The undriven front wheel measures the road speed: past the gear's top
            // speed the drive cuts out, as it does for a rear wheel far over it.
            const float gearTop = maxRPM / gearRatio / finalGearRatio;
            const float a = fl->rpm() > gearTop / 0.8f ? 0.0f : 1.0f;
            const float bL = rl->rpm() > gearTop + 1500 ? 0.0f : 1.0f;
            const float bR = rr->rpm() > gearTop + 1500 ? 0.0f : 1.0f;
            fl->motorTorque = fr->motorTorque = 0;
            rl->motorTorque = a * bL * currentTorque * 0.5f;
            rr->motorTorque = a * bR * currentTorque * 0.5f;
            break;
        }
        case DriveTrain::AWD:
            fl->motorTorque = fr->motorTorque = currentTorque * (1 - powerRatio) * 0.5f;
            rl->motorTorque = rr->motorTorque = currentTorque * powerRatio * 0.5f;
            break;
        case DriveTrain::NOWD:
            fl->motorTorque = fr->motorTorque = rl->motorTorque = rr->motorTorque = 0;
            break;
    }

    SetDriveLimits();

    frontBrakeTorque = brakesTorqueFront * inputBrake;
    rearBrakeTorque = brakesTorqueRear * inputHandbrake * 100;
    fl->brakeTorque = fr->brakeTorque = frontBrakeTorque * 0.5f + 10;
    rl->brakeTorque = rr->brakeTorque = rearBrakeTorque * 0.5f + 10;

    if (engine::Rigidbody* body = carRigidbody.Get())
        carVelocityZ = engine::Vec3::Dot(body->velocity(), body->rotation() * engine::Vec3::forward);
    // With the clutch held (the countdown holds it) no gear engages: the brake
    // pedal alone must not put the car into reverse and drive it off the pad.
    // Nor does the throttle cut of a gear change, which the player did not ask
    // for: shifting up in a brake stand would drop the car into reverse.
    if (std::fabs(carVelocityZ) < 0.1f && inputBrake > 0.1f && inputThrottle < 0.1f && carEnabled &&
        inputClutch != 0 && !changingGear && throttleRequested_ < 0.1f) {
        if (!isReverse) ++reverseEntries_;
        isReverse = true;
        currentGear = 0;
    }
    if (isReverse) {
        if (inputThrottle > 0.1f) {
            isReverse = false;
            currentGear = 1;
        } else if (!dead) {
            // Reversing is driven by the brake pedal through the front wheels, whatever the drive train.
            frontBrakeTorque = 0;
            fl->brakeTorque = fr->brakeTorque = rl->brakeTorque = rr->brakeTorque = 10;
            fl->motorTorque = fr->motorTorque = inputClutch != 0 ? inputBrake * -500 : 0;
            rl->motorTorque = rr->motorTorque = 0;
            fl->motorRpmLimit = fr->motorRpmLimit = EngineLimitedWheelRpm(GearRatio(gearRatios, 0));
        }
    }

    CancelTorques();

    wheelSpeed = driving::GaugeSpeed(rl->rpm(), rl->tireRadius, engineRPM, finalGearRatio,
                                     GearRatio(gearRatios, currentGear));
}

float VehicleController::EngineLimitedWheelRpm(float ratio) const {
    return driving::EngineLimitedWheelRpm(minRPM, maxRPM, finalGearRatio, ratio);
}

void VehicleController::SetDriveLimits() {
    // The engine turns the driven wheels through the gear and can turn them no
    // faster than its rev limit allows; a spinning tyre is held there.
    const float limit = EngineLimitedWheelRpm(GearRatio(gearRatios, currentGear));
    for (const Ref<engine::WheelPhysics>& ref : wheels)
        if (engine::WheelPhysics* wheel = ref.Get()) wheel->motorRpmLimit = limit;
}

void VehicleController::CancelTorques() {
    engine::WheelPhysics* fl = wheelCollider_FL.Get();
    engine::WheelPhysics* fr = wheelCollider_FR.Get();
    engine::WheelPhysics* rl = wheelCollider_RL.Get();
    engine::WheelPhysics* rr = wheelCollider_RR.Get();
    if (!fl || !fr || !rl || !rr) return;
    if (std::fabs(inputBrake) < 0.1f) fl->brakeTorque = fr->brakeTorque = 50;
    if (std::fabs(inputHandbrake) < 0.1f) {
        rl->brakeTorque = rr->brakeTorque = 50;
        if (std::fabs(inputThrottle) < 0.01f && !isReverse) rl->brakeTorque = rr->brakeTorque = 250;  // engine braking
    }
    if ((std::fabs(inputThrottle) < 0.01f && !isReverse) || EngineDead())
        fl->motorTorque = fr->motorTorque = rl->motorTorque = rr->motorTorque = 0;
}

void VehicleController::ShiftUp() {
    if (isReverse) return;   // reverse is left by the throttle, not by the gear lever
    if (currentGear < static_cast<int>(gearRatios.size()) - 1) {
        shiftTime = engine::Time::time();
        StartCoroutine(ChangingGear(currentGear + 1));
    }
}

void VehicleController::ShiftDown() {
    if (currentGear >= 2) {
        shiftTime = engine::Time::time();
        StartCoroutine(ChangingGear(currentGear - 1));
    }
}

engine::Routine VehicleController::ChangingGear(int targetGear) {
    const int startGear = currentGear;
    const int reverseEntriesAtStart = reverseEntries_;
    changingGear = true;
    co_await engine::WaitForSeconds(targetGear < startGear ? 0.1f : 0.25f);
    changingGear = false;
    // Reverse engaged meanwhile owns the gear; a late forward gear would drive
    // the car forwards while it is marked as reversing.
    if (isReverse || reverseEntries_ != reverseEntriesAtStart) co_return;
    if (targetGear < static_cast<int>(gearRatios.size())) currentGear = targetGear;
}

void VehicleController::AutomaticGearbox() {
    const float now = engine::Time::time();
    const int topGear = static_cast<int>(gearRatios.size()) - 1;
    if (now > shiftTime + 1 && engineRPM > shiftUpRPM && currentGear < topGear) ShiftUp();
    else if (now > shiftTime + 1 && engineRPM < shiftDownRPM && currentGear > 1) ShiftDown();
}

void VehicleController::ChassisDrag() {
    engine::Rigidbody* body = carRigidbody.Get();
    if (!body) return;
    const float s = body->velocity().magnitude();
    body->drag = driving::LinearDrag(s, engineTorque + engineTorqueEXTRA);
    body->angularDrag = driving::AngularDrag(s, carStability, IsFreeDrive());
}

void VehicleController::YawAssist() {
    engine::Rigidbody* body = carRigidbody.Get();
    engine::WheelPhysics* rl = wheelCollider_RL.Get();
    engine::WheelPhysics* rr = wheelCollider_RR.Get();
    if (!body || !rl || !rr) return;
    const float s = body->velocity().magnitude();
    const float yawRate = body->angularVelocity().y;
    if (s > 0.1f && currentGear >= 1 && inputHandbrake == 0 && !EngineDead() && yawRate > -3 && yawRate < 3 &&
        !clutchPushed && rl->isGrounded() && rr->isGrounded()) {
        const float k = tyreCompound == TyreCompound::Economy || tyreCompound == TyreCompound::Drag ? 0.8f : 1.0f;
        const engine::Vec3 up = body->rotation() * engine::Vec3::up;
        // The world up vector is applied in the body's frame; on level ground both agree.
        body->AddRelativeTorque(up * (inputSteering * inputThrottle * 30000 * k * 0.4f *
                                      Clamp(currentTorque / 10000, 0.2f, 1)));
    }
}

void VehicleController::BrakeStandNudge() {
    engine::Rigidbody* body = carRigidbody.Get();
    engine::WheelPhysics* rr = wheelCollider_RR.Get();
    if (!body || !rr) return;
    const float s = body->velocity().magnitude();
    if (s > 0.1f && s < 5 && currentGear >= 1 && inputHandbrake == 0 && !EngineDead() && inputBrake > 0.1f &&
        !clutchPushed && inputSteering > -0.4f && inputSteering < 0.4f) {
        const engine::Vec3 right = body->rotation() * engine::Vec3::right;
        const float push = Clamp(engineTorque * 3 * inputThrottle, 0, 600) * (body->mass / 1500);
        body->AddForceAtPosition(right * push, rr->transform().position());
    }
}
