/*
 * Checks a profile's owned-item counts and its settings list, using a fixture and profile created
 * afresh for each test. Entries go in through the profile's own setters or are placed straight
 * into OwnedItems or settings, and the getters' answers are then compared with the raw entries.
 * The two lists treat duplicates differently: an inventory read takes the last match and a write
 * changes every match, while a setting is read and written at its first match. Enciphered settings
 * go through the same list, with both key and value stored as ciphertext.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/profile/encrypt_helper.h"
#include "game/profile/my_game_data.h"
#include "tests/game/profile/profile_fixture.h"

TEST(Inventory, LookupsReadTheLastMatchAndWritesUpdateEveryMatch) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    // The duplicates hold 3 and 5, so a read of 5 can come only from the last match: the first
    // would give 3 and a sum 8.
    profile.OwnedItems = {{"", "Wheels", "Mesh5", 3}, {"", "Engine", "V8", 1}, {"", "Wheels", "Mesh5", 5}};

    EXPECT_EQ(profile.GetInventoryCount("Wheels", "Mesh5"), 5);
    profile.SetInventoryCount("Wheels", "Mesh5", 2);
    EXPECT_EQ(profile.OwnedItems[0].count, 2);
    EXPECT_EQ(profile.OwnedItems[2].count, 2);
    // The write changes counts in place; it neither merges the duplicates nor appends a third one.
    EXPECT_EQ(profile.OwnedItems.size(), 3u);
}

TEST(Inventory, AnAbsentPairReadsZeroAndASetAppendsOneEntry) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    EXPECT_EQ(profile.GetInventoryCount("GarageCapacity", "GarageCapacity"), 0);
    EXPECT_EQ(profile.GetInventoryCount("garagecapacity", "GarageCapacity"), 0);
    profile.SetInventoryCount("GarageCapacity", "GarageCapacity", 4);
    // A size of 1 also shows that the two reads above added no entries for the pairs they missed.
    ASSERT_EQ(profile.OwnedItems.size(), 1u);
    EXPECT_EQ(profile.OwnedItems[0], (OwnedPart{{}, "GarageCapacity", "GarageCapacity", 4}));  // PartType stays null
    EXPECT_EQ(profile.GetInventoryCount("GarageCapacity", "GarageCapacity"), 4);
}

TEST(Inventory, StoredCountsTruncateAndOutOfRangeOnesSaturate) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    // Counts are stored as floats but read as int, and in C++ converting a float outside the int
    // range is undefined, so the read has to limit the value first. Fractions drop towards zero,
    // so -2.7 gives -2, not -3. NaN needs a case of its own because its ordered comparisons are
    // false, so it can slip past a plain range check.
    struct Case {
        float stored;
        int read;
    } cases[] = {{2.7f, 2}, {-2.7f, -2}, {0.99f, 0}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [stored, read] : cases) {
        profile.OwnedItems = {{"", "FoundPart", "x", stored}};
        EXPECT_EQ(profile.GetInventoryCount("FoundPart", "x"), read) << stored;
    }
}

TEST(Settings, TypedEntriesReadBackAndMissingKeysGiveTheDefault) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    profile.AddSettingInt("MPLocked", 1);
    profile.AddSettingBool("Flag", true);
    profile.AddSettingString("Name", "Driver", false);

    EXPECT_EQ(profile.LoadSettingInt("MPLocked", 0), 1);
    // An int setting is kept in floatValue, so the float getter finds the same entry.
    EXPECT_FLOAT_EQ(profile.LoadSettingFloat("MPLocked", 0), 1.0f);
    EXPECT_TRUE(profile.LoadSettingBool("Flag", false));
    EXPECT_EQ(profile.LoadSettingString("Name", "x", false), "Driver");
    // Keys are case-sensitive: MPLocked exists, yet this spelling falls through to the default 7.
    EXPECT_EQ(profile.LoadSettingInt("mplocked", 7), 7);
    EXPECT_FLOAT_EQ(profile.LoadSettingFloat("Nope", 2.5f), 2.5f);
    EXPECT_FALSE(profile.LoadSettingBool("Nope", false));
    EXPECT_EQ(profile.LoadSettingString("Nope", "fallback", false), "fallback");

    // Still three entries, so the failed lookups above did not store their defaults.
    ASSERT_EQ(profile.settings->size(), 3u);
    EXPECT_EQ((*profile.settings)[0], (PlayerSetting{"MPLocked", 1, {}, false}));  // only its own kind's field is set
}

TEST(Settings, TheFirstMatchIsReadAndUpdated) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    // The duplicates are placed directly, since adding "k" twice through AddSettingInt would
    // update one entry.
    profile.settings = std::vector<PlayerSetting>{{"k", 1, "", false}, {"k", 2, "", false}};
    EXPECT_EQ(profile.LoadSettingInt("k", 0), 1);
    profile.AddSettingInt("k", 5);
    EXPECT_EQ((*profile.settings)[0].floatValue, 5);
    EXPECT_EQ((*profile.settings)[1].floatValue, 2);
}

TEST(Settings, WritesWithoutAListAreIgnored) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    // Having no list is a different state from having an empty one. The setters must not create a
    // list here, and the getter has to cope without one.
    profile.settings.reset();
    profile.AddSettingInt("a", 1);
    profile.AddSettingBool("b", true);
    profile.AddSettingString("c", "x", true);
    EXPECT_FALSE(profile.settings.has_value());
    EXPECT_EQ(profile.LoadSettingInt("a", 9), 9);
}

TEST(Settings, EncipheredEntriesAreFoundByTheirCiphertext) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    profile.AddSettingString("AppleUserID", "user-42", true);
    profile.AddSettingString("AppleUserID", "user-43", true);  // updates the same entry

    ASSERT_EQ(profile.settings->size(), 1u);
    // A separate helper gives the same ciphertext, so enciphering is repeatable for the same text.
    // The lookup depends on this: if the output varied from call to call, the second add would
    // append an entry and loads would miss.
    EXPECT_EQ((*profile.settings)[0].setting, EncryptHelper().Encrypt("AppleUserID"));
    EXPECT_EQ((*profile.settings)[0].stringValue, EncryptHelper().Encrypt("user-43"));
    EXPECT_EQ(profile.LoadSettingString("AppleUserID", "", true), "user-43");
    // Under the plain key it is not there.
    EXPECT_EQ(profile.LoadSettingString("AppleUserID", "none", false), "none");
}

TEST(Settings, AnEncipheredValueThatDoesNotDecipherGivesTheDefaultAndAWarning) {
    ProfileFixture fixture;
    MyGameData& profile = fixture.profile();
    EncryptHelper other;
    other.encryptionString = "AnotherPasswordOf20c";
    // Only the stored value is bad in these cases. The last one is well-formed Base64, so it gets
    // through decoding and has to be caught when it is deciphered.
    struct Case {
        const char* label;
        std::string stored;
    } cases[] = {
        {"not base64", "%%%"},
        {"empty", ""},
        {"damaged block", "AAAAAAAAAAAAAAAAAAAAAA=="},
    };
    for (const auto& c : cases) {
        // The key is enciphered properly so that the entry is found; otherwise the default would
        // come back merely because the key was missing.
        profile.settings = std::vector<PlayerSetting>{{EncryptHelper().Encrypt("AppleToken"), 0, c.stored, false}};
        // A new capture for each case keeps the count at one warning per load.
        engine::LogCapture log;
        EXPECT_EQ(profile.LoadSettingString("AppleToken", "default", true), "default") << c.label;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << c.label;
        EXPECT_EQ((*profile.settings)[0].stringValue, c.stored) << c.label;  // left alone
    }
}
