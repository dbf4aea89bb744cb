/*
 * Follows a profile object through its life in a small engine run: defaults, the single live
 * instance, loading, screen size and controller polling. Creating the object runs Awake and
 * OnEnable at once, so loaded values can be checked straight away, while values taken in Start
 * need a frame to run first. Preferences or joystick names that must be in place beforehand are
 * set on a fixture built without a profile. MyGameData::control is shared state that keeps
 * pointing at the first live profile.
 */
#include "game/profile/my_game_data.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "tests/game/profile/profile_fixture.h"

TEST(ProfileLifecycle, ConstructorDefaults) {
    ProfileFixture fixture;
    MyGameData& p = fixture.profile();
    EXPECT_EQ(p.installdate, engine::DateTime(2019, 12, 1));
    EXPECT_EQ(p.GameServicesID, "");
    EXPECT_EQ(p.PlayFabID, "");
    EXPECT_FLOAT_EQ(p.PaintPriceAdjustment, 1.0f);
    EXPECT_FLOAT_EQ(p.receive_mult, 1.0f);
    EXPECT_EQ(p.coins, 0);
    EXPECT_FALSE(p.firebaseinit);
    EXPECT_FALSE(p.ControllerConnected);
    EXPECT_TRUE(p.ExtData.empty());
    // The shared pointer is already set although no frame has run.
    EXPECT_EQ(MyGameData::control.Get(), &p);
}

TEST(ProfileLifecycle, ALaterCopyDestroysItselfAndTheFirstKeepsItsState) {
    ProfileFixture fixture;
    MyGameData& first = fixture.profile();
    // Three values tell the sources of coins apart: 77 in the save, 78 in the live profile and 0
    // in an object that loaded nothing.
    first.coins = 77;
    first.Save();
    first.coins = 78;  // unsaved: a copy that loaded into the live profile would undo it

    MyGameData* copy = fixture.CreateProfileObject("GameData (copy)");
    // Destruction is only requested at this point, so the copy can still be examined until the
    // next frame.
    ASSERT_NE(copy, nullptr);
    // Marking either the component or its whole game object is accepted.
    EXPECT_TRUE(copy->destroyRequested() || copy->gameObject().destroyRequested());
    EXPECT_EQ(copy->coins, 0);  // it never loaded the save
    // This frame carries out the destruction, so the copy pointer must not be used after it.
    fixture.engine().RunFrame();

    EXPECT_EQ(MyGameData::control.Get(), &first);
    EXPECT_EQ(first.coins, 78);
    EXPECT_EQ(engine::GameObject::Find("GameData (copy)"), nullptr);
}

TEST(ProfileLifecycle, TheSaveIsLoadedWhenTheProfileIsEnabled) {
    ProfileFixture fixture;
    fixture.profile().coins = 640;
    fixture.profile().rep = 3;
    fixture.profile().Save();

    // The old run has to end first, or the new object would count as a later copy and destroy
    // itself without loading. The fixture holds no profile after this call, so the test works
    // through the returned pointer.
    fixture.RestartWithoutProfile();
    MyGameData* p = fixture.CreateProfileObject();
    // Awake and OnEnable ran inside the creation, before any Start.
    EXPECT_EQ(p->coins, 640);
    EXPECT_EQ(p->rep, 3);
}

TEST(ProfileLifecycle, StartTakesTheScreenSizeAndTheMultiplayerLockPreference) {
    ProfileFixture fixture(false);
    engine::Prefs::Current().SetInt("MPLocked", 1);
    MyGameData* p = fixture.CreateProfileObject();
    // The profile's own setting says 0 and the preference says 1, so a result of 1 shows that the
    // preference wins. It is added before the frame so that both exist when Start runs.
    p->AddSettingInt("MPLocked", 0);
    fixture.engine().RunFrame();
    EXPECT_EQ(p->defaultWidth, 1080);
    EXPECT_EQ(p->defaultHeight, 2340);
    EXPECT_EQ(p->MPLocked, 1);
}

