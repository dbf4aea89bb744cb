/*
 * Checks the numbers a profile derives from its counters and the gates built on them. Levels and
 * percentages come from points, stars from "EventCompleted" inventory entries matched with the
 * event catalogue, and CheckPremiumContent compares these with a required value. Tables that reuse
 * one profile set the fields they depend on in every row, so no row leans on the one before. The
 * analytics recorder is reached through a global function and is cleared before its events are
 * counted.
 */
#include <gtest/gtest.h>

#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"
#include "tests/game/profile/profile_fixture.h"

// Level L starts at 500 * (L - 1)^2 points: 500 for level 2, 2000 for level 3, 40500 for level 10.
// Negative points stay at level 1. Level 257 starts at 32768000; floats there are 2 apart, so
// 32767999 lies midway and rounds up to it.
TEST(Levels, LevelAtItsBoundariesInSinglePrecision) {
    struct Case {
        int points;
        int level;
    } cases[] = {
        {0, 1},        {499, 1},      {500, 2},        {1999, 2},        {2000, 3},
        {4499, 3},     {4500, 4},     {8000, 5},       {40499, 9},       {40500, 10},
        {-1, 1},       {-2147483647 - 1, 1},
        // Past 2^24 points a float no longer holds every integer: one point
        // short of level 257 rounds up onto its threshold.
        {32767999, 257},
        {2147483647, 2073},
    };
    for (auto [points, level] : cases) {
        EXPECT_EQ(MyGameData::GetPlayerLevelExternal(points), level) << points << " points";
        EXPECT_EQ(MyGameData::GetCarLevelExternal(points), level) << points << " points";
    }
}

// The percentage is the distance from the level's start over its width, cut to a whole number:
// 1250 points are 750 of the 1500 between 500 and 2000, so 50, and 499 of 500 gives 99, not 100.
// At 2147483647 the level runs from 2146592000 to 2148664500, and about 891648 of 2072500 gives
// 43.
TEST(Levels, ProgressThroughALevel) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    struct Case {
        int points;
        int percent;
    } cases[] = {
        {0, 0},    {250, 50},  {499, 99},       {500, 0},   {1250, 50}, {1999, 99},
        {2000, 0}, {3250, 50}, {-100, 0},       {32767999, 0},
        {2147483647, 43},  // the top level's upper threshold is past the range of int
    };
    for (auto [points, percent] : cases) {
        // Player and car progress follow the same curve from separate fields, so both are set to
        // the same points.
        profile.rep = points;
        profile.CurrentCarLevelPoints = points;
        EXPECT_EQ(profile.GetPlayerProgress(), percent) << points << " points";
        EXPECT_EQ(profile.GetCarProgress(), percent) << points << " points";
    }
}

TEST(Levels, LevelUpIsReportedOnlyWhileAnalyticsIsReady) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    // Events left in the shared recorder by earlier code would upset the counts below.
    services::AnalyticsRecorder().Clear();

    // 450 is level 1 and 550 is past the threshold of 500, so this one addition crosses into level
    // 2.
    profile.rep = 450;
    profile.firebaseinit = true;
    profile.AddPlayerRep(100);
    EXPECT_EQ(profile.rep, 550);
    ASSERT_EQ(services::AnalyticsRecorder().events().size(), 1u);
    EXPECT_EQ(services::AnalyticsRecorder().events()[0],
              (services::AnalyticsEvent{"levelup_player", {{"level", "2"}}}));

    profile.AddPlayerRep(100);  // same level: nothing
    profile.firebaseinit = false;
    profile.AddPlayerRep(2000);  // level 3, not ready: not sent, and not sent later
    profile.firebaseinit = true;
    // Going from 2650 to 2651 starts and ends in level 3, so an event here could only be the one
    // withheld above.
    profile.AddPlayerRep(1);
    EXPECT_EQ(profile.GetPlayerLevel(), 3);
    EXPECT_EQ(services::AnalyticsRecorder().events().size(), 1u);
}

TEST(Money, CashAndRepMoveFreelyAndSaturateAtTheEnds) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    profile.AddCash(500);
    profile.SpendCash(800);
    EXPECT_EQ(profile.coins, -300);  // buyers check the balance, not the profile

    // The true sum is 2147484000, past the largest int. Signed overflow is undefined in C++, so
    // the limit has to be applied before the result is stored as int.
    profile.coins = 2147483000;
    profile.AddCash(1000);
    EXPECT_EQ(profile.coins, 2147483647);
    profile.coins = -2147483000;
    profile.SpendCash(1000);
    EXPECT_EQ(profile.coins, -2147483647 - 1);
    profile.rep = 2147483000;
    profile.AddPlayerRep(1000);
    EXPECT_EQ(profile.rep, 2147483647);
}

