/*
 * Checks how a PlayerProgress turns into save bytes and back. Some tests compare records before
 * and after a round trip; others read the written bytes as a graph of stream objects, or build
 * such a graph by hand and read it as records. The hand-built graphs reach states such as null
 * slots, or one setting referenced many times. Class layouts on both routes come from
 * SaveRecordSet, and input that is refused must surface as a SerialError.
 */
#include "game/profile/save_records.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/serial/record_set.h"
#include "engine/serial/serial_error.h"
#include "engine/serial/serializer.h"

namespace {

// A progress with varied content for the round trip. The counters from pmade to eventscomplete
// hold different numbers, so two swapped fields would show up as a difference. Coins keeps its
// default of 0.
PlayerProgress SampleProgress() {
    PlayerProgress p;
    p.cash = 12345;
    p.rep = 2100;
    p.SelectedCarID = "car-2";
    OwnedCar car;
    car.CarName = "Coupe";
    car.EngineType = "V8Big";
    car.CarLabel = "BURN 1";
    car.CarID = "car-2";
    car.CarLevelPoints = 820;
    car.CurrentFlag = 3;
    car.WarehousePosition = 2;
    car.PartsList.push_back({"Body", "Bonnet", "BonnetScoop", "a", "b", "c", 1.5f, -2, 99, 0.25f, 750});
    car.PartsList.push_back({"Paint", "Body", "", "FF0000", "", "", 0, 0, 0, 0, 0});
    p.OwnedCars.push_back(car);
    OwnedCar ute;
    ute.CarName = "Ute";
    ute.CarID = "car-3";
    p.OwnedCars.push_back(ute);
    // This PartType is null and the next one is an empty text, so the sample covers both. The
    // count of 2.7 below checks that the file keeps the fraction, even though an inventory read
    // would give 2.
    p.OwnedItems.push_back({{}, "EventCompleted", "01 Event||6Cyl", 1});
    p.OwnedItems.push_back({"", "Wheels", "Mesh5", 2.7f});
    p.sdate = "2026-12-26T05:00:00Z";
    p.pmade = 4;
    p.othercur = 5;
    p.installdate = engine::DateTime(2024, 3, 7, 10, 11, 12, engine::DateTimeKind::Local);
    p.coinpur = 6;
    p.ads_rw = 7;
    p.ads_in = 8;
    p.eventscomplete = 9;
    // The string values are null, filled and empty in turn, and the last entry also has an empty
    // key.
    p.settings = std::vector<PlayerSetting>{{"MPLocked", 1, {}, false}, {"x", 0, "text", true}, {"", 0, "", false}};
    return p;
}

}  // namespace

TEST(SaveRecords, RoundTripKeepsEveryField) {
    PlayerProgress p = SampleProgress();
    PlayerProgress back = DeserializePlayerProgress(SerializePlayerProgress(p));
    // Null and empty texts compare unequal, so this equality also catches one turning into the
    // other.
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.installdate.Kind(), engine::DateTimeKind::Local);  // dates compare by ticks alone
}

TEST(SaveRecords, RootIsPlayerProgressWithMembersInDeclarationOrder) {
    PlayerProgress p = SampleProgress();
    // Reads the bytes as plain stream objects and not through the record reader, so a mistake made
    // alike in writing and reading records can't cancel itself out.
    auto root = engine::serial::Deserialize(SaveRecordSet(), SerializePlayerProgress(p), "PlayerProgress");
    ASSERT_EQ(root->ClassName(), "PlayerProgress");
    // Compared position by position: a member that moved would fail here even if a round trip
    // still worked.
    const char* order[] = {"coins",  "cash",      "rep",         "SelectedCarID", "OwnedCars",
                           "OwnedItems", "sdate", "pmade",       "othercur",      "installdate",
                           "coinpur", "ads_rw",   "ads_in",      "eventscomplete", "settings"};
    ASSERT_EQ(root->Members().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(root->Members()[i].first, order[i]) << i;
    EXPECT_EQ(root->GetInt32("coins"), 0);
    EXPECT_EQ(root->GetInt32("cash"), 12345);
    auto list = root->GetList("settings");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->items.size(), 3u);
}

