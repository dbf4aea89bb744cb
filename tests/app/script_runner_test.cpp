/*
 * Plays short JSON scripts frame by frame without a window or a real game and checks when steps
 * take effect, how the run ends and what it reports. RunnerFixture owns the input, dialogs, output
 * and scene name that a ScriptRunner works on; Make parses a script into a runner, and Play drives
 * it. In each frame the runner advances first, then the input samples the script's state, then the
 * test's callback runs. Tests use that callback to look at the input or to change the scene and
 * dialogs midway.
 */
#include "app/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/dialogs.h"

namespace app {
namespace {

// 0.02 s a frame, so one second of script time is 50 frames.
constexpr double kFrame = 1.0 / 50;

// The smallest run: input fed by the script, a dialog queue, a scene name
// that a test can change at a given frame, and frames counted.
struct RunnerFixture {
    engine::Input input;
    engine::ScriptedInput scripted;
    engine::Dialogs dialogs;
    std::ostringstream out;
    std::vector<std::string> pressed;
    // Handed to the runner anew on each Advance, so a change made inside a frame is seen at the
    // start of the next one.
    std::string scene = "SplashScreen";
    // Goes up after the callback, so inside the callback it is the number of frames already
    // finished: 0 during the first.
    int frames = 0;

    // The input keeps reading from this member, so a fixture must not be copied or moved once
    // built.
    RunnerFixture() { input.SetSource(&scripted); }

    // The runner works on the fixture's own members, so the fixture must outlive it. With no press
    // callback, a press step fails.
    ScriptRunner Make(const std::string& json, UiPress press = {}) {
        ParsedScript s = ParseScript(json, "test");
        // A non-fatal check, because the ASSERT macros return without a value and so cannot be
        // used in a function that returns a runner.
        EXPECT_EQ(s.error, "");
        return ScriptRunner(std::move(s.steps), scripted, dialogs, std::move(press), out);
    }

