// The engine's sound and visible life: engine note, induction whine, blow-off
// valve, backfires with their flames, tyre squeal, engine rocking, intake flap
// and brake lights.

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/wheel_physics.h"
#include "engine/random/random.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/engine_effects.h"

namespace {

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Does not limit t, so callers clamp it first; a t above 1 would overshoot the target.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Accepts null, so callers can pass an empty reference's pointer. Stop comes first so that a
// system still playing is started afresh.
void Restart(engine::ParticleSystem* system) {
    if (!system) return;
    system->Stop();
    system->Play();
}

}  // namespace

void VehicleController::EngineAudio(float dt) {
    const float now = engine::Time::time();
    // Engine speed as a rough 0 to 1 level. With limits of 1000 and 10000 rpm, idle gives 1000 /
    // 12500 = 0.08 and full speed gives 0.8.
    const float n = (engineRPM - minRPM + 1000) / (minRPM + maxRPM + 1500);
    // Share of the remaining distance covered this frame: 0.1 at 0.02 s. The clamp makes frames of
    // 0.2 s or longer land on the target without overshooting.
    const float k = Clamp01(dt * 5);

    engine::EngineSoundPlayer* note = SoundController.Get();
    if (EngineDead()) {
        if (note) note->engineCurrentRPM = 0;
        if (TurboSound) TurboSound->volume = 0;
        if (SuperchargerSound) SuperchargerSound->volume = 0;
    } else if (note) {
        note->engineCurrentRPM = engineRPM;
        note->throttle = inputThrottle;
        engine::Camera* view = engine::Camera::main();
        if (engine::Camera::current() && view) {
            AngleToCamera = engine::Vec3::Dot(transform().forward(), view->transform().forward());
            // A camera looking the same way as the car gives a dot of 1 and the lower limit 0.1;
            // one looking back at the car gives -1 and the upper limit 0.7.
            note->dopplerAmount = std::clamp(1 - AngleToCamera, 0.1f, 0.7f);
        }
    }

    if (engine::AudioSource* turbo = TurboSound.Get()) {
        // The whine builds only at exactly full throttle. At part throttle the volume is held, and
        // at zero it is cut at once.
        if (engineRPM > 2500 && inputThrottle == 1) turbo->volume = Lerp(turbo->volume, 0.3f * Clamp01(n), k);
        else if (inputThrottle == 0) turbo->volume = 0;
    }

    if (engine::AudioSource* blower = SuperchargerSound.Get()) {
        blower->volume = Lerp(blower->volume, Clamp01(n), k);
        const float pitchTarget = 0.2f + 1.8f * Clamp01((engineRPM - minRPM / 1.5f) / (minRPM + maxRPM));
        blower->pitch = Lerp(blower->pitch, pitchTarget, k);
        // Off the throttle the volume steps towards its target again and is then halved, every
        // frame. With a level of 0.8 and k of 0.1 it settles near 0.13.
        if (inputThrottle == 0) blower->volume = Lerp(blower->volume, Clamp01(n), k) * 0.5f;
    }

    if (engine::AudioSource* bov = BOVSound.Get()) {
        // BOVPlayed allows one blow-off per lift of the throttle. It is re-armed only at full
        // throttle above 4000 rpm, so a blip to 0.9 stops the sound without arming the next.
        if (engineRPM > 4000 && BOVPlayed == 0 && inputThrottle == 0) {
            bov->loop = false;
            bov->volume = 1;
            bov->pitch = 1;
            bov->Play();
            BOVPlayed = 1;
        }
        if (inputThrottle > 0.7f) bov->Stop();
        if (engineRPM > 4000 && BOVPlayed == 1 && inputThrottle == 1) BOVPlayed = 0;
    }

    if (engine::Transform* block = engineAnimated.Get()) {
        // Without the engine source there is no pitch to rock by.
        const float p = engineSound ? engineSound->pitch : 0.0f;
        block->SetLocalEulerAngles({0, 0, std::sin(now * p * 200) * 0.33f * p});
    }

    if (FlapRotateSimple* flap = engineFlaps.Get()) {
        const float target = std::trunc(inputThrottle * 80);
        // Angle is a whole number, so each step is truncated. At full throttle and 0.02 s the flap
        // goes from 0 to 24, which is 0.3 of 80.
        flap->Angle = static_cast<int>(Lerp(static_cast<float>(flap->Angle), target, Clamp01(dt * 15)));
    }

    // The wait is drawn anew each frame above 8000 rpm: never under 3 s past lastExplosionTime,
    // and rarely as long as 7.
    if (engineRPM > 8000 && now > lastExplosionTime + engine::Random::Current().Range(3.0f, 7.0f)) Backfire(now);

    if (engine::AudioSource* squeal = tireSound.Get()) {
        if (isReverse) {
            squeal->volume = 0;
        } else {
            const float w = driveTrain == DriveTrain::AWD ? 0.25f : 0.5f;
            const float slips = std::abs(sideSlip_FL) / 5 + std::abs(frontSlip_FL) / 5 + std::abs(sideSlip_FR) / 5 +
                                std::abs(frontSlip_FR) / 5 + std::abs(sideSlip_RL) / 5 + std::abs(frontSlip_RL) / 5 +
                                std::abs(sideSlip_RR) / 5 + std::abs(frontSlip_RR) / 5;
            // With all eight slips at 0.5 the sum is 0.8, so the volume is 0.408, or 0.204 with
            // AWD.
            squeal->volume = w * 1.02f * slips;
        }
        const bool locked = std::any_of(wheels.begin(), wheels.end(), [](const Ref<engine::WheelPhysics>& wheel) {
            return wheel && wheel->brakeTorque > 10000;
        });
        // A locked wheel overrides the slip volume, and the reverse silence too, with forward
        // speed: 5 m/s gives 0.5, and rolling backwards gives 0.
        if (locked) squeal->volume = Clamp01(carVelocityZ / 10);
    }
}

