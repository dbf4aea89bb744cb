// The burnout controller's timeline through the real event scene, with the
// default Timer of 75.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/button.h"
#include "event_fixture.h"

namespace {

TEST(EventTimeline, SetUpBuildsTheSelectedCarAndStartsTheEvent) {
    EventFixture f;
    ASSERT_NE(f.status, nullptr);
    ASSERT_NE(f.car(), nullptr) << "the selected car was spawned";
    EXPECT_EQ(f.status->ReadyToGo, 1);
    // The controller and the fixture reach the car by separate ways, and both must end at the same
    // object.
    EXPECT_EQ(f.status->CarController.Get(), f.car());
    EXPECT_EQ(f.status->PlayerScore.Get(), f.judge());
    EXPECT_FALSE(f.car()->CarEnabled) << "held until the countdown";
    // The fixture sets no targets, so this value comes from the scene and its set-up.
    EXPECT_GT(f.status->ScoreToBeat1, 0);
}

}  // namespace

namespace {

// What shows once the timer has passed a point of the timeline.
struct Step {
    // The timer counts down and goes below zero after the burnout, so later steps have smaller
    // values.
    float timer;                 // run until the timer is at or below this
    const char* shown;           // object paths that must be showing ("" for none)
    // Paths that must not be showing yet, or no longer.
    const char* hidden;
    int carEnabled;              // -1: not checked
    // Like the car's state: -1 is not checked, 0 is released and 1 is pushed.
    int clutchPushed;
    // Stands for both Finish and Restart, which have to change together.
    int buttonsUsable;
};

void PressEscapeOnce(EventFixture& f) {
    // Held for one frame and released for another, so a second call counts as a new press and not
    // as the same key still down.
    f.input.Hold(engine::Key::Escape);
    f.Frames(1);
    f.input.Release(engine::Key::Escape);
    f.Frames(1);
}

// Spaces are dropped wherever they stand and empty parts are left out, so "a, b" gives "a" and
// "b", and an empty list gives no paths to check.
std::vector<std::string> Split(const char* list) {
    std::vector<std::string> out;
    std::string all = list, part;
    for (char c : all) {
        if (c == ',') {
            if (!part.empty()) out.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part += c;
        }
    }
    // The last path has no comma after it, so it is added once the loop is done.
    if (!part.empty()) out.push_back(part);
    return out;
}

TEST(EventTimeline, VisibleStepsAtTheirTimesWithTheDefaultTimer) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // The times in the table are counted from this start; with another Timer they would point at
    // other moments.
    ASSERT_FLOAT_EQ(f.status->TimerStart, 75);
    // The rows have to go down in time, since the event cannot run backwards. Each change is
    // caught between two rows: the driving display is hidden at 65.02 and up at 65.0, little more
    // than one frame later. The clutch is held from 65 to 60, and then the car is free to move.
    // From -7.2 the result lines follow every 0.2 s, the placing comes at -9.4, and the reward
    // comes at -10 together with the buttons.
    const Step steps[] = {
        {74.99f, "CarUI/TrackIntroPanel,CarUI/TrackIntroPanel/txtTrackName",
         "CarUI/TrackIntroPanel/imgLine1,CarUI/RaceUI,CarUI/txtRaceStart5", 0, -1, -1},
        {74.0f, "CarUI/TrackIntroPanel/imgLine1", "CarUI/TrackIntroPanel/txtTrackNote", 0, -1, -1},
        {73.7f, "CarUI/TrackIntroPanel/txtTrackNote", "CarUI/TrackIntroPanel/imgLine2", 0, -1, -1},
        {73.4f, "CarUI/TrackIntroPanel/imgLine2", "", 0, -1, -1},
        {65.02f, "CarUI/TrackIntroPanel", "CarUI/RaceUI,CarUI/txtRaceStart5", 0, -1, -1},
        {65.0f, "CarUI/RaceUI,CarUI/txtRaceStart5", "CarUI/TrackIntroPanel,CarUI/txtRaceStart4", 1, 1, -1},
        {64.0f, "CarUI/txtRaceStart4", "CarUI/txtRaceStart3", 1, 1, -1},
        {63.0f, "CarUI/txtRaceStart3", "CarUI/txtRaceStart2", 1, 1, -1},
        {62.0f, "CarUI/txtRaceStart2", "CarUI/txtRaceStart1", 1, 1, -1},
        {61.0f, "CarUI/txtRaceStart1", "CarUI/txtRaceStartGo", 1, 1, -1},
        {60.0f, "CarUI/txtRaceStartGo,CarUI/RaceUI", "CarUI/FinishPanel", 1, 0, -1},
        {0.02f, "CarUI/RaceUI", "CarUI/FinishPanel", 1, 0, -1},
        {-0.01f, "", "CarUI/RaceUI,CarUI/FinishPanel", 0, -1, -1},
        {-5.01f, "CarUI/FinishPanel,CarUI/FinishPanel/txtTotalPoints",
         "CarUI/FinishPanel/txtTipInPoints,CarUI/FinishPanel/txtPosition,CarUI/FinishPanel/txtReward", 0, -1, 0},
        {-7.21f, "CarUI/FinishPanel/txtTipInPoints", "CarUI/FinishPanel/txtDonutsPoints", 0, -1, 0},
        {-7.41f, "CarUI/FinishPanel/txtDonutsPoints", "CarUI/FinishPanel/txtTapsPoints", 0, -1, 0},
        {-7.61f, "CarUI/FinishPanel/txtTapsPoints", "CarUI/FinishPanel/txtReversePoints", 0, -1, 0},
        {-7.81f, "CarUI/FinishPanel/txtReversePoints", "CarUI/FinishPanel/txtLaunchPoints", 0, -1, 0},
        {-8.01f, "CarUI/FinishPanel/txtLaunchPoints", "CarUI/FinishPanel/txtTyresPoints", 0, -1, 0},
        {-8.21f, "CarUI/FinishPanel/txtTyresPoints", "CarUI/FinishPanel/txtSmokePoints", 0, -1, 0},
        {-8.41f, "CarUI/FinishPanel/txtSmokePoints", "CarUI/FinishPanel/txtCloseCallsPoints", 0, -1, 0},
        {-8.61f, "CarUI/FinishPanel/txtCloseCallsPoints", "CarUI/FinishPanel/txtEnginePoints", 0, -1, 0},
        {-8.81f, "CarUI/FinishPanel/txtEnginePoints", "CarUI/FinishPanel/txtPadUsePoints", 0, -1, 0},
        {-9.01f, "CarUI/FinishPanel/txtPadUsePoints", "CarUI/FinishPanel/txtPosition", 0, -1, 0},
        {-9.41f, "CarUI/FinishPanel/txtPosition", "CarUI/FinishPanel/txtReward", 0, -1, 0},
        {-10.01f, "CarUI/FinishPanel/txtReward,CarUI/FinishPanel/txtPosition,CarUI/FinishPanel/txtTipInPoints", "",
         0, -1, 1},
    };
    for (const Step& s : steps) {
        f.RunUntilTimer(s.timer);
        // The message gives the real timer, which can lie up to one frame below the row's value.
        const std::string at = "at timer " + std::to_string(f.status->Timer);
        for (const std::string& path : Split(s.shown)) EXPECT_TRUE(f.Shown(path)) << path << " shows " << at;
        for (const std::string& path : Split(s.hidden)) EXPECT_FALSE(f.Shown(path)) << path << " hidden " << at;
        if (s.carEnabled >= 0) {
            EXPECT_EQ(f.car()->CarEnabled, s.carEnabled == 1) << "car enabled " << at;
        }
        if (s.clutchPushed >= 0) {
            EXPECT_EQ(f.car()->clutchPushed, s.clutchPushed == 1) << "clutch " << at;
        }
        if (s.buttonsUsable >= 0) {
            EXPECT_EQ(f.status->btnFinish->interactable, s.buttonsUsable == 1) << "finish usable " << at;
            EXPECT_EQ(f.status->btnRestart->interactable, s.buttonsUsable == 1) << "restart usable " << at;
        }
    }
    EXPECT_EQ(f.status->phase(), GameStatus::kReward);
}

