/*
 * Feeds the encoding, decoding and text functions of a networked car with good and damaged input,
 * without building an engine, a server or a network. Part entries travel as flat call arguments,
 * are read back by ReadPartEntry and are then collected into a list by PartsListReceiver; wheel,
 * effect and rpm values travel as one byte string through EncodeStream and DecodeStream. The
 * tables pin down what a fault costs: a bad part entry is refused with a reason, a bad stream
 * value is clamped or loses its own group, and a sample of the wrong size is refused whole.
 */
#include "game/online/multiplayer/net_car_protocol.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "game/online/multiplayer/net_room_controller.h"

namespace {

using services::rooms::Value;
using Args = std::vector<Value>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds the eleven arguments in wire order: length, index, five texts, four floats. The tests
// below damage an entry by position, so the order matters: 4 is the option text and 7 the first
// float.
Args Entry(int length, int index, std::string category = "BodyPart", std::string option = "SpoilerWing", float f = 0.5f) {
    return {length, index, category, std::string("Spoiler"), option, std::string(), std::string(), f, 0.0f, 0.0f, 0.0f};
}

// Goes through ReadPartEntry instead of filling a PartEntry by hand, so the receiver tests work on
// entries that have passed the same checks as a real call.
net_car::PartEntry Part(int length, int index, std::string option) {
    std::string error;
    auto e = net_car::ReadPartEntry(Entry(length, index, "BodyPart", option), error);
    EXPECT_TRUE(e) << error;
    return *e;
}

// The decal levels run from 0 to 4. The two ends of the int range are included because a level
// comes from another player and can be any 32-bit value.
TEST(NetCarProtocol, TyreSlapLevelIsClampedToTheDecalRange) {
    struct Case { std::int32_t sent; int shown; } cases[] = {
        {7, 4}, {-1, 0}, {0, 0}, {2, 2}, {4, 4}, {INT_MAX, 4}, {INT_MIN, 0},
    };
    for (auto [sent, shown] : cases) EXPECT_EQ(net_car::ClampTyreSlap(sent), shown) << "sent " << sent;
}

TEST(NetCarProtocol, APartsListEntryIsCheckedBeforeUse) {
    Args shortList = Entry(3, 0);
    shortList.pop_back();
    Args wrongType = Entry(3, 0);
    wrongType[4] = 12;
    Args floatAsInt = Entry(3, 0);
    // The argument keeps its own type: an int 1 where a float belongs is refused, not converted to
    // 1.0.
    floatAsInt[7] = 1;
    struct Case { const char* what; Args args; bool accepted; } cases[] = {
        {"a well-formed entry", Entry(3, 1), true},
        {"a paint colour", Entry(1, 0, "PrimaryColor", "", 0.9f), true},
        {"ten values", shortList, false},
        {"a number for a text", wrongType, false},
        {"an int for a float", floatAsInt, false},
        {"a length of 0", Entry(0, 0), false},
        {"a huge length", Entry(1 << 30, 0), false},
        {"a negative index", Entry(3, -1), false},
        {"an index past the end", Entry(3, 3), false},
        {"a NaN size", Entry(3, 0, "WheelSize", "", kNaN), false},
        {"an infinite size", Entry(3, 0, "WheelSize", "", kInf), false},
        {"a size out of range", Entry(3, 0, "WheelSize", "", 1e9f), false},
        {"a path out of the content", Entry(3, 0, "BodyPart", "../../etc/passwd"), false},
        {"an absolute path", Entry(3, 0, "BodyPart", "/etc/passwd"), false},
        {"markup in a name", Entry(3, 0, "BodyPart", "<b>x</b>"), false},
        {"an over-long name", Entry(3, 0, "BodyPart", std::string(200, 'a')), false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto entry = net_car::ReadPartEntry(c.args, error);
        EXPECT_EQ(entry.has_value(), c.accepted) << c.what << ": " << error;
        // A refusal has to come with a reason, since the text is all that tells one refused entry
        // from another.
        if (!c.accepted) {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

TEST(NetCarProtocol, AnEntryRoundTripsThroughItsCallArguments) {
    OwnedCarSelection e;
    e.Category = "PrimaryColor";
    e.SubCategory = "MainColor";
    e.strOption1 = "Metallic";
    e.flOption1 = 0.9f;
    e.strOption2 = "";
    e.strOption3 = "";
    // A negative value in the last float, with the two floats before it left at their defaults,
    // makes the whole-selection comparison below notice a dropped or shifted field.
    e.flOption4 = -2;
    std::string error;
    auto back = net_car::ReadPartEntry(net_car::PartEntryArguments(4, 2, e), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->length, 4);
    EXPECT_EQ(back->index, 2);
    EXPECT_EQ(back->selection, e);
}

TEST(NetCarProtocol, AListIsAssembledOnlyWhenCompleteAtItsDeclaredLength) {
    net_car::PartsListReceiver r;
    // Entries before the last yield nothing; the list comes back from the call that delivers index
    // 2 of a list of length 3.
    EXPECT_FALSE(r.Receive(Part(3, 0, "A")));
    EXPECT_FALSE(r.Receive(Part(3, 1, "B")));
    auto three = r.Receive(Part(3, 2, "C"));
    ASSERT_TRUE(three);
    ASSERT_EQ(three->size(), 3u);
    EXPECT_EQ((*three)[1].strOption1, "B");

    // A longer list replaces the old buffer and is built when its own last index comes.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(r.Receive(Part(5, i, "N" + std::to_string(i)))) << i;
    // Four of the five entries have come, yet the buffer already has five places: it is sized from
    // the declared length and does not grow entry by entry.
    EXPECT_EQ(r.buffer().size(), 5u);
    auto five = r.Receive(Part(5, 4, "N4"));
    ASSERT_TRUE(five);
    EXPECT_EQ(five->size(), 5u);
    EXPECT_EQ((*five)[0].strOption1, "N0");

    // A list whose middle never came is not built.
    net_car::PartsListReceiver gap;
    EXPECT_FALSE(gap.Receive(Part(3, 0, "A")));
    // The last index alone does not finish a list. Index 1 is still absent here, so building now
    // would put an empty part on the car.
    EXPECT_FALSE(gap.Receive(Part(3, 2, "C")));
}

// A full, valid state that other tests copy and damage. The wheels turn by 0, 30, 60 and 90, so
// two swapped wheels would fail the rotation check; wheels 0 and 1 sit at x -0.8, wheels 2 and 3
// at 0.8, and z alternates between -1.3 and 1.3.
net_car::CarStreamState Moving() {
    net_car::CarStreamState s;
    for (int i = 0; i < 4; ++i) {
        s.wheelRotations.push_back(engine::Quat::Euler(30.0f * i, 0, 0));
        s.wheelPositions.push_back({i < 2 ? -0.8f : 0.8f, -0.1f * i, i % 2 ? 1.3f : -1.3f});
    }
    s.smokeOutput = {0, 0, 250, 240};
    s.sparkOutput = {0, 12};
    s.rpm = 6400;
    return s;
}

TEST(NetCarProtocol, TheStreamRoundTripsItsFiveValues) {
    const net_car::CarStreamState s = Moving();
    auto back = net_car::DecodeStream(net_car::EncodeStream(s));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->wheelRotations.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Compared by the angle between the rotations, because a quaternion and its negative are
        // the same rotation and a comparison by component could fail on an equal one.
        EXPECT_NEAR(engine::Quat::Angle(back->wheelRotations[i], s.wheelRotations[i]), 0, 0.01f) << i;
        EXPECT_NEAR(back->wheelPositions[i].z, s.wheelPositions[i].z, 0.001f) << i;
    }
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back->smokeOutput[i], s.smokeOutput[i], 0.02f) << i;
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(back->sparkOutput[i], s.sparkOutput[i], 0.02f) << i;
    EXPECT_FLOAT_EQ(back->rpm, 6400);
}

// With 16 bytes allowed for the room's header, the limit leaves 86 bytes for a sample: (86 + 16) *
// 10 is 1020, while 87 would give 1030 and go over 1024.
TEST(NetCarProtocol, AMirroredCarStreamsUnderAKilobyteASecond) {
    const std::size_t sample = net_car::EncodeStream(Moving()).size();
    // Ten samples a second; the room adds its own header of a few bytes to each.
    EXPECT_LE((sample + 16) * 10, 1024u) << sample << " bytes a sample";
}

// One row damages one value. The four flags say which groups must still come back filled, which
// shows that a bad group is emptied without taking its neighbours with it. The rpm has no empty
// form, so it is clamped between 0 and kMaxRPM, and NaN becomes 0.
TEST(NetCarProtocol, BadStreamValuesAreRefusedOrClamped) {
    struct Case {
        const char* what;
        void (*damage)(net_car::CarStreamState&);
        bool rotations, positions, smoke, sparks;
        float rpm;
    } cases[] = {
        {"a NaN quaternion", [](auto& s) { s.wheelRotations[1].x = kNaN; }, false, true, true, true, 6400},
        {"a zero quaternion", [](auto& s) { s.wheelRotations[2] = {0, 0, 0, 0}; }, false, true, true, true, 6400},
        {"three wheels", [](auto& s) { s.wheelRotations.pop_back(); }, false, true, true, true, 6400},
        {"a wheel far off the car", [](auto& s) { s.wheelPositions[0].y = 1e6f; }, true, false, true, true, 6400},
        {"an infinite position", [](auto& s) { s.wheelPositions[3].x = kInf; }, true, false, true, true, 6400},
        {"a NaN smoke rate", [](auto& s) { s.smokeOutput[0] = kNaN; }, true, true, false, true, 6400},
        {"one spark rate", [](auto& s) { s.sparkOutput.pop_back(); }, true, true, true, false, 6400},
        {"a NaN rpm", [](auto& s) { s.rpm = kNaN; }, true, true, true, true, 0},
        {"a huge rpm", [](auto& s) { s.rpm = 1e9f; }, true, true, true, true, net_car::kMaxRPM},
        {"a negative rpm", [](auto& s) { s.rpm = -50; }, true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        net_car::CarStreamState s = Moving();
        c.damage(s);
        auto back = net_car::DecodeStream(net_car::EncodeStream(s));
        ASSERT_TRUE(back) << c.what;
        EXPECT_EQ(!back->wheelRotations.empty(), c.rotations) << c.what;
        EXPECT_EQ(!back->wheelPositions.empty(), c.positions) << c.what;
        EXPECT_EQ(!back->smokeOutput.empty(), c.smoke) << c.what;
        EXPECT_EQ(!back->sparkOutput.empty(), c.sparks) << c.what;
        EXPECT_FLOAT_EQ(back->rpm, c.rpm) << c.what;
    }
    net_car::CarStreamState hot = Moving();
    // A rate that is finite but too large is cut to the limit and the group survives, unlike the
    // NaN rate above, which empties the whole smoke group.
    hot.smokeOutput[2] = 1e8f;
    EXPECT_FLOAT_EQ(net_car::DecodeStream(net_car::EncodeStream(hot))->smokeOutput[2], net_car::kMaxEmissionRate);
}

TEST(NetCarProtocol, ASampleThatDoesNotReadExactlyIsRefusedWhole) {
    const std::string good = net_car::EncodeStream(Moving());
    std::string counted = good;
    // The first byte is the wheel count, so 200 promises far more wheels than the bytes behind it
    // can hold. The decoder has to notice this before it reads past the end.
    counted[0] = char(200);
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"nothing", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte too many", good + "x"},
        {"a count of 200 wheels", counted},
    };
    for (const Case& c : cases) EXPECT_FALSE(net_car::DecodeStream(c.bytes)) << c.what;
}

// The two cleaners treat markup differently. A label drops the angle brackets and the slash, so
// "<b>X</b>" becomes "bXb"; chat swaps the brackets for the look-alike quotes U+2039 and U+203A,
// so the line still reads as typed but is no longer a tag. Chat also drops line breaks, which
// keeps one message on one line.
TEST(NetCarProtocol, PlateAndChatTextIsBoundedAndShownAsTyped) {
    EXPECT_EQ(net_car::CleanLabel("AB12 CDE"), "AB12 CDE");
    EXPECT_EQ(net_car::CleanLabel("<b>X</b>"), "bXb");
    EXPECT_EQ(net_car::CleanLabel(std::string(100, 'Z'))->size(), net_car::kMaxLabelText);
    // When nothing is left after cleaning, the result is no label at all, not an empty one.
    EXPECT_FALSE(net_car::CleanLabel("<>"));

    struct Case { std::string typed, shown; } cases[] = {
        {"Nice Ride!", "Nice Ride!"},
        {"<size=500>HUGE</size>", "\xe2\x80\xb9size=500\xe2\x80\xbaHUGE\xe2\x80\xb9/size\xe2\x80\xba"},
        {"two\nlines\r", "twolines"},
        {std::string(500, 'a'), std::string(NetRoomController::kMaxChatText, 'a')},
    };
    for (const auto& [typed, shown] : cases) EXPECT_EQ(NetRoomController::CleanChatText(typed), shown) << typed;
}

}  // namespace
