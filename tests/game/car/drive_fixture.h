/*
 * Sets up a car for driving tests and gives them its controller, status and body along with
 * helpers to step time and read the motion. The constructor connects the input, loads the scene
 * and then looks up the car's components. AuthoredCar swaps in another car and repoints the same
 * three pointers, so the helpers work for either.
 */
#pragma once
// The drivable test pad: the "ZZTestDrive" scene of the game's content, stepped
// at 50 frames a second (one physics step per frame) with scripted input.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/particle_system.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"

namespace drive_test {

inline engine::EngineSettings Settings() {
    engine::EngineSettings s;
    s.fixedFrameTime = 0.02f;
    return s;
}

struct DriveFixture {
    // The settings come from a function so that the frame time is already in place when the engine
    // member is constructed.
    explicit DriveFixture(const std::string& scene = "ZZTestDrive") : engine(Settings()) {
        engine::Input::Current().SetSource(&input);
        engine::SceneManager::LoadScene(scene);
        engine::GameObject* go = engine::GameObject::Find("Car");
        // A constructor cannot use the fatal test assertions, so a broken scene is reported by
        // throwing.
        if (!go) throw std::runtime_error("no car in " + scene);
        car = go->GetComponent<VehicleController>();
        judge = go->GetComponent<PlayerStatus>();
        body = go->GetComponent<engine::Rigidbody>();
        if (!car || !judge || !body) throw std::runtime_error("the car lacks its driving model, judge or body");
    }

    void Run(float seconds) { engine.RunFor(seconds); }
    void Frames(int n) { engine.RunFrames(n); }
    engine::WheelPhysics& Wheel(int i) const { return *car->wheels[static_cast<std::size_t>(i)].Get(); }
    float Speed() const { return body->velocity().magnitude(); }
    engine::Vec3 Position() const { return body->position(); }

    engine::Engine engine;
    engine::ScriptedInput input;
    VehicleController* car = nullptr;
    PlayerStatus* judge = nullptr;
    engine::Rigidbody* body = nullptr;
};

// An authored car from the catalogue, assembled with its stock parts on the pad
// in place of the pad's own car.
struct AuthoredCar : DriveFixture {
    explicit AuthoredCar(const std::string& carName) {
        // The base's pointers refer to the destroyed car from here until they are reassigned
        // below, so nothing in between may use them.
        engine::Object::Destroy(&car->gameObject());
        Frames(1);
        engine::GameObject* source = engine::Resources::Load("Cars/" + carName);
        if (!source) throw std::runtime_error("no template Cars/" + carName);
        engine::GameObject* root = engine::Instantiate(source);
        root->transform().SetPosition({0, 0.3f, 0});
        root->SetActive(true);
        auto* assembler = root->GetComponent<CarCustomisation>();
        // Assembly runs before the components are looked up, and the car is enabled only once it
        // is complete.
        assembler->StartManual();
        assembler->ApplyCustomisations({});
        car = root->GetComponent<VehicleController>();
        judge = root->GetComponent<PlayerStatus>();
        body = root->GetComponent<engine::Rigidbody>();
        car->CarEnabled = true;
    }
};

// Unscoped, so the names convert to the int index that Wheel takes, from FL = 0 to RR = 3.
enum { FL, FR, RL, RR };

// Distance on the ground plane from `p` to the closed polyline through `loop`.
inline float DistanceToLoop(engine::Vec3 p, const std::vector<engine::Vec3>& loop) {
    float best = 1e9f;
    p.y = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        // The modulo joins the last point back to the first.
        engine::Vec3 a = loop[i], b = loop[(i + 1) % loop.size()];
        a.y = b.y = 0;
        const engine::Vec3 ab = b - a;
        const float len = ab.sqrMagnitude();
        // Projects p onto the segment and clamps to its ends. For p = (3, 0, 5) and a segment from
        // the origin to (0, 0, 10), t is 50 / 100 = 0.5 and the distance 3. Two equal points have
        // no direction, so t = 0 measures to the point itself.
        const float t = len > 0 ? std::clamp(engine::Vec3::Dot(p - a, ab) / len, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, engine::Vec3::Distance(p, a + ab * t));
    }
    return best;
}

}  // namespace drive_test