TEST(ProfileLifecycle, SetResolutionScalesTheNativeSize) {
    struct Case {
        const char* label;
        int stored;  // -1: absent
        int width, height;
    } cases[] = {
        {"absent", -1, 1080, 2340}, {"110 means native", 110, 1080, 2340}, {"50 percent", 50, 540, 1170},
        {"75 percent truncates", 75, 810, 1755}, {"100", 100, 1080, 2340}, {"33 percent", 33, 356, 772},
    };
    // A fresh fixture for each case starts with no stored preference and with the screen at its
    // native 1080 by 2340. At 33 percent the exact sizes would be 356.4 and 772.2, and the
    // fractions are dropped.
    for (const auto& c : cases) {
        ProfileFixture fixture;
        // Lets Start take the screen size before SetResolution changes it.
        fixture.engine().RunFrame();
        // A stored value of -1 skips the write, so the key is really absent rather than holding
        // -1.
        if (c.stored >= 0) engine::Prefs::Current().SetInt("Resolution", c.stored);
        fixture.profile().SetResolution();
        EXPECT_EQ(fixture.screen().width(), c.width) << c.label;
        EXPECT_EQ(fixture.screen().height(), c.height) << c.label;
        EXPECT_TRUE(fixture.screen().fullScreen()) << c.label;
    }
}

TEST(ControllerPoll, TheRuleOfOnePoll) {
    ProfileFixture fixture;
    MyGameData& p = fixture.profile();
    // The rule depends on the state before the poll. While disconnected, each matching name logs
    // once and sets the flag, so two pads log twice. While connected, only an empty name list
    // clears the flag: an unrecognised name keeps it set and logs nothing.
    struct Case {
        const char* label;
        bool before;
        std::vector<std::string> names;
        bool after;
        int connectedLogs;
        int disconnectedLogs;
    } cases[] = {
        {"xbox pad", false, {"Xbox Wireless Pad"}, true, 1, 0},
        {"ps pad", false, {"Wireless Controller"}, true, 1, 0},
        {"backbone", false, {"Backbone One"}, true, 1, 0},
        {"two matching pads log twice", false, {"Xbox One", "Backbone"}, true, 2, 0},
        {"unknown pad", false, {"Generic USB Joystick"}, false, 0, 0},
        {"case-sensitive", false, {"xbox"}, false, 0, 0},
        {"nothing plugged", false, {}, false, 0, 0},
        {"unplugged", true, {}, false, 0, 1},
        {"still plugged, other name", true, {"Generic USB Joystick"}, true, 0, 0},
    };
    for (const auto& c : cases) {
        // The flag is set by hand so that no case depends on the outcome of the one before.
        p.ControllerConnected = c.before;
        engine::LogCapture log;
        p.CheckControllers(c.names);
        EXPECT_EQ(p.ControllerConnected, c.after) << c.label;
        int connected = 0, disconnected = 0;
        for (const auto& e : log.entries()) {
            // Adding a bool adds 0 or 1, and comparing whole messages keeps the two counts apart.
            connected += e.message == "Connected";
            disconnected += e.message == "Disconnected";
        }
        EXPECT_EQ(connected, c.connectedLogs) << c.label;
        EXPECT_EQ(disconnected, c.disconnectedLogs) << c.label;
    }
}

TEST(ControllerPoll, RunsAtOnceThenEveryFiveSecondsOfGameTime) {
    ProfileFixture fixture(false);
    // The names must be set before the object is created, because the first poll happens during
    // creation. The log capture starts before it for the same reason.
    engine::Input::Current().SetJoystickNames({"Xbox Controller"});
    engine::LogCapture log;
    MyGameData* p = fixture.CreateProfileObject();
    EXPECT_TRUE(p->ControllerConnected);  // the first check runs at creation
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Connected"));

    engine::Input::Current().SetJoystickNames({});
    // The checks fall at about 4.5 and 5.5 seconds, on either side of the five-second poll, so the
    // exact frame it lands on doesn't matter.
    fixture.engine().RunFor(4.5f);
    EXPECT_TRUE(p->ControllerConnected);
    fixture.engine().RunFor(1.0f);
    EXPECT_FALSE(p->ControllerConnected);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Disconnected"));
}
