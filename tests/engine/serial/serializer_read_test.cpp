/*
 * Checks that the reader either rebuilds the graph a stream describes or throws SerialError. Some
 * tests write a sample graph with Serialize and read it back; others put streams together record
 * by record with StreamBytes, to reach layouts and damage the writer would not produce.
 * ExpectSameObject and ExpectSameGraph compare graphs by calling each other down the tree. Tests
 * of resource use pass their own ReadLimits, or claim sizes that the stream's length cannot
 * support.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/serial/serializer.h"
#include "tests/engine/serial/sample_records.h"
#include "tests/engine/serial/stream_bytes.h"

namespace engine::serial {
namespace {

using test::StreamBytes;

// A record set of two small classes for hand-made streams.
RecordSet TinyRecords() {
    // Box refers to Item, so hand-made streams can cover strings, numbers and object references
    // with two classes.
    RecordSet records("Lib");
    records.Register({"Box", {{"label", MemberType::String()}, {"n", MemberType::Int32()}, {"inner", MemberType::Object("Item")}}});
    records.Register({"Item", {{"name", MemberType::String()}, {"weight", MemberType::Float()}}});
    // A stream may still carry a retired member: its value is checked and then dropped. A name
    // that is neither registered nor retired is refused, as the misspelt "lable" shows further
    // down.
    records.RetireMember("Box", "retired");
    records.RetireMember("Box", "old");
    return records;
}

// Writes only the head of a Box: its id, member names, member types and library id 2. The caller
// must have declared library 2 and must append the values of label, n and inner next, in that
// order.
StreamBytes& BoxRecord(StreamBytes& b, std::int32_t id) {
    return b.U8(5).I32(id).Str("Box").I32(3).Str("label").Str("n").Str("inner").U8s({1, 0, 4}).U8(8).Str("Item").I32(2).I32(2);
}
// The same for an Item: the caller appends name, then weight. Later items can reuse this layout
// through WithId, giving this record's id.
StreamBytes& ItemRecord(StreamBytes& b, std::int32_t id) {
    return b.U8(5).I32(id).Str("Item").I32(2).Str("name").Str("weight").U8s({1, 0, 11}).I32(2);
}

// Declared ahead because the two comparison functions call each other.
void ExpectSameGraph(const Value& a, const Value& b, const std::string& path);

// Walks the members of a only, so the expected graph goes first; extra members that the reader
// filled in on b are not reported. It keeps no record of visited objects, so it must not be given
// a graph with a cycle. A failed ASSERT leaves just this call, and the calling test goes on.
void ExpectSameObject(const ObjectPtr& a, const ObjectPtr& b, const std::string& path) {
    // Two nulls count as equal; one null against an object fails here, before either pointer is
    // used.
    ASSERT_EQ(a == nullptr, b == nullptr) << path;
    if (!a) return;
    EXPECT_EQ(a->ClassName(), b->ClassName()) << path;
    for (const auto& [name, value] : a->Members()) {
        const Value* other = b->Find(name);
        ASSERT_NE(other, nullptr) << path << "." << name;
        ExpectSameGraph(value, *other, path + "." + name);
    }
}

// Values equal, treating an unset number as zero as the reader does.
void ExpectSameGraph(const Value& a, const Value& b, const std::string& path) {
    // If b holds another kind of value, std::get throws and the test fails with that exception.
    if (auto* o = std::get_if<ObjectPtr>(&a)) return ExpectSameObject(*o, std::get<ObjectPtr>(b), path);
    if (auto* arr = std::get_if<ArrayPtr>(&a)) {
        auto other = std::get<ArrayPtr>(b);
        ASSERT_EQ((*arr)->items.size(), other->items.size()) << path;
        EXPECT_EQ((*arr)->elementClass, other->elementClass) << path;
        for (std::size_t i = 0; i < other->items.size(); ++i)
            ExpectSameObject((*arr)->items[i], other->items[i], path + "[" + std::to_string(i) + "]");
        return;
    }
    // Version and capacity are compared along with the entries, so a list with equal contents but
    // a different growth history is a mismatch.
    if (auto* l = std::get_if<ListPtr>(&a)) {
        auto other = std::get<ListPtr>(b);
        EXPECT_EQ((*l)->version, other->version) << path;
        EXPECT_EQ((*l)->capacity, other->capacity) << path;
        ASSERT_EQ((*l)->items.size(), other->items.size()) << path;
        for (std::size_t i = 0; i < other->items.size(); ++i)
            ExpectSameObject((*l)->items[i], other->items[i], path + "[" + std::to_string(i) + "]");
        return;
    }
    // Strings, numbers, dates and nulls end up here. Both the kind held and the value must agree,
    // so a null does not equal a zero.
    EXPECT_EQ(a, b) << path;
}

TEST(SerializeRead, FullProfileRoundTripsEveryValue) {
    RecordSet records = sample::ProfileRecords();
    // Four cars give each special case below a car of its own, and the null entry appended next
    // becomes index 4.
    ObjectPtr profile = sample::Profile(4, 6);
    auto cars = profile->GetArray("OwnedCars");
    cars->items.push_back(nullptr);                                          // a null entry
    cars->items[1]->Set("CarLabel", std::monostate{});                        // a null string
    cars->items[2]->Set("PartsList", std::monostate{});                       // a null array
    cars->items[3]->GetArray("PartsList")->items[2] = nullptr;                // a null parts-list entry
    // The lowest value has just its sign bit set, so a slip in byte order or sign would show.
    cars->items[3]->Set("CarLevelPoints", std::numeric_limits<std::int32_t>::min());
    // Replaces the sample's plain date with one that has a time of day and a kind.
    profile->Set("installdate", DateTime::FromCivil(2019, 12, 1, 17, 45, 3, DateTimeKind::Local));

    ObjectPtr back = Deserialize(records, Serialize(records, profile), "PlayerProgress");
    ExpectSameObject(profile, back, "PlayerProgress");
    // Three entries with room for four: the reader has to bring back the list's spare capacity,
    // not just its length.
    EXPECT_EQ(back->GetList("settings")->capacity, 4);
    EXPECT_EQ(back->GetList("settings")->version, 3);
    EXPECT_EQ(back->GetInt32("coins"), 0) << "unset members read as zero";
    // A null string reads as no value, which callers can tell apart from an empty one.
    EXPECT_EQ(back->GetArray("OwnedCars")->items[1]->GetString("CarLabel"), std::nullopt);
    // Written again, the graph gives the same bytes.
    EXPECT_EQ(Serialize(records, back), Serialize(records, profile));
}

TEST(SerializeRead, SharedObjectsStayShared) {
    RecordSet records = sample::ProfileRecords();
    auto part = Object::Make("OwnedPart");
    auto root = Object::Make("PlayerProgress");
    root->Set("OwnedItems", ObjectArray::Make("OwnedPart", {part, part}));
    auto back = Deserialize(records, Serialize(records, root), "PlayerProgress");
    auto items = back->GetArray("OwnedItems")->items;
    // Compares pointers, not contents, so two equal copies of the part would fail.
    EXPECT_EQ(items[0], items[1]);
}

TEST(SerializeRead, ResolvesForwardReferencesAndNestedRecords) {
    StreamBytes b;
    // Ids in this stream are 1 for the box, 2 for the library, 3 for the string and 4 for the
    // item. The reader meets the reference to 4 before record 4, so it has to fill in the member
    // later.
    b.Header(1).Library(2, "Lib");
    BoxRecord(b, 1).String(3, "outer").I32(7).Ref(4);  // the item comes later
    ItemRecord(b, 4).Ref(3).F32(2.5f);                  // and re-uses the box's string
    b.End();
    auto box = Deserialize(TinyRecords(), b.bytes, "Box");
    EXPECT_EQ(box->GetString("label"), "outer");
    EXPECT_EQ(box->GetInt32("n"), 7);
    ASSERT_NE(box->GetObject("inner"), nullptr);
    EXPECT_EQ(box->GetObject("inner")->GetString("name"), "outer");
    EXPECT_EQ(box->GetObject("inner")->GetFloat("weight"), 2.5f);

    StreamBytes nested;  // the item written in place of the reference
    nested.Header(1).Library(2, "Lib");
    // Here label is null and n is 1, and the whole item record stands where its reference would
    // be.
    BoxRecord(nested, 1).Null().I32(1);
    ItemRecord(nested, 4).String(5, "in place").F32(1);
    nested.End();
    EXPECT_EQ(Deserialize(TinyRecords(), nested.bytes, "Box")->GetObject("inner")->GetString("name"), "in place");
}

TEST(SerializeRead, IdsReadWhereverTheyLieInTheirRange) {
    // Writers number from 1 up, but any positive id is valid: near ones, far
    // ones and the last of the range, referred to before and after their records.
    struct Case { const char* what; std::int32_t box, label, item; } cases[] = {
        {"near", 1, 3, 4}, {"far", 5000, 1'000'000, 70'000}, {"at the top", 0x7FFFFFFF, 0x7FFFFFFE, 64}};
    for (const Case& c : cases) {
        // Builds the same stream for each set of ids. With clash set, a string repeats the item's
        // id after the item has been defined, which must be refused for near, far and top ids
        // alike.
        auto stream = [&](bool clash) {
            StreamBytes b;
            // The header names the id of the root record, so it has to follow the box's id.
            b.Header(c.box).Library(2, "Lib");
            BoxRecord(b, c.box).String(c.label, "outer").I32(7).Ref(c.item);
            ItemRecord(b, c.item).Ref(c.label).F32(2.5f);
            if (clash) b.String(c.item, "clash");
            b.End();
            return b.bytes;
        };
        auto box = Deserialize(TinyRecords(), stream(false), "Box");
        EXPECT_EQ(box->GetString("label"), "outer") << c.what;
        ASSERT_NE(box->GetObject("inner"), nullptr) << c.what;
        EXPECT_EQ(box->GetObject("inner")->GetString("name"), "outer") << c.what;
        EXPECT_THROW(Deserialize(TinyRecords(), stream(true), "Box"), SerialError) << c.what << ": an id defined twice";
    }
}

TEST(SerializeRead, MembersAreMatchedByName) {
    // An older Box without "inner", members in another order, and a member the class no longer has.
    StreamBytes b;
    b.Header(1).Library(2, "Lib");
    // Types are listed in the stream's member order, not the class's. "retired" has an eight-byte
    // value, which the reader must step over at full width or it would look for the label's string
    // in the wrong place.
    b.U8(5).I32(1).Str("Box").I32(3).Str("n").Str("retired").Str("label").U8s({0, 0, 1}).U8s({8, 6}).I32(2);
    b.I32(42).U8s({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}).String(3, "old");
    b.End();
    auto box = Deserialize(TinyRecords(), b.bytes, "Box");
    EXPECT_EQ(box->GetInt32("n"), 42);
    EXPECT_EQ(box->GetString("label"), "old");
    EXPECT_EQ(box->GetObject("inner"), nullptr);
    // GetObject gives null both for a null member and, possibly, for a missing one; Find tells
    // them apart.
    ASSERT_NE(box->Find("inner"), nullptr) << "every registered member is present";
    EXPECT_EQ(box->Find("retired"), nullptr);
}

TEST(SerializeRead, DroppedMembersAreCheckedButNotKept) {
    // "old" is no longer a member of Box; its forward reference must still resolve to an Item.
    auto stream = [](std::int32_t oldRef) {
        // The record declares "old" as an Item. The argument picks what it refers to: 3 is the
        // item that follows, 4 is the string "kept", and 9 is defined nowhere.
        StreamBytes b;
        b.Header(1).Library(2, "Lib");
        b.U8(5).I32(1).Str("Box").I32(2).Str("label").Str("old").U8s({1, 4}).Str("Item").I32(2).I32(2);
        b.String(4, "kept").Ref(oldRef);
        ItemRecord(b, 3).Null().F32(1).End();
        return b.bytes;
    };
    auto box = Deserialize(TinyRecords(), stream(3), "Box");
    EXPECT_EQ(box->GetString("label"), "kept");
    EXPECT_EQ(box->Find("old"), nullptr);
    EXPECT_THROW(Deserialize(TinyRecords(), stream(4), "Box"), SerialError) << "a string where an Item belongs";
    EXPECT_THROW(Deserialize(TinyRecords(), stream(9), "Box"), SerialError) << "a dangling reference";
}

TEST(SerializeRead, MalformedStreamsAreErrors) {
    // Supplies a valid header, with root id 1, and library 2. Each case adds the rest itself,
    // including the end marker, since some cases are about its absence.
    auto stream = [](auto&& build) {
        StreamBytes b;
        b.Header(1).Library(2, "Lib");
        build(b);
        return b.bytes;
    };
    struct Case { const char* what; std::vector<std::uint8_t> bytes; const char* rootClass = "Box"; } cases[] = {
        {"empty", {}},
        {"no header", stream([](StreamBytes& b) { b.bytes.erase(b.bytes.begin()); })},
        {"no message end", stream([](StreamBytes& b) { BoxRecord(b, 1).Null().I32(0).Null(); })},
        {"trailing bytes", stream([](StreamBytes& b) { BoxRecord(b, 1).Null().I32(0).Null().End().U8(0); })},
        {"unregistered class", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Stranger").I32(0).I32(2).End();
         })},
        {"unknown system type", stream([](StreamBytes& b) {
             b.U8(4).I32(1).Str("System.Collections.Hashtable").I32(0).End();
         })},
        {"member of the wrong type", stream([](StreamBytes& b) {
             // Type byte 11 is the one ItemRecord uses for a float, while n is registered as
             // Int32.
             b.U8(5).I32(1).Str("Box").I32(1).Str("n").U8(0).U8(11).I32(2).F32(1).End();
         })},
        {"undeclared library", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Item").I32(0).I32(9).End();
         })},
        {"reused id", stream([](StreamBytes& b) {
             BoxRecord(b, 1).String(1, "clash").I32(0).Null().End();
         })},
        {"dangling reference", stream([](StreamBytes& b) { BoxRecord(b, 1).Null().I32(0).Ref(99).End(); })},
        {"reference of the wrong type", stream([](StreamBytes& b) {
             BoxRecord(b, 1).String(3, "s").I32(0).Ref(3).End();
         })},
        {"string where an object belongs", stream([](StreamBytes& b) {
             BoxRecord(b, 1).Null().I32(0).String(3, "s").End();
         })},
        {"wrong record type for a member", stream([](StreamBytes& b) {
             // A run of two nulls fits among array entries, but here a single string value is due.
             BoxRecord(b, 1).U8(13).U8(2).I32(0).Null().End();
         })},
        {"self reference", stream([](StreamBytes& b) {
             // The node's next is its own id, the smallest possible cycle.
             b.U8(5).I32(1).Str("Node").I32(1).Str("next").U8(4).Str("Node").I32(2).I32(2).Ref(1).End();
         }), "Node"},
        {"root of another class", stream([](StreamBytes& b) { ItemRecord(b, 1).Null().F32(0).End(); })},
        {"class-with-id for an unknown layout", stream([](StreamBytes& b) { b.WithId(1, 7).End(); })},
        {"null run longer than the array", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Bag").I32(1).Str("items").U8(4).Str("Item[]").I32(2).I32(2).Ref(3);
             // The array has two entries and the run covers three.
             b.ClassArray(3, 2, "Item", 2).U8s({13, 3}).End();
         }), "Bag"},
        {"array longer than the limit", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Bag").I32(1).Str("items").U8(4).Str("Item[]").I32(2).I32(2).Ref(3);
             // The null run is as long as the claimed length, so the counts agree and the size
             // itself has to be refused.
             b.ClassArray(3, 0x7FFFFFFF, "Item", 2).U8(14).I32(0x7FFFFFFF).End();
         }), "Bag"},
        {"string longer than the stream", stream([](StreamBytes& b) { BoxRecord(b, 1).U8(6).I32(3).U8s({0xFF, 0xFF, 0x03}); })},
        {"string length past five bytes", stream([](StreamBytes& b) {
             // Each length byte carries seven bits, and its high bit says another follows. Five
             // bytes are enough for a 32-bit length, so a fifth byte that still asks for more is
             // an error.
             BoxRecord(b, 1).U8(6).I32(3).U8s({0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
         })},
        {"string length with bits past 31", stream([](StreamBytes& b) {
             // The fifth byte adds 0x10 shifted left by 28, which is 2 to the power 32. Kept in 32
             // bits, that would vanish and leave a length of 0, and the rest of the stream would
             // then read as a valid Box with an empty label.
             BoxRecord(b, 1).U8(6).I32(3).U8s({0x80, 0x80, 0x80, 0x80, 0x10}).I32(0).Null().End();
         })},
        {"negative member count", stream([](StreamBytes& b) { b.U8(5).I32(1).Str("Box").I32(-1); })},
        {"zero id", stream([](StreamBytes& b) { BoxRecord(b, 0).Null().I32(0).Null().End(); })},
        {"multi-dimension array", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Bag").I32(1).Str("items").U8(4).Str("Item[]").I32(2).I32(2).Ref(3);
             // Two dimensions of length 1 need one entry, and one null is given, so the contents
             // add up and the shape is what must be refused.
             b.U8(7).I32(3).U8(2).I32(2).I32(1).I32(1).U8(4).Str("Item").I32(2).Null().End();
         }), "Bag"},
        {"list claiming more entries than its store", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Bag").I32(1).Str("list").U8(3).Str("System.Collections.Generic.List`1[[Item, Lib]]").I32(2).Ref(3);
             b.U8(4).I32(3).Str("System.Collections.Generic.List`1[[Item, Lib]]").I32(3).Str("_items").Str("_size").Str("_version");
             // The list says it has 5 entries, while the store that follows as record 4 has room
             // for 1. Trusting the size would read past the end of the store.
             b.U8s({4, 0, 0}).Str("Item[]").I32(2).U8s({8, 8}).Ref(4).I32(5).I32(1);
             b.ClassArray(4, 1, "Item", 2).Null().End();
         }), "Bag"},
        {"date-time out of range", stream([](StreamBytes& b) {
             // The low 62 bits hold the ticks and all are set, about 4.6e18, while the last tick
             // of the year 9999 is about 3.2e18.
             b.U8(5).I32(1).Str("Stamp").I32(1).Str("at").U8(0).U8(13).I32(2).I64(0x3FFFFFFFFFFFFFFF).End();
         }), "Stamp"},
    };
    // The extra classes are registered for the cases that name them as root or member. "Stranger"
    // must stay unregistered for its case to mean anything.
    RecordSet records = TinyRecords();
    records.Register({"Node", {{"next", MemberType::Object("Node")}}});
    records.Register({"Bag", {{"items", MemberType::ArrayOf("Item")}, {"list", MemberType::ListOf("Item")}}});
    records.Register({"Stamp", {{"at", MemberType::DateTime()}}});
    for (const Case& c : cases) {
        // Only SerialError is caught, so a case that throws something else, such as a failed
        // allocation, fails the test.
        try {
            Deserialize(records, c.bytes, c.rootClass);
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const SerialError& e) {
            EXPECT_NE(std::string(e.what()), "") << c.what;
        }
    }
}

TEST(SerializeRead, ObjectGraphDeeperThanTheLimitIsAnError) {
    RecordSet records("Lib");
    records.Register({"Node", {{"next", MemberType::Object("Node")}}});
    ObjectPtr head = Object::Make("Node");
    ObjectPtr tail = head;
    // Adds 100 nodes behind the head, so the chain is 101 deep: past the default limit but within
    // the 200 allowed below.
    for (int i = 0; i < 100; ++i) {
        auto next = Object::Make("Node");
        tail->Set("next", next);
        tail = next;
    }
    auto bytes = Serialize(records, head);
    EXPECT_THROW(Deserialize(records, bytes, "Node"), SerialError);
    // Just the depth is raised, so the second read shows that depth was the reason for the first
    // refusal.
    ReadLimits roomy;
    roomy.maxDepth = 200;
    EXPECT_NO_THROW(Deserialize(records, bytes, "Node", roomy));
}

// Small streams that would make the reader copy far more than they hold.
TEST(SerializeRead, AmplifyingReferencesAreBounded) {
    RecordSet records = TinyRecords();
    records.Register({"Bag", {{"items", MemberType::ArrayOf("Item")}, {"list", MemberType::ListOf("Item")}}});
    records.Register({"Lists", {{"a", MemberType::ListOf("Item")}, {"b", MemberType::ListOf("Item")}}});
    const std::string list = "System.Collections.Generic.List`1[[Item, Lib]]";

    StreamBytes strings;  // one 40-byte string referenced by three items
    // The text is in the stream once, but three items of 40 bytes each come to 120, over the tight
    // limit of 100.
    strings.Header(1).Library(2, "Lib");
    strings.U8(5).I32(1).Str("Bag").I32(1).Str("items").U8(4).Str("Item[]").I32(2).I32(2).Ref(3);
    strings.ClassArray(3, 3, "Item", 2).Ref(4).Ref(5).Ref(6);
    ItemRecord(strings, 4).String(7, std::string(40, 'x')).F32(0);
    // Items 5 and 6 borrow the layout of record 4, so each costs a few bytes in the stream yet
    // becomes a full object.
    strings.WithId(5, 4).Ref(7).F32(0).WithId(6, 4).Ref(7).F32(0).End();

    StreamBytes lists;  // two lists of 50 entries sharing one store
    // Each list copies 50 entries out of the shared store. With the store's own 50 that makes 150,
    // over the tight limit of 120, though the lists alone would stay under it.
    lists.Header(1).Library(2, "Lib");
    lists.U8(5).I32(1).Str("Lists").I32(2).Str("a").Str("b").U8s({3, 3}).Str(list).Str(list).I32(2).Ref(3).Ref(4);
    lists.U8(4).I32(3).Str(list).I32(3).Str("_items").Str("_size").Str("_version").U8s({4, 0, 0});
    lists.Str("Item[]").I32(2).U8s({8, 8}).Ref(5).I32(50).I32(0);
    lists.WithId(4, 3).Ref(5).I32(50).I32(0);
    lists.ClassArray(5, 50, "Item", 2).U8s({13, 50}).End();

    // The object case reuses the string stream: a bag, an array, three items and a string make
    // six, one over its limit of five.
    struct Case { const char* what; std::vector<std::uint8_t> bytes; const char* root; ReadLimits tight; } cases[] = {
        {"string references", strings.bytes, "Bag", [] { ReadLimits l; l.maxTotalStringBytes = 100; return l; }()},
        {"lists sharing a store", lists.bytes, "Lists", [] { ReadLimits l; l.maxTotalElements = 120; return l; }()},
        {"objects", strings.bytes, "Bag", [] { ReadLimits l; l.maxObjects = 5; return l; }()},
        {"library records", [] {
             // Ten library declarations and a single item: a limit of five objects is exceeded
             // only if declarations count towards it.
             StreamBytes b;
             b.Header(1);
             for (int id = 2; id < 12; ++id) b.Library(id, "Lib");
             ItemRecord(b, 1).Null().F32(0).End();
             return b.bytes;
         }(), "Item", [] { ReadLimits l; l.maxObjects = 5; return l; }()},
    };
    for (const Case& c : cases) {
        // Reading under the default limits first shows that the stream is well formed, so the
        // refusal that follows comes from the tight limit.
        EXPECT_NO_THROW(Deserialize(records, c.bytes, c.root)) << c.what << " within the default limits";
        EXPECT_THROW(Deserialize(records, c.bytes, c.root, c.tight), SerialError) << c.what;
    }
}

TEST(SerializeRead, InvalidUtf8IsReplaced) {
    StreamBytes b;
    b.Header(1).Library(2, "Lib");
    // The string record is spelled out as id 3, length 3 and raw bytes. 0xC0 cannot occur in valid
    // UTF-8.
    ItemRecord(b, 1).U8(6).I32(3).U8(3).U8s({'a', 0xC0, 'b'}).F32(0).End();
    // The bad byte becomes U+FFFD, three bytes long, so the name grows from three bytes to five.
    // The literal is split because "b" is a hex digit and would otherwise join the escape before
    // it.
    EXPECT_EQ(Deserialize(TinyRecords(), b.bytes, "Item")->GetString("name"), "a\xEF\xBF\xBD" "b");
}

TEST(SerializeRead, EveryTruncationIsAnError) {
    RecordSet records = sample::ProfileRecords();
    auto bytes = Serialize(records, sample::Profile(3, 4));
    // Stops one byte short of the full stream, so a stream that lacks nothing but its last byte
    // must fail too.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(Deserialize(records, std::span(bytes.data(), n), "PlayerProgress"), SerialError) << n << " bytes";
}

TEST(SerializeRead, BitFlipsNeverCrash) {
    RecordSet records = sample::ProfileRecords();
    auto bytes = Serialize(records, sample::Profile(3, 4));
    // The fixed seed makes each run damage the same bits, so a failure can be repeated.
    std::mt19937 random(1234);
    int errors = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        auto damaged = bytes;
        // Between one and four flips per trial. Two may land on the same bit and cancel out, so a
        // trial can leave the stream intact.
        int flips = 1 + trial % 4;
        for (int f = 0; f < flips; ++f)
            damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        try {
            ObjectPtr root = Deserialize(records, damaged, "PlayerProgress");
            // Damage that still reads must give a root of the class asked for.
            ASSERT_EQ(root->ClassName(), "PlayerProgress");
        } catch (const SerialError&) {
            ++errors;
        }
    }
    // Flips inside numbers and string bytes read as other values; flips in the structure are errors.
    EXPECT_GT(errors, 500);
}

TEST(SerializeRead, DamageThatOnceReadAsDefaultsIsRefused) {
    auto stream = [](auto&& build) {
        StreamBytes b;
        b.Header(1).Library(2, "Lib");
        build(b);
        return b.bytes;
    };
    const std::string list = "System.Collections.Generic.List`1[[Item, Lib]]";
    // Each case carries part of the expected message, so being refused for some other reason does
    // not pass.
    struct Case { const char* what; std::vector<std::uint8_t> bytes; const char* message; } cases[] = {
        {"a member name no class ever had", stream([](StreamBytes& b) {
             b.U8(5).I32(1).Str("Box").I32(1).Str("lable").U8(1).I32(2).String(3, "x").End();
         }), "has no member \"lable\""},
        {"a class record without members", stream([](StreamBytes& b) { b.U8(5).I32(1).Str("Box").I32(0).I32(2).End(); }),
         "without members"},
        {"a list with a member lists do not have", stream([&](StreamBytes& b) {
             // The root here is a list although Box is asked for, so the expected message requires
             // the member names to be checked before the root's class.
             b.U8(4).I32(1).Str(list).I32(2).Str("_size").Str("_count").U8s({0, 0}).U8s({8, 8}).I32(0).I32(0).End();
         }), "has no member \"_count\""},
    };
    for (const Case& c : cases) {
        try {
            Deserialize(TinyRecords(), c.bytes, "Box");
            ADD_FAILURE() << c.what << " read as a valid stream";
        } catch (const SerialError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(SerializeRead, WhatTheReaderBuildsIsBoundedByTheStreamsBytes) {
    auto stream = [](auto&& build) {
        StreamBytes b;
        b.Header(1).Library(2, "Lib");
        build(b);
        return b.bytes;
    };
    RecordSet records = sample::ProfileRecords();
    // An inventory array of one million entries claimed in a few dozen bytes,
    // written as one run of nulls; and the same claim with nothing behind it.
    auto claim = [&](bool withNulls) {
        return stream([&](StreamBytes& b) {
            b.U8(5).I32(1).Str("PlayerProgress").I32(1).Str("OwnedItems").U8(4).Str("OwnedPart[]").I32(2).I32(2).Ref(3);
            // Claims 1,048,576 entries. Both variants expect the same message, so the claim is
            // refused whether or not a run of nulls backs it up.
            b.ClassArray(3, 1 << 20, "OwnedPart", 2);
            if (withNulls) b.U8(14).I32(1 << 20);
            b.End();
        });
    };
    // Many one-member records, each costing its class's four members.
    auto manyRecords = [&](int n) {
        // The first item spells out its layout under id 4 and the others reuse it with ids from 5
        // up. Each sends only its count, but the object built has all four OwnedPart members.
        return stream([&](StreamBytes& b) {
            b.U8(5).I32(1).Str("PlayerProgress").I32(1).Str("OwnedItems").U8(4).Str("OwnedPart[]").I32(2).I32(2).Ref(3);
            b.ClassArray(3, n, "OwnedPart", 2);
            b.U8(5).I32(4).Str("OwnedPart").I32(1).Str("count").U8(0).U8(11).I32(2).F32(1);
            for (int i = 1; i < n; ++i) b.WithId(4 + i, 4).F32(1);
            b.End();
        });
    };
    // With 64 items, the members built come to 256, plus 15 for the root, which is over 200.
    // Counting only the members sent would give 65 and let the stream through.
    struct Case { const char* what; std::vector<std::uint8_t> bytes; ReadLimits limits; const char* message; } cases[] = {
        {"a run of a million nulls", claim(true), {}, "more entries than the stream can carry"},
        {"a million entries claimed, none present", claim(false), {}, "more entries than the stream can carry"},
        {"records past the member budget", manyRecords(64), [] {
             ReadLimits l;
             l.maxTotalMembers = 200;
             return l;
         }(), "more members than the limit"},
    };
    for (const Case& c : cases) {
        try {
            Deserialize(records, c.bytes, "PlayerProgress", c.limits);
            ADD_FAILURE() << c.what << " was read";
        } catch (const SerialError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // The same 64 records read under the default limits, so the limit of 200 is what refused them
    // above.
    EXPECT_NO_THROW(Deserialize(records, manyRecords(64), "PlayerProgress")) << "within the default bounds";
    // A claimed length within the budget but with entries missing is truncation.
    auto shortArray = stream([](StreamBytes& b) {
        b.U8(5).I32(1).Str("PlayerProgress").I32(1).Str("OwnedItems").U8(4).Str("OwnedPart[]").I32(2).I32(2).Ref(3);
        b.ClassArray(3, 500, "OwnedPart", 2).Null().End();
    });
    EXPECT_THROW(Deserialize(records, shortArray, "PlayerProgress"), SerialError);
}

TEST(SerializeRead, FilesUnderAnotherLibraryNameRead) {
    // A later build, or another program, naming the library differently.
    RecordSet renamed("Burnout.Records, Version=2.3.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef");
    // Copies the class definitions unchanged, so writer and reader differ in the library name
    // alone.
    for (const std::string& name : sample::ProfileRecords().ClassNames())
        renamed.Register(*sample::ProfileRecords().FindClass(name));
    ObjectPtr profile = sample::Profile(2, 3);
    ObjectPtr back = Deserialize(sample::ProfileRecords(), Serialize(renamed, profile), "PlayerProgress");
    ExpectSameObject(profile, back, "PlayerProgress");
    // A list's type name in the stream includes the library name of its entries, so the settings
    // list is where matching on the full name would go wrong.
    ASSERT_NE(back->GetList("settings"), nullptr);
}

}  // namespace
}  // namespace engine::serial
