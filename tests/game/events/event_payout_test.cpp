// The finish of a judged event: placing, cash and reputation into the saved
// profile, the records of first place and the once-per-scene guard.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "event_fixture.h"
#include "game/car/assembly/car_details.h"
#include "game/profile/my_game_data.h"

namespace {

// A whole number this small is exact in a float, so targets one point apart compare without
// rounding trouble.
constexpr float kTotal = 12345;

// Skips the drive: the judge gets a known smoke part and the timeline runs
// from the end of the burnout to the usable Finish button.
void EndWithTotal(EventFixture& f) {
    f.judge()->CurrentScoreSmoke = kTotal;
    // Gives the judge and the controller a chance to take up the new smoke part while the burnout
    // still runs.
    f.Frames(2);
    // One frame is about 0.0167 s, so the next one takes the timer below zero and ends the
    // burnout.
    f.status->Timer = 0.01f;
    // The Finish and Restart buttons become usable at -10, and this stops just after it.
    f.RunUntilTimer(-10.05f);
    ASSERT_EQ(f.status->phase(), GameStatus::kReward);
    // The placing total is fixed on the way here. Targets and prizes are therefore set before this
    // helper is called.
    ASSERT_FLOAT_EQ(f.status->PlacingTotal(), kTotal);
}

// Runs an action once inside a frame's Update, where scene loads wait for the frame's end.
struct InFrame final : engine::Behaviour {
    std::function<void()> act;
    void Update() override {
        // The action is taken out before it is called, so it runs a single time although Update
        // comes back every frame.
        if (auto a = std::exchange(act, nullptr)) a();
    }
};

void SetTargetsForPlacing(GameStatus& s, int placing) {
    // The total equals the target of its placing and misses every higher one.
    const float first = kTotal + static_cast<float>(placing - 1);
    // For placing 3 the targets are 12347, 12346 and 12345, and a total of 12345 reaches only the
    // last. For placing 4 they are 12348, 12347 and 12346, and it reaches none.
    s.ScoreToBeat1 = first;
    s.ScoreToBeat2 = first - 1;
    s.ScoreToBeat3 = first - 2;
}

TEST(EventPayout, PlacingCashAndRecordsByTable) {
    // Cash is the prize times the multiplier, and a premium car adds a fifth: 1000 x 2 = 2000, and
    // with the premium 2400. Reputation follows the placing alone, so it stays at 100 for first
    // place in all those rows.
    struct Case {
        int placing, rewardMultiplier;
        bool premium;
        int cash, rep;
        const char* shown;
    } cases[] = {
        {1, 1, false, 1000, 100, "1st"}, {2, 1, false, 500, 50, "2nd"}, {3, 1, false, 250, 25, "3rd"},
        {4, 1, false, 100, 10, "4th"},   {1, 2, false, 2000, 100, "1st"}, {1, 2, true, 2400, 100, "1st"},
        {2, 1, true, 600, 50, "2nd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " x" + std::to_string(c.rewardMultiplier) + (c.premium ? " premium" : ""));
        // A new event for each row brings an empty data folder, so the totals and records below
        // start from zero.
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        // The class becomes the second half of the completion key checked below.
        engine::Prefs::Current().SetString("Current Level Class", "8Cyl");
        f.status->Prize1 = 1000, f.status->Prize2 = 500, f.status->Prize3 = 250, f.status->Prize4 = 100;
        f.status->PrizeXP1 = 100, f.status->PrizeXP2 = 50, f.status->PrizeXP3 = 25, f.status->PrizeXP4 = 10;
        f.status->RewardMultiplier = c.rewardMultiplier;
        if (c.premium) f.car()->GetComponent<CarDetails>()->CarType = "Premium";
        // Has to come before the results, because the placing that is shown there is the one that
        // gets paid.
        SetTargetsForPlacing(*f.status, c.placing);
        EndWithTotal(f);
        EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtPosition"), c.shown);

        f.status->FinishLevel();
        // The finish leaves the scene, so the checks go on through the profile and the preferences
        // and no longer through the controller.
        MyGameData& p = *MyGameData::control;
        EXPECT_EQ(p.coins, c.cash);
        EXPECT_EQ(p.rep, c.rep);
        // The car starts with 0 level points, so its new value is the prize's points alone.
        EXPECT_EQ(p.OwnedCars.front().CarLevelPoints, c.rep) << "the car takes the prize's level points";
        const std::string scene = kPadScene;
        const int completed = p.GetInventoryCount("EventCompleted", scene + "||8Cyl");
        EXPECT_EQ(completed, c.placing == 1 ? 1 : 0) << "completion only for first place";
        EXPECT_EQ(engine::Prefs::Current().GetInt("Level Completed: " + scene + "||8Cyl", 0), c.placing == 1 ? 1 : 0);
        // The high score is filed by scene without the class, and it is recorded for every
        // placing, not only the first.
        EXPECT_EQ(engine::Prefs::Current().GetInt("High Score: " + scene + " High Score", 0), 12345);
        EXPECT_EQ(engine::Prefs::Current().GetInt("Total Money", 0), c.cash);

        // The save holds what was paid.
        p.coins = 0;
        // The coins in memory were just cleared, so only the file can bring the amount back.
        p.Load();
        EXPECT_EQ(p.coins, c.cash) << "paid into the save file";
    }
}

TEST(EventPayout, FinishPressedTwicePaysOnce) {
    // Finish twice, and Finish then Restart: the second press finds the payout done.
    for (bool thenRestart : {false, true}) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        f.status->Prize4 = 100;
        // All three targets lie one point above the total. That makes it fourth place with a prize
        // of 100, and a second payout would show as 200.
        f.status->ScoreToBeat1 = f.status->ScoreToBeat2 = f.status->ScoreToBeat3 = kTotal + 1;
        EndWithTotal(f);
        // Both presses land in one frame, before the scene change at its end.
        const engine::Ref<GameStatus> status = f.status;
        auto* presser = engine::GameObject::Create("Presser")->AddComponent<InFrame>();
        // Called outside a frame, the first press could load the next scene before the second one
        // came.
        presser->act = [status, thenRestart] {
            status->FinishLevel();
            ASSERT_TRUE(status);
            if (thenRestart)
                status->RestartFinishLevel();
            else
                status->FinishLevel();
        };
        // The first frame runs both presses and changes the scene at its end; the second runs in
        // the new scene.
        f.Frames(2);
        EXPECT_EQ(MyGameData::control->coins, 100) << (thenRestart ? "restart" : "finish");
        // The cash alone would not show a second count of the event, so both counters are checked
        // as well.
        EXPECT_EQ(engine::Prefs::Current().GetInt("Total Events", 0), 1);
        EXPECT_EQ(MyGameData::control->eventscomplete, 1);
    }
}

TEST(EventPayout, RestartPaysLikeFinishAndReloadsTheEvent) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    f.status->Prize4 = 100;
    f.status->ScoreToBeat1 = f.status->ScoreToBeat2 = f.status->ScoreToBeat3 = kTotal + 1;
    EndWithTotal(f);
    const engine::Ref<GameStatus> status = f.status;
    status->RestartFinishLevel();
    f.Frames(2);
    EXPECT_EQ(MyGameData::control->coins, 100);
    // The reference turns false once its object is destroyed, which proves a real reload and not a
    // controller that was reset.
    EXPECT_FALSE(status) << "the scene was reloaded";
    GameStatus* fresh = engine::FindObjectOfType<GameStatus>();
    ASSERT_NE(fresh, nullptr);
    // The guard belongs to the controller, so the new one starts with the payout open again.
    EXPECT_EQ(fresh->DoRewardComplete, 0);
    EXPECT_EQ(fresh->ReadyToGo, 1) << "the reloaded event starts again with the same car";
}

