#pragma once
// Shared pieces of the interface tests: an Engine on the tests' own content, a
// screen-space canvas of a known size, and a probe whose methods content handlers call.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::test {

// Every call appends one line to `calls`: "Click", "Say:hello", "Amount:0.5", "Flag:true".
class HandlerProbe final : public Behaviour {
public:
    static std::vector<std::string>& calls();

    void Click();
    void Say(std::string text);
    void Amount(float value);
    void Flag(bool value);
    void Pick(int index);
};

struct UiFixture {
    UiFixture() : engine(Settings()) {
        HandlerProbe::calls().clear();
        UiSystem::Get().SetScreenSize({800, 600});
    }
    static EngineSettings Settings() {
        EngineSettings s;
        s.contentDirectory = GAME_SOURCE_DIR "/tests/engine/ui/content";
        s.fixedFrameTime = 0.02f;
        return s;
    }

    // A screen-space canvas covering the 800 × 600 screen.
    static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* go = CreateUiObject(name, nullptr);
        auto* canvas = go->AddComponent<Canvas>();
        canvas->sortingOrder = sortingOrder;
        canvas->FitToScreen(UiSystem::Get().screenSize());
        return canvas;
    }

    // An object under `parent`, anchored at the parent's bottom-left corner, whose
    // rectangle spans [x, x + w] × [y, y + h] of the parent.
    static GameObject* MakeBox(const std::string& name, Transform& parent, float x, float y, float w, float h) {
        GameObject* go = CreateUiObject(name, &parent);
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.SetPlacement({0, 0}, {0, 0}, {x + w * 0.5f, y + h * 0.5f}, {w, h});
        return go;
    }

    Engine engine;
};

}  // namespace engine::test
