// The event display's controls and live read-outs through the real scene:
// pause and resume, the settings panel, the crowd and the reward bonus.

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "event_fixture.h"
#include "game/car/assembly/car_details.h"

namespace {

// An unset image counts as not shown. Only the object's own switch is read, so a badge can be
// checked while the panel above it is still hidden.
bool ShownSelf(const engine::Ref<engine::Image>& image) { return image && image->gameObject().activeSelf(); }

// Takes two frames: one with the key down and one with it up, so that the next call is a new press
// and not a held key.
void PressEscape(EventFixture& f) {
    f.input.Hold(engine::Key::Escape);
    f.Frames(1);
    f.input.Release(engine::Key::Escape);
    f.Frames(1);
}

TEST(EventControls, EscapePausesTheBurnoutAndResumesIt) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // A volume other than full, so that the resume below is seen to restore the stored value and
    // not a fixed 1.
    engine::Prefs::Current().SetFloat("Volume", 0.8f);
    PressEscape(f);
    EXPECT_FALSE(f.Shown("CarUI/PausePanel")) << "the intro cannot be paused";
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);

    f.RunUntilTimer(50);
    PressEscape(f);
    ASSERT_TRUE(f.Shown("CarUI/PausePanel"));
    EXPECT_FALSE(f.Shown("CarUI/RaceUI"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0) << "paused is silent";
    const float timer = f.status->Timer;
    f.Frames(30);
    EXPECT_FLOAT_EQ(f.status->Timer, timer) << "the event timer stands while paused";

    f.status->ShowSettings();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0) << "showing the settings does not unmute";
    // Back to the pause panel first, so that the following Escape resumes from there.
    f.status->HideSettings();
    PressEscape(f);
    EXPECT_FALSE(f.Shown("CarUI/PausePanel"));
    EXPECT_TRUE(f.Shown("CarUI/RaceUI"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.8f) << "the stored volume is back";
    // The resume alone does not move the timer; a frame has to run with time going again.
    f.Frames(1);
    EXPECT_LT(f.status->Timer, timer);
}

TEST(EventControls, TheAppGoingAwayPausesOnlyWhileDriving) {
    // The three timers stand for the intro, the burnout and the time after the end, where the
    // timer has gone below zero.
    struct Case { float timer; bool pauses; } cases[] = {{74, false}, {50, true}, {-6, false}};
    for (const Case& c : cases) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        f.RunUntilTimer(c.timer);
        f.status->OnApplicationPause(true);
        EXPECT_EQ(f.Shown("CarUI/PausePanel"), c.pauses) << "at timer " << c.timer;
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), c.pauses ? 0 : 1) << "at timer " << c.timer;
        // The time scale belongs to engine::Time and not to the fixture, so a paused case puts it
        // back before the next one starts.
        engine::Time::SetTimeScale(1);
    }
}

