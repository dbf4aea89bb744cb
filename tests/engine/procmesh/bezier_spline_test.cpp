/*
 * Checks BezierSpline::GetPoint on one component whose points are replaced for each case. Four
 * points make a cubic and three more chain another onto its end; two points give a line, one a
 * constant and none the origin.
 */
#include "engine/procmesh/bezier_spline.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

TEST(BezierSpline, EvaluatesCubicChainsAndDegenerateLists) {
    Engine run;
    auto* spline = GameObject::Create("Profile")->AddComponent<BezierSpline>();
    // At t = 0.5 a cubic weighs its points 1/8, 3/8, 3/8, 1/8, so the middle case has y = 3/8 +
    // 3/8 = 0.75. With seven points, 0.5 is the shared point 3.
    struct Case {
        const char* label;
        std::vector<Vec3> points;
        float t;
        Vec3 expected;
    } cases[] = {
        {"empty list", {}, 0.5f, {0, 0, 0}},
        {"one point", {{1, 2, 3}}, 0.7f, {1, 2, 3}},
        {"two points are a line", {{0, 0, 0}, {2, 4, 0}}, 0.25f, {0.5f, 1, 0}},
        {"start of a cubic", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0, {0, 0, 0}},
        {"end of a cubic", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 1, {1, 0, 0}},
        {"middle of a cubic", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0.5f, {0.5f, 0.75f, 0}},
        {"joint of two cubics", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 5, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}}, 0.5f, {3, 5, 0}},
        {"t above 1 clamps", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 3, {1, 0, 0}},
        {"leftover points ignored", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {9, 9, 9}}, 1, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        spline->points = c.points;
        Vec3 p = spline->GetPoint(c.t);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.label;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.label;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.label;
    }
}

}  // namespace
}  // namespace engine
