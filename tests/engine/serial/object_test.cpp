#include "engine/serial/object.h"

#include <gtest/gtest.h>

#include "engine/serial/serial_error.h"

namespace engine::serial {
namespace {

TEST(SerialObject, AbsentAndNullMembersReadAsZero) {
    auto o = Object::Make("Thing");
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
    o->Set("a", 2);
    ASSERT_EQ(o->Members().size(), 2u);
    EXPECT_EQ(o->Members()[0].first, "a");
    EXPECT_EQ(o->GetInt32("a"), 2);
    EXPECT_EQ(o->GetString("b"), "x");
}

TEST(SerialObject, WrongTypeReadThrowsNamingTheMember) {
    auto o = Object::Make("Thing");
    o->Set("count", 2.5f);
    try {
        (void)o->GetInt32("count");
        FAIL() << "expected SerialError";
    } catch (const SerialError& e) {
        EXPECT_NE(std::string(e.what()).find("count"), std::string::npos) << e.what();
    }
}

TEST(SerialObject, ListGrowsLikeThePlatformList) {
    auto list = ObjectList::Make("Entry");
    struct Case { int adds; int capacity; } cases[] = {{1, 4}, {4, 4}, {5, 8}, {9, 16}};
    for (auto [adds, capacity] : cases) {
        auto l = ObjectList::Make("Entry");
        for (int i = 0; i < adds; ++i) l->Add(Object::Make("Entry"));
        EXPECT_EQ(l->capacity, capacity) << adds << " adds";
        EXPECT_EQ(l->version, adds) << adds << " adds";
    }
}

TEST(SerialDateTime, CivilDatesGiveThePlatformTicks) {
    struct Case { int y, m, d, hh, mm, ss; std::int64_t ticks; } cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {2019, 12, 1, 0, 0, 0, 637107552000000000},
        {2000, 2, 29, 12, 30, 15, 630874242150000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::FromCivil(c.y, c.m, c.d, c.hh, c.mm, c.ss).ticks, c.ticks) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_THROW(DateTime::FromCivil(2019, 2, 29), std::invalid_argument);
    EXPECT_THROW(DateTime::FromCivil(0, 1, 1), std::invalid_argument);
}

}  // namespace
}  // namespace engine::serial