TEST(EventTimeline, ALongFrameRunsEveryCrossedPhaseInOrder) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // The engine cuts a longer frame down to this maximum, so it is raised before the long frames
    // below.
    engine::Time::SetMaximumDeltaTime(100);
    // The timer goes from about 75 to about 62.5, between 63 and 62, where the "3" is up.
    f.engine().RunFrame(12.5f);  // from the intro into "3"
    for (const char* path : {"CarUI/txtRaceStart3", "CarUI/RaceUI"}) EXPECT_TRUE(f.Shown(path)) << path;
    for (const char* path : {"CarUI/txtRaceStart5", "CarUI/txtRaceStart4", "CarUI/TrackIntroPanel"})
        EXPECT_FALSE(f.Shown(path)) << path << ": its moment has passed";
    // The car is enabled at 65, a moment this frame jumped over, so its effect must not be lost.
    EXPECT_TRUE(f.car()->CarEnabled);
    // From about 62.5 down to about -12.5, which is past the last reveal at -10.
    f.engine().RunFrame(75);  // through the burnout, the results and every reveal at once
    EXPECT_EQ(f.status->phase(), GameStatus::kReward);
    for (const char* path : {"CarUI/FinishPanel", "CarUI/FinishPanel/txtTipInPoints",
                             "CarUI/FinishPanel/txtPadUsePoints", "CarUI/FinishPanel/txtPosition",
                             "CarUI/FinishPanel/txtReward"})
        EXPECT_TRUE(f.Shown(path)) << path;
    EXPECT_FALSE(f.Shown("CarUI/txtRaceStartGo")) << "\"GO\" went with the burnout's start";
    EXPECT_FALSE(f.car()->CarEnabled);
    EXPECT_TRUE(f.status->btnFinish->interactable);
    // The set-up gives targets above zero, and a judge without points reaches none of them.
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtPosition"), "4th") << "a car that never drove places last";
}

