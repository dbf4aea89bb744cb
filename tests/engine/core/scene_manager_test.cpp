/*
 * Loads small scenes from the tests' content and checks when the old scene goes, when the new one
 * wakes and which objects stay. A load asked for between frames takes effect inside the call,
 * unless a HandlerScope is open, in which case it waits for the end of the next frame. An
 * asynchronous load finishes in a frame after the one that asked. Callback order is read from the
 * shared Journal, which tests clear before the part they examine.
 */
#include "engine/core/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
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
    // Start is held back until the first frame, where every Start comes before the first
    // FixedUpdate. The disabled B gets none of these callbacks.
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(Journal(), (Lines{"A.Start", "A1.Start", "A.FixedUpdate", "A1.FixedUpdate", "A.Update", "A1.Update",
                                "A.LateUpdate", "A1.LateUpdate"}));
}

TEST(SceneLoad, ALoadAskedForByHandlersBetweenFramesWaitsForTheNextFrame) {
    CoreFixture f;
    SceneManager::LoadScene("Lifecycle");
    GameObject* caller = GameObject::Find("A");
    ASSERT_NE(caller, nullptr);
    {
        // As a scripted press runs a button's handlers: the button must outlive them.
        SceneManager::HandlerScope handlers;
        SceneManager::ReloadActiveScene();
        EXPECT_EQ(GameObject::Find("A"), caller) << "nothing is destroyed under the handler";
    }
    // The raw pointer cannot show that its object is gone, but a Ref reads null once it is.
    Ref<GameObject> old(caller);
    // The scope has closed by now, yet the request is still pending and is carried out by this
    // frame.
    f.engine.RunFrame(0.02f);
    EXPECT_EQ(old.Get(), nullptr) << "the scene was built again at the end of the frame";
    EXPECT_NE(GameObject::Find("A"), nullptr);
}

TEST(SceneLoad, MissingSceneKeepsTheCurrentOneAndLogsAnError) {
    CoreFixture f;
    SceneManager::LoadScene("Lifecycle");
    LogCapture log;
    SceneManager::LoadScene("NoSuchScene");
    // The load has to fail before anything of the current scene is torn down, so both its name and
    // its objects remain.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchScene"));
    EXPECT_NE(GameObject::Find("A"), nullptr);
}


// Starts an async load from inside a frame, from its Update.
struct AsyncLoader : Behaviour {
    std::string scene;
    bool allow = true;
    AsyncOperation op;
    bool started = false;
    // Stays -1 if Update never ran, which differs from 0 for "asked, not yet done".
    int doneInsideCall = -1;
    void Update() override {
        if (started) return;
        started = true;
        op = SceneManager::LoadSceneAsync(scene);
        // Set in the same Update as the request, before any later frame could activate the scene.
        op.SetAllowSceneActivation(allow);
        doneInsideCall = op.isDone();
    }
};

struct Kept : CoreFixture {
    Kept() {
        holder = GameObject::Create("Holder");
        // Without this the switch would destroy the loader, and the tests read its operation
        // afterwards.
        Object::DontDestroyOnLoad(holder);
        loader = holder->AddComponent<AsyncLoader>();
    }
    GameObject* holder;
    AsyncLoader* loader;
};

TEST(SceneLoad, AsyncCompletesOnALaterFrameNeverInsideTheCall) {
    Kept f;
    f.loader->scene = "Lifecycle";
    f.engine.RunFrame();  // Update asks for the load
    EXPECT_EQ(f.loader->doneInsideCall, 0);
    EXPECT_FALSE(f.loader->op.isDone());
    EXPECT_NE(SceneManager::GetActiveScene().name(), "Lifecycle") << "not at the end of the asking frame either";
    // A load that is ready but has not switched scenes reports 0.9.
    EXPECT_FLOAT_EQ(f.loader->op.progress(), 0.9f);
    f.engine.RunFrame();
    EXPECT_TRUE(f.loader->op.isDone());
    EXPECT_FALSE(f.loader->op.failed());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
    EXPECT_EQ(GameObject::Find("Holder"), f.holder) << "kept across the load";
}

TEST(SceneLoad, AsyncWaitsForActivationAndReportsAMissingScene) {
    Kept f;
    f.loader->scene = "Lifecycle";
    f.loader->allow = false;
    // The test above needed two frames, so after five only the withheld permission can be holding
    // the load back.
    f.engine.RunFrames(5);
    EXPECT_FALSE(f.loader->op.isDone());
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    f.loader->op.SetAllowSceneActivation(true);
    f.engine.RunFrame();
    EXPECT_TRUE(f.loader->op.isDone());
    EXPECT_NE(GameObject::Find("A"), nullptr);

    // The loader survived the switch; clearing this makes its next Update ask again.
    f.loader->started = false;
    f.loader->scene = "Nowhere";
    f.loader->allow = true;
    LogCapture log;
    f.engine.RunFrames(2);
    // A failed load counts as done too, so code polling isDone does not wait forever.
    EXPECT_TRUE(f.loader->op.isDone());
    EXPECT_TRUE(f.loader->op.failed());
    EXPECT_NE(f.loader->op.error().find("Nowhere"), std::string::npos);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
}

TEST(SceneLoad, ReloadRebuildsTheSceneAndKeepsMarkedObjects) {
    Kept f;
    // Makes Update return at once, so the loader does not ask for its empty scene name.
    f.loader->started = true;  // no async load here
    SceneManager::LoadScene("Lifecycle");
    Ref<GameObject> oldA = GameObject::Find("A");
    int loads = 0;
    std::string loadedName;
    // Added after the first load, so only the reload is counted.
    int id = SceneManager::AddSceneLoaded([&](const Scene& s) {
        ++loads;
        loadedName = s.name();
    });
    // Moves the time since the load off zero, so that the zero expected after the reload means
    // something.
    f.engine.RunFrames(3);
    Journal().clear();
    SceneManager::ReloadActiveScene();
    EXPECT_FALSE(oldA);
    EXPECT_NE(GameObject::Find("A"), nullptr);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(loadedName, "Lifecycle");
    EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0);
    EXPECT_EQ(Journal().front(), "A.OnDisable") << "the old scene goes before the new one wakes";
    EXPECT_EQ(GameObject::Find("Holder"), f.holder);
    SceneManager::RemoveSceneLoaded(id);
    SceneManager::LoadScene("Lifecycle");
    // This second load would have made it 2 had the handler stayed registered.
    EXPECT_EQ(loads, 1);
}

}  // namespace
}  // namespace engine::test
