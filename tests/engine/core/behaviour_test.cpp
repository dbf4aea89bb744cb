/*
 * Runs frames of a real engine and compares the exact order of behaviour callbacks with what the
 * lifecycle rules demand. CallbackRecorder and the Labelled types append "label.callback" lines to
 * the shared Journal, which a test clears once its setup is done so that the lines left come from
 * the step under test. Most checks then compare the whole journal, so an extra, missing or
 * reordered callback fails them. A few tests look at Refs or the captured log instead, where the
 * lifetime of an object or an error matters more than order.
 */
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
    // Victim is held through a Ref because it is destroyed during the frame and the check
    // afterwards must not touch a dead pointer. Sleeper is only deactivated, so a raw pointer to
    // it stays good.
    Ref<GameObject> victim = GameObject::Find("Victim");
    GameObject* sleeper = GameObject::Find("Sleeper");
    ASSERT_TRUE(victim);
    Journal().clear();

    f.engine.RunFrame(0.02f);
    // Both changes happen during K.Update, before the other two have had their turn. Sleeper loses
    // its Update in this very frame, while Victim still gets Update and LateUpdate and is torn
    // down after the last phase.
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
    // The label can be set after AddComponent and still show up in C.Awake, because Awake is held
    // back until the parent becomes active.
    rec->label = "C";
    EXPECT_TRUE(Journal().empty());
    // The component and its own object are both switched on; the inactive parent alone makes this
    // false.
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
    // Drops the lines of creation and of the first frame, Start among them, so that only the
    // effect of SetEnabled is compared.
    Journal().clear();
    rec->SetEnabled(false);
    f.engine.RunFrame(0.02f);
    rec->SetEnabled(true);
    // The frame run while disabled leaves no line at all, and enabling again brings neither a
    // second Awake nor a second Start.
    EXPECT_EQ(Journal(), (Lines{"X.OnDisable", "X.OnEnable"}));
}

TEST(Lifecycle, DestroyImmediateRunsCallbacksInsideTheCall) {
    CoreFixture f;
    GameObject* go = GameObject::Create("X");
    go->AddComponent<CallbackRecorder>()->label = "X";
    Ref<GameObject> ref = go;
    Journal().clear();
    Object::DestroyImmediate(go);
    // No frame is run here, so both callbacks must have finished by the time DestroyImmediate
    // returns.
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
    // Destroy only marks the component; it stays reachable until the end of the next frame.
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
    // Six frames make 0.12 s, clear of the 0.1 s limit, so the check does not hang on how five
    // steps of 0.02 add up in floating point.
    f.engine.RunFrames(2);
    EXPECT_FALSE(go);
}

struct Thrower : Behaviour {
    int updates = 0;
    void Update() override {
        // Counted before the throw, so the number tells how often Update was entered.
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
    // Two updates in two frames show that a throwing behaviour stays enabled and is called again,
    // with one error logged each time.
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
    // The recorder reaching LateUpdate proves that the exception ended neither the phase nor the
    // frame.
    EXPECT_NE(std::find(Journal().begin(), Journal().end(), "R.LateUpdate"), Journal().end());
}

// Behaviours that override only some of the per-frame callbacks.
struct Labelled : Behaviour {
    std::string label = "?";
    void Note(const char* what) { Journal().push_back(label + "." + what); }
};
struct OnlyFixed : Labelled {
    void FixedUpdate() override { Note("FixedUpdate"); }
};
struct OnlyLate : Labelled {
    void LateUpdate() override { Note("LateUpdate"); }
};
struct UpdateBase : Labelled {
    void Update() override { Note("Update"); }
};
struct InheritsUpdate : UpdateBase {};
// Being a class, it makes this override private, so code outside cannot name it although the
// virtual call still reaches it.
class HiddenUpdate : public Labelled {
    void Update() override { Note("Update"); }
};

// The mask of callbacks is worked out at compile time from the type. An override inherited from a
// base counts as well, so InheritsUpdate has the Update bit without declaring anything itself.
static_assert(detail::FrameCallbacksOf<Labelled>() == 0);
static_assert(detail::FrameCallbacksOf<OnlyFixed>() == detail::kFixedUpdateCallback);
static_assert(detail::FrameCallbacksOf<OnlyLate>() == detail::kLateUpdateCallback);
static_assert(detail::FrameCallbacksOf<InheritsUpdate>() == detail::kUpdateCallback);
static_assert(detail::FrameCallbacksOf<CallbackRecorder>() == detail::kEveryFrameCallback);
// A callback the check cannot see is visited, as if overridden.
static_assert(detail::FrameCallbacksOf<HiddenUpdate>() & detail::kUpdateCallback);

TEST(Lifecycle, EachPhaseCallsOnlyItsOverridersInEnableOrder) {
    CoreFixture f;
    GameObject* go = GameObject::Create("X");
    auto* a = go->AddComponent<CallbackRecorder>();
    a->label = "A";
    go->AddComponent<OnlyLate>()->label = "L";
    go->AddComponent<InheritsUpdate>()->label = "U";
    // N overrides none of the callbacks and must therefore be missing from every phase.
    go->AddComponent<Labelled>()->label = "N";
    go->AddComponent<OnlyFixed>()->label = "F";
    go->AddComponent<HiddenUpdate>()->label = "H";
    auto* b = go->AddComponent<CallbackRecorder>();
    b->label = "B";
    f.engine.RunFrame(0.02f);
    // The first frame also carries the Start calls; clearing after it leaves a plain frame to
    // compare.
    Journal().clear();
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.FixedUpdate", "F.FixedUpdate", "B.FixedUpdate",  //
                                "A.Update", "U.Update", "H.Update", "B.Update",        //
                                "A.LateUpdate", "L.LateUpdate", "B.LateUpdate"}));

    // Re-enabled behaviours go to the back of every phase they take part in.
    a->SetEnabled(false);
    // A is enabled again before L, so LateUpdate ends with A and then L. L has no part in the
    // other two phases, where A alone moves to the back.
    a->SetEnabled(true);
    go->GetComponent<OnlyLate>()->SetEnabled(false);
    go->GetComponent<OnlyLate>()->SetEnabled(true);
    f.engine.RunFrame(0.02f);  // the holes are closed at the end of this frame
    Journal().clear();
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"F.FixedUpdate", "B.FixedUpdate", "A.FixedUpdate",  //
                                "U.Update", "H.Update", "B.Update", "A.Update",        //
                                "B.LateUpdate", "A.LateUpdate", "L.LateUpdate"}));
}

TEST(Lifecycle, EngineShutdownDestroysEverything) {
    Journal().clear();
    {
        // The engine lives in an inner scope so that its destructor runs before the journal is
        // read.
        Engine engine(CoreFixture::Settings());
        GameObject::Create("X")->AddComponent<CallbackRecorder>()->label = "X";
        Journal().clear();
    }
    EXPECT_EQ(Journal(), (Lines{"X.OnDisable", "X.OnDestroy"}));
}

}  // namespace
}  // namespace engine::test
