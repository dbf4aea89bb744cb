#pragma once
// Scripted manoeuvres of an authored car on the test pad, sampled every physics
// step: the scenarios of the driving tests and of the telemetry tool
// (bench/game/car/driving/car_telemetry.cpp), so that what the tool prints is
// what the tests check.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/car/effects/skidmarks.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {

enum class Manoeuvre {
    BrakeStand,       // front brakes held, full throttle, in first
    BrakeStandHigh,   // a brake stand spun up in first and held in the gear whose limit is nearest 4000 wheel rpm
    MovingBurnout,    // full throttle in first from a 5 m/s roll with the front brakes half on
    Launch,           // full throttle from rest with the automatic box, then braking to a stop from 100 km/h
    TopSpeed,         // full throttle with the automatic box for 60 s
    SteadyCurve,      // 20 m/s, then a 2 degree steer with a part throttle (up to 30 %) that holds the speed
    FreeDriveTap,     // 20 m/s on the free-drive pad, 6.5 degrees of steer for a second with 30 % throttle, let go
    Donut,            // full throttle with full lock from rest
};

inline constexpr std::array<std::string_view, 8> kManoeuvreNames = {
    "brake-stand", "brake-stand-high", "moving-burnout", "launch", "top-speed", "steady-curve", "free-drive-tap",
    "donut"};

// One physics step of the car.
struct Sample {
    float time = 0;                       // s since the manoeuvre began
    float speed = 0;                      // m/s, the body's
    float forwardSpeed = 0;               // m/s along the car
    float engineRpm = 0;
    int gear = 0;
    bool reverse = false;
    std::array<float, 4> wheelRpm{}, frontSlip{}, sideSlip{}, health{};
    float rearSmoke = 0;                  // particles per second, both rear wheels
    int skidSections = 0;                 // sections ever laid in the scene
    float yawRate = 0;                    // rad/s about the world vertical
    float heading = 0;                    // degrees
    float driftAngle = 0;                 // degrees between the car's heading and its velocity
    float throttle = 0, steering = 0;
    int spins = 0;                        // the judge's count
    float wheelLimitRpm = 0;              // the driven wheels' engine limit this step
};

struct ManoeuvreRun {
    std::string car;
    Manoeuvre manoeuvre = Manoeuvre::BrakeStand;
    std::vector<Sample> samples;
    // Launch figures; negative when not reached.
    float zeroTo100 = -1;                 // s
    float gripRegainedSpeed = -1;         // km/h at which the driven tyres first held (slip below 0.25)
    int gripRegainedGear = -1;
    float braking100To0 = -1;             // m
    float topSpeed = 0;                   // km/h
};

inline int DriveOfWheel(const VehicleController& car, int wheel) {
    switch (car.driveTrain) {
        case VehicleController::DriveTrain::FWD: return wheel < 2;
        case VehicleController::DriveTrain::RWD: return wheel >= 2;
        case VehicleController::DriveTrain::AWD: return 1;
        default: return 0;
    }
}

// The largest |forward slip| of the driven wheels.
inline float DrivenSlip(const VehicleController& car, const Sample& s) {
    float most = 0;
    for (int w = 0; w < 4; ++w)
        if (DriveOfWheel(car, w)) most = std::max(most, std::fabs(s.frontSlip[static_cast<std::size_t>(w)]));
    return most;
}

class ManoeuvreDriver {
public:
    ManoeuvreDriver(std::string carName, Manoeuvre m) : manoeuvre_(m) {
        if (m == Manoeuvre::FreeDriveTap || carName.empty()) fixture_ = std::make_unique<DriveFixture>();
        else fixture_ = std::make_unique<AuthoredCar>(carName);
        run_.car = carName.empty() ? "ZZTestDrive" : carName;
        run_.manoeuvre = m;
        if (!carName.empty() && m == Manoeuvre::FreeDriveTap) Replace(carName);
        skidmarks_ = engine::FindObjectOfType<Skidmarks>();
    }

    DriveFixture& fixture() { return *fixture_; }
    VehicleController& car() { return *fixture_->car; }