    // Plays frames until the runner stops; `onFrame` runs inside each frame.
    ScriptRunner::Status Play(ScriptRunner& runner, const std::function<void()>& onFrame = {}, int limit = 10000) {
        // The limit stops a script that never ends. At 10000 frames, or 200 s of script time, the
        // status is still Running, which matches neither Finished nor Failed.
        for (int i = 0; i < limit; ++i) {
            // Must come before BeginFrame, so that keys held by the script count in this same
            // frame. A run that ends here adds no frame, which is why an empty script gives 0.
            if (runner.Advance(scene, kFrame) != ScriptRunner::Status::Running) return runner.status();
            input.BeginFrame();
            if (onFrame) onFrame();
            ++frames;
        }
        return runner.status();
    }
};

TEST(ScriptRunner, WaitsCountFramesAndSeconds) {
    // Waits add up: 0.5 s is 25 frames, and two more make 27. A wait shorter than a frame, such as
    // 0.01 s, still takes one, but a wait of 0 takes none.
    struct Case { const char* script; int frames; } cases[] = {
        {"[]", 0},
        {R"([{"wait": 0}])", 0},
        {R"([{"waitFrames": 1}])", 1},
        {R"([{"waitFrames": 7}])", 7},
        {R"([{"wait": 1}])", 50},
        {R"([{"wait": 0.5}, {"waitFrames": 2}])", 27},
        {R"([{"wait": 0.01}])", 1},
    };
    for (const Case& c : cases) {
        RunnerFixture f;
        ScriptRunner runner = f.Make(c.script);
        EXPECT_EQ(f.Play(runner), ScriptRunner::Status::Finished) << c.script;
        EXPECT_EQ(f.frames, c.frames) << c.script;
    }
}

TEST(ScriptRunner, KeysReachTheInputAtTheNextFrame) {
    RunnerFixture f;
    // The last wait is needed: the input samples only in frames that are played, so a release as
    // the final step would go unseen.
    ScriptRunner runner = f.Make(R"([
        {"hold": "W"}, {"axis": "Horizontal", "value": 0.5}, {"holdButton": "Fire1"},
        {"waitFrames": 3}, {"release": "W"}, {"waitFrames": 1}])");
    std::vector<bool> held;
    f.Play(runner, [&] { held.push_back(f.input.GetKey(engine::Key::W)); });
    // Three frames pass with W down; the release then runs at the start of the fourth, which
    // already reads false.
    EXPECT_EQ(held, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(f.input.GetAxis("Horizontal"), 0.5f);
    EXPECT_TRUE(f.input.GetButton("Fire1"));
}

TEST(ScriptRunner, ExpectSceneNowOrWithinATime) {
    // loadsAtFrame counts from 1, and -1 never matches. Frame 30 is 0.6 s in, inside a limit of 1
    // s but past one of 0.5 s.
    struct Case { const char* script; int loadsAtFrame; ScriptRunner::Status status; const char* failure; } cases[] = {
        {R"([{"expectScene": "SplashScreen"}])", -1, ScriptRunner::Status::Finished, ""},
        {R"([{"expectScene": "MainMenuSimple"}])", -1, ScriptRunner::Status::Failed,
         "step 1 (expect scene MainMenuSimple) failed: the active scene is \"SplashScreen\""},
        {R"([{"expectScene": "MainMenuSimple", "within": 1}])", 30, ScriptRunner::Status::Finished, ""},
        {R"([{"expectScene": "MainMenuSimple", "within": 0.5}])", 30, ScriptRunner::Status::Failed,
         "the active scene is \"SplashScreen\""},
    };
    for (const Case& c : cases) {
        RunnerFixture f;
        ScriptRunner runner = f.Make(c.script);
        EXPECT_EQ(f.Play(runner, [&] { if (f.frames + 1 == c.loadsAtFrame) f.scene = "MainMenuSimple"; }), c.status)
            << c.script;
        // Rows that finish expect an empty text, which find locates in any string, so for them the
        // status is the real check.
        EXPECT_NE(runner.failure().find(c.failure), std::string::npos) << c.script << " -> " << runner.failure();
    }
}

TEST(ScriptRunner, AnswersDialogs) {
    struct Case {
        const char* script;
        bool dialogAtStart;
        ScriptRunner::Status status;
        const char* failure;
        // Stays 0 on a wrong title or button: a failed answer must not run the dialog's callback.
        int presses;
    } cases[] = {
        {R"([{"answerDialog": "Ok"}])", true, ScriptRunner::Status::Finished, "", 1},
        {R"([{"answerDialog": "Ok", "title": "Error"}])", true, ScriptRunner::Status::Finished, "", 1},
        {R"([{"answerDialog": "Ok", "title": "Quit?"}])", true, ScriptRunner::Status::Failed,
         "the open dialog is \"Error\"", 0},
        {R"([{"answerDialog": "Cancel"}])", true, ScriptRunner::Status::Failed, "has no button \"Cancel\"", 0},
        {R"([{"answerDialog": "Ok"}])", false, ScriptRunner::Status::Failed, "no dialog is open", 0},
        {R"([{"answerDialog": "Ok", "within": 1}])", false, ScriptRunner::Status::Finished, "", 1},
    };
    for (const Case& c : cases) {
        RunnerFixture f;
        int presses = 0;
        auto show = [&] { f.dialogs.Show({"Error", "boom", {{"Ok", [&] { ++presses; }}}}); };
        if (c.dialogAtStart) show();
        ScriptRunner runner = f.Make(c.script);
        // Opens the late dialog in the eleventh frame, about 0.2 s in and inside the 1 s limit.
        // Rows without "within" have ended before any frame is played.
        EXPECT_EQ(f.Play(runner, [&] { if (f.frames == 10) show(); }), c.status) << c.script;
        EXPECT_NE(runner.failure().find(c.failure), std::string::npos) << c.script << " -> " << runner.failure();
        EXPECT_EQ(presses, c.presses) << c.script;
    }
}

TEST(ScriptRunner, PressGoesThroughTheUiAndFailsWithoutIt) {
    {
        RunnerFixture f;
        std::vector<std::string> pressed;
        ScriptRunner runner = f.Make(R"([{"press": "Canvas/Play"}, {"press": "Canvas/Missing"}])",
                                     [&](const std::string& path) -> std::string {
                                         pressed.push_back(path);
                                         // An empty string means the press worked; other text is
                                         // the reason, which the runner appends to its own "step 2
                                         // (...) failed: ".
                                         return path == "Canvas/Play" ? "" : "no object at " + path;
                                     });
        EXPECT_EQ(f.Play(runner), ScriptRunner::Status::Failed);
        EXPECT_EQ(pressed, (std::vector<std::string>{"Canvas/Play", "Canvas/Missing"}));
        EXPECT_EQ(runner.failure(), "step 2 (press Canvas/Missing) failed: no object at Canvas/Missing");
    }
    {
        RunnerFixture f;
        ScriptRunner runner = f.Make(R"([{"press": "Canvas/Play"}])");
        EXPECT_EQ(f.Play(runner), ScriptRunner::Status::Failed);
        EXPECT_NE(runner.failure().find("cannot press"), std::string::npos);
    }
}

TEST(ScriptRunner, UiStepsGoThroughTheUiActionsAndFailWithoutThem) {
    {
        RunnerFixture f;
        ScriptRunner runner = f.Make(R"([{"slide": "Canvas/Volume", "value": 0.5}, {"pick": "Canvas/Q", "option": "Ultra"}])");
        std::vector<std::string> played;
        // Slide and pick steps come here rather than to the press callback, with the same rule for
        // the returned text. It has to be set before Play, or the first such step fails as in the
        // second block.
        runner.SetUiActions([&](const UiStep& step) -> std::string {
            played.push_back(step.path);
            return step.kind == UiStep::Kind::Pick ? "no option 'Ultra'" : "";
        });
        EXPECT_EQ(f.Play(runner), ScriptRunner::Status::Failed);
        EXPECT_EQ(played, (std::vector<std::string>{"Canvas/Volume", "Canvas/Q"}));
        EXPECT_EQ(runner.failure(), "step 2 (pick \"Ultra\" in Canvas/Q) failed: no option 'Ultra'");
    }
    {
        RunnerFixture f;
        ScriptRunner runner = f.Make(R"([{"toggle": "Canvas/Fx", "on": true}])");
        EXPECT_EQ(f.Play(runner), ScriptRunner::Status::Failed);
        EXPECT_NE(runner.failure().find("cannot drive UI"), std::string::npos);
    }
}

TEST(ScriptRunner, PrintsEachStepOnce) {
    RunnerFixture f;
    ScriptRunner runner = f.Make(R"([{"wait": 0.1, "note": "settle"}, {"hold": "Space"}])");
    f.Play(runner);
    // The 0.1 s wait spans several Advance calls yet prints one line, and the note follows in
    // brackets.
    EXPECT_EQ(f.out.str(), "step 1: wait 0.1 s (settle)\nstep 2: hold Space\n");
    // Steps are numbered from 1, so 0 means that none is running.
    EXPECT_EQ(runner.currentStep(), 0);
}

}  // namespace
}  // namespace app
