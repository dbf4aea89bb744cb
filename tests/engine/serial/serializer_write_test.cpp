/*
 * Compares the writer's output with streams spelled out by hand, so a mistake in the writer cannot
 * hide in its own reader. Two tests state a whole stream with StreamBytes and pass both sides to
 * ExpectSameBytes, which shows the bytes around the first difference through Hex. The others
 * search the output for one run of bytes, look at its two ends, count type names or expect
 * SerialError. The hand-written ids depend on the order in which the writer meets objects and
 * strings, so adding or moving one member in a graph renumbers what comes after it.
 */
#include <gtest/gtest.h>

#include "engine/serial/serializer.h"
#include "tests/engine/serial/sample_records.h"
#include "tests/engine/serial/stream_bytes.h"

namespace engine::serial {
namespace {

using test::StreamBytes;

// The list's type name as the default sample records give it. The expected streams state it twice,
// for the root's member type and for the list's own record, and the last test checks that a
// configured name replaces it in both places.
const std::string kList = std::string("System.Collections.Generic.List`1[[PlayerSetting, ") + sample::kLibrary + "]]";

// A small profile that touches every structure: a shared string, a run of
// three nulls, two objects of one class, a list with spare capacity, a null
// string, a date-time.
ObjectPtr SmallProfile() {
    // Members not set here, such as coins, sdate and CarLabel, still appear in the expected stream
    // as zero or null, so the graph also covers default values.
    auto root = Object::Make("PlayerProgress");
    root->Set("cash", 500);
    root->Set("rep", 2);
    root->Set("SelectedCarID", "car-0");
    auto car = Object::Make("OwnedCar");
    car->Set("CarName", "Coupe");
    car->Set("EngineType", "NoEngine");
    car->Set("CarID", "car-0");
    // Both selections share the category "Body" but no other text, so the second one has a string
    // to refer back to as well as new ones to write.
    auto sel1 = sample::Selection("Body", "Bonnet", "Vented", 50);
    auto sel2 = sample::Selection("Body", "Spoiler", "Wing", 0);
    sel1->Set("flOption1", 0.0f);
    sel2->Set("flOption1", 0.0f);
    // Five elements with the nulls in the middle: the run has to be closed by a real reference,
    // and the array length counts the nulls one by one.
    car->Set("PartsList", ObjectArray::Make("OwnedCarSelection", {sel1, nullptr, nullptr, nullptr, sel2}));
    car->Set("WarehousePosition", 99.0f);
    root->Set("OwnedCars", ObjectArray::Make("OwnedCar", {car}));
    auto partA = Object::Make("OwnedPart");
    partA->Set("Parent", "EventCompleted");
    partA->Set("ObjectName", "Track||6Cyl");
    partA->Set("count", 1.0f);
    auto partB = Object::Make("OwnedPart");
    partB->Set("Parent", "EventCompleted");
    partB->Set("ObjectName", "Docks||N/A");
    partB->Set("count", 1.0f);
    root->Set("OwnedItems", ObjectArray::Make("OwnedPart", {partA, partB}));
    root->Set("installdate", DateTime::FromCivil(2019, 12, 1));
    // Two entries go in by Add, and the expected store has four slots, so the last two are written
    // as a null run. The size and version fields both read 2 after the two calls.
    auto settings = ObjectList::Make("PlayerSetting");
    settings->Add(sample::Setting("MPLocked", 1, nullptr, false));
    settings->Add(sample::Setting("Sound", 0, nullptr, true));
    root->Set("settings", settings);
    return root;
}

// The stream as the platform serializer lays it out, record by record. Its ids
// come from one counter that every lookup advances: a repeated string skips the
// number it drew (13, 17 and 28 below).
std::vector<std::uint8_t> SmallProfileBytes() {
    // Objects are written breadth first. A member that holds an object writes a reference with a
    // fresh id, and the object's own record follows later in id order: the root hands out 4, 5 and
    // 6, then the car array hands out 7, the inventory 8 and 9, and the list 10. Strings differ,
    // as their record stands in place at first use.
    StreamBytes b;
    b.Header(1).Library(2, sample::kLibrary);
    // 1: the root, first of its class.
    b.U8(5).I32(1).Str("PlayerProgress").I32(15);
    for (const char* m : {"coins", "cash", "rep", "SelectedCarID", "OwnedCars", "OwnedItems", "sdate", "pmade",
                          "othercur", "installdate", "coinpur", "ads_rw", "ads_in", "eventscomplete", "settings"})
        b.Str(m);
    // One byte for each of the 15 members, in the order of the names. Members marked 0 are later
    // written as bare values; those marked 1, 3 or 4 are written as a string, a reference or a
    // null.
    b.U8s({0, 0, 0, 1, 4, 4, 1, 0, 0, 0, 0, 0, 0, 0, 3});
    // Extra type data follows in member order, and string members add nothing to it. The three
    // leading 8s are coins, cash and rep, SelectedCarID is passed over, each array gives its type
    // name and library id, and 13 is the 64-bit installdate. The list's name has no library id
    // after it.
    b.U8s({8, 8, 8}).Str("OwnedCar[]").I32(2).Str("OwnedPart[]").I32(2).U8s({8, 8, 13, 8, 8, 8, 8}).Str(kList);
    b.I32(2);
    // The values follow in the same member order. "car-0" is written out here with id 3 because
    // this is its first use; the car's CarID can then refer to it.
    b.I32(0).I32(500).I32(2).String(3, "car-0").Ref(4).Ref(5).Null().I32(0).I32(0);
    // The date is a count of 100 ns ticks since year 1: 737393 days of 864000000000 ticks each
    // give 637107552000000000. No kind bits are added, as the date was made without a kind.
    b.I64(637107552000000000).I32(0).I32(0).I32(0).I32(0).Ref(6);
    // 4: the cars, 5: the inventory.
    b.ClassArray(4, 1, "OwnedCar", 2).Ref(7);
    b.ClassArray(5, 2, "OwnedPart", 2).Ref(8).Ref(9);
    // 6: the settings list, its store capacity-sized.
    b.U8(4).I32(6).Str(kList).I32(3).Str("_items").Str("_size").Str("_version").U8s({4, 0, 0});
    // The store's array type carries library id 2, but the list record itself does not end with a
    // library id as the records opened by 5 do. Its values start right after the two 8s.
    b.Str("PlayerSetting[]").I32(2).U8s({8, 8});
    // The store's reference, then the size and the version. The size is the number of entries in
    // use, not the four slots of the store.
    b.Ref(10).I32(2).I32(2);
    // 7: the car; its id string repeats the selected car's (drawing 13).
    b.U8(5).I32(7).Str("OwnedCar").I32(8);
    for (const char* m : {"CarName", "EngineType", "CarLabel", "CarID", "CarLevelPoints", "CurrentFlag", "PartsList",
                          "WarehousePosition"})
        b.Str(m);
    b.U8s({1, 1, 1, 1, 0, 0, 4, 0}).U8s({8, 8}).Str("OwnedCarSelection[]").I32(2).U8(11).I32(2);
    // CarLabel was never set and is null. CarID finds "car-0" under id 3 but has used up 13 in
    // looking, which is why the parts list gets 14 and not 13.
    b.String(11, "Coupe").String(12, "NoEngine").Null().Ref(3).I32(0).I32(0).Ref(14).F32(99);
    // 8, 9: two inventory entries, the second a class-with-id record.
    b.U8(5).I32(8).Str("OwnedPart").I32(4).Str("PartType").Str("Parent").Str("ObjectName").Str("count");
    b.U8s({1, 1, 1, 0, 11}).I32(2);
    b.Null().String(15, "EventCompleted").String(16, "Track||6Cyl").F32(1);
    // A later object of a known class names the earlier object, here 8, in place of repeating the
    // member names and types. Its Parent repeats "EventCompleted" and uses up 17, so the new
    // ObjectName string gets 18.
    b.WithId(9, 8).Null().Ref(15).String(18, "Docks||N/A").F32(1);
    // 10: the list store, two trailing nulls.
    b.ClassArray(10, 4, "PlayerSetting", 2).Ref(19).Ref(20).U8s({13, 2});
    // 14: the parts list with a run of three nulls.
    b.ClassArray(14, 5, "OwnedCarSelection", 2).Ref(21).U8s({13, 3}).Ref(22);
    // 19, 20: the settings.
    b.U8(5).I32(19).Str("PlayerSetting").I32(4).Str("setting").Str("floatValue").Str("stringValue").Str("boolValue");
    // Four type bytes for the four members, then 11 for the float and 1 for the bool; the two
    // strings add nothing. The bool's value takes a single byte.
    b.U8s({1, 0, 1, 0, 11, 1}).I32(2);
    b.String(23, "MPLocked").F32(1).Null().U8(0);
    b.WithId(20, 19).String(24, "Sound").F32(0).Null().U8(1);
    // 21, 22: the parts-list entries.
    b.U8(5).I32(21).Str("OwnedCarSelection").I32(11);
    for (const char* m : {"Category", "SubCategory", "Object", "strOption1", "strOption2", "strOption3", "flOption1",
                          "flOption2", "flOption3", "flOption4", "value"})
        b.Str(m);
    b.U8s({1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}).U8s({11, 11, 11, 11, 11}).I32(2);
    b.String(25, "Body").String(26, "Bonnet").String(27, "Vented").Null().Null().Null();
    b.F32(0).F32(0).F32(0).F32(0).F32(50);
    // "Body" is found under 25 and uses up 28, so "Spoiler" is 29. An error in any earlier id
    // would shift the numbers down to this last record.
    b.WithId(22, 21).Ref(25).String(29, "Spoiler").String(30, "Wing").Null().Null().Null();
    b.F32(0).F32(0).F32(0).F32(0).F32(0);
    b.End();
    return b.bytes;
}

// Writes up to n bytes from the given offset as two hex digits and a space each, so 0x9C becomes
// "9c ". The end is cut to the vector's size, which lets a caller ask for a window that runs past
// a short stream.
std::string Hex(const std::vector<std::uint8_t>& v, std::size_t from, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = from; i < std::min(v.size(), from + n); ++i) {
        s += d[v[i] >> 4];
        s += d[v[i] & 15];
        s += ' ';
    }
    return s;
}

void ExpectSameBytes(const std::vector<std::uint8_t>& actual, const std::vector<std::uint8_t>& expected) {
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    // Both streams must be used up. If one is merely the start of the other, the loop stops at the
    // shorter length and that position is reported as the difference.
    if (i == actual.size() && i == expected.size()) return;
    // Starts the window 16 bytes before the difference for context, so a difference at 100 shows
    // bytes 84 to 123. The test comes before the subtraction because the unsigned result would
    // wrap for a difference in the first 16 bytes.
    std::size_t from = i > 16 ? i - 16 : 0;
    ADD_FAILURE() << "streams differ at byte " << i << " (sizes " << actual.size() << " and " << expected.size()
                  << ")\n  actual:   " << Hex(actual, from, 40) << "\n  expected: " << Hex(expected, from, 40);
}

TEST(SerializeWrite, SmallProfileMatchesThePlatformLayout) {
    ExpectSameBytes(Serialize(sample::ProfileRecords(), SmallProfile()), SmallProfileBytes());
}

TEST(SerializeWrite, RepeatedLookupsDrawIdsAsThePlatformSerializerDoes) {
    // One car twice in a row (no number drawn), a run of 300 nulls, a parts
    // list shared by two cars and a car id repeating the selected car's (each
    // repeat after another lookup draws a number it does not use: 7 and 10).
    auto entry = Object::Make("OwnedCarSelection");
    // A single member is enough here: the other ten are written as nulls and zeros, so they draw
    // no ids and the numbering stays easy to follow.
    entry->Set("Category", "Body");
    auto parts = ObjectArray::Make("OwnedCarSelection", {entry, entry, nullptr, nullptr});
    auto carA = Object::Make("OwnedCar");
    carA->Set("CarID", "x");
    carA->Set("PartsList", parts);
    auto carB = Object::Make("OwnedCar");
    carB->Set("CarID", "y");
    carB->Set("PartsList", parts);
    std::vector<ObjectPtr> cars = {carA, carA};
    // Growing from two elements to 302 adds 300 null pointers. With carB after them the array
    // holds 303, the length stated in its record below.
    cars.resize(302);
    cars.push_back(carB);
    auto root = Object::Make("PlayerProgress");
    root->Set("SelectedCarID", "x");
    root->Set("OwnedCars", ObjectArray::Make("OwnedCar", cars));

    StreamBytes b;
    b.Header(1).Library(2, sample::kLibrary);
    b.U8(5).I32(1).Str("PlayerProgress").I32(15);
    for (const char* m : {"coins", "cash", "rep", "SelectedCarID", "OwnedCars", "OwnedItems", "sdate", "pmade",
                          "othercur", "installdate", "coinpur", "ads_rw", "ads_in", "eventscomplete", "settings"})
        b.Str(m);
    b.U8s({0, 0, 0, 1, 4, 4, 1, 0, 0, 0, 0, 0, 0, 0, 3});
    b.U8s({8, 8, 8}).Str("OwnedCar[]").I32(2).Str("OwnedPart[]").I32(2).U8s({8, 8, 13, 8, 8, 8, 8}).Str(kList);
    b.I32(2);
    b.I32(0).I32(0).I32(0).String(3, "x").Ref(4).Null().Null().I32(0).I32(0).I64(0).I32(0).I32(0).I32(0).I32(0).Null();
    // The second reference to car 5 comes straight after the first and uses up no id, so carB is
    // 6. A run of 300 does not fit one byte, so it takes the record with a four-byte count.
    b.ClassArray(4, 303, "OwnedCar", 2).Ref(5).Ref(5).U8(14).I32(300).Ref(6);
    b.U8(5).I32(5).Str("OwnedCar").I32(8);
    for (const char* m : {"CarName", "EngineType", "CarLabel", "CarID", "CarLevelPoints", "CurrentFlag", "PartsList",
                          "WarehousePosition"})
        b.Str(m);
    b.U8s({1, 1, 1, 1, 0, 0, 4, 0}).U8s({8, 8}).Str("OwnedCarSelection[]").I32(2).U8(11).I32(2);
    b.Null().Null().Null().Ref(3).I32(0).I32(0).Ref(8).F32(0);
    // carB's "y" is new and gets 9. The shared parts list is then found again under 8, but with
    // "y" looked up in between, so 10 is used up and the entry becomes 11.
    b.WithId(6, 5).Null().Null().Null().String(9, "y").I32(0).I32(0).Ref(8).F32(0);
    b.ClassArray(8, 4, "OwnedCarSelection", 2).Ref(11).Ref(11).U8s({13, 2});
    b.U8(5).I32(11).Str("OwnedCarSelection").I32(11);
    for (const char* m : {"Category", "SubCategory", "Object", "strOption1", "strOption2", "strOption3", "flOption1",
                          "flOption2", "flOption3", "flOption4", "value"})
        b.Str(m);
    b.U8s({1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}).U8s({11, 11, 11, 11, 11}).I32(2);
    b.String(12, "Body").Null().Null().Null().Null().Null().F32(0).F32(0).F32(0).F32(0).F32(0);
    b.End();
    ExpectSameBytes(Serialize(sample::ProfileRecords(), root), b.bytes);
}

TEST(SerializeWrite, HeaderAndLibraryComeFirst) {
    auto bytes = Serialize(sample::ProfileRecords(), Object::Make("OwnedPart"));
    StreamBytes expected;
    // Stops after the root's id, so the test holds for the opening of the stream whatever members
    // the class has.
    expected.Header(1).Library(2, sample::kLibrary).U8(5).I32(1);
    // Has to be an assertion that ends the test, since the next line steps that many bytes into
    // the stream.
    ASSERT_GE(bytes.size(), expected.bytes.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + expected.bytes.size()), expected.bytes);
    EXPECT_EQ(bytes.back(), 11) << "message end";
}

