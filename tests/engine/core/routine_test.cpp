/*
 * Starts routines on a behaviour, steps the engine by frames or seconds, and checks when each kind
 * of wait resumes. The routines and the behaviour's own Update and LateUpdate write to one list,
 * steps, so its order shows where in a frame a resume fell. Tests spanning many frames count a
 * word in that list instead of comparing all of it. The last test covers delayed calls by method
 * name, which go through the component's registration rather than a routine.
 */
#include "engine/core/routine.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

struct Runner : Behaviour {
    std::vector<std::string> steps;
    bool flag = false;

    Routine WaitScaled(float s) {
        steps.push_back("start");
        co_await WaitForSeconds(s);
        steps.push_back("done");
    }
    Routine WaitReal(float s) {
        co_await WaitForSecondsRealtime(s);
        steps.push_back("done");
    }
    Routine Frames() {
        for (int i = 0; i < 3; ++i) {
            // The frame number goes in before each wait, so two resumes in one frame would show up
            // as a repeated number.
            steps.push_back("frame " + std::to_string(Time::frameCount()));
            co_await nullptr;
        }
    }
    Routine Until() {
        // The condition reads a member through this, so the routine must not be polled once its
        // behaviour is gone.
        co_await WaitUntil([this] { return flag; });
        steps.push_back("flag");
    }
    Routine Fixed() {
        co_await WaitForFixedUpdate();
        // Read at the moment of resuming, to tell a resume inside the fixed step from one
        // elsewhere in the frame.
        steps.push_back(Time::inFixedTimeStep() ? "fixed" : "not fixed");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        steps.push_back("end");
    }
    Routine Inner() {
        steps.push_back("inner");
        co_await nullptr;
        steps.push_back("inner done");
    }
    Routine Outer() {
        co_await Inner();
        steps.push_back("outer done");
    }
    Routine Throws() {
        co_await nullptr;
        // Thrown after a wait, so it surfaces while a frame is running and not inside
        // StartCoroutine.
        throw std::runtime_error("bad step");
    }
    // The name is taken by value and so lives in the routine's own frame; a reference to the
    // caller's temporary would dangle once the starting statement ended.
    Routine Load(std::string scene) {
        AsyncOperation op = SceneManager::LoadSceneAsync(scene);
        co_await op;
        // The operation is kept in a local so that its outcome can still be asked for after the
        // wait.
        steps.push_back(op.failed() ? "failed" : "loaded");
    }
    void Update() override { steps.push_back("update"); }
    void LateUpdate() override { steps.push_back("late"); }
};

struct RoutineFixture : CoreFixture {
    // The CoreFixture base is built first, so the engine exists before the object is created. The
    // holder is marked to survive scene loads; otherwise a load would destroy the runner along
    // with the routine waiting on it.
    RoutineFixture() {
        holder = GameObject::Create("Holder");
        DontDestroyOnLoad(holder);
        runner = holder->AddComponent<Runner>();
    }
    static void DontDestroyOnLoad(GameObject* go) { Object::DontDestroyOnLoad(go); }
    GameObject* holder;
    Runner* runner;
};

TEST(Routine, ScaledWaitStallsAtTimeScaleZero) {
    RoutineFixture f;
    f.runner->StartCoroutine(f.runner->WaitScaled(1));
    EXPECT_EQ(f.runner->steps, (std::vector<std::string>{"start"})) << "runs to its first wait inside the call";
    f.runner->steps.clear();
    Time::SetTimeScale(0);
    // Five seconds of frames at scale zero add nothing to a wait measured in scaled time.
    f.engine.RunFor(5);
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "done"), 0);
    Time::SetTimeScale(1);
    // The paused time must not count: 0.98 s falls just short of the one-second wait, and the
    // further 0.04 s brings it to 1.02 s.
    f.engine.RunFor(0.98f);
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "done"), 0);
    f.engine.RunFor(0.04f);
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "done"), 1);
}

TEST(Routine, RealTimeWaitRunsWhilePaused) {
    RoutineFixture f;
    Time::SetTimeScale(0);
    f.runner->StartCoroutine(f.runner->WaitReal(0.5f));
    f.engine.RunFor(0.52f);
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "done"), 1);
}

TEST(Routine, ResumesAfterUpdateOncePerFrame) {
    RoutineFixture f;
    f.runner->StartCoroutine(f.runner->Frames());
    f.engine.RunFrames(3);
    // "frame 0" is written inside StartCoroutine, before any frame runs. Each frame then gives
    // update, the resumed step and late. In the third frame the loop finds i at 3 and ends, so
    // nothing stands between the last update and late.
    EXPECT_EQ(f.runner->steps, (std::vector<std::string>{"frame 0", "update", "frame 1", "late", "update", "frame 2",
                                                         "late", "update", "late"}));
}

TEST(Routine, WaitKinds) {
    RoutineFixture f;
    f.runner->StartCoroutine(f.runner->Until());
    f.engine.RunFrames(3);
    EXPECT_TRUE(f.runner->steps.empty() || f.runner->steps.back() != "flag");
    f.runner->flag = true;
    // One frame is enough once the flag is set, because the condition is asked again each frame.
    f.engine.RunFrame();
    EXPECT_NE(std::find(f.runner->steps.begin(), f.runner->steps.end(), "flag"), f.runner->steps.end());

    f.runner->steps.clear();
    f.runner->StartCoroutine(f.runner->Fixed());
    f.runner->StartCoroutine(f.runner->EndOfFrame());
    f.engine.RunFrame();
    // One frame shows the whole order: the fixed step, Update, LateUpdate, then the end of the
    // frame. It does not follow the order in which the routines were started.
    EXPECT_EQ(f.runner->steps, (std::vector<std::string>{"fixed", "update", "late", "end"}));
}

