/*
 * Checks where layout groups place their children, how a scroll view limits its content, and that
 * ray casts see the resulting positions. A group and its children are built under a canvas and
 * options are set; the layout pass then runs, either through Refresh or because a ray cast asks
 * for its results. The placement tests read world corners and turn them into top-down coordinates
 * relative to the group.
 */
#include "engine/ui/layout_group.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Rectangle of a child in its group's space, from the group's top-left corner, y down.
Rect InGroup(const RectTransform& group, const RectTransform& child) {
    // Corners run bottom-left, top-left, top-right. World y grows upward, so the child's top is
    // subtracted from the group's: tops at 300 and 270 give y = 30.
    const auto g = group.GetWorldCorners();
    const auto c = child.GetWorldCorners();
    return {c[0].x - g[1].x, g[1].y - c[1].y, c[2].x - c[0].x, c[1].y - c[0].y};
}

struct LayoutFixture : UiFixture {
    template <class Group>
    Group* MakeGroup(Vec2 size, int children, Vec2 childSize) {
        Canvas* canvas = MakeCanvas("Canvas");
        GameObject* go = MakeBox("Group", canvas->transform(), 0, 0, size.x, size.y);
        auto* group = go->AddComponent<Group>();
        for (int i = 0; i < children; ++i)
            kids.push_back(&static_cast<RectTransform&>(
                MakeBox("Item" + std::to_string(i), go->transform(), 0, 0, childSize.x, childSize.y)->transform()));
        return group;
    }
    // The group is found through the first child, so this needs a group made with at least one.
    const RectTransform& groupRect() const { return static_cast<const RectTransform&>(*kids[0]->parent()); }
    std::vector<RectTransform*> kids;
};

TEST(VerticalLayout, StacksChildrenFromTheTop) {
    // With items 30 high and spacing 5, the tops fall at 0, 35 and 70. When controlled and
    // expanded, three items share the height of 300 and take the full width, so they become 100 by
    // 100.
    struct Case {
        const char* label;
        bool control, expand;
        float spacing;
        int padTop;
        std::vector<Rect> expected;
    } cases[] = {
        {"own sizes", false, false, 5, 0, {{0, 0, 40, 30}, {0, 35, 40, 30}, {0, 70, 40, 30}}},
        {"padding", false, false, 0, 10, {{0, 10, 40, 30}, {0, 40, 40, 30}, {0, 70, 40, 30}}},
        {"controlled and expanded", true, true, 0, 0, {{0, 0, 100, 100}, {0, 100, 100, 100}, {0, 200, 100, 100}}},
    };
    for (const auto& c : cases) {
        LayoutFixture f;
        auto* group = f.MakeGroup<VerticalLayoutGroup>({100, 300}, 3, {40, 30});
        group->childControlHeight = group->childControlWidth = c.control;
        group->childForceExpandHeight = group->childForceExpandWidth = c.expand;
        group->spacing = c.spacing;
        group->paddingTop = c.padTop;
        UiSystem::Get().Refresh();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Rect r = InGroup(f.groupRect(), *f.kids[i]);
            EXPECT_NEAR(r.x, c.expected[i].x, 1e-3f) << c.label << " item " << i;
            EXPECT_NEAR(r.y, c.expected[i].y, 1e-3f) << c.label << " item " << i;
            EXPECT_NEAR(r.width, c.expected[i].width, 1e-3f) << c.label << " item " << i;
            EXPECT_NEAR(r.height, c.expected[i].height, 1e-3f) << c.label << " item " << i;
        }
    }
}

TEST(HorizontalLayout, SkipsInactiveAndIgnoredChildren) {
    LayoutFixture f;
    auto* group = f.MakeGroup<HorizontalLayoutGroup>({300, 50}, 3, {40, 30});
    // With expansion off the item is expected at its own 40 by 30. Had the two skipped items kept
    // their slots, it would sit at x = 80.
    group->childForceExpandWidth = group->childForceExpandHeight = false;
    f.kids[0]->gameObject().SetActive(false);
    f.kids[1]->gameObject().AddComponent<LayoutElement>()->ignoreLayout = true;
    UiSystem::Get().Refresh();
    EXPECT_EQ(InGroup(f.groupRect(), *f.kids[2]), Rect(0, 0, 40, 30));
}