TEST(SerializeWrite, NullRunsUseTheShortestRecord) {
    RecordSet records = sample::ProfileRecords();
    auto part = Object::Make("OwnedPart");
    // The counts sit on both sides of each change of form: 255 is the largest that fits one byte,
    // and 256 needs four. The four bytes are lowest first, so 70000, or 0x11170, is 70 11 01 00.
    struct Case { int nulls; std::vector<std::uint8_t> record; } cases[] = {
        {1, {10}},
        {3, {13, 3}},
        {255, {13, 255}},
        {256, {14, 0, 1, 0, 0}},
        {70000, {14, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        auto root = Object::Make("PlayerProgress");
        auto items = ObjectArray::Make("OwnedPart", std::vector<ObjectPtr>(c.nulls));
        // A real element has to end the run. The reference to it then follows the null record
        // directly, which proves that the run was neither split nor left short.
        items->items.push_back(part);
        root->Set("OwnedItems", items);
        auto bytes = Serialize(records, root);
        // The array record is the one before the referenced part's class record.
        StreamBytes arrayHead;
        // Root, library and array take ids 1, 2 and 3, and the part takes 4. The length includes
        // the part, hence one more than the nulls.
        arrayHead.ClassArray(3, c.nulls + 1, "OwnedPart", 2);
        arrayHead.bytes.insert(arrayHead.bytes.end(), c.record.begin(), c.record.end());
        StreamBytes ref;
        ref.Ref(4);
        arrayHead.bytes.insert(arrayHead.bytes.end(), ref.bytes.begin(), ref.bytes.end());
        auto it = std::search(bytes.begin(), bytes.end(), arrayHead.bytes.begin(), arrayHead.bytes.end());
        EXPECT_NE(it, bytes.end()) << c.nulls << " nulls";
    }
}

TEST(SerializeWrite, EmptyListsShareOneEmptyStore) {
    RecordSet records("Lib");
    // A small schema of its own keeps the ids short: holder 1, library 2, lists 3 and 4. The store
    // is met only when the first list is written, and so gets 5.
    records.Register({"Entry", {{"x", MemberType::Int32()}}});
    records.Register({"Holder", {{"a", MemberType::ListOf("Entry")}, {"b", MemberType::ListOf("Entry")}}});
    auto root = Object::Make("Holder");
    root->Set("a", ObjectList::Make("Entry"));
    root->Set("b", ObjectList::Make("Entry"));
    auto bytes = Serialize(records, root);
    // Lists 3 and 4; the second is a class-with-id record referring to the first list's store 5.
    StreamBytes second;
    // The second list takes its layout from list 3 and points at the same store, with size and
    // version zero.
    second.WithId(4, 3).Ref(5).I32(0).I32(0);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), second.bytes.begin(), second.bytes.end()), bytes.end());
    StreamBytes store;
    store.ClassArray(5, 0, "Entry", 2).End();
    // Compares backwards from the last byte, so the empty store must be the final record before
    // the end mark. A second store written after it would fail here.
    EXPECT_TRUE(std::equal(store.bytes.rbegin(), store.bytes.rend(), bytes.rbegin()));
}