TEST(SaveRecords, NeverSetTextsAreNullRecordsAndEmptyTextsStrings) {
    PlayerProgress p;
    p.OwnedItems.push_back({{}, "Wheels", "", 2});
    // A car with nothing set: its texts are null and its WarehousePosition starts at 99, not 0.
    p.OwnedCars.push_back(OwnedCar{});
    auto root = engine::serial::Deserialize(SaveRecordSet(), SerializePlayerProgress(p), "PlayerProgress");

    const auto& part = *root->GetArray("OwnedItems")->items.at(0);
    // A null text reads as nullopt and an empty one as "", so the graph keeps them apart.
    EXPECT_EQ(part.GetString("PartType"), std::nullopt);
    EXPECT_EQ(part.GetString("Parent"), "Wheels");
    EXPECT_EQ(part.GetString("ObjectName"), "");
    const auto& car = *root->GetArray("OwnedCars")->items.at(0);
    for (const char* member : {"CarName", "EngineType", "CarLabel", "CarID"})
        EXPECT_EQ(car.GetString(member), std::nullopt) << member;
    EXPECT_FLOAT_EQ(car.GetFloat("WarehousePosition"), 99);

    // The second half repeats the check through the record reader, which has to restore the same
    // distinction.
    PlayerProgress back = DeserializePlayerProgress(SerializePlayerProgress(p));
    EXPECT_TRUE(back.OwnedItems[0].PartType.IsNull());
    EXPECT_FALSE(back.OwnedItems[0].ObjectName.IsNull());
    EXPECT_TRUE(back.OwnedCars[0].CarName.IsNull());
}

TEST(SaveRecords, EveryClassIsRegisteredWithItsMembersInOrder) {
    // PlayerProgress is not in this table; its member order is checked on a written root in an
    // earlier test.
    struct Case {
        const char* cls;
        std::vector<const char*> members;
    } cases[] = {
        {"OwnedCar", {"CarName", "EngineType", "CarLabel", "CarID", "CarLevelPoints", "CurrentFlag", "PartsList",
                      "WarehousePosition"}},
        {"OwnedCarSelection", {"Category", "SubCategory", "Object", "strOption1", "strOption2", "strOption3",
                               "flOption1", "flOption2", "flOption3", "flOption4", "value"}},
        {"OwnedPart", {"PartType", "Parent", "ObjectName", "count"}},
        {"PlayerSetting", {"setting", "floatValue", "stringValue", "boolValue"}},
    };
    for (const auto& c : cases) {
        const auto* def = SaveRecordSet().FindClass(c.cls);
        // Asserted because the definition is dereferenced next. The member count is asserted as
        // well, since the loop indexes by the expected list.
        ASSERT_NE(def, nullptr) << c.cls;
        ASSERT_EQ(def->members.size(), c.members.size()) << c.cls;
        for (std::size_t i = 0; i < c.members.size(); ++i) EXPECT_EQ(def->members[i].name, c.members[i]) << c.cls;
    }
}

TEST(SaveRecords, NullArraysEntriesAndTextsAreKeptAndIterationSkipsNullEntries) {
    namespace s = engine::serial;
    // Built by hand, since members that are never set stay null in the graph.
    auto root = s::Object::Make("PlayerProgress");
    root->Set("rep", 3);
    auto car = s::Object::Make("OwnedCar");
    car->Set("CarName", "Coupe");  // PartsList left null
    // The null comes first, so the real car must stay at index 1 and not move up to 0.
    root->Set("OwnedCars", s::ObjectArray::Make("OwnedCar", {nullptr, car}));
    // OwnedItems, strings and settings left null
    PlayerProgress p = DeserializePlayerProgress(s::Serialize(SaveRecordSet(), root));

    ASSERT_EQ(p.OwnedCars.size(), 2u) << "the null slot is kept";
    EXPECT_EQ(p.OwnedCars.EntryAt(0), nullptr);
    EXPECT_EQ(p.OwnedCars[1].CarName, "Coupe");
    EXPECT_TRUE(p.OwnedCars[1].PartsList.IsNull());
    // A null array also counts as empty, so code that needs to tell the two apart has to ask
    // IsNull.
    EXPECT_TRUE(p.OwnedCars[1].PartsList.empty());
    EXPECT_TRUE(p.OwnedItems.IsNull());
    EXPECT_TRUE(p.SelectedCarID.IsNull());
    EXPECT_FALSE(p.settings.has_value());
    EXPECT_EQ(p.rep, 3);
    int visited = 0;
    // Size and indexing count slots, while iteration visits only real entries: here the size is 2
    // and one car is visited.
    for (const OwnedCar& c : p.OwnedCars) {
        EXPECT_EQ(c.CarName, "Coupe");
        ++visited;
    }
    EXPECT_EQ(visited, 1) << "readers of the cars see only the real ones";
    // Iterating over a null array must do nothing, so entering the body at all is the failure.
    for (const OwnedCarSelection& entry : p.OwnedCars[1].PartsList) ADD_FAILURE() << entry.Category;
}