    // Runs the manoeuvre for `seconds` after a 1 s settle.
    const ManoeuvreRun& Run(float seconds) {
        DriveFixture& f = *fixture_;
        f.Run(1);
        switch (manoeuvre_) {
            case Manoeuvre::BrakeStand: BrakeStand(seconds, false); break;
            case Manoeuvre::BrakeStandHigh: BrakeStand(seconds, true); break;
            case Manoeuvre::MovingBurnout: MovingBurnout(seconds); break;
            case Manoeuvre::Launch: Launch(seconds); break;
            case Manoeuvre::TopSpeed: TopSpeed(seconds); break;
            case Manoeuvre::SteadyCurve: Curve(seconds, 2.0f, 0.3f, false); break;
            case Manoeuvre::FreeDriveTap: Curve(seconds, 6.5f, 0.3f, true); break;
            case Manoeuvre::Donut: Donut(seconds); break;
        }
        return run_;
    }

    const ManoeuvreRun& result() const { return run_; }

private:
    using Key = engine::Key;

    // The free-drive pad with an authored car in place of its own.
    void Replace(const std::string& carName) {
        engine::Object::Destroy(&fixture_->car->gameObject());
        fixture_->Frames(1);
        engine::GameObject* source = engine::Resources::Load("Cars/" + carName);
        if (!source) throw std::runtime_error("no template Cars/" + carName);
        engine::GameObject* root = engine::Instantiate(source);
        root->transform().SetPosition({0, 0.3f, 0});
        root->SetActive(true);
        auto* assembler = root->GetComponent<CarCustomisation>();
        assembler->StartManual();
        assembler->ApplyCustomisations({});
        fixture_->car = root->GetComponent<VehicleController>();
        fixture_->judge = root->GetComponent<PlayerStatus>();
        fixture_->body = root->GetComponent<engine::Rigidbody>();
        fixture_->car->CarEnabled = true;
    }

    void Step() {
        // The pad is 600 m long: a car near its end is carried back, speed and all.
        engine::Rigidbody* body = fixture_->body;
        if (std::fabs(body->position().z) > 240 && manoeuvre_ != Manoeuvre::SteadyCurve &&
            manoeuvre_ != Manoeuvre::FreeDriveTap) {
            const engine::Vec3 p = body->position();
            body->SetPositionAndRotation({p.x, p.y, p.z > 0 ? p.z - 440 : p.z + 440}, body->rotation());
            hasLast_ = false;
        }
        fixture_->Frames(1);
        run_.samples.push_back(Read());
        t_ += 0.02f;
    }

    Sample Read() const {
        const DriveFixture& f = *fixture_;
        const VehicleController& c = *f.car;
        Sample s;
        s.time = t_;
        s.speed = f.body->velocity().magnitude();
        const engine::Vec3 forward = f.body->rotation() * engine::Vec3::forward;
        s.forwardSpeed = engine::Vec3::Dot(f.body->velocity(), forward);
        s.engineRpm = c.engineRPM;
        s.gear = c.currentGear;
        s.reverse = c.isReverse;
        const std::array<float, 4> fs = {c.frontSlip_FL, c.frontSlip_FR, c.frontSlip_RL, c.frontSlip_RR};
        const std::array<float, 4> ss = {c.sideSlip_FL, c.sideSlip_FR, c.sideSlip_RL, c.sideSlip_RR};
        const std::array<float, 4> h = {f.judge->tireHealth_FL, f.judge->tireHealth_FR, f.judge->tireHealth_RL,
                                        f.judge->tireHealth_RR};
        for (std::size_t w = 0; w < 4; ++w) {
            s.wheelRpm[w] = c.wheels[w]->rpm();
            s.frontSlip[w] = fs[w];
            s.sideSlip[w] = ss[w];
            s.health[w] = h[w];
        }
        s.wheelLimitRpm = c.wheels[2]->motorRpmLimit;
        s.rearSmoke = (c.wheelSmoke_RL ? c.wheelSmoke_RL->rateOverTime : 0) +
                      (c.wheelSmoke_RR ? c.wheelSmoke_RR->rateOverTime : 0);
        s.skidSections = skidmarks_ ? skidmarks_->numMarks : 0;
        s.yawRate = f.body->angularVelocity().y;
        s.heading = f.body->transform().eulerAngles().y;
        const engine::Vec3 v = f.body->velocity();
        if (s.speed > 1) {
            const float cross = forward.z * v.x - forward.x * v.z;
            s.driftAngle = std::atan2(cross, engine::Vec3::Dot(forward, v)) * 57.2958f;
        }
        s.throttle = c.inputThrottle;
        s.steering = c.inputSteering;
        s.spins = f.judge->Spins;
        return s;
    }