TEST(EventControls, SettingsShowTheStoredValuesAndTintTheStoredQuality) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    engine::Prefs& prefs = engine::Prefs::Current();
    // The two volumes differ so that swapped sliders would be noticed. They are stored before the
    // panel opens, because that is when the controls are filled.
    prefs.SetFloat("Volume", 0.3f);
    prefs.SetFloat("MusicVolume", 0.7f);
    prefs.SetInt("Quality", 0);
    f.status->Pause();
    f.status->ShowSettings();
    EXPECT_TRUE(f.Shown("CarUI/SettingsPanel"));
    EXPECT_FALSE(f.Shown("CarUI/PausePanel"));
    EXPECT_FLOAT_EQ(f.status->sldVolume->value(), 0.3f);
    EXPECT_FLOAT_EQ(f.status->sldMusicVolume->value(), 0.7f);
    EXPECT_EQ(f.status->ddlQuality->value(), 0);
    // The chosen quality's button is white and the other two are half grey: 0 is low, 2 is high.
    const engine::Color normal{1, 1, 1, 1}, dim{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(f.status->BtnQualityLow->normalColor, normal);
    EXPECT_EQ(f.status->BtnQualityMed->normalColor, dim);
    EXPECT_EQ(f.status->BtnQualityHigh->normalColor, dim);
    // Filling the sliders must not be taken for a change by the player, which would write back to
    // the preferences.
    EXPECT_FLOAT_EQ(prefs.GetFloat("Volume", 0), 0.3f) << "showing the settings stores nothing";

    // Picking a quality stores it and moves the tint at once, without closing the panel. The
    // fallback of -1 is no quality, so a missing entry cannot pass.
    f.status->SetQuality(2);
    EXPECT_EQ(prefs.GetInt("Quality", -1), 2);
    EXPECT_EQ(f.status->BtnQualityLow->normalColor, dim);
    EXPECT_EQ(f.status->BtnQualityHigh->normalColor, normal);
    f.status->HideSettings();
    EXPECT_TRUE(f.Shown("CarUI/PausePanel"));
    EXPECT_FALSE(f.Shown("CarUI/SettingsPanel"));
    // Ends the pause, so that time is running again when the fixture goes.
    f.status->UnPause();
}

TEST(EventControls, TheCrowdFollowsTheTotal) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    engine::AudioSource* mid = f.status->AudioCrowdMidSource.Get();
    ASSERT_NE(mid, nullptr);
    // target -1: the crowd is left as it was.
    struct Case { float total; int target; } cases[] = {
        {5000, -1}, {5001, 1}, {15000, 1}, {15001, 0}, {30000, 0}, {30001, 1}, {-2000, -1},
    };
    // The totals sit on both sides of each limit: up to 5000 nothing changes, then the middle
    // crowd rises to 15000, fades to 30000 and rises again above that.
    for (const Case& c : cases) {
        f.judge()->CurrentScoreSmoke = c.total;  // the car stands in the intro: the smoke part is the total
        // Two frames because physics runs at 50 steps a second against 60 frames, so a single
        // frame may hold no step and leave the old total.
        f.Frames(2);                             // a physics step sums it
        // Set after the total is in place, so that exactly one frame of movement is measured. From
        // 0.5 a target of 1 gives 0.5833 and a target of 0 gives 0.4167.
        mid->volume = 0.5f;
        // 7 is no status the cases expect, so finding it again shows that the status was left
        // alone.
        f.status->CrowdStatus = 7;
        f.Frames(1);
        ASSERT_FLOAT_EQ(f.judge()->CurrentScore, c.total);
        // Each frame the volume moves a sixth (10 x 1/60 s) of the way to its target.
        const float expected = c.target < 0 ? 0.5f : 0.5f + (static_cast<float>(c.target) - 0.5f) / 6;
        EXPECT_NEAR(mid->volume, expected, 1e-4f) << c.total;
        EXPECT_EQ(f.status->CrowdStatus, c.target < 0 ? 7 : c.target) << c.total;
    }
    f.status->SceneName = "3 Practice Arena";
    f.judge()->CurrentScoreSmoke = 8000;
    f.Frames(1);
    // Exactly 0 after one frame: practice silences the crowd outright, where a fade would still be
    // above 0.4.
    EXPECT_EQ(mid->volume, 0) << "no crowd at practice";
    EXPECT_EQ(f.status->AudioCrowdIdleSource->volume, 0);
}

