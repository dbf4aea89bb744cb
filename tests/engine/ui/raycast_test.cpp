// The pointer ray cast: which widget a touch at a screen point reaches.

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::test {
namespace {

// Gives the name of the topmost hit, or an empty string when the ray cast finds nothing, so a case
// that expects "" expects a miss.
std::string TopName(Vec2 p) {
    auto hit = UiSystem::Get().Raycast(p);
    return hit ? hit->gameObject->name : "";
}

// Two overlapping images on one canvas and one on a canvas sorted above it.
struct StackFixture : UiFixture {
    // The positions are chosen so that each pair overlaps somewhere: Front covers 100 to 200 on
    // both axes and lies inside Back, which covers 0 to 400, while Popup covers 300 to 500 and
    // shares 300 to 400 with Back. Back is made before Front under the same canvas, so sibling
    // order alone puts Front on top.
    StackFixture() {
        Canvas* low = MakeCanvas("Low", 0);
        Canvas* high = MakeCanvas("High", 5);
        back = MakeBox("Back", low->transform(), 0, 0, 400, 400)->AddComponent<Image>();
        front = MakeBox("Front", low->transform(), 100, 100, 100, 100)->AddComponent<Image>();
        popup = MakeBox("Popup", high->transform(), 300, 300, 200, 200)->AddComponent<Image>();
    }
    Image* back = nullptr;
    Image* front = nullptr;
    Image* popup = nullptr;
};

// Each row applies one change and then probes one point. At (150, 150) Front hides Back, so
// whatever takes Front out of the running must reveal Back. At (350, 350) Popup wins with order 5
// against 0, and loses once its canvas drops to -1. The point (200, 150) lies exactly on Front's
// right edge, 100 + 100, which no longer counts as inside.
TEST(UiRaycast, TopmostActiveRaycastTargetWins) {
    struct Case {
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture; they reach the
        // widgets through the fixture passed in.
        void (*change)(StackFixture&);
        Vec2 point;
        const char* top;
    } cases[] = {
        {"later sibling on top", [](StackFixture&) {}, {150, 150}, "Front"},
        {"only the back", [](StackFixture&) {}, {50, 50}, "Back"},
        {"higher sorting order on top", [](StackFixture&) {}, {350, 350}, "Popup"},
        {"outside everything", [](StackFixture&) {}, {700, 50}, ""},
        {"max edge excluded", [](StackFixture&) {}, {200, 150}, "Back"},
        {"not a raycast target", [](StackFixture& f) { f.front->raycastTarget = false; }, {150, 150}, "Back"},
        {"inactive", [](StackFixture& f) { f.front->gameObject().SetActive(false); }, {150, 150}, "Back"},
        {"disabled graphic", [](StackFixture& f) { f.front->SetEnabled(false); }, {150, 150}, "Back"},
        {"canvas off", [](StackFixture& f) { f.popup->canvas()->SetEnabled(false); }, {350, 350}, "Back"},
        {"sorting swapped", [](StackFixture& f) { f.popup->canvas()->sortingOrder = -1; }, {350, 350}, "Back"},
        {"reordered siblings", [](StackFixture& f) { f.back->transform().SetAsLastSibling(); }, {150, 150}, "Back"},
    };
    for (const auto& c : cases) {
        // A new fixture for each row, because the changes would otherwise carry over into the next
        // one.
        StackFixture f;
        c.change(f);
        EXPECT_EQ(TopName(c.point), c.top) << c.label;
    }
}

// Popup starts at 300, so it must be missing from the list at (150, 150). The point (700, 50) is
// past the right edges of Back at 400 and Popup at 500.
TEST(UiRaycast, AllHitsTopmostFirstAndPointerOverUi) {
    StackFixture f;
    std::vector<std::string> names;
    for (const UiHit& h : UiSystem::Get().RaycastAll(Vec2{150, 150})) names.push_back(h.gameObject->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Front", "Back"}));
    EXPECT_TRUE(UiSystem::Get().IsPointerOverUI({150, 150}));
    EXPECT_FALSE(UiSystem::Get().IsPointerOverUI({700, 50}));
}

TEST(UiRaycast, WorldSpaceCanvasByDistance) {
    UiFixture f;
    // Two world-space panels facing -z, one at z = 10 and one at z = 5, 2 × 2 units.
    for (auto [name, z] : {std::pair{"Far", 10.0f}, {"Near", 5.0f}}) {
        GameObject* go = CreateUiObject(name, nullptr);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->renderMode = RenderMode::WorldSpace;
        auto& rt = static_cast<RectTransform&>(go->transform());
        // 200 units of size at a scale of 0.01 give a panel 2 units wide, reaching from -1 to 1
        // around its position.
        rt.SetSizeDelta({200, 200});
        rt.SetLocalScale({0.01f, 0.01f, 0.01f});
        rt.SetPosition({0, 0, z});
        go->AddComponent<Image>();
    }
    auto hits = UiSystem::Get().RaycastAll(Ray({0.5f, 0.5f, 0}, {0, 0, 1}));
    // Stops the test here when the count is wrong, since the next lines index into the list.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name, "Near");
    EXPECT_NEAR(hits[0].distance, 5, 1e-3f);
    EXPECT_NEAR(hits[0].worldPoint.x, 0.5f, 1e-4f);
    // x = 1.5 passes beside both panels, whose half width is 1.
    EXPECT_TRUE(UiSystem::Get().RaycastAll(Ray({1.5f, 0, 0}, {0, 0, 1})).empty());
    EXPECT_TRUE(UiSystem::Get().RaycastAll(Ray({0, 0, 20}, {0, 0, 1})).empty());  // behind the ray

    // Screen pointers reach them only through the installed screen-to-ray.
    EXPECT_FALSE(UiSystem::Get().Raycast(Vec2{400, 300}));
    // The callback ignores the screen point and returns the same ray along +z, so the pointer at
    // (400, 300) now meets both panels and the nearer one wins.
    UiSystem::Get().SetPointerRay([](Vec2) { return std::optional<Ray>(Ray({0, 0, 0}, {0, 0, 1})); });
    ASSERT_TRUE(UiSystem::Get().Raycast(Vec2{400, 300}));
    EXPECT_EQ(UiSystem::Get().Raycast(Vec2{400, 300})->gameObject->name, "Near");
}

// No pointer ray is installed in this test: the screen point becomes a world ray through the
// camera tagged MainCamera. Both a plain ray cast and a whole press, drag and release are sent
// that way.
TEST(UiRaycast, WorldSpaceButtonsThroughTheMainCamera) {
    UiFixture f;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    // A 4 × 2 unit panel 10 units ahead, with a slider across its whole width.
    GameObject* panel = CreateUiObject("PanelWorldSpace", nullptr);
    panel->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    auto& rt = static_cast<RectTransform&>(panel->transform());
    rt.SetSizeDelta({400, 200});
    rt.SetLocalScale({0.01f, 0.01f, 0.01f});
    rt.SetPosition({0, 0, 10});
    // The box is as large as the panel, so the slider's track runs from x = -2 to x = 2 in the
    // world.
    GameObject* track = UiFixture::MakeBox("Slider", panel->transform(), 0, 0, 400, 200);
    track->AddComponent<Image>();
    auto* slider = track->AddComponent<Slider>();

    // The screen's centre looks straight at the panel's centre.
    auto hit = UiSystem::Get().Raycast(Vec2{400, 300});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->name, "Slider");
    EXPECT_NEAR(hit->distance, 10, 0.5f);
    UiSystem& ui = UiSystem::Get();
    ui.PointerDown({400, 300});
    // The press alone sets the value: the centre of the track is half of its width.
    EXPECT_NEAR(slider->value(), 0.5f, 1e-3f);
    // Dragging right moves the value along the panel, through the camera's ray.
    const Vec3 rightEdgeish = cam->GetComponent<Camera>()->WorldToViewportPoint({1.5f, 0, 10});
    // The viewport point is a fraction of the screen, so it is scaled by 800 × 600 to get pixels.
    // World x = 1.5 on a track from -2 to 2 gives (1.5 + 2) / 4 = 0.875.
    ui.PointerMove({rightEdgeish.x * 800, rightEdgeish.y * 600});
    ui.PointerUp({rightEdgeish.x * 800, rightEdgeish.y * 600});
    EXPECT_NEAR(slider->value(), 0.875f, 1e-3f);

    cam->SetActive(false);  // no main camera: world canvases take no screen pointer
    EXPECT_FALSE(UiSystem::Get().Raycast(Vec2{400, 300}));
}

// The button counts a click at the release, and only if the pointer is still over it. The second
// round drags from (50, 50) to (300, 300), outside the 100 × 100 box, so the count stays at 1 and
// the pressed state is dropped as well.
TEST(UiPointer, AClickNeedsTheReleaseOverTheSameButton) {
    UiFixture f;
    Canvas* canvas = UiFixture::MakeCanvas("Canvas");
    GameObject* go = UiFixture::MakeBox("Button", canvas->transform(), 0, 0, 100, 100);
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    UiSystem& ui = UiSystem::Get();
    ui.PointerDown({50, 50});
    EXPECT_TRUE(button->isPressed());
    ui.PointerUp({50, 50});
    EXPECT_EQ(clicks, 1);
    ui.PointerDown({50, 50});
    ui.PointerMove({300, 300});
    ui.PointerUp({300, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->isPressed());
    // A label on the button passes the touch to it.
    UiFixture::MakeBox("Label", go->transform(), 0, 0, 100, 100)->AddComponent<Text>();
    // The label covers the whole button and is its child, so the touch lands on the text first and
    // has to be handed up to the button for the count to reach 2.
    ui.PointerDown({50, 50});
    ui.PointerUp({50, 50});
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace engine::test