    void BrakeStand(float seconds, bool high) {
        DriveFixture& f = *fixture_;
        f.input.Hold(Key::S);
        f.input.Hold(Key::W);
        int steps = static_cast<int>(std::lround(seconds / 0.02f));
        int target = 1;
        if (high) {
            // The gear whose engine limit is nearest 4000 wheel rpm.
            float best = 1e9f;
            for (int g = 1; g < static_cast<int>(car().gearRatios.size()); ++g) {
                const float limit = driving::EngineLimitedWheelRpm(car().minRPM, car().maxRPM,
                                                                   car().finalGearRatio, car().gearRatios[g]);
                if (std::fabs(limit - 4000) < best) best = std::fabs(limit - 4000), target = g;
            }
        }
        for (int i = 0; i < steps; ++i) {
            // Up one gear a second on the spinning wheels, by the lever.
            const bool shift = high && i % 50 == 49 && car().currentGear < target;
            if (shift) f.input.Hold(Key::UpArrow);
            Step();
            if (shift) f.input.Release(Key::UpArrow);
        }
        f.input.Release(Key::W);
        f.input.Release(Key::S);
    }

    void MovingBurnout(float seconds) {
        DriveFixture& f = *fixture_;
        Roll(5);
        f.input.Hold(Key::W);
        car().startBraking = false;
        int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) {
            // The front brakes dragged at a quarter pedal: the car creeps while the rear spins.
            car().inputBrake = 0.25f;
            Step();
        }
        f.input.Release(Key::W);
    }

    void Launch(float seconds) {
        DriveFixture& f = *fixture_;
        car().automaticTrans = true;
        f.input.Hold(Key::W);
        int steps = static_cast<int>(std::lround(seconds / 0.02f));
        bool braking = false;
        float brakeStart = 0;
        for (int i = 0; i < steps; ++i) {
            Step();
            const Sample& s = run_.samples.back();
            const float kmh = s.speed * 3.6f;
            run_.topSpeed = std::max(run_.topSpeed, kmh);
            if (run_.gripRegainedSpeed < 0 && kmh > 5 && DrivenSlip(car(), s) < 0.25f) {
                run_.gripRegainedSpeed = kmh;
                run_.gripRegainedGear = s.gear;
            }
            if (!braking && kmh >= 100) {
                if (run_.zeroTo100 < 0) run_.zeroTo100 = s.time;
                braking = true;
                f.input.Release(Key::W);
                f.input.Hold(Key::S);
                brakeStart = Distance();
            }
            if (braking && s.speed < 0.1f) {
                run_.braking100To0 = Distance() - brakeStart;
                f.input.Release(Key::S);
                break;
            }
        }
        f.input.Release(Key::W);
        f.input.Release(Key::S);
    }

    void TopSpeed(float seconds) {
        DriveFixture& f = *fixture_;
        car().automaticTrans = true;
        f.input.Hold(Key::W);
        int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) {
            Step();
            const Sample& s = run_.samples.back();
            run_.topSpeed = std::max(run_.topSpeed, s.speed * 3.6f);
            if (run_.zeroTo100 < 0 && s.speed * 3.6f >= 100) run_.zeroTo100 = s.time;
        }
        f.input.Release(Key::W);
    }

    // Speed held by the on-screen throttle slider, then a steer held (or
    // tapped with the key) while the throttle stays at `throttle`.
    void Curve(float seconds, float steerDegrees, float throttle, bool tap) {
        Roll(20);
        VehicleController& c = car();
        const float lock = driving::SteeringLock(c.maxSteeringAngle, fixture_->Speed());
        const float target = steerDegrees / lock;
        int steps = static_cast<int>(std::lround(seconds / 0.02f));
        // The key moves the steering at 4 per second: a tap long enough for the angle.
        const int tapSteps = std::max(1, static_cast<int>(std::ceil(target / (4 * 0.02f))));
        for (int i = 0; i < steps; ++i) {
            // The tap keeps its fixed throttle; the curve a part throttle that holds the speed.
            c.directinputThrottle =
                tap ? throttle : std::clamp((20 - fixture_->Speed()) * 0.5f + throttle * 0.5f, 0.0f, throttle);
            if (tap) {
                // The key until the angle is reached, then the angle held for a
                // second, then let go to the counter-steer.
                if (i == 0) fixture_->input.Hold(Key::D);
                if (i == tapSteps) fixture_->input.Release(Key::D);
                c.doSteer = i >= tapSteps && i < tapSteps + 50;
                c.sliderValue = c.doSteer ? target : 0;
            } else {
                c.doSteer = true;
                c.sliderValue = target;
            }
            Step();
        }
        c.doSteer = false;
        c.sliderValue = 0;
        c.directinputThrottle = 0;
    }

    void Donut(float seconds) {
        DriveFixture& f = *fixture_;
        f.input.Hold(Key::W);
        f.input.Hold(Key::D);
        int steps = static_cast<int>(std::lround(seconds / 0.02f));
        for (int i = 0; i < steps; ++i) Step();
        f.input.Release(Key::W);
        f.input.Release(Key::D);
    }

    // Brings the car to `speed` m/s straight ahead on the throttle slider, the
    // gear chosen by the automatic box; the samples start after it.
    void Roll(float speed) {
        DriveFixture& f = *fixture_;
        VehicleController& c = car();
        const bool automatic = c.automaticTrans;
        c.automaticTrans = true;
        for (int i = 0; i < 50 * 30 && f.Speed() < speed; ++i) {
            c.directinputThrottle = 1;
            f.Frames(1);
        }
        // Settle at the speed for a second with a proportional throttle.
        for (int i = 0; i < 50; ++i) {
            c.directinputThrottle = std::clamp((speed - f.Speed()) * 0.5f + 0.2f, 0.0f, 1.0f);
            f.Frames(1);
        }
        c.directinputThrottle = 0;
        c.automaticTrans = automatic;
    }

    float Distance() {
        const engine::Vec3 p = fixture_->Position();
        if (!hasLast_) last_ = p, hasLast_ = true;
        if ((p - last_).magnitude() > 100) last_ = p;   // carried back
        travelled_ += (p - last_).magnitude();
        last_ = p;
        return travelled_;
    }

    Manoeuvre manoeuvre_;
    std::unique_ptr<DriveFixture> fixture_;
    Skidmarks* skidmarks_ = nullptr;
    ManoeuvreRun run_;
    float t_ = 0;
    engine::Vec3 last_;
    bool hasLast_ = false;
    float travelled_ = 0;
};