TEST(GridLayout, FillsRowsLeftToRight) {
    // A cell and its gap take 60 units. Five cells in two rows need 3 columns, so index 4 is row
    // 1, column 1, at (60, 60). Flexible fits 3 * 50 + 2 * 10 = 170 into the width of 200, where a
    // fourth column would need 230.
    struct Case { GridConstraint constraint; int count; Vec2 lastCell; } cases[] = {
        {GridConstraint::FixedColumnCount, 2, {0, 120}},  // 5 cells in 2 columns: the fifth starts row 3
        {GridConstraint::FixedRowCount, 2, {60, 60}},     // 3 columns: the fifth is second on row 2
        {GridConstraint::Flexible, 0, {60, 60}},          // 200 wide fits 3 columns of 50 + 10
    };
    for (const auto& c : cases) {
        LayoutFixture f;
        auto* grid = f.MakeGroup<GridLayoutGroup>({200, 400}, 5, {10, 10});
        grid->cellSize = {50, 50};
        grid->spacing = {10, 10};
        grid->constraint = c.constraint;
        grid->constraintCount = c.count;
        UiSystem::Get().Refresh();
        const Rect r = InGroup(f.groupRect(), *f.kids[4]);
        EXPECT_NEAR(r.x, c.lastCell.x, 1e-3f) << static_cast<int>(c.constraint);
        EXPECT_NEAR(r.y, c.lastCell.y, 1e-3f) << static_cast<int>(c.constraint);
        // The item was made 10 wide, so 50 shows that the cell size replaces its own.
        EXPECT_NEAR(r.width, 50, 1e-3f);
    }
}

TEST(ScrollView, ContentStaysWithinTheViewport) {
    UiFixture f;
    Canvas* canvas = UiFixture::MakeCanvas("Canvas");
    GameObject* view = UiFixture::MakeBox("List", canvas->transform(), 0, 0, 100, 100);
    auto* scroll = view->AddComponent<ScrollRect>();
    // The content reaches from y -300 to 100 inside the view, so its top edge meets the view's and
    // 300 units are hidden below.
    auto& content = static_cast<RectTransform&>(UiFixture::MakeBox("Content", view->transform(), 0, -300, 100, 400)->transform());
    scroll->content = &content;
    scroll->horizontal = false;
    int changes = 0;
    scroll->onValueChanged.AddListener([&] { ++changes; });

    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);  // the top shows
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    // The step is larger than the 300 units available, yet the call returns true because the
    // content did move, from the bottom back to the top.
    EXPECT_TRUE(scroll->Scroll({0, -1000}));  // past the end: held at the end
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f);
    // A positive y moves towards the bottom, and 150 of the 300 hidden units is half the way.
    EXPECT_TRUE(scroll->Scroll({0, 150}));
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_GE(changes, 3);
    view->SetActive(false);
    EXPECT_FALSE(scroll->Scroll({0, 10}));
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// The pass runs when something reads its results: a ray cast after a frame finds
// the children where the layout put them after that frame's changes, without
// anyone running the pass by hand.
TEST(LayoutPass, ARayCastAfterAFrameSeesThatFramesLayout) {
    LayoutFixture f;
    auto* group = f.MakeGroup<VerticalLayoutGroup>({100, 300}, 2, {40, 30});
    group->childControlHeight = group->childControlWidth = false;
    group->childForceExpandHeight = group->childForceExpandWidth = false;
    group->spacing = 0;
    // The Image gives a ray something to hit. The group itself has none, which matters for the
    // last check.
    for (RectTransform* kid : f.kids) kid->gameObject().AddComponent<Image>();
    f.engine.RunFrame();
    // The group's top-left corner is at (0, 300) on the screen: the first item
    // spans y 270..300, the second 240..270.
    auto hit = UiSystem::Get().Raycast({20, 255});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject->name, "Item1");
    f.kids[0]->gameObject().SetActive(false);
    // Hiding the first item has to move the second up to y 270..300 by the next ray cast. The
    // lower point then lies over the bare group and hits nothing.
    f.engine.RunFrame();
    hit = UiSystem::Get().Raycast({20, 285});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject->name, "Item1");
    EXPECT_FALSE(UiSystem::Get().Raycast({20, 255}).has_value());
}

}  // namespace
}  // namespace engine::test