TEST(Routine, NestedRoutineRunsToItsEnd) {
    RoutineFixture f;
    Coroutine c = f.runner->StartCoroutine(f.runner->Outer());
    EXPECT_TRUE(c.IsRunning());
    f.engine.RunFrame();
    EXPECT_FALSE(c.IsRunning());
    // The outer routine goes on in the same frame in which the inner one ends, before LateUpdate;
    // nesting costs no extra frame.
    EXPECT_EQ(f.runner->steps, (std::vector<std::string>{"inner", "update", "inner done", "outer done", "late"}));
}

TEST(Routine, StopOneStopAllAndDeactivation) {
    RoutineFixture f;
    Coroutine a = f.runner->StartCoroutine(f.runner->WaitScaled(0.1f));
    Coroutine b = f.runner->StartCoroutine(f.runner->WaitScaled(0.1f));
    f.runner->StopCoroutine(a);
    // No frame has run since the start, so only the stop can have ended it, and the handle must
    // say so at once.
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    f.runner->StopAllCoroutines();
    EXPECT_FALSE(b.IsRunning());

    Coroutine c = f.runner->StartCoroutine(f.runner->WaitScaled(0.1f));
    f.runner->SetEnabled(false);  // disabling keeps it
    EXPECT_TRUE(c.IsRunning());
    f.holder->SetActive(false);   // deactivating stops it
    EXPECT_FALSE(c.IsRunning());
    // Five times the wait, so a routine that had survived would have written "done" by now.
    f.engine.RunFor(0.5f);
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "done"), 0);
}

TEST(Routine, CannotStartOnAnInactiveObject) {
    RoutineFixture f;
    f.holder->SetActive(false);
    LogCapture log;
    // A refused start gives back an empty handle and one warning; it does not throw.
    EXPECT_TRUE(f.runner->StartCoroutine(f.runner->WaitScaled(1)).empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST(Routine, DestroyingTheOwnerStopsIt) {
    RoutineFixture f;
    Coroutine c = f.runner->StartCoroutine(f.runner->WaitScaled(0.1f));
    Object::Destroy(f.holder);
    f.engine.RunFrame();
    // The handle outlives the behaviour it came from and must still answer.
    EXPECT_FALSE(c.IsRunning());
    f.engine.RunFor(0.5f);  // nothing resumes into the freed behaviour
}

TEST(Routine, AnExceptionEndsTheRoutineWithAnError) {
    RoutineFixture f;
    LogCapture log;
    Coroutine c = f.runner->StartCoroutine(f.runner->Throws());
    // The engine has to catch the exception itself; if it escaped RunFrame, the test would end
    // here.
    f.engine.RunFrame();
    EXPECT_FALSE(c.IsRunning());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "bad step"));
}

TEST(Routine, WaitsForAnAsyncSceneLoad) {
    RoutineFixture f;
    f.runner->StartCoroutine(f.runner->Load("Lifecycle"));
    f.engine.RunFrame();  // requested inside no frame: switches at the end of this one
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Lifecycle");
    // The scene has switched, but the waiting routine resumes only in the next frame.
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "loaded"), 0);
    f.engine.RunFrame();
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "loaded"), 1);

    f.runner->StartCoroutine(f.runner->Load("Missing"));
    // Capturing starts after the request, so the error must be logged during the frames. A failed
    // load still completes, which lets the waiting routine go on instead of hanging.
    LogCapture log;
    f.engine.RunFrames(2);
    EXPECT_EQ(std::count(f.runner->steps.begin(), f.runner->steps.end(), "failed"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Missing"));
}

struct Invoker : Behaviour {
    int calls = 0;
    void Ping() { ++calls; }
};

}  // namespace

// Invoke is given only a string, so Ping has to be registered under that name to be found.
ENGINE_REGISTER_COMPONENT(Invoker) { type.Method<&Invoker::Ping>("Ping"); }

namespace {

TEST(Routine, InvokeAndInvokeRepeatingByName) {
    CoreFixture f;
    f.engine.SetFixedFrameTime(0.125f);  // exact in binary, so no rounding drift
    auto* inv = GameObject::Create("I")->AddComponent<Invoker>();
    inv->Invoke("Ping", 0.25f);
    EXPECT_TRUE(inv->IsInvoking("Ping"));
    // Two frames of 0.125 s reach the 0.25 s delay exactly.
    f.engine.RunFrames(2);
    EXPECT_EQ(inv->calls, 1);
    EXPECT_FALSE(inv->IsInvoking("Ping"));
    inv->InvokeRepeating("Ping", 0, 0.25f);
    f.engine.RunFrames(4);  // calls in the first and third of these frames
    // One call from Invoke plus two from the repeating one.
    EXPECT_EQ(inv->calls, 3);
    inv->CancelInvoke("Ping");
    f.engine.RunFrames(4);
    EXPECT_EQ(inv->calls, 3);
    LogCapture log;
    // An unknown name is reported by the call itself; no frame has to run.
    inv->Invoke("Nope", 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace engine::test