TEST(SaveRecords, ASettingNamedOverAndOverIsRefusedNotCopied) {
    namespace s = engine::serial;
    // One object is listed many times. The stream can repeat it by reference, but the records hold
    // settings by value, so each reference becomes a full copy when read. A small file could
    // otherwise grow into a very large list in memory.
    auto setting = s::Object::Make("PlayerSetting");
    setting->Set("setting", std::string("MPLocked"));
    // Moderate sharing of 3 or 200 references must still load; 10000 references to one small
    // setting must not.
    struct Case { int references; bool reads; } cases[] = {{3, true}, {200, true}, {10000, false}};
    for (const Case& c : cases) {
        auto list = s::ObjectList::Make("PlayerSetting");
        for (int i = 0; i < c.references; ++i) list->Add(setting);
        auto root = s::Object::Make("PlayerProgress");
        root->Set("settings", list);
        const std::vector<std::uint8_t> bytes = s::Serialize(SaveRecordSet(), root);
        if (c.reads) {
            PlayerProgress p = DeserializePlayerProgress(bytes);
            ASSERT_TRUE(p.settings.has_value()) << c.references;
            EXPECT_EQ(p.settings->size(), static_cast<std::size_t>(c.references));
            // The budget is worked out from the file's size, and whatever was accepted must lie
            // within it.
            EXPECT_LE(CountRecords(p), RecordBudget(bytes.size())) << c.references;
        } else {
            EXPECT_THROW(DeserializePlayerProgress(bytes), engine::serial::SerialError) << c.references;
        }
    }
}

TEST(SaveRecords, ASettingsListKeepsItsStoreAndChangeCountAndGrowsFromThem) {
    namespace s = engine::serial;
    // The rules in numbers: an append adds 1 to the version, so 7 becomes 8, and the capacity
    // stays at 10 while there is room. A full store of 4 doubles to 8 for a fifth entry. Taking an
    // entry out moves the version from 9 to 10 and leaves the capacity at 4.
    struct Case {
        const char* label;
        std::int32_t capacity, version;
        int entriesRead, entriesWritten;
        std::int32_t capacityWritten, versionWritten;
    } cases[] = {
        {"unchanged", 10, 7, 2, 2, 10, 7},
        {"appended within the store", 10, 7, 2, 3, 10, 8},
        {"appended past a full store", 4, 4, 4, 5, 8, 5},
        {"an entry taken out", 4, 9, 3, 2, 4, 10},
    };
    for (const Case& c : cases) {
        auto list = s::ObjectList::Make("PlayerSetting");
        for (int i = 0; i < c.entriesRead; ++i) {
            auto setting = s::Object::Make("PlayerSetting");
            setting->Set("setting", "k" + std::to_string(i));
            // Placed straight into items, so that building the list doesn't count as changes; the
            // capacity and version under test are set by hand below.
            list->items.push_back(setting);
        }
        list->capacity = c.capacity;
        list->version = c.version;
        auto root = s::Object::Make("PlayerProgress");
        root->Set("settings", list);
        PlayerProgress p = DeserializePlayerProgress(s::Serialize(SaveRecordSet(), root));
        ASSERT_TRUE(p.settings.has_value()) << c.label;
        // Resizing covers both directions, adding "new" entries or dropping the last ones. A plain
        // vector keeps no record of its changes, so the writer has to work them out from the count
        // remembered at reading.
        p.settings->resize(static_cast<std::size_t>(c.entriesWritten), PlayerSetting{"new", 1, {}, false});
        s::ObjectPtr back = s::Deserialize(SaveRecordSet(), SerializePlayerProgress(p), "PlayerProgress");
        s::ListPtr written = back->GetList("settings");
        ASSERT_NE(written, nullptr) << c.label;
        EXPECT_EQ(written->items.size(), static_cast<std::size_t>(c.entriesWritten)) << c.label;
        EXPECT_EQ(written->capacity, c.capacityWritten) << c.label;
        EXPECT_EQ(written->version, c.versionWritten) << c.label;
    }
}