void VehicleController::Backfire(float now) {
    if (exhaustExplosion) exhaustExplosion->Play();
    lastExplosionTime = now;
    PlayBackfireFlames();

    // Every backfire is a double bang; the flames of the first are lit again with it.
    if (exhaustExplosionSecond) exhaustExplosionSecond->PlayDelayed(engine::Random::Current().Range(0.1f, 0.5f));
    PlayBackfireFlames();
    // Set ahead of the clock so that StopBackfireFlames, which waits a further 0.05 s, lets the
    // flames burn for at least 0.25 s.
    lastExplosionTime = now + 0.2f;
}

void VehicleController::PlayBackfireFlames() {
    if (!disableInbuiltBackfire && exhaustBurst1 && exhaustBurst2) {
        Restart(exhaustBurst1.Get());
        Restart(exhaustBurst2.Get());
    }
    for (const Ref<engine::ParticleSystem>& flame : exhaustBurstEngine) Restart(flame.Get());
    for (const Ref<engine::ParticleSystem>& flame : exhaustBurstCar) Restart(flame.Get());
}

void VehicleController::StopBackfireFlames() {
    const float now = engine::Time::time();
    if (now <= lastExplosionTime + 0.05f) return;
    // The first burst speaks for the pair, and the check avoids calling Stop again each frame once
    // they are out.
    if (exhaustBurst1 && exhaustBurst2 && exhaustBurst1->isPlaying()) {
        exhaustBurst1->Stop();
        exhaustBurst2->Stop();
    }
    for (std::vector<Ref<engine::ParticleSystem>>* flames : {&exhaustBurstEngine, &exhaustBurstCar}) {
        // A destroyed first entry must not leave the rest burning: the first live one decides.
        const auto first = std::find_if(flames->begin(), flames->end(),
                                        [](const Ref<engine::ParticleSystem>& flame) { return bool(flame); });
        if (first == flames->end() || !(*first)->isPlaying()) continue;
        for (const Ref<engine::ParticleSystem>& flame : *flames)
            if (flame) flame->Stop();
    }
}

void VehicleController::BrakeLights() {
    if (!carCustomisation) return;
    const std::shared_ptr<engine::Material> lights = carCustomisation->LightsMaterial();
    if (!lights) return;
    lights->SetFloat("_EmissiveBrakes", inputBrake);
    // Written on every call, so a value set elsewhere on this material lasts only until the next
    // physics step of an enabled car.
    lights->SetFloat("_Emissive", 0);
}