TEST(EventControls, RewardBonusAndBadges) {
    // The bonus is what the factors add to the reward, and they multiply: 1000 x 2 x 1.2 is 2400,
    // so the bonus is 1400 and not 1200. With both factors at 1 nothing is added and the text has
    // no number.
    struct Case {
        int rewardMultiplier;
        bool premium;
        const char* bonus;
        bool multiplier, multiplierDriver, driver;
    } cases[] = {
        {1, false, "+$", false, false, false},
        {2, false, "+$1,000", true, false, true},
        {1, true, "+$200", false, true, true},
        {2, true, "+$1,400", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rewardMultiplier) + (c.premium ? " premium" : ""));
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        f.status->reward = 1000;
        f.status->RewardMultiplier = c.rewardMultiplier;
        if (c.premium) f.car()->GetComponent<CarDetails>()->CarType = "Premium";
        // The reward, multiplier and car type are read in the frame update, so they must be set
        // before this frame.
        f.Frames(1);
        EXPECT_EQ(f.status->txtBonusAmount->text, c.bonus);
        EXPECT_FLOAT_EQ(f.status->RewardMultiplierDriverCar, c.premium ? 1.2f : 1);
        EXPECT_EQ(ShownSelf(f.status->imgMultiplier), c.multiplier);
        EXPECT_EQ(ShownSelf(f.status->imgMultiplierDriverBonus), c.multiplierDriver);
        EXPECT_EQ(ShownSelf(f.status->imgDriverBonus), c.driver);
        // A bare "+$" over no bonus must not stand on the results by itself.
        f.status->FinishPanel->SetActive(true);
        // Here the parents count as well, which is why the panel is opened first; the text must be
        // visible just when there is a bonus.
        EXPECT_EQ(f.status->txtBonusAmount->gameObject().activeInHierarchy(), c.driver);
    }
}

TEST(EventControls, TheAdButtonIsUsableOnlyWithTheResultsAndALoadedVideo) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    engine::Button* ad = f.status->btnShowAd.Get();
    ASSERT_NE(ad, nullptr);
    // Switched off by hand, so that only the event's own update can switch it on.
    ad->interactable = false;
    EventLinksRecorder().rewardedVideoLoaded = true;
    f.Frames(2);
    EXPECT_FALSE(ad->interactable) << "not before the finish button is usable";
    // Jumps to the end of the burnout to save the driving time; from here the timer runs on below
    // zero to the results.
    f.status->Timer = 0.01f;
    f.RunUntilTimer(-10.05f);
    EXPECT_TRUE(ad->interactable);
    // The button follows the video's state frame by frame, so losing the video must switch it off
    // again.
    EventLinksRecorder().rewardedVideoLoaded = false;
    f.Frames(1);
    EXPECT_FALSE(ad->interactable);
}

TEST(EventControls, QuitLeavesForTheMenuOrTheCruiseAndResumes) {
    struct Case { const char* navigation; const char* scene; } cases[] = {
        {nullptr, "MainMenuSimple"}, {"MainMenu", "MainMenuSimple"}, {"StreetCruise", "14 - City Cruise"},
    };
    for (const Case& c : cases) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        // The case without a navigation type leaves the preference unset and so covers the
        // default, the main menu.
        if (c.navigation) engine::Prefs::Current().SetString("NavigationType", c.navigation);
        f.RunUntilTimer(50);
        // Quitting from the pause means time stands still, so the quit itself has to start it
        // again.
        f.status->Pause();
        // The capture must exist before the quit, or the error about a scene that cannot be loaded
        // would be missed.
        engine::LogCapture log;
        // A reference of its own, which turns empty once the object is destroyed; it is tested
        // before use below because a loaded menu takes the event's objects with it.
        const engine::Ref<GameStatus> status = f.status;
        f.status->QuitLevel();
        f.Frames(1);
        EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1) << c.scene;
        // The main menu is in the content; the cruise scene is not yet, so there the attempt is what shows.
        if (engine::SceneManager::Exists(c.scene))
            EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), c.scene);
        else
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("\"") + c.scene + "\" not found")) << c.scene;
        // The menu scene replaces the event, so what was paid is read from the profile.
        EXPECT_EQ(MyGameData::control->coins, 0) << "quitting pays nothing";
        EXPECT_EQ(engine::Prefs::Current().GetInt("Total Events", 0), 0) << "quitting pays nothing";
        if (status) {
            EXPECT_EQ(status->DoRewardComplete, 0) << "quitting pays nothing";
        }
    }
}

}  // namespace
