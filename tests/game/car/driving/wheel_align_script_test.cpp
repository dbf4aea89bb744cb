// Wheel models on the engine's wheel collider: on the ground under the wheel
// or hanging at full travel, steered with it, rolled by its spin, and slip
// marks dropped while the tyre slides.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/car/driving/wheel_align_script.h"

namespace {

// A 400 kg cart on four wheel colliders, each with a wheel model beside it.
struct Cart {
    // `engine` heads the members, so it is constructed before this body creates the first object.
    // On the ground the wheels start at 0.4 m, within reach of a 0.3 m radius plus 0.2 m of
    // suspension.
    explicit Cart(bool onGround) : engine(Settings()) {
        engine::GameObject::Create("Ground")->AddComponent<engine::PlaneCollider>();
        cart = engine::GameObject::Create("Cart");
        cart->transform().SetPosition({0, onGround ? 0.4f : 5.0f, 0});
        body = cart->AddComponent<engine::Rigidbody>();
        body->mass = 400;
        body->canSleep = false;
        // Kinematic, the hanging cart stays at 5 m for the whole run; free to fall, it would drop
        // several metres in the 1 s simulated.
        body->isKinematic = !onGround;
        auto* box = cart->AddComponent<engine::BoxCollider>();
        box->center = {0, 0.3f, 0};
        box->size = {1.2f, 0.2f, 2};
        for (engine::Vec3 at : {engine::Vec3{-0.7f, 0, 1}, engine::Vec3{0.7f, 0, 1}, engine::Vec3{-0.7f, 0, -1},
                                engine::Vec3{0.7f, 0, -1}}) {
            auto* go = engine::GameObject::Create("Wheel");
            go->transform().SetParent(&cart->transform(), false);
            go->transform().SetLocalPosition(at);
            auto* w = go->AddComponent<engine::WheelCollider>();
            w->radius = 0.3f;
            w->suspensionDistance = 0.2f;
            wheels.push_back(w);
            auto* model = engine::GameObject::Create("WheelModel");
            // The model hangs from the cart, not from the wheel, and gets no position here, so the
            // x and z the test finds are the script's doing.
            model->transform().SetParent(&cart->transform(), false);
            models.push_back(model->AddComponent<WheelAlignScript>());
            models.back()->CorrespondingCollider = w;
        }
    }
    static engine::EngineSettings Settings() {
        engine::EngineSettings s;
        s.fixedFrameTime = 0.02f;
        return s;
    }
    engine::Engine engine;
    engine::GameObject* cart;
    engine::Rigidbody* body;
    std::vector<engine::WheelCollider*> wheels;
    std::vector<WheelAlignScript*> models;
};

TEST(WheelAlignScript, SitsOnTheGroundOrHangsAtFullTravelAndSteersWithTheWheel) {
    for (bool onGround : {true, false}) {
        Cart c(onGround);
        c.wheels[0]->steerAngle = 25;
        c.engine.RunFor(1);
        for (std::size_t i = 0; i < c.wheels.size(); ++i) {
            const engine::Transform& wheel = c.wheels[i]->transform();
            const engine::Vec3 at = c.models[i]->transform().position();
            // The ground plane lies at y 0, so a resting wheel's centre is one radius up, 0.3. In
            // the air the model hangs the full 0.2 m under the collider: 5 - 0.2 = 4.8.
            const float expectY = onGround ? 0.3f : wheel.position().y - 0.2f;
            EXPECT_NEAR(at.y, expectY, 0.01f) << (onGround ? "on the ground, " : "in the air, ") << i;
            EXPECT_NEAR(at.x, wheel.position().x, 0.01f) << i;
            EXPECT_NEAR(at.z, wheel.position().z, 0.01f) << i;
        }
        // Measured against the cart, so a turn of the cart itself does not count as steering.
        const engine::Quat relative =
            engine::Quat::Inverse(c.cart->transform().rotation()) * c.models[0]->transform().rotation();
        const engine::Vec3 ahead = relative * engine::Vec3::right;   // the axle does not roll
        // A turn of 25 degrees about y takes right to (cos 25, 0, -sin 25), hence the minus sign
        // on z.
        EXPECT_NEAR(std::atan2(-ahead.z, ahead.x) * 180 / 3.14159265f, 25, 0.5f) << "steered with the wheel";
    }
}

TEST(WheelAlignScript, RollsAsFarAsTheCartTravelsAndMarksOnlyASlide) {
    Cart c(true);
    auto* mark = engine::GameObject::Create("SlipMark");
    mark->tag = "SlipMark";
    mark->transform().SetPosition({0, -50, 0});     // copies keep the template's active state
    for (WheelAlignScript* m : c.models) m->SlipTemplate = mark;
    c.engine.RunFor(1);
    // The rear pair drives; the rotation below is read from a front wheel, which has no motor
    // torque and is turned by the road.
    c.wheels[2]->motorTorque = c.wheels[3]->motorTorque = 150;
    const float startZ = c.cart->transform().position().z;
    float rolled = 0, last = c.models[0]->RotationValue;
    for (int frame = 0; frame < 100; ++frame) {
        c.engine.RunFrame();
        const float now = c.models[0]->RotationValue;
        // RotationValue wraps at 360, so the step is taken the short way round: from 350 to 10,
        // remainder(-340, 360) gives 20. This holds while the wheel turns less than half a turn
        // per frame.
        rolled += std::remainder(now - last, 360.0f);
        last = now;
        ASSERT_GE(now, 0.0f);
        ASSERT_LT(now, 360.0f);
    }
    const float travelled = c.cart->transform().position().z - startZ;
    ASSERT_GT(travelled, 1);
    // Distance over radius is the angle in radians: 3 m on a 0.3 m wheel is 10 rad, or about 573
    // degrees.
    EXPECT_NEAR(rolled, travelled / 0.3f * 180 / 3.14159265f, 0.15f * rolled) << "rolling, not skidding";
    // The template carries the tag too, so a count of 1 means no copies.
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("SlipMark").size(), 1u) << "straight driving leaves no marks";

    c.body->SetVelocity({20, 0, 0});                 // thrown straight sideways: a slip angle past 1.5 rad
    c.engine.RunFrames(3);
    EXPECT_GT(engine::GameObject::FindGameObjectsWithTag("SlipMark").size(), 1u) << "a slide drops marks";
}

}  // namespace
