#include "engine/core/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

TEST(SceneLoad, AwakeAndEnableInHierarchyOrderThenStartBeforeUpdate) {
    CoreFixture f;
    SceneManager::LoadScene("Lifecycle");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
    // A2 is inactive (no Awake yet); B is disabled (Awake, no OnEnable).
    EXPECT_EQ(Journal(), (Lines{"A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable", "B.Awake"}));
    Journal().clear();
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.Start", "A1.Start", "A.FixedUpdate", "A1.FixedUpdate", "A.Update", "A1.Update",
                                "A.LateUpdate", "A1.LateUpdate"}));
}

TEST(SceneLoad, MissingSceneKeepsTheCurrentOneAndLogsAnError) {
    CoreFixture f;
    SceneManager::LoadScene("Lifecycle");
    LogCapture log;
    SceneManager::LoadScene("NoSuchScene");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
    EXPECT_NE(GameObject::Find("A"), nullptr);
}

}  // namespace
}  // namespace engine::test