TEST(EventPayout, InterstitialAfterEveryThirdFinish) {
    // The finish raises the count first and then asks whether three is reached: 2 becomes 3, shows
    // the ad and goes back to 0. With no ad loaded the count still goes back to 0 and nothing is
    // shown. A count of 5 becomes 6 and shows one too.
    struct Case { int sinceLastAd; bool loaded; int shown; int after; } cases[] = {
        {0, true, 0, 1}, {1, true, 0, 2}, {2, true, 1, 0}, {2, false, 0, 0}, {5, true, 1, 0},
    };
    for (const Case& c : cases) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        engine::Prefs::Current().SetInt("Since Last Ad", c.sinceLastAd);
        // Set after the fixture is built, since its constructor switches this off.
        EventLinksRecorder().interstitialLoaded = c.loaded;
        EndWithTotal(f);
        f.status->FinishLevel();
        EXPECT_EQ(EventLinksRecorder().Count("interstitial"), c.shown) << c.sinceLastAd << " since the last ad";
        EXPECT_EQ(MyGameData::control->ads_in, c.shown);
        // The default of -1 keeps a key that was not written apart from a count of 0.
        EXPECT_EQ(engine::Prefs::Current().GetInt("Since Last Ad", -1), c.after) << c.sinceLastAd;
    }
}

