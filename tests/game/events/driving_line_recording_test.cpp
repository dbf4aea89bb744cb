// Driving-line recording: markers from a drive, straight and curved ones told
// apart, a loop closed where the drive came back, and the line file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/events/driving_line_recording.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace driving_line;

// 40 m straight along z, then a quarter circle of radius 20 to the right, in 0.1 m steps.
std::vector<engine::Vec3> StraightThenBend() {
    // The bend is stepped by angle: 1/200 rad on a radius of 20 is 0.1 m, the same step as on the
    // straight, and 314 steps reach 1.57 rad, a quarter turn. The arc starts at (0, 0, 40) heading
    // along +z, so the line has no kink where the two parts meet.
    std::vector<engine::Vec3> path;
    for (float z = 0; z < 40; z += 0.1f) path.push_back({0, 0, z});
    for (int i = 0; i <= 314; ++i) {
        const float a = static_cast<float>(i) / 200;
        path.push_back({20 - 20 * std::cos(a), 0, 40 + 20 * std::sin(a)});
    }
    return path;
}

// Starts at the origin heading along +x, with 2000 points to a turn whatever the radius; at radius
// 10 the points lie about 3 cm apart. Above one turn the path runs over its own beginning again.
std::vector<engine::Vec3> Circle(float radius, float turns) {
    std::vector<engine::Vec3> path;
    const int n = static_cast<int>(turns * 2000);
    for (int i = 0; i <= n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 2000;
        path.push_back({radius * std::sin(a), 0, radius - radius * std::cos(a)});
    }
    return path;
}

TEST(DrivingLineRecording, MarkersFallEverySpacingAndStraightOnesCarryTheirSuffix) {
    const std::vector<RecordedMarker> markers = MarkersFromDrive(StraightThenBend(), {.spacing = 5});
    ASSERT_GE(markers.size(), 12u);
    // The last gap is left out: the drive is about 71.4 m long, which 5 does not divide. Distances
    // are straight lines, so in the bend they fall about 1 cm short of 5; the tolerance covers
    // that and the 0.1 m point step.
    for (std::size_t i = 1; i + 1 < markers.size(); ++i)
        EXPECT_NEAR(engine::Vec3::Distance(markers[i].position, markers[i - 1].position), 5, 0.2f) << i;
    EXPECT_EQ(markers[0].name, "Marker00_S");
    EXPECT_EQ(markers[3].name, "Marker03_S") << "on the straight";
    // Marker 10 lies about 50 m along, 10 m into the bend; marker 3 is at 15 m, well before it.
    EXPECT_EQ(markers[10].name, "Marker10") << "in the bend";
    EXPECT_EQ(markers.back().name.substr(markers.back().name.size() - 2), "_S") << "an open line ends straight";
    EXPECT_TRUE(MarkersFromDrive({{0, 0, 0}}, {}).empty()) << "one point is no drive";
}

TEST(DrivingLineRecording, ALoopClosesWhereTheDriveCameBackToItsStart) {
    const std::vector<engine::Vec3> lap = Circle(10, 1.3f);
    RecordingRules rules{.spacing = 5, .looping = true};
    const int closes = LoopClosesAt(lap, rules);
    ASSERT_GT(closes, 0);
    // The result is an index into the driven points, and the spacing is also how near to the start
    // counts as being back.
    EXPECT_LT(engine::Vec3::Distance(lap[static_cast<std::size_t>(closes)], lap.front()), 5);
    const std::vector<RecordedMarker> markers = MarkersFromDrive(lap, rules);
    // 62.8 m of lap at 5 m: twelve markers, the thirteenth would sit on the first.
    EXPECT_EQ(markers.size(), 12u);
    for (const RecordedMarker& m : markers) EXPECT_EQ(m.name.find("_S"), std::string::npos) << m.name << " is in the bend";
    // 0.8 of a turn ends 72 degrees short of the start, a chord of about 11.8 m, so the 5 m
    // spacing is not met.
    EXPECT_EQ(LoopClosesAt(Circle(10, 0.8f), rules), -1) << "a drive that never comes back closes no loop";
}

TEST(DrivingLineRecording, TheLineFileKeepsTheMarkersAndRefusesDamage) {
    testing_support::TempFolder folder;
    // The coordinates are exact in binary, so a difference after reading back comes from the file
    // format and not from rounding.
    const LineFile line{"loop", "22 Event - Test Level", true, {{"Marker00_S", {1.25f, 0, -3}}, {"Marker01", {4, 0.5f, 2}}}};
    const std::filesystem::path path = folder.path() / "loop.json";
    SaveLineFile(path, line);
    std::ifstream in(path);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const LineFile back = DecodeLineFile(text);
    EXPECT_EQ(back.name, "loop");
    EXPECT_TRUE(back.looping);
    ASSERT_EQ(back.markers.size(), 2u);
    EXPECT_EQ(back.markers[0].name, "Marker00_S");
    EXPECT_FLOAT_EQ(back.markers[0].position.x, 1.25f);
    EXPECT_FLOAT_EQ(back.markers[1].position.y, 0.5f);

    // Each text breaks one rule, and the message must name the place. The case with a numeric
    // "looping" also has too few markers, so it pins the order too: the type is reported before
    // the marker count.
    const struct { const char* text; const char* says; } damaged[] = {
        {"not json", "not a JSON object"},
        {R"({"name": "a", "scene": "s", "looping": true})", "/markers"},
        {R"({"name": "a", "scene": "s", "looping": 1, "markers": []})", "/looping"},
        {R"({"name": "a", "scene": "s", "looping": true, "markers": [{"name": "M", "position": [0, 0]}, {"name": "N", "position": [0, 0, 0]}]})", "/markers/0/position"},
        {R"({"name": "a", "scene": "s", "looping": true, "markers": [{"name": "x/y", "position": [0, 0, 0]}, {"name": "N", "position": [0, 0, 0]}]})", "/markers/0/name"},
        {R"({"name": "a", "scene": "s", "looping": true, "markers": [{"name": "M", "position": [0, 0, 0]}]})", "two markers"},
    };
    for (const auto& c : damaged) {
        try {
            DecodeLineFile(c.text);
            ADD_FAILURE() << c.text << " was taken";
        } catch (const LineFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
