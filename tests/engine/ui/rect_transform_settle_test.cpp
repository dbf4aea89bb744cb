// A rectangle transform that has settled skips its reconciling until a pose or a
// rectangle it reads changes. Whatever changes, a settled tree must end where a
// tree that never settled ends after the same change.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

RectTransform& RectOf(GameObject* go) { return static_cast<RectTransform&>(go->transform()); }

// Canvas { Panel (stretched with margins) { Child (top-right corner) } }
struct Tree {
    Canvas* canvas;
    RectTransform* panel;
    RectTransform* child;
};

// Needs a live UiFixture. On an 800 × 600 screen the panel is 760 × 580, from (20, 10) to (780,
// 590). The child hangs by its top-right corner 5 pixels inside the panel's, so it covers (715,
// 555) to (775, 585).
Tree Build() {
    Tree t;
    t.canvas = UiFixture::MakeCanvas("Canvas");
    t.panel = &RectOf(CreateUiObject("Panel", &t.canvas->transform()));
    t.panel->SetPlacement({0, 0}, {1, 1}, {0, 0}, {-40, -20});
    t.child = &RectOf(CreateUiObject("Child", &t.panel->transform()));
    t.child->SetPivot({1, 1});
    t.child->SetPlacement({1, 1}, {1, 1}, {-5, -5}, {60, 30});
    return t;
}

std::array<Vec3, 4> Corners(const Tree& t) { return t.child->GetWorldCorners(); }

TEST(RectTransformSettling, ASettledTreeFollowsEveryChange) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    const std::vector<Case> cases{
        {"screen resized", [](Tree& t) {
             // The canvas is refitted by hand right after the size changes, so its rectangle is
             // already new when the tree is refreshed.
             UiSystem::Get().SetScreenSize({1280, 720});
             t.canvas->FitToScreen(UiSystem::Get().screenSize());
         }},
        {"panel size", [](Tree& t) { t.panel->SetSizeDelta({-100, -60}); }},
        {"panel anchors", [](Tree& t) { t.panel->SetAnchors({0.25f, 0}, {0.75f, 1}); }},
        {"panel pivot", [](Tree& t) { t.panel->SetPivot({0, 0}); }},
        {"panel moved directly", [](Tree& t) { t.panel->SetLocalPosition({30, -10, 0}); }},
        {"child moved directly", [](Tree& t) { t.child->SetLocalPosition({-100, -50, 0}); }},
        {"child anchored position", [](Tree& t) { t.child->SetAnchoredPosition({-20, -40}); }},
        {"child reparented", [](Tree& t) { t.child->SetParent(&t.canvas->transform(), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the two blocks so that both results outlive the fixtures they were
        // taken from.
        std::array<Vec3, 4> settled, fresh;
        {
            // The block ends this fixture before the second one starts, so the two trees never
            // exist side by side.
            UiFixture f;
            Tree t = Build();
            // Several rounds of refreshing and reading let the tree settle before the change
            // arrives.
            for (int i = 0; i < 3; ++i) {
                UiSystem::Get().Refresh();
                (void)Corners(t);
            }
            c.change(t);
            UiSystem::Get().Refresh();
            settled = Corners(t);
            // Asked again with nothing changed: the same answer.
            const auto again = Corners(t);
            // Compared exactly, unlike the check against the fresh tree: a repeated read may not
            // drift at all.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(again[k].x, settled[k].x);
        }
        {
            // The reference tree gets the same change before its first refresh or corner read, so
            // it has had no chance to settle.
            UiFixture f;
            Tree t = Build();
            c.change(t);
            UiSystem::Get().Refresh();
            fresh = Corners(t);
        }
        // A small tolerance, since the two trees may reach the same place through different
        // rounding.
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(settled[k].x, fresh[k].x, 1e-3f) << "corner " << k;
            EXPECT_NEAR(settled[k].y, fresh[k].y, 1e-3f) << "corner " << k;
        }
    }
}

}  // namespace
}  // namespace engine::test