TEST(EventPayout, TheInterstitialCountSurvivesTheNextFinishsReload) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    EventLinksRecorder().interstitialLoaded = true;
    // Six finishes in a row through "Restart": each reloads the profile from
    // the save file before it pays, so only what was saved counts.
    for (int finish = 1; finish <= 6; ++finish) {
        // Each restart replaces the scene, so the controller is looked up anew. The fixture's own
        // pointers belong to the first scene, which is why its helpers that use them are not
        // called here.
        GameStatus* status = engine::FindObjectOfType<GameStatus>();
        ASSERT_NE(status, nullptr) << "finish " << finish;
        ASSERT_NE(status->PlayerScore.Get(), nullptr) << "finish " << finish;
        status->PlayerScore->CurrentScoreSmoke = kTotal;
        f.Frames(2);
        status->Timer = 0.01f;
        // From 0.01 to the reward phase takes about 600 frames; the limit of 2000 only stops a
        // timeline that hangs.
        for (int i = 0; i < 2000 && status->phase() != GameStatus::kReward; ++i) f.Frames(1);
        status->RestartFinishLevel();
        // Lets the scene load and its set-up run, so the next round finds a controller with a
        // judge.
        f.Frames(2);
    }
    // One ad for every three finishes: the third and the sixth show one.
    EXPECT_EQ(EventLinksRecorder().Count("interstitial"), 2);
    // Reading the file again drops whatever was only in memory.
    MyGameData::control->Load();
    EXPECT_EQ(MyGameData::control->ads_in, 2) << "both interstitials are in the save file";
}

TEST(EventPayout, LeaderboardGetsTheTotalOnlyWithAnIdentifier) {
    for (std::string id : {"", "CgkI_board"}) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        f.status->LeaderboardIDAndroid = id;
        EndWithTotal(f);
        f.status->FinishLevel();
        // The recorder counts entries by their beginning or content, so this catches a score sent
        // to whatever board.
        EXPECT_EQ(EventLinksRecorder().Count("leaderboard"), id.empty() ? 0 : 1) << id;
        if (!id.empty()) {
            // The entry carries the identifier and the total as a whole number.
            EXPECT_EQ(EventLinksRecorder().Count("leaderboard CgkI_board 12345"), 1);
        }
        // The cloud save does not depend on the leaderboard, so it is expected once in both
        // rounds.
        EXPECT_EQ(EventLinksRecorder().Count("cloud saves"), 1);
    }
}

TEST(EventPayout, ThePlacingShownIsThePlacingPaid) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    f.status->Prize1 = 1000, f.status->Prize2 = 500;
    // The total misses first place by 500 points and equals the second target, which is enough for
    // second.
    f.status->ScoreToBeat1 = kTotal + 500;
    f.status->ScoreToBeat2 = kTotal;
    EndWithTotal(f);
    ASSERT_EQ(f.TextAt("CarUI/FinishPanel/txtPosition"), "2nd");
    // The judge scores on after the burnout (a coasting car still smokes); the
    // finish pays the placing that was shown.
    f.judge()->CurrentScoreSmoke = kTotal + 1000;
    // The judge now stands at 13345, above the first target of 12845. Had the placing been worked
    // out again, the finish would pay 1000 instead of 500.
    f.Frames(5);
    f.status->FinishLevel();
    EXPECT_EQ(MyGameData::control->coins, 500);
}

TEST(EventPayout, TheHighScoreOnlyRises) {
    // The rows sit around the edge: 12344 is raised by one point, an equal score stays, and 20000
    // is not lowered.
    struct Case { int stored; int after; } cases[] = {{0, 12345}, {12344, 12345}, {12345, 12345}, {20000, 20000}};
    for (const Case& c : cases) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        const std::string key = std::string("High Score: ") + kPadScene + " High Score";
        // The preferences belong to the fixture's engine, so the old score can only be stored once
        // that exists.
        engine::Prefs::Current().SetInt(key, c.stored);
        EndWithTotal(f);
        f.status->FinishLevel();
        EXPECT_EQ(engine::Prefs::Current().GetInt(key, -1), c.after) << "stored " << c.stored;
    }
}

