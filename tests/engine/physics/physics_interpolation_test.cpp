// Interpolated bodies: drawn between their last two step poses, while game
// code in Update always reads the stepped pose.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Notes the height its object has in Update and in LateUpdate.
class HeightProbe final : public Behaviour {
public:
    void Update() override { inUpdate.push_back(transform().position().y); }
    void LateUpdate() override { inLateUpdate.push_back(transform().position().y); }
    std::vector<float> inUpdate, inLateUpdate;
};

struct Drop {
    explicit Drop(bool interpolate) {
        body = GameObject::Create("Ball")->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->interpolate = interpolate;
        probe = body->gameObject().AddComponent<HeightProbe>();
        engine.RunFrame(0);
        body->SetVelocity({0, -6, 0});   // 6 m/s down: 0.12 m a step
    }
    Engine engine;
    Rigidbody* body = nullptr;
    HeightProbe* probe = nullptr;
};

TEST(RigidbodyInterpolation, DrawnEveryFrameBetweenStepsUpdateSeesTheStep) {
    Drop drop(true), plain(false);
    for (int i = 0; i < 30; ++i) {
        drop.engine.RunFrame(1.0f / 60.0f);
        plain.engine.RunFrame(1.0f / 60.0f);
    }
    // The plain body stands still in frames without a step; the interpolated
    // one never does, once it has two steps to show between.
    auto stills = [](const std::vector<float>& heights) {
        int n = 0;
        for (std::size_t i = 4; i < heights.size(); ++i) n += heights[i] == heights[i - 1];
        return n;
    };
    EXPECT_GT(stills(plain.probe->inLateUpdate), 3);
    EXPECT_EQ(stills(drop.probe->inLateUpdate), 0);
    // Update reads the stepped pose: the same heights with or without.
    EXPECT_EQ(drop.probe->inUpdate, plain.probe->inUpdate);
    // And the drawn pose trails the stepped one by at most a step.
    for (std::size_t i = 1; i < drop.probe->inLateUpdate.size(); ++i) {
        EXPECT_GE(drop.probe->inLateUpdate[i], plain.probe->inLateUpdate[i] - 1e-4f) << i;
        EXPECT_LE(drop.probe->inLateUpdate[i], plain.probe->inLateUpdate[i] + 0.12f + 1e-4f) << i;
    }
}

TEST(RigidbodyInterpolation, AMoveByGameCodeIsATeleportNotASlide) {
    Drop drop(true);
    drop.engine.RunFrames(10);
    drop.body->transform().SetPosition({0, 50, 0});   // between frames, after the pose was shown
    drop.engine.RunFrame(1.0f / 60.0f);
    EXPECT_GT(drop.body->transform().position().y, 49);
    EXPECT_GT(drop.body->position().y, 49) << "the body went along";
}

}  // namespace
}  // namespace engine
