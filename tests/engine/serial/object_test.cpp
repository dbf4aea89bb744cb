/*
 * Exercises the serializer's generic object, its list and its date type. Members can be set freely
 * by name, or the object can be made from a record's layout, which gives each declared member a
 * fixed slot and a starting value. Absent members read as zero or null, while reading a member as
 * the wrong type throws an error that names it.
 */
#include "engine/serial/object.h"

#include <gtest/gtest.h>

#include "engine/serial/serial_error.h"

namespace engine::serial {
namespace {

TEST(SerialObject, AbsentAndNullMembersReadAsZero) {
    auto o = Object::Make("Thing");
    // The empty variant alternative stands for null: the member is present but has no value.
    o->Set("text", std::monostate{});
    EXPECT_EQ(o->GetInt32("missing"), 0);
    EXPECT_FALSE(o->GetBool("missing"));
    EXPECT_EQ(o->GetFloat("missing"), 0.0f);
    EXPECT_FALSE(o->GetString("text").has_value());
    EXPECT_EQ(o->GetArray("missing"), nullptr);
    EXPECT_EQ(o->GetDateTime("missing"), DateTime{});
}

TEST(SerialObject, SetReplacesAndKeepsFirstOrder) {
    auto o = Object::Make("Thing");
    o->Set("a", 1);
    o->Set("b", std::string("x"));
    // Setting an existing name replaces its value in place, so "a" stays first and the count stays
    // at two.
    o->Set("a", 2);
    ASSERT_EQ(o->Members().size(), 2u);
    EXPECT_EQ(o->Members()[0].first, "a");
    EXPECT_EQ(o->GetInt32("a"), 2);
    EXPECT_EQ(o->GetString("b"), "x");
}

TEST(SerialObject, WrongTypeReadThrowsNamingTheMember) {
    auto o = Object::Make("Thing");
    // A float is not converted to an integer on reading, so this value must make GetInt32 throw.
    o->Set("count", 2.5f);
    try {
        (void)o->GetInt32("count");
        FAIL() << "expected SerialError";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find("count"), std::string::npos) << e.what();
    }
}

TEST(SerialObject, ALaidOutObjectHoldsItsDeclaredMembersBySlot) {
    RecordSet records("Lib");
    // Declaration order sets the slots: label is 0, n is 1 and w is 2.
    records.Register({"Thing", {{"label", MemberType::String()}, {"n", MemberType::Int32()}, {"w", MemberType::Float()}}});
    auto o = Object::Make(records.Layout("Thing"));
    EXPECT_EQ(o->ClassName(), "Thing");
    ASSERT_EQ(o->MemberCount(), 3u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(o->At(0))) << "a reference starts null";
    EXPECT_TRUE(std::holds_alternative<std::int32_t>(o->At(1))) << "a number starts as its type's zero";

    o->Set("n", 7);
    // At returns a reference, so a slot can be assigned directly and then read by name.
    o->At(2) = 1.5f;
    o->Set("extra", true);  // not declared: kept after the declared members
    // The std::size_t argument picks the overload that reads by slot instead of by name.
    EXPECT_EQ(o->GetInt32(std::size_t{1}), 7);
    EXPECT_EQ(o->GetFloat("w"), 1.5f);
    ASSERT_EQ(o->Members().size(), 4u);
    const char* order[] = {"label", "n", "w", "extra"};
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(o->Members()[i].first, order[i]) << i;
    EXPECT_TRUE(o->GetBool("extra"));
    // Three declared members and one extra fill indexes 0 to 3, so 4 is the first one outside.
    EXPECT_THROW(o->At(4), std::out_of_range);
    try {
        (void)o->GetString(std::size_t{1});
        FAIL() << "expected SerialError";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find("\"n\""), std::string::npos) << "names the member: " << e.what();
    }
}

TEST(SerialObject, ALaidOutObjectOutlivesItsRecordSet) {
    ObjectPtr o;
    {
        RecordSet records("Lib");
        records.Register({"Thing", {{"label", MemberType::String()}}});
        // The record set is destroyed at the end of this block, so the object must keep what it
        // needs of the layout alive itself.
        o = Object::Make(records.Layout("Thing"));
    }
    o->Set("label", std::string("kept"));
    EXPECT_EQ(o->ClassName(), "Thing");
    EXPECT_EQ(o->GetString(std::size_t{0}), "kept");
}

TEST(SerialObject, ListGrowsLikeThePlatformList) {
    auto list = ObjectList::Make("Entry");
    // Capacity starts at 4 with the first add and doubles when full: the fifth add makes it 8, the
    // ninth 16. The version rises by one with each add.
    struct Case { int adds; int capacity; } cases[] = {{1, 4}, {4, 4}, {5, 8}, {9, 16}};
    for (auto [adds, capacity] : cases) {
        auto l = ObjectList::Make("Entry");
        for (int i = 0; i < adds; ++i) l->Add(Object::Make("Entry"));
        EXPECT_EQ(l->capacity, capacity) << adds << " adds";
        EXPECT_EQ(l->version, adds) << adds << " adds";
    }
}

TEST(SerialDateTime, CivilDatesGiveThePlatformTicks) {
    // Ticks are 100 nanosecond steps counted from the start of year 1, so a day is 864000000000 of
    // them. 1 December 2019 lies 737393 days after that start, and the product is the value
    // listed.
    struct Case { int y, m, d, hh, mm, ss; std::int64_t ticks; } cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {2019, 12, 1, 0, 0, 0, 637107552000000000},
        {2000, 2, 29, 12, 30, 15, 630874242150000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::FromCivil(c.y, c.m, c.d, c.hh, c.mm, c.ss).ticks, c.ticks) << c.y << "-" << c.m << "-" << c.d;
    // 2019 is not a leap year, so the day is refused rather than rolled over to 1 March.
    EXPECT_THROW(DateTime::FromCivil(2019, 2, 29), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(0, 1, 1), std::invalid_argument);
}

}  // namespace
}  // namespace engine::serial