TEST(SerializeWrite, SharedObjectsAreWrittenOnce) {
    RecordSet records = sample::ProfileRecords();
    auto part = Object::Make("OwnedPart");
    auto root = Object::Make("PlayerProgress");
    root->Set("OwnedItems", ObjectArray::Make("OwnedPart", {part, part}));
    auto bytes = Serialize(records, root);
    StreamBytes array;
    // Both elements refer to id 4, and the part's full record follows the array at once.
    array.ClassArray(3, 2, "OwnedPart", 2).Ref(4).Ref(4).U8(5).I32(4);
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), array.bytes.begin(), array.bytes.end()), bytes.end());
}

TEST(SerializeWrite, GraphsThatDoNotFitTheRecordsAreRefused) {
    RecordSet records = sample::ProfileRecords();
    // Each graph breaks one rule, and the lambdas are called on the spot to build it. The label is
    // printed when a case does not throw.
    struct Case { const char* what; ObjectPtr root; } cases[] = {
        {"null root", nullptr},
        {"unregistered root", Object::Make("Stranger")},
        {"int in a string member", [] { auto o = Object::Make("OwnedPart"); o->Set("Parent", 3); return o; }()},
        {"float as int", [] { auto o = Object::Make("PlayerProgress"); o->Set("cash", 1.0f); return o; }()},
        {"array of another class", [] {
             auto o = Object::Make("PlayerProgress");
             // The array is empty, so its element class alone must be enough to refuse it. The
             // next case has the right array class and a wrong element inside.
             o->Set("OwnedCars", ObjectArray::Make("OwnedPart"));
             return o;
         }()},
        {"wrong class in an array", [] {
             auto o = Object::Make("PlayerProgress");
             o->Set("OwnedCars", ObjectArray::Make("OwnedCar", {Object::Make("OwnedPart")}));
             return o;
         }()},
        {"date before year 1", [] {
             auto o = Object::Make("PlayerProgress");
             // A tick count of -1 has all 64 bits set, including the top ones that hold the kind,
             // so it could not be told apart from a date with a kind.
             o->Set("installdate", DateTime{-1, DateTimeKind::Utc});
             return o;
         }()},
    };
    for (const Case& c : cases) EXPECT_THROW(Serialize(records, c.root), SerialError) << c.what;
}