TEST(Stars, CountClassCompletionsOverTheCatalogue) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    BurnoutEvent series;
    series.Events.resize(2);
    series.Events[0].SceneName = "01 Event";
    series.Events[1].SceneName = "02 Event";
    profile.EventsArray = {series, series};  // a scene listed twice counts twice

    // The object name joins scene and class with "||". Scenes 01 and 02 have two counted classes
    // each, which makes four stars, and the doubled series makes eight.
    profile.SetInventoryCount("EventCompleted", "01 Event||6Cyl", 1);
    profile.SetInventoryCount("EventCompleted", "01 Event||Blown", 1);
    profile.SetInventoryCount("EventCompleted", "02 Event||N/A", 1);
    profile.SetInventoryCount("EventCompleted", "02 Event||8Cyl", 1);
    profile.SetInventoryCount("EventCompleted", "02 Event||None", 1);  // classless: no star
    profile.SetInventoryCount("EventCompleted", "03 Event||6Cyl", 1);  // not in the catalogue
    EXPECT_EQ(profile.GetPlayerStars(), 8);

    // Counts from a damaged file add up without overflowing.
    for (OwnedPart& item : profile.OwnedItems)
        if (item.ObjectName.str().starts_with("01 Event")) item.count = 3e9f;
    // A single count of 3e9 is already beyond int, so both the conversion and the sum have to stop
    // at the largest value.
    EXPECT_EQ(profile.GetPlayerStars(), 2147483647);
    EXPECT_TRUE(profile.CheckPremiumContent("event", "01 Event", 2147483647));
}

TEST(Gates, EveryKindAtItsBoundaries) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    profile.SetInventoryCount("EventCompleted", "05 Event||None", 1);
    profile.SetInventoryCount("EventCompleted", "06 Event||6Cyl", 1);
    profile.SetInventoryCount("EventCompleted", "06 Event||8Cyl", 1);
    profile.SetInventoryCount("Social", "fb", 0);  // present with count 0 still passes
    profile.SetInventoryCount("FoundPart", "Spoiler1", 1);

    // The two level gates differ at the edge: "driver" needs a level above the value, while
    // "carlevel" accepts an equal one. For "event", a value of 1 also accepts a classless
    // completion, and higher values count only completions with a class.
    struct Case {
        const char* label;
        int rep;
        int carPoints;
        const char* type;
        const char* code;
        int value;
        bool passes;
    } cases[] = {
        {"empty kind", 0, 0, "", "x", 99, true},
        {"car", 0, 0, "car", "", 99, true},
        {"driver 1 at level 1", 499, 0, "driver", "", 1, false},
        {"driver 1 at level 2", 500, 0, "driver", "", 1, true},
        {"carlevel 5 at car level 4", 0, 7999, "carlevel", "", 5, false},
        {"carlevel 5 at car level 5", 0, 8000, "carlevel", "", 5, true},
        {"event 1 counts None", 0, 0, "event", "05 Event", 1, true},
        {"event 2 ignores None", 0, 0, "event", "05 Event", 2, false},
        {"event 2 with two classes", 0, 0, "event", "06 Event", 2, true},
        {"event 3 with two classes", 0, 0, "event", "06 Event", 3, false},
        {"event 0 with nothing", 0, 0, "event", "07 Event", 0, true},
        {"social followed", 0, 0, "social", "fb", 0, true},
        {"social not followed", 0, 0, "social", "insta", 0, false},
        {"found part", 0, 0, "FoundPart", "Spoiler1", 0, true},
        {"part not found", 0, 0, "FoundPart", "Spoiler2", 0, false},
        {"unknown kind", 10000, 10000, "premium", "", 0, false},
        {"kinds are case-sensitive", 10000, 0, "Driver", "", 1, false},
    };
    for (const auto& c : cases) {
        profile.rep = c.rep;
        profile.CurrentCarLevelPoints = c.carPoints;
        EXPECT_EQ(profile.CheckPremiumContent(c.type, c.code, c.value), c.passes) << c.label;
    }
    EXPECT_TRUE(profile.CheckCarRequirements());
}

TEST(PrizeMultiplier, RemoteValues) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    struct Case {
        const char* value;
        float mult;
    } cases[] = {{"stingyHC", 0.6f}, {"generousHC", 1.4f}, {"control", 1.0f}, {"", 1.0f}, {"GenerousHC", 1.0f}};
    for (auto [value, mult] : cases) {
        // 5 is none of the expected results, so a call that left the field alone would fail, also
        // for the values that mean 1.0. Names that differ in case count as unknown.
        profile.receive_mult = 5;
        profile.SetReceiveMult(value);
        EXPECT_FLOAT_EQ(profile.receive_mult, mult) << value;
    }
}
