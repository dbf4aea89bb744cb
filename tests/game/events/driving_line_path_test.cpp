// The driving line's path building on a flat ground: sample counts, the dash
// pattern, the chevron slots and the loop indices.

#include <gtest/gtest.h>

#include <vector>

#include "game/events/driving_line_path.h"

using driving_line::BuildDrivingPath;
using driving_line::GroundHit;
using driving_line::PathGizmo;
using driving_line::PathRules;

namespace {

// Flat ground at height 0, ending at |x| > `edge`.
driving_line::GroundRay FlatGround(float edge = 1e6f) {
    return [edge](engine::Vec3 from, float length) -> std::optional<GroundHit> {
        if (std::abs(from.x) > edge || from.y < 0 || from.y > length) return std::nullopt;
        return GroundHit{{from.x, 0, from.z}, engine::Vec3::up};
    };
}

std::vector<PathGizmo> Straight(std::vector<engine::Vec3> points) {
    std::vector<PathGizmo> markers;
    for (engine::Vec3 p : points) {
        PathGizmo m;
        m.position = p;
        m.curved = false;
        markers.push_back(m);
    }
    return markers;
}

}  // namespace

TEST(DrivingLinePath, SampleCountGoesUpToTheNextWholeNumber) {
    struct Case { float length; std::size_t samples; } cases[] = {{1.05f, 11}, {1.0f, 10}, {0.0f, 0}, {0.01f, 1}};
    for (auto [length, samples] : cases) {
        auto markers = Straight({{0, 0, 0}, {0, 0, length}});
        const auto path = BuildDrivingPath(markers, {}, FlatGround());
        EXPECT_EQ(path.samples.size(), samples) << length << " units";
        EXPECT_EQ(markers[0].startIndex, 0) << length;
        EXPECT_EQ(markers[0].endIndex, static_cast<int>(samples)) << length;
    }
}

TEST(DrivingLinePath, DashOfTenSamplesThenTwentyBlank) {
    auto markers = Straight({{0, 0, 0}, {0, 0, 9.0f}});
    PathRules rules;
    rules.markerLength = 0.1f;
    rules.skipMarkerCount = 2;
    const auto path = BuildDrivingPath(markers, rules, FlatGround());
    ASSERT_EQ(path.samples.size(), 90u);
    // Each dash climbs 0, 0.1 ... 0.9 (float sums), then two runs of ten stay 0.
    for (int cycle = 0; cycle < 3; ++cycle)
        for (int k = 0; k < 30; ++k) {
            const float uv = path.samples[cycle * 30 + k].uvY;
            if (k < 10)
                EXPECT_NEAR(uv, 0.1f * k, 1e-4f) << "sample " << cycle * 30 + k;
            else
                EXPECT_EQ(uv, 0) << "sample " << cycle * 30 + k;
        }
}

TEST(DrivingLinePath, DashRuleCarriesOverSegments) {
    // Two segments of 0.5 units each: the dash does not restart at the second marker.
    auto markers = Straight({{0, 0, 0}, {0, 0, 0.5f}, {0, 0, 1.0f}, {0, 0, 3.0f}});
    PathRules rules;
    rules.markerLength = 0.1f;
    const auto path = BuildDrivingPath(markers, rules, FlatGround());
    ASSERT_EQ(path.samples.size(), 30u);
    EXPECT_NEAR(path.samples[7].uvY, 0.7f, 1e-4f);
    EXPECT_EQ(path.samples[12].uvY, 0);
}

TEST(DrivingLinePath, ChevronSlotsEveryHundredthSample) {
    auto markers = Straight({{0, 0, 0}, {0, 0, 25.0f}});
    const auto path = BuildDrivingPath(markers, {}, FlatGround());
    ASSERT_EQ(path.samples.size(), 250u);
    ASSERT_EQ(path.slots.size(), 2u);
    EXPECT_NEAR(path.slots[0].position.z, path.samples[99].center.z, 1e-5f);
    EXPECT_NEAR(path.slots[1].position.z, path.samples[199].center.z, 1e-5f);
    EXPECT_NEAR(path.slots[1].forward.z, 1, 1e-5f) << "the last slot points on from the one before";
    EXPECT_EQ(path.slots[0].poolIndex, -1);
    EXPECT_FALSE(path.slots[0].active);
}

TEST(DrivingLinePath, LoopClosesStraightToTheLoopMarker) {
    auto markers = Straight({{0, 0, 0}, {0, 0, 20}, {20, 0, 20}, {20, 0, 0}});
    markers[3].curved = true;  // the closing marker says curved: the loop makes it straight
    PathRules rules;
    rules.looping = true;
    rules.loopPoint = 1;
    rules.chevronSpacing = 50;
    const auto path = BuildDrivingPath(markers, rules, FlatGround());
    EXPECT_FALSE(markers[3].curved);
    EXPECT_EQ(path.loopPathPoint, 200) << "the loop marker's segment starts after the first segment";
    // The closing segment runs from (20,0,0) to marker 1 at (0,0,20): 20 sqrt 2 units.
    EXPECT_EQ(markers[3].endIndex - markers[3].startIndex, static_cast<int>(std::ceil(20 * std::sqrt(2.0f) / 0.1f)));
    ASSERT_FALSE(path.slots.empty());
    const engine::Vec3 loop = markers[1].position;
    const float chosen = (path.slots[path.chevronLoop].position - loop).magnitude();
    for (std::size_t s = 0; s < path.slots.size(); ++s)
        EXPECT_LE(chosen, (path.slots[s].position - loop).magnitude()) << "slot " << s;
}

TEST(DrivingLinePath, MissedGroundKeepsTheUnoffsetPoint) {
    // Ground only under |x| <= 0.1: the road edges, 0.25 off the centre line, miss it.
    auto markers = Straight({{0, 0, 0}, {0, 0, 1}});
    const auto path = BuildDrivingPath(markers, {}, FlatGround(0.1f));
    ASSERT_FALSE(path.samples.empty());
    EXPECT_EQ(path.samples[3].left.x, path.samples[3].center.x);
    EXPECT_EQ(path.samples[3].right.x, path.samples[3].center.x);
}

TEST(DrivingLinePath, HandlesFollowTheNeighbours) {
    auto markers = Straight({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    driving_line::BuildHandles(markers);
    // At marker 1 the line turns from +x to +z: the handles lie along the bisector.
    const PathGizmo& m = markers[1];
    EXPECT_NEAR(m.leftOffset.magnitude(), 0.375f * 10, 1e-4f);
    EXPECT_NEAR(m.rightOffset.magnitude(), 0.375f * 10, 1e-4f);
    EXPECT_GT(m.leftOffset.z, 0) << "the outgoing handle points towards the next marker";
    EXPECT_LT(m.rightOffset.x, 0) << "the incoming handle points towards the previous marker";
}

TEST(DrivingLinePath, WrapSubtractsAsOftenAsNeeded) {
    struct Case { int index, count, wrapped; } cases[] = {
        {0, 5, 0}, {4, 5, 4}, {5, 5, 0}, {9, 5, 4}, {12, 5, 2}, {27, 5, 2}, {-1, 5, -1}, {3, 0, 3}};
    for (auto [index, count, wrapped] : cases)
        EXPECT_EQ(driving_line::Wrap(index, count), wrapped) << index << " of " << count;
}