TEST(EventPayout, TheFixedCarEventsGiveTheOwnedCarNoLevelPoints) {
    // The last name contains a word from one of the fixed-car scenes and is still credited, so
    // that word alone does not decide.
    struct Case { const char* scene; bool credited; } cases[] = {
        {"21 Event - Burnout Pad", true},  {"23 Event - Corvane Tribute", false},
        {"24 Event - Vellhound Van", false}, {"Corvane at the start", true},
    };
    for (const Case& c : cases) {
        EventFixture f(EventSetup{.levelPoints = 40});
        ASSERT_NE(f.car(), nullptr);
        f.status->PrizeXP4 = 10;
        f.status->ScoreToBeat1 = f.status->ScoreToBeat2 = f.status->ScoreToBeat3 = kTotal + 1;
        EndWithTotal(f);
        // The event itself runs on the pad; only the name is changed, just before the payout reads
        // it. With 40 points at the start and a prize of 10, a credited car ends at 50.
        f.status->SceneName = c.scene;
        f.status->FinishLevel();
        EXPECT_EQ(MyGameData::control->OwnedCars.front().CarLevelPoints, c.credited ? 50 : 40) << c.scene;
        EXPECT_EQ(MyGameData::control->rep, 10) << "the reputation is paid in every event";
    }
}

TEST(EventPayout, AFailedFinishOpensTheErrorDialogAndStillLeaves) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    EndWithTotal(f);
    // Destroying the profile empties the static pointer, which is what makes the payout fail.
    engine::Object::DestroyImmediate(&f.profile->gameObject());
    ASSERT_FALSE(MyGameData::control);
    // As the finish button runs it: the menu loads after the handler is done.
    engine::SceneManager::HandlerScope press;
    f.status->FinishLevel();
    const auto open = engine::Platform::Current().dialogs().open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].def.title, "Error");
    EXPECT_NE(open[0].def.message.find("profile"), std::string::npos) << open[0].def.message;
    ASSERT_EQ(open[0].def.buttons.size(), 1u);
    EXPECT_EQ(open[0].def.buttons[0].label, "Ok");
    // The guard is set even though the payout failed, so it is not a sign that anything was paid.
    EXPECT_EQ(f.status->DoRewardComplete, 1);
    EXPECT_EQ(engine::Prefs::Current().GetInt("Total Events", 0), 0) << "nothing after the failure ran";
    // The answer is true only if a dialog was waiting for it, and it closes the dialog.
    EXPECT_TRUE(engine::Platform::Current().dialogs().AnswerOldest("Ok"));
}

TEST(EventPhoto, APhotoGoesToTheGalleryOrTheErrorDialogSaysItWasNot) {
    EventFixture f;
    auto& platform = engine::Platform::Current();
    // Headless: no screen to capture, so the player is told.
    f.status->TakeScreenshot();
    auto open = platform.dialogs().open();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].def.title, "Error");
    EXPECT_NE(open[0].def.message.find("Photo not saved"), std::string::npos);
    EXPECT_TRUE(platform.dialogs().AnswerOldest("Ok"));

    std::string savedName;
    int savedWidth = 0;
    // The saver stands in for the screen capture. It writes to the two locals above, so it may
    // only be called within this test.
    platform.gallery().SetScreenshotSaver([&](std::string_view name, int width) {
        // The name arrives as a view, so it is copied into a string that is still there after the
        // call.
        savedName = name;
        savedWidth = width;
        return true;
    });
    f.status->TakeScreenshot();
    // The saver reported success, and then no dialog may appear.
    EXPECT_TRUE(platform.dialogs().open().empty());
    EXPECT_EQ(savedWidth, 3840);
    EXPECT_TRUE(savedName.starts_with("Tarmacus_") && savedName.ends_with(".png")) << savedName;
    // The time in the name changes with the clock, so only its length is compared: 9 characters of
    // prefix, 19 of date and time and 4 of ending make 32.
    EXPECT_EQ(savedName.size(), std::string("Tarmacus_yyyy-MM-dd_HH-mm-ss.png").size()) << savedName;
}

}  // namespace

namespace {

TEST(EventPayout, TheLaunchClassFilesTheCompletionAndAnUnknownOneCountsAsNone) {
    // "None" is a valid class and gives no warning; "V12" is not one, so it is filed under "None"
    // with a warning.
    struct Case { const char* stored; const char* filedUnder; bool warned; } cases[] = {
        {"8Cyl", "8Cyl", false}, {"None", "None", false}, {"V12", "None", true}, {"", "None", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        engine::Prefs::Current().SetString("Current Level Class", c.stored);
        // First place is needed, because the other placings file no completion at all.
        SetTargetsForPlacing(*f.status, 1);
        EndWithTotal(f);
        // Capturing starts after the drive, so only what the finish logs is searched.
        engine::LogCapture log;
        f.status->FinishLevel();
        const std::string key = std::string(kPadScene) + "||" + c.filedUnder;
        EXPECT_EQ(MyGameData::control->GetInventoryCount("EventCompleted", key), 1);
        EXPECT_EQ(engine::Prefs::Current().GetInt("Level Completed: " + key, 0), 1);
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "is not an engine class"), c.warned);
    }
}

}  // namespace