TEST(SaveRecords, DamagedStreamsAreRefused) {
    std::vector<std::uint8_t> bytes = SerializePlayerProgress(SampleProgress());
    // The cases fail at different points: with nothing to read, after a valid beginning, and from
    // the first byte.
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated", {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)}},
        {"garbage", std::vector<std::uint8_t>(200, 0x5A)},
    };
    for (const auto& c : cases)
        EXPECT_THROW(DeserializePlayerProgress(c.bytes), engine::serial::SerialError) << c.label;
}

TEST(SaveRecords, AnInstallDateOutsideTheCalendarIsRefused) {
    // The writer refuses such a date, so patch the ticks of a valid stream:
    // 62 bits of ticks past the last day of the calendar.
    PlayerProgress p;
    // No kind is given, so the eight stored bytes should equal the ticks alone and can be found by
    // searching for them.
    p.installdate = engine::DateTime(2021, 6, 5);
    std::vector<std::uint8_t> bytes = SerializePlayerProgress(p);
    std::uint64_t packed = static_cast<std::uint64_t>(p.installdate.Ticks());
    std::uint8_t pattern[8];
    // Splits the ticks with the lowest byte first, the order in which the stream stores them.
    for (int i = 0; i < 8; ++i) pattern[i] = static_cast<std::uint8_t>(packed >> (8 * i));
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    // Must hold before the patch, because writing through the end iterator would be undefined.
    ASSERT_NE(at, bytes.end());
    // The last byte is the highest one. Setting it to 0x3F leaves the top two bits, which hold the
    // kind, at zero and fills the other 62, giving 2^62 - 1 ticks.
    for (int i = 0; i < 8; ++i) at[i] = i == 7 ? 0x3F : 0xFF;
    EXPECT_THROW(DeserializePlayerProgress(bytes), engine::serial::SerialError);
}

TEST(SaveRecords, ARootOfAnotherClassIsRefused) {
    // OwnedPart is a registered class and the stream is well formed, so the refusal can only come
    // from the root's class.
    auto root = engine::serial::Object::Make("OwnedPart");
    auto bytes = engine::serial::Serialize(SaveRecordSet(), root);
    EXPECT_THROW(DeserializePlayerProgress(bytes), engine::serial::SerialError);
}

TEST(RecordString, NullIsApartFromEmptyText) {
    const RecordString null;
    const RecordString empty("");
    const RecordString text("Wheels");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(null, RecordString::Null());  // two nulls are equal
    EXPECT_FALSE(null == empty);
    // A null is unequal to "" even though str() gives "" for it, so comparing with "" does not
    // detect a null text.
    EXPECT_FALSE(null == std::string());
    EXPECT_FALSE(null == "");
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(text == std::string("Wheels"));
    EXPECT_FALSE(text == "wheels");  // case-sensitive
    EXPECT_EQ(null.str(), "");      // reads as "" where text is needed
    EXPECT_EQ(text + "||6Cyl", "Wheels||6Cyl");
    // A null C string makes a null text instead of being read as characters.
    EXPECT_TRUE(RecordString(static_cast<const char*>(nullptr)).IsNull());
}