TEST(SerializeWrite, DateTimeKindTravelsInTheTopBits) {
    auto root = Object::Make("PlayerProgress");
    root->Set("installdate", DateTime::FromCivil(2019, 12, 1, 0, 0, 0, DateTimeKind::Utc));
    auto bytes = Serialize(sample::ProfileRecords(), root);
    StreamBytes date;
    // The tick count is below 2^62, about 4.6e18, so setting bit 62 for UTC leaves the ticks as
    // they are and the sum still fits a signed 64-bit value.
    date.I64(static_cast<std::int64_t>(637107552000000000ull | (1ull << 62)));
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), date.bytes.begin(), date.bytes.end()), bytes.end());
}

TEST(SerializeWrite, TheListTypeNameIsConfigurationOfTheRecords) {
    const std::string custom =
        "System.Collections.Generic.List`1[[PlayerSetting, Other, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null]]";
    RecordSet records = sample::ProfileRecords();
    // Changes this copy of the records only; the fresh set made at the end of the test still has
    // the default name.
    records.SetListTypeName("PlayerSetting", custom);
    auto root = Object::Make("PlayerProgress");
    root->Set("settings", ObjectList::Make("PlayerSetting"));
    auto bytes = Serialize(records, root);

    auto count = [&bytes](const std::string& name) {
        // The needle includes the length prefix, so a name is counted as a whole string and not as
        // the tail of a longer one. After each hit the search moves on by one byte.
        StreamBytes needle;
        needle.Str(name);
        int n = 0;
        for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), needle.bytes.begin(), needle.bytes.end())) != bytes.end(); ++it) ++n;
        return n;
    };
    EXPECT_EQ(count(custom), 2) << "the root's member type and the list's own record";
    EXPECT_EQ(count(kList), 0);
    // The name is checked in both directions: the same records read the stream back, and so do
    // records that were never given the custom name.
    EXPECT_NE(Deserialize(records, bytes, "PlayerProgress")->GetList("settings"), nullptr);
    EXPECT_NE(Deserialize(sample::ProfileRecords(), bytes, "PlayerProgress")->GetList("settings"), nullptr)
        << "a reader configured with another list name still knows the list by its element class";
}

}  // namespace
}  // namespace engine::serial