// A table of one row per simulated second (the step at each whole second).
inline void PrintTable(const ManoeuvreRun& run, std::FILE* out) {
    std::fprintf(out, "%s, %s\n", run.car.c_str(), std::string(kManoeuvreNames[static_cast<std::size_t>(run.manoeuvre)]).c_str());
    std::fprintf(out,
                 "    t  km/h  eng rpm gear  wheel rpm FL/FR/RL/RR        limit  fwd slip FL/FR/RL/RR    "
                 "side slip FL/FR/RL/RR   health RL/RR  smoke  skids  drift  spins\n");
    for (std::size_t i = 0; i < run.samples.size(); ++i) {
        const Sample& s = run.samples[i];
        if ((i + 1) % 50 != 0 && i + 1 != run.samples.size()) continue;
        std::fprintf(out,
                     "%5.1f %5.1f %8.0f %3d%s %6.0f %6.0f %6.0f %6.0f %6.0f  %5.2f %5.2f %5.2f %5.2f  %5.2f %5.2f "
                     "%5.2f %5.2f  %6.1f %6.1f %6.1f %6d %6.1f %5d\n",
                     s.time + 0.02f, s.speed * 3.6f, s.engineRpm, s.gear, s.reverse ? "R" : " ", s.wheelRpm[0],
                     s.wheelRpm[1], s.wheelRpm[2], s.wheelRpm[3], s.wheelLimitRpm, s.frontSlip[0], s.frontSlip[1],
                     s.frontSlip[2], s.frontSlip[3], s.sideSlip[0], s.sideSlip[1], s.sideSlip[2], s.sideSlip[3],
                     s.health[2], s.health[3], s.rearSmoke, s.skidSections, s.driftAngle, s.spins);
    }
    if (run.manoeuvre != Manoeuvre::Launch && run.manoeuvre != Manoeuvre::TopSpeed) return;
    // A figure the run was too short to reach says so rather than printing its -1.
    const auto figure = [](float value, const char* format) {
        if (value < 0) return std::string("not reached");
        char text[32];
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
    };
    const std::string grip = run.gripRegainedSpeed < 0 ? std::string("not regained")
                                                       : figure(run.gripRegainedSpeed, "at %.0f km/h") +
                                                             " in gear " + std::to_string(run.gripRegainedGear);
    std::fprintf(out, "0-100 km/h %s, grip regained %s, 100-0 km/h %s, top %.0f km/h\n",
                 figure(run.zeroTo100, "%.2f s").c_str(), grip.c_str(), figure(run.braking100To0, "%.1f m").c_str(),
                 run.topSpeed);
}

}  // namespace drive_test
