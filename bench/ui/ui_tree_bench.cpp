// A menu-sized interface tree (500 widgets in 50 laid-out rows) through whole
// frames: texts and sliders change every frame, as an in-event display does,
// and the interface pass refits, lays out and tints everything.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

// Keeps pointers to the widgets the timed loop changes, in the order Build makes them. Images,
// buttons and toggles are not recorded because nothing touches them after the build.
struct Tree {
    std::vector<Text*> texts;
    std::vector<Slider*> sliders;
};

// 50 rows under a vertical layout; each row a horizontal layout of 10 widgets:
// 3 texts, 3 images, 2 buttons (with labels counted as texts), 1 slider, 1 toggle.
Tree Build(int rows) {
    Tree tree;
    GameObject* root = CreateUiObject("Canvas", nullptr);
    root->AddComponent<Canvas>();
    GameObject* list = CreateUiObject("List", &root->transform());
    auto& listRect = static_cast<RectTransform&>(list->transform());
    // Anchors on the parent's two opposite corners with a zero size delta stretch the list over
    // the whole canvas, so the rows share the full screen.
    listRect.SetAnchors({0, 0}, {1, 1});
    listRect.SetSizeDelta({0, 0});
    list->AddComponent<VerticalLayoutGroup>()->childControlHeight = true;
    for (int r = 0; r < rows; ++r) {
        GameObject* row = CreateUiObject("Row" + std::to_string(r), &list->transform());
        auto* h = row->AddComponent<HorizontalLayoutGroup>();
        h->childControlWidth = true;
        h->spacing = 4;
        for (int i = 0; i < 3; ++i) {
            auto* t = CreateUiObject("Text" + std::to_string(i), &row->transform())->AddComponent<Text>();
            // Only the first text of a row is fitted to its box, which puts the best-fit texts at
            // indexes 0, 3, 6 and so on in `texts`. The frame loop's step of 3 relies on that
            // order.
            t->resizeTextForBestFit = i == 0;
            tree.texts.push_back(t);
        }
        for (int i = 0; i < 3; ++i)
            CreateUiObject("Image" + std::to_string(i), &row->transform())->AddComponent<Image>()->sprite = "Icons/Part";
        for (int i = 0; i < 2; ++i) {
            GameObject* b = CreateUiObject("Button" + std::to_string(i), &row->transform());
            b->AddComponent<Image>();
            b->AddComponent<Button>();
        }
        GameObject* s = CreateUiObject("Slider", &row->transform());
        auto* slider = s->AddComponent<Slider>();
        GameObject* fill = CreateUiObject("Fill", &s->transform());
        fill->AddComponent<Image>();
        slider->fillRect = static_cast<RectTransform*>(&fill->transform());
        tree.sliders.push_back(slider);
        GameObject* toggle = CreateUiObject("Toggle", &row->transform());
        toggle->AddComponent<Image>();
        toggle->AddComponent<Toggle>();
    }
    return tree;
}

// The argument counts widgets and Build wants rows of 10, so 500 gives 50 rows. Keep it a multiple
// of 10, since the item count below uses the argument itself.
void BM_UiTreeFrame(benchmark::State& state) {
    Engine engine;
    UiSystem::Get().SetScreenSize({1920, 1080});
    Tree tree = Build(static_cast<int>(state.range(0)) / 10);
    // Runs the new tree's first frame before timing starts, so its one-off work stays out of the
    // result.
    engine.RunFrame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Rewrites the best-fit text of each row, 50 of the 150. The number grows by 7 a frame
        // (index 3 shows 10, then 17), so no text repeats its last value.
        for (std::size_t i = 0; i < tree.texts.size(); i += 3) tree.texts[i]->text = std::to_string(frame * 7 + i);
        // Cycles through 0.00 to 0.99 and wraps at every hundredth frame, so the value differs
        // from one frame to the next.
        for (Slider* s : tree.sliders) s->SetValue(static_cast<float>(frame % 100) / 100.0f);
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiTreeFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

// The pointer ray cast alone, against the same tree.
void BM_UiRaycast(benchmark::State& state) {
    Engine engine;
    UiSystem::Get().SetScreenSize({1920, 1080});
    // The returned Tree holds plain pointers, so dropping it destroys no widget.
    Build(50);
    // The layout pass has to place the widgets before a ray cast can meet them.
    engine.RunFrame();
    float x = 0;
    for (auto _ : state) {
        // Moves the pointer 37 units a cast along the middle of the screen, so the casts land on
        // different widgets.
        x = x > 1900 ? 0 : x + 37;
        benchmark::DoNotOptimize(UiSystem::Get().Raycast(Vec2{x, 540}));
    }
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace
