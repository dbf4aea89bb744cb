// Tyre contact, slip, wear, the wheel particles and the grip switching.

#include <array>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/particle_system.h"
#include "game/car/driving/driving_rules.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"

using VC = VehicleController;

namespace {

// Float bounds, so that whole-number literals read as the formulas are written.
inline float Clamp(float value, float min, float max) { return engine::Mathf::Clamp(value, min, max); }

// These tables share one index with the wheels list and the effects table: front left, front
// right, rear left, rear right. Reordering one alone would credit slip, wear or smoke to the wrong
// wheel.
constexpr std::array<float VC::*, 4> kFrontSlip = {&VC::frontSlip_FL, &VC::frontSlip_FR, &VC::frontSlip_RL,
                                                   &VC::frontSlip_RR};
constexpr std::array<float VC::*, 4> kSideSlip = {&VC::sideSlip_FL, &VC::sideSlip_FR, &VC::sideSlip_RL,
                                                  &VC::sideSlip_RR};
constexpr std::array<float PlayerStatus::*, 4> kHealth = {&PlayerStatus::tireHealth_FL, &PlayerStatus::tireHealth_FR,
                                                          &PlayerStatus::tireHealth_RL, &PlayerStatus::tireHealth_RR};

void SetRate(const engine::Ref<engine::ParticleSystem>& system, float rate) {
    if (engine::ParticleSystem* p = system.Get()) p->rateOverTime = rate;
}

}  // namespace

// The slips are stored first because both the wear and the particles below read them from the
// members, not from the wheels.
void VehicleController::TyreContact(float dt) {
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        engine::WheelPhysics* wheel = wheels[i].Get();
        if (!wheel) continue;
        // Airborne, the hit keeps the last contact's slips, and the tyre wears by them.
        engine::WheelPhysicsHit hit;
        wheel->GetGroundHit(hit);
        this->*kFrontSlip[i] = driving::RoundSlip(hit.forwardSlip);
        this->*kSideSlip[i] = driving::RoundSlip(hit.sidewaysSlip);
    }
    if (PlayerStatus* judge = m_PlayerStatus.Get()) {
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            const engine::WheelPhysics* wheel = wheels[i].Get();
            if (!wheel) continue;
            // Health is only lowered here, with no floor; WheelParticles treats a tyre at 5 or
            // less as destroyed.
            judge->*kHealth[i] -= driving::TyreWear(dt, this->*kSideSlip[i], this->*kFrontSlip[i], wheel->rpm(),
                                                    TyreQuality);
        }
    }
    // Torque scales the smoke's life between a fifth and the full amount, on top of a base of 5.
    // Torque 1500, quality 2 and fullsendmode 1 give 0.5 * 16 * 1 + 5 = 13, while quality 0 leaves
    // 5 whatever the torque.
    const float lifetime = Clamp(engineTorque / 3000, 0.2f, 1) * (QualityLevel * 8) * fullsendmode + 5;
    if (wheelSmoke_RL) wheelSmoke_RL->startLifetime = lifetime;
    if (wheelSmoke_RR) wheelSmoke_RR->startLifetime = lifetime;
    WheelParticles();
}

// Sets the emission for each wheel from its health, slip and drive. A branch has to write zero to
// switch an effect off, since a rate stays in the particle system until it is overwritten.
void VehicleController::WheelParticles() {
    const PlayerStatus* judge = m_PlayerStatus.Get();
    // Quality 0 gives a sixth of the full factor and quality 5 gives 1.
    const float q = (QualityLevel + 1) / 6.0f;
    struct WheelEffects {
        const Ref<engine::ParticleSystem>* smoke;
        const Ref<engine::ParticleSystem>* sparks;
        const Ref<engine::ParticleSystem>* debris;
        const Ref<engine::ParticleSystem>* fire;
    };
    // Front wheels have no debris or fire, so those pointers are null. The front branch below must
    // leave the loop body before the rear code dereferences them.
    const std::array<WheelEffects, 4> effects = {{
        {&wheelSmoke_FL, &wheelSparks_FL, nullptr, nullptr},
        {&wheelSmoke_FR, &wheelSparks_FR, nullptr, nullptr},
        {&wheelSmoke_RL, &wheelSparks_RL, &wheelDebris_RL, &wheelFire_RL},
        {&wheelSmoke_RR, &wheelSparks_RR, &wheelDebris_RR, &wheelFire_RR},
    }};
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const engine::WheelPhysics* wheel = wheels[i].Get();
        if (!wheel) continue;
        const bool front = i < 2;
        const WheelEffects& fx = effects[i];
        const bool grounded = wheel->isGrounded();
        const float frontSlip = this->*kFrontSlip[i];
        const float sideSlip = this->*kSideSlip[i];
        // Wheel speed times gear as a share of the rev limit: 1500 rpm in gear 2 with maxRPM 6000
        // gives 0.5. Reverse is gear 0, so it always gives 0.
        const float spin = wheel->rpm() * currentGear / maxRPM;
        // Without a judge there is no health to read, and no tyre counts as destroyed.
        const bool destroyed = judge && judge->*kHealth[i] <= 5;
        const float sparks = driving::SparksRate(grounded, spin);
        if (front) {
            if (destroyed) {
                SetRate(*fx.smoke, 0);
                SetRate(*fx.sparks, sparks);
                continue;
            }
            // An undriven front wheel gets no smoke, however much it slides.
            const bool driven = driveTrain == DriveTrain::FWD || driveTrain == DriveTrain::AWD;
            SetRate(*fx.smoke, driven ? driving::FrontSmokeRate(grounded, inputThrottle, sideSlip, frontSlip, spin, q) : 0);
            SetRate(*fx.sparks, 0);
            continue;
        }
        if (destroyed) {
            SetRate(*fx.fire, 0);
            SetRate(*fx.smoke, 0);
            SetRate(*fx.sparks, sparks);
            // Started only when idle, so repeated calls do not restart a running effect.
            if (engine::ParticleSystem* debris = fx.debris->Get(); debris && !debris->isPlaying()) debris->Play();
        } else if ((driveTrain == DriveTrain::RWD || driveTrain == DriveTrain::AWD) && Offtrack == 0) {
            // Fire takes the place of smoke and needs both the setting and torque above 1500. Its
            // particle speed follows the throttle.
            if (TyreFireEnabled == 1 && engineTorque > 1500) {
                SetRate(*fx.smoke, 0);
                SetRate(*fx.fire, 20);
                if (engine::ParticleSystem* fire = fx.fire->Get()) fire->speedModifier = inputThrottle;
            } else {
                SetRate(*fx.smoke, driving::RearSmokeRate(grounded, inputThrottle, frontSlip, q));
                // Puff size follows the revs, times a factor held between 1 and 3: fullsendmode up
                // to 2 gives 1, and 4 or more gives 3. At 3000 of 6000 rpm with fullsendmode 3 the
                // size is 0.5 * 2 = 1.
                if (engine::ParticleSystem* smoke = fx.smoke->Get())
                    smoke->startSize = Clamp(engineRPM / maxRPM, 0, 1) * Clamp(fullsendmode - 1, 1, 3);
                SetRate(*fx.sparks, 0);
                SetRate(*fx.fire, 0);
            }
        } else {
            // Reached by undriven rear wheels and by any intact rear wheel off the track, where
            // the dirt below takes over.
            SetRate(*fx.smoke, 0);
            SetRate(*fx.sparks, 0);
            SetRate(*fx.fire, 0);
        }
    }
    if (wheelDirt_RL && wheelDirt_RR) {
        // The right rear wheel's slip decides for both sides, and both systems must exist for
        // either to be set.
        const float dirt = Offtrack == 1 && std::fabs(frontSlip_RR) > 0.5f ? 100.0f : 0.0f;
        wheelDirt_RL->rateOverTime = dirt;
        wheelDirt_RR->rateOverTime = dirt;
    }
}

// An unknown compound leaves the previous base values. New ones reach the rear tyres when RearGrip
// next writes them.
void VehicleController::SetTyreCompound() {
    if (auto grip = driving::CompoundGripOf(static_cast<int>(tyreCompound))) {
        WheelColliderSideForceBase = grip->side;
        WheelColliderForwardForceBase = grip->forward;
    }
}

void VehicleController::FrontGrip() {
    engine::Rigidbody* body = carRigidbody.Get();
    engine::WheelPhysics* fl = wheelCollider_FL.Get();
    engine::WheelPhysics* fr = wheelCollider_FR.Get();
    if (!body || !fl || !fr) return;
    const float yawRate = body->angularVelocity().y;
    // The throttle must be exactly 0, which the rounding in ControlStep makes reachable. Spinning
    // at a yaw rate of 3 or more does not count as straight.
    const bool coastingStraight = body->velocity().magnitude() > 1 && currentGear >= 1 && inputThrottle == 0 &&
                                  yawRate > -3 && yawRate < 3;
    const float side = coastingStraight ? 1.8f : WheelColliderSideForceFrontDefault;
    fl->sideGrip->forceCoefficient = side;
    fr->sideGrip->forceCoefficient = side;
}

void VehicleController::RearGrip() {
    engine::Rigidbody* body = carRigidbody.Get();
    engine::WheelPhysics* rl = wheelCollider_RL.Get();
    engine::WheelPhysics* rr = wheelCollider_RR.Get();
    if (!body || !rl || !rr) return;
    // In free drive the rear holds the road off the throttle, in reverse, or above speed 35 with
    // the steering exactly centred. At speed 40 and full throttle, the slightest steering returns
    // the tyres to their compound's grip.
    const bool holdRoad = IsFreeDrive() && (inputThrottle <= 0.1f || currentGear < 1 ||
                                            (body->velocity().magnitude() > 35 && inputSteering == 0));
    if (holdRoad) {
        // Only the side grip changes here; the forward grip keeps whatever was last written.
        rl->sideGrip->forceCoefficient = rr->sideGrip->forceCoefficient = 1.8f;
        return;
    }
    // Both values are written again on each such call, which also ends an earlier hold.
    rl->sideGrip->forceCoefficient = rr->sideGrip->forceCoefficient = WheelColliderSideForceBase;
    rl->forwardGrip->forceCoefficient = rr->forwardGrip->forceCoefficient = WheelColliderForwardForceBase;
}
