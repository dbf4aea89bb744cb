#include "engine/core/behaviour.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

TEST(Lifecycle, DeactivationAndDestroyInTheMiddleOfAFrame) {
    CoreFixture f;
    SceneManager::LoadScene("MidFrame");
    Ref<GameObject> victim = GameObject::Find("Victim");
    GameObject* sleeper = GameObject::Find("Sleeper");
    ASSERT_TRUE(victim);
    Journal().clear();

    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"K.Start", "V.Start", "S.Start", "K.FixedUpdate", "V.FixedUpdate", "S.FixedUpdate",
                                "K.Update", "S.OnDisable",  // deactivation is immediate
                                "V.Update",                 // destruction waits for the end of the frame
                                "K.LateUpdate", "V.LateUpdate", "V.OnDisable", "V.OnDestroy"}));
    EXPECT_FALSE(victim) << "a destroyed object's Ref reads empty";

    Journal().clear();
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"K.FixedUpdate", "K.Update", "K.LateUpdate"}));

    Journal().clear();
    sleeper->SetActive(true);  // no second Awake or Start
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"S.OnEnable", "K.FixedUpdate", "S.FixedUpdate", "K.Update", "S.Update",
                                "K.LateUpdate", "S.LateUpdate"}));
}

TEST(Lifecycle, AddComponentOnAnInactiveObjectWaitsForActivation) {
    CoreFixture f;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child");
    child->transform().SetParent(&parent->transform());
    parent->SetActive(false);
    auto* rec = child->AddComponent<CallbackRecorder>();
    rec->label = "C";
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(rec->isActiveAndEnabled());
    parent->SetActive(true);
    EXPECT_EQ(Journal(), (Lines{"C.Awake", "C.OnEnable"}));
    EXPECT_TRUE(rec->isActiveAndEnabled());
}

TEST(Lifecycle, DisablingCallsOnDisableAndStopsUpdates) {
    CoreFixture f;
    auto* rec = GameObject::Create("X")->AddComponent<CallbackRecorder>();
    rec->label = "X";
    f.engine.RunFrame(0.02f);
    Journal().clear();
    rec->SetEnabled(false);
    f.engine.RunFrame(0.02f);
    rec->SetEnabled(true);
    EXPECT_EQ(Journal(), (Lines{"X.OnDisable", "X.OnEnable"}));
}

TEST(Lifecycle, DestroyImmediateRunsCallbacksInsideTheCall) {
    CoreFixture f;
    GameObject* go = GameObject::Create("X");
    go->AddComponent<CallbackRecorder>()->label = "X";
    Ref<GameObject> ref = go;
    Journal().clear();
    Object::DestroyImmediate(go);
    EXPECT_EQ(Journal(), (Lines{"X.OnDisable", "X.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("X"), nullptr);
}

TEST(Lifecycle, DestroyingAComponentLeavesTheObject) {
    CoreFixture f;
    GameObject* go = GameObject::Create("X");
    auto* rec = go->AddComponent<CallbackRecorder>();
    Ref<CallbackRecorder> ref = rec;
    Object::Destroy(rec);
    EXPECT_TRUE(ref);
    f.engine.RunFrame(0.02f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<CallbackRecorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("X"), go);
}

TEST(Lifecycle, DelayedDestroyWaitsForScaledTime) {
    CoreFixture f;
    Ref<GameObject> go = GameObject::Create("X");
    Object::Destroy(go.Get(), 0.1f);
    f.engine.RunFrames(4);  // 0.08 s
    EXPECT_TRUE(go);
    f.engine.RunFrames(2);
    EXPECT_FALSE(go);
}

struct Thrower : Behaviour {
    int updates = 0;
    void Update() override {
        ++updates;
        throw std::runtime_error("boom");
    }
};

TEST(Lifecycle, ACallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
    CoreFixture f;
    auto* thrower = GameObject::Create("T")->AddComponent<Thrower>();
    GameObject::Create("R")->AddComponent<CallbackRecorder>()->label = "R";
    LogCapture log;
    f.engine.RunFrames(2);
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "R.LateUpdate"), Journal().end());
}

TEST(Lifecycle, EngineShutdownDestroysEverything) {
    Journal().clear();
    {
        Engine engine(CoreFixture::Settings());
        GameObject::Create("X")->AddComponent<CallbackRecorder>()->label = "X";
        Journal().clear();
    }
    EXPECT_EQ(Journal(), (Lines{"X.OnDisable", "X.OnDestroy"}));
}

}  // namespace
}  // namespace engine::test