TEST(EventTimeline, UpsideDownTimeEndsTheBurnoutAtOnce) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // Well inside the burnout, so that only the overturned car can bring the end this early.
    f.RunUntilTimer(50);
    // The allowance counts down. What is left lasts about three frames.
    f.status->TimerUpsideDown = 0.05f;  // most of the allowance already used earlier in the event
    // Half a turn about the forward axis puts the car on its roof, three metres up so that it
    // starts clear of the ground.
    f.car()->carRigidbody->SetPositionAndRotation({0, 3, 0}, engine::Quat::Euler({0, 0, 180}));
    f.Frames(10);
    EXPECT_LT(f.status->Timer, 0.11f) << "the timer jumped to 0.1";
    // Ten frames are about 0.17 s, so after the jump to 0.1 the timer may be just below zero but
    // not far.
    EXPECT_GT(f.status->Timer, -0.5f);
    // By now the 0.1 s have run out, and the burnout has to give way to the coast.
    f.Frames(3);
    EXPECT_EQ(f.status->phase(), GameStatus::kCoast);
}

TEST(EventTimeline, TheTimerReadsInWholeSeconds) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // The value is rounded to the nearest second: 74.6 reads "75", 60.3 reads "60" and -2.7 reads
    // "-3". Where it would round to zero the text is empty. The values keep away from the halves,
    // because the timer can stop up to a frame lower.
    struct Case { float timer; const char* shown; } cases[] = {{74.6f, "75"}, {60.3f, "60"}, {59.4f, "59"}, {0.2f, ""},
                                                              {-2.7f, "-3"}};
    for (const Case& c : cases) {
        f.RunUntilTimer(c.timer);
        // The text is read even while its panel is hidden, as it is at -2.7.
        EXPECT_EQ(f.TextAt("CarUI/RaceUI/TimerText"), c.shown) << "at timer " << f.status->Timer;
    }
}

}  // namespace

