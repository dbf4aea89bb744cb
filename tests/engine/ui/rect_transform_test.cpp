/*
 * Checks how anchors, pivot, anchored position and size delta turn into a rectangle on the screen,
 * and how the canvas scale is worked out. The tests build a canvas and a box through the fixture,
 * set the layout values and read the result back, mostly as world corners turned into pixels. They
 * also go the other way, from a moved transform back to its anchored position. The expected
 * numbers rest on an 800 × 600 screen with y pointing up, except in the scaling test, which sets
 * its own sizes.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// World corners as (xmin, ymin, xmax, ymax) in screen pixels.
Rect ScreenRect(const RectTransform& rt) {
    const auto c = rt.GetWorldCorners();
    // Corner 0 is the lower left and corner 2 the upper right, which is enough for a rectangle
    // that is not rotated.
    return Rect::MinMaxRect(c[0].x, c[0].y, c[2].x, c[2].y);
}

RectTransform& RectOf(GameObject* go) { return static_cast<RectTransform&>(go->transform()); }

// The pivot is placed at the anchor plus the anchored position, and the size is the anchor span
// plus the size delta. For "moved", the anchor is (400, 300), the pivot lands on (410, 280), and
// half of 100 × 50 is taken off to give (360, 255). For "stretched with margins", the span of 800
// × 600 shrinks by 20 and 40, which leaves 10 and 20 on each side.
TEST(RectTransformPlacement, AnchorsPivotAndSizeGiveTheScreenRectangle) {
    struct Case {
        const char* label;
        Vec2 anchorMin, anchorMax, anchored, sizeDelta, pivot;
        Rect expected;  // on the 800 × 600 canvas
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}, {350, 275, 100, 50}},
        {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50}, {0.5f, 0.5f}, {360, 255, 100, 50}},
        {"bottom-left pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0, 0}, {400, 300, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1, 1}, {690, 540, 100, 50}},
        {"stretched full", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 800, 600}},
        {"stretched with margins", {0, 0}, {1, 1}, {0, 0}, {-20, -40}, {0.5f, 0.5f}, {10, 20, 780, 560}},
        {"stretched across the top", {0, 1}, {1, 1}, {0, -30}, {0, 60}, {0.5f, 0.5f}, {0, 540, 800, 60}},
    };
    for (const auto& c : cases) {
        UiFixture f;
        Canvas* canvas = UiFixture::MakeCanvas("Canvas");
        RectTransform& rt = RectOf(CreateUiObject("Box", &canvas->transform()));
        rt.SetPivot(c.pivot);
        rt.SetPlacement(c.anchorMin, c.anchorMax, c.anchored, c.sizeDelta);
        const Rect r = ScreenRect(rt);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3f) << c.label;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3f) << c.label;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3f) << c.label;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3f) << c.label;
    }
}

// The panel first covers (300, 250) to (500, 350). The 20 × 20 box is centred on its upper right
// corner, so it starts at (490, 340). Each change is made to the panel alone, and the child is
// read without a refresh in between.
TEST(RectTransformPlacement, ChildrenFollowTheirParentsRectangle) {
    UiFixture f;
    Canvas* canvas = UiFixture::MakeCanvas("Canvas");
    RectTransform& panel = RectOf(CreateUiObject("Panel", &canvas->transform()));
    panel.SetSizeDelta({200, 100});
    RectTransform& corner = RectOf(CreateUiObject("Corner", &panel));
    corner.SetAnchors({1, 1}, {1, 1});
    corner.SetSizeDelta({20, 20});
    EXPECT_EQ(ScreenRect(corner), Rect(490, 340, 20, 20));
    panel.SetSizeDelta({400, 200});  // the corner stays at the panel's corner
    EXPECT_EQ(ScreenRect(corner), Rect(590, 390, 20, 20));
    panel.SetAnchoredPosition({-100, 0});
    EXPECT_EQ(ScreenRect(corner), Rect(490, 390, 20, 20));
}

// With the anchors and pivot at their centred defaults, the local position and the anchored
// position are the same numbers, so each can be checked against the other in both directions.
TEST(RectTransformPlacement, MovingTheTransformDirectlyMovesTheAnchoredPosition) {
    UiFixture f;
    Canvas* canvas = UiFixture::MakeCanvas("Canvas");
    RectTransform& rt = RectOf(CreateUiObject("Marker", &canvas->transform()));
    rt.SetLocalPosition({30, 40, 0});
    EXPECT_EQ(rt.anchoredPosition(), Vec2(30, 40));
    rt.Translate({5, 0, 0});
    EXPECT_EQ(rt.anchoredPosition(), Vec2(35, 40));
    rt.SetAnchoredPosition({0, 0});
    EXPECT_EQ(rt.localPosition(), Vec3(0, 0, 0));
}

TEST(RectTransformEdges, OffsetsAndInsets) {
    UiFixture f;
    Canvas* canvas = UiFixture::MakeCanvas("Canvas");
    RectTransform& rt = RectOf(CreateUiObject("Bar", &canvas->transform()));
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 10, 50);
    rt.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 20, 30);
    // The left inset gives x = 10. The top inset is measured downwards, so y = 600 - 20 - 30 =
    // 550.
    EXPECT_EQ(ScreenRect(rt), Rect(10, 550, 50, 30));
    // From here the box is stretched, and the offsets are distances from the parent's corners: 5
    // pixels on each side leave 790 × 590.
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetOffsetMin({5, 5});
    rt.SetOffsetMax({-5, -5});
    EXPECT_EQ(ScreenRect(rt), Rect(5, 5, 790, 590));
    EXPECT_EQ(rt.offsetMin(), Vec2(5, 5));
    EXPECT_EQ(rt.offsetMax(), Vec2(-5, -5));
    // The width asked for is the final one, not a size delta: with anchors spanning 800 pixels the
    // delta has to come out at -700.
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_FLOAT_EQ(rt.rect().width, 100);
}

// The two ratios are screen width / 800 and screen height / 600. A match of 0.5 averages their
// logarithms, so 4 and 1 give 2 rather than 2.5. For 1600 × 900 the ratios are 2 and 1.5: expand
// takes the smaller, shrink the larger.
TEST(CanvasScaling, ScaleWithScreenSize) {
    struct Case { const char* label; ScreenMatchMode mode; float match; Vec2 screen; float factor; } cases[] = {
        {"width", ScreenMatchMode::MatchWidthOrHeight, 0, {1600, 600}, 2},
        {"height", ScreenMatchMode::MatchWidthOrHeight, 1, {1600, 600}, 1},
        {"halfway in log space", ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1600, 1200}, 2},
        {"halfway between 4 and 1", ScreenMatchMode::MatchWidthOrHeight, 0.5f, {3200, 600}, 2},
        {"expand", ScreenMatchMode::Expand, 0, {1600, 900}, 1.5f},
        {"shrink", ScreenMatchMode::Shrink, 0, {1600, 900}, 2},
    };
    for (const auto& c : cases) {
        UiFixture f;
        UiSystem::Get().SetScreenSize(c.screen);
        Canvas* canvas = UiFixture::MakeCanvas("Canvas");
        canvas->uiScaleMode = ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {800, 600};
        canvas->screenMatchMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        // The scaling fields are set after the canvas was made, so a refresh runs before its
        // rectangle is read.
        UiSystem::Get().Refresh();
        EXPECT_NEAR(canvas->ComputeScaleFactor(c.screen), c.factor, 1e-4f) << c.label;
        // The canvas still covers the whole screen.
        const Rect r = ScreenRect(*canvas->rectTransform());
        EXPECT_NEAR(r.width, c.screen.x, 1e-2f) << c.label;
        EXPECT_NEAR(r.height, c.screen.y, 1e-2f) << c.label;
    }
}

}  // namespace
}  // namespace engine::test
