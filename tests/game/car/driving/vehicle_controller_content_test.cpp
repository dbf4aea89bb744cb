/*
 * Loads the ContentCar scene from the test content directory and checks that the values authored
 * there arrive in the fields of the car's VehicleController. The engine is built first, then the
 * scene is loaded, then the car is looked up by name; null assertions stop the test before a
 * missing object or component is used. Besides plain values it covers two components that refer to
 * each other, and a list entry that must be the same particle system as a single field.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/particle_system.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"

namespace {

engine::EngineSettings ContentSettings() {
    engine::EngineSettings s;
    s.contentDirectory = GAME_SOURCE_DIR "/tests/game/car/content";
    return s;
}

TEST(VehicleControllerContent, AuthoredFieldsLoadByName) {
    engine::Engine engine(ContentSettings());
    engine::SceneManager::LoadScene("ContentCar");
    engine::GameObject* car = engine::GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    auto* vc = car->GetComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->driveTrain, VehicleController::DriveTrain::RWD);
    EXPECT_EQ(vc->tyreCompound, VehicleController::TyreCompound::Drag);
    EXPECT_EQ(vc->steeringType, VehicleController::SteeringType::Tilt);
    // The size is asserted before indexing, so a shorter list ends the test here.
    ASSERT_EQ(vc->gearRatios.size(), 5u);
    EXPECT_FLOAT_EQ(vc->gearRatios[0], -3.2f);
    // The authored keys become the torque curve when the component wakes.
    EXPECT_FLOAT_EQ(vc->rpmTorqueCurve.Evaluate(0), 0.4f);
    EXPECT_FLOAT_EQ(vc->rpmTorqueCurve.Evaluate(1), 1.0f);
    EXPECT_EQ(vc->m_PlayerStatus.Get(), car->GetComponent<PlayerStatus>());
    EXPECT_EQ(car->GetComponent<PlayerStatus>()->CarController.Get(), vc);
    EXPECT_NE(vc->wheelSmoke_RL.Get(), nullptr);
    ASSERT_EQ(vc->exhaustBurstCar.size(), 1u);
    EXPECT_EQ(vc->exhaustBurstCar[0].Get(), vc->wheelSmoke_RL.Get());
}

}  // namespace