namespace {

// A point inside each window of the timeline (default Timer of 75), away from its edges.
struct Window { const char* name; float timer; };
// Sorted from the start of the event to its end, because one run visits them in this order. The
// names are also used to look windows up, so each may stand here only once.
constexpr Window kWindows[] = {
    {"intro", 74.5f},       {"first line", 73.85f},  {"track note", 73.55f}, {"second line", 73.25f},
    {"intro hold", 70},     {"5", 64.5f},            {"4", 63.5f},           {"3", 62.5f},
    {"2", 61.5f},           {"1", 60.5f},            {"GO", 59.5f},          {"burnout", 30},
    {"coast", -2.5f},       {"results", -6},         {"tip-in", -7.3f},      {"donuts", -7.5f},
    {"taps", -7.7f},        {"reverse", -7.9f},      {"launch", -8.1f},      {"tyres", -8.3f},
    {"smoke", -8.5f},       {"close calls", -8.7f},  {"engine", -8.9f},      {"pad use", -9.2f},
    {"placing", -9.7f},     {"reward", -11},
};

// The event's display and car state, one "name=value" per line so a difference reads plainly.
std::string DisplayState(const EventFixture& f) {
    static const char* const kPaths[] = {
        "CarUI/TrackIntroPanel", "CarUI/TrackIntroPanel/txtTrackName", "CarUI/TrackIntroPanel/imgLine1",
        "CarUI/TrackIntroPanel/txtTrackNote", "CarUI/TrackIntroPanel/imgLine2", "CarUI/RaceUI", "CarUI/PausePanel",
        "CarUI/FinishPanel", "CarUI/txtRaceStart5", "CarUI/txtRaceStart4", "CarUI/txtRaceStart3",
        "CarUI/txtRaceStart2", "CarUI/txtRaceStart1", "CarUI/txtRaceStartGo", "CarUI/FinishPanel/txtTotalPoints",
        "CarUI/FinishPanel/txtTipInPoints", "CarUI/FinishPanel/txtDonutsPoints", "CarUI/FinishPanel/txtTapsPoints",
        "CarUI/FinishPanel/txtReversePoints", "CarUI/FinishPanel/txtLaunchPoints", "CarUI/FinishPanel/txtTyresPoints",
        "CarUI/FinishPanel/txtSmokePoints", "CarUI/FinishPanel/txtCloseCallsPoints",
        "CarUI/FinishPanel/txtEnginePoints", "CarUI/FinishPanel/txtPadUsePoints", "CarUI/FinishPanel/txtPosition",
        "CarUI/FinishPanel/txtReward",
    };
    std::string state;
    // Uses what is really visible, so a line under a hidden panel gives 0 whatever its own switch
    // says.
    for (const char* path : kPaths) state += std::string(path) + "=" + (f.Shown(path) ? "1" : "0") + "\n";
    // Reads through the car, so the event must have spawned one before this is called.
    state += "car enabled=" + std::to_string(f.car()->CarEnabled) + "\n";
    state += "clutch=" + std::to_string(f.car()->clutchPushed) + "\n";
    state += "finish usable=" + std::to_string(f.status->btnFinish->interactable) + "\n";
    state += "phase=" + std::to_string(f.status->phase()) + "\n";
    return state;
}

// The state of every window on an event run frame by frame, without pauses.
const std::vector<std::string>& ReferenceStates() {
    // Built on the first call and kept, so the tests that compare with it share one full run of
    // the event.
    static const std::vector<std::string> states = [] {
        std::vector<std::string> out;
        EventFixture f;
        for (const Window& w : kWindows) {
            f.RunUntilTimer(w.timer);
            // Stored in the order of the windows, so the same index fits both lists.
            out.push_back(DisplayState(f));
        }
        return out;
    }();
    return states;
}

TEST(EventTimeline, EveryWindowLooksTheSameAfterAPauseAndResume) {
    // Fetched before this test's own fixture exists. The reference run has an engine of its own,
    // and it is gone again by the time the next one starts.
    const std::vector<std::string>& reference = ReferenceStates();
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // One event passes through all the windows, so anything a pause leaves behind would also show
    // in the windows after it.
    for (std::size_t i = 0; i < std::size(kWindows); ++i) {
        const Window& w = kWindows[i];
        f.RunUntilTimer(w.timer);
        // Checked before the pause, so that a difference found later can only come from pausing
        // and resuming.
        ASSERT_EQ(DisplayState(f), reference[i]) << "in the " << w.name << " window before pausing";
        f.status->Pause();
        // Time is held, so these frames must not carry the event into the next window.
        f.Frames(5);
        EXPECT_TRUE(f.Shown("CarUI/PausePanel")) << w.name;
        EXPECT_FALSE(f.Shown("CarUI/RaceUI")) << "the pause hides the driving display in the " << w.name << " window";
        f.status->UnPause();
        // Compared before any frame has run, so the resume itself has to restore the display and
        // cannot leave it to the next update.
        EXPECT_EQ(DisplayState(f), reference[i]) << "at once after resuming in the " << w.name << " window";
        f.Frames(1);
        // A second look, because the controller's next update could still switch something on or
        // off.
        EXPECT_EQ(DisplayState(f), reference[i]) << "a frame after resuming in the " << w.name << " window";
    }
}

TEST(EventTimeline, ResumingFromPhotoModeInTheCoastKeepsTheDrivingDisplayHidden) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // One second into the coast, after the driving display has gone and before the results come at
    // -5.
    f.RunUntilTimer(-1);
    ASSERT_FALSE(f.Shown("CarUI/RaceUI"));
    PressEscapeOnce(f);
    ASSERT_TRUE(f.Shown("CarUI/PausePanel")) << "the coast can be paused";
    f.status->ShowPhotoMode();
    // Leaving photo mode goes back to the pause, so the next press of Escape is the one that
    // resumes.
    f.status->HidePhotoMode();
    PressEscapeOnce(f);
    EXPECT_FALSE(f.Shown("CarUI/PausePanel"));
    // From -1 to -5 is four seconds, or 240 frames, so the loop covers the rest of the coast and
    // still ends if the timer stands still.
    for (int frame = 0; frame < 240 && f.status->Timer > -5; ++frame) {
        f.Frames(1);
        // Checked in every frame, since a display that came back only for a moment would be missed
        // at the end.
        ASSERT_FALSE(f.Shown("CarUI/RaceUI")) << "the driving display is back at timer " << f.status->Timer;
    }
    EXPECT_TRUE(f.Shown("CarUI/FinishPanel")) << "the results follow";
}

TEST(EventTimeline, AFrameThatCrossesSeveralWindowsLandsInTheStateOfTheLastOne) {
    const std::vector<std::string>& reference = ReferenceStates();
    // Each name has to stand in the window table, as the search below runs until it finds it.
    for (const char* landing : {"3", "GO", "burnout", "coast", "results", "tyres", "placing", "reward"}) {
        std::size_t i = 0;
        while (std::string(kWindows[i].name) != landing) ++i;
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        // Without the higher maximum the single frame would be cut short and stop before its
        // window.
        engine::Time::SetMaximumDeltaTime(100);
        // The frame is exactly as long as the way to the window: from 75 to "GO" at 59.5 it lasts
        // 15.5 s.
        f.engine().RunFrame(f.status->Timer - kWindows[i].timer);
        // The reference took many short frames to the same window, so a phase skipped by the long
        // frame shows up as a difference.
        EXPECT_EQ(DisplayState(f), reference[i]) << "one frame from the intro into the " << landing << " window";
    }
}

TEST(EventTimeline, EachCountdownNumeralGivesWayToTheNext) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // Each numeral has one second, from 65 for the "5" to 60 for the start text. That one is tried
    // near both ends of its second, at 59.9 and 59.1, and is gone at 58.9.
    struct Case { float timer; const char* shown; } cases[] = {
        {70, ""},
        {64.9f, "5"},
        {63.9f, "4"},
        {62.9f, "3"},
        {61.9f, "2"},
        {60.9f, "1"},
        {59.9f, "Go"},
        {59.1f, "Go"},
        {58.9f, ""},
        {20, ""},
        {-2, ""},
    };
    for (const Case& c : cases) {
        f.RunUntilTimer(c.timer);
        for (const char* numeral : {"5", "4", "3", "2", "1", "Go"}) {
            const std::string path = std::string("CarUI/txtRaceStart") + numeral;
            // All six are checked each time, so the expected one must be up and the other five
            // down; where none is expected, all six must be down.
            EXPECT_EQ(f.Shown(path), std::string(c.shown) == numeral) << path << " at timer " << f.status->Timer;
        }
    }
}

}  // namespace
