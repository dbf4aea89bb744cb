#pragma once
// UiSystem: the interface module's part of the frame. Its pass fits the
// screen-space canvases to the screen, runs the layout groups (parents first)
// and tints the selectables' graphics. The pass runs when its results are read:
// before a backend draws (so it draws the frame's final state), before ray casts
// and pointer input, when a scene has loaded and when the screen size changes;
// a frame that nobody reads (a headless run between touches) skips it.
// It also answers ray casts against the widget trees and turns pointer input
// (a touch or the mouse, in screen pixels from the bottom left) into presses,
// drags and taps on the widget under the pointer: at the start of each frame it
// reads the Input subsystem (the first finger down, else the left mouse button),
// so that handlers run before the frame's Update as on the platform.
//
// One per Engine: UiSystem::Get() creates it on first use.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/subsystem.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"
#include "engine/ui/internal/text_measure.h"

namespace engine {

class GameObject;
class Graphic;
class Canvas;
class InputField;
class Selectable;

struct UiHit {
    Graphic* graphic = nullptr;         // the graphic hit; valid until objects are destroyed
    GameObject* gameObject = nullptr;
    Vec3 worldPoint;
    float distance = 0;                 // along the ray, for world-space canvases; 0 on screen
};

class UiSystem final : public Subsystem {
public:
    static constexpr int kOrder = 50;   // before draw backends in AfterLateUpdate

    // The current Engine's UI system, created on first use.
    static UiSystem& Get();
    static UiSystem* Find();

    Vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vec2 pixels);    // a window backend reports its size here

    // Screen point to a world ray, for world-space canvases. Without one installed
    // the main camera's ray through the same fraction of the screen is used, and
    // with no main camera only screen-space canvases take pointer input.
    using PointerRay = std::function<std::optional<Ray>(Vec2 screenPoint)>;
    void SetPointerRay(PointerRay toRay) { pointerRay_ = std::move(toRay); }
    std::optional<Ray> PointerRayAt(Vec2 screenPoint) const;

    // Text measurement; the headless default is a fixed advance per character.
    const ui_internal::TextMeasure& textMeasure() const { return measure_; }
    void SetTextMeasure(ui_internal::TextMeasure measure);

    // The interface pass, now; tests may call it directly.
    void Refresh();
    // The pass if anything may have changed since it last ran (a frame ended);
    // whatever reads the pass's results calls this first.
    void EnsureRefreshed() const;

    // Raycast targets under the point, topmost first: screen-space canvases by
    // sorting order then drawing order (later siblings on top), then world-space
    // ones by distance. Only active, enabled graphics with raycastTarget count.
    std::vector<UiHit> RaycastAll(Vec2 screenPoint) const;
    std::optional<UiHit> Raycast(Vec2 screenPoint) const;
    std::vector<UiHit> RaycastAll(const Ray& worldRay) const;
    bool IsPointerOverUI(Vec2 screenPoint) const { return Raycast(screenPoint).has_value(); }
    // Over the last position the pointer was reported at.
    bool IsPointerOverUI() const { return IsPointerOverUI(pointerPosition_); }
    Vec2 pointerPosition() const { return pointerPosition_; }

    // Pointer input. Down goes to the nearest object (under the point or above it)
    // that takes presses, and starts a drag of the nearest one that takes drags
    // (a slider, a scroll view); Up releases both, and clicks the nearest clickable
    // object when the pointer is still over it. Cancel releases without a click.
    void PointerDown(Vec2 screenPoint);
    void PointerMove(Vec2 screenPoint);
    void PointerUp(Vec2 screenPoint);
    void PointerCancel();
    // An object holds the press now (down and not yet released).
    bool pointerHeld() const;
    // Keyboard text to the input field being edited; false when none is.
    bool TypeCharacters(std::string_view characters);
    InputField* focusedInput() const;
    void SetFocusedInput(InputField* field);

    // Pointer events from the Input subsystem, when the Engine has one.
    void BeginFrame() override;
    // While a modal layer is over the interface (a native dialog), the pointer
    // does not reach it: a press held when the layer comes up is cancelled, and
    // one that began under the layer is not a tap when it lifts.
    void SetPointerBlocked(bool blocked) { pointerBlocked_ = blocked; }
    void AfterLateUpdate() override { stale_ = true; }
    void OnSceneLoaded(const Scene& scene) override;

private:
    std::vector<UiHit> CastScreen(Vec2 screenPoint) const;
    std::vector<UiHit> CastWorld(const Ray& ray) const;
    std::optional<UiHit> TopHit(Vec2 screenPoint) const;
    // Ends the press: pressed states off, the up handlers, the click when asked
    // for and the pointer is still over the pressed object, the end of the drag.
    void Release(bool click);

    Vec2 screenSize_{1920, 1080};
    PointerRay pointerRay_;
    ui_internal::TextMeasure measure_ = &ui_internal::MeasureMonospace;
    Vec2 pointerPosition_;
    // The objects the current press went to; empty when nothing is pressed.
    Ref<GameObject> downObject_;        // got the down, gets the up
    Ref<GameObject> clickObject_;       // gets the click when released over it
    Ref<GameObject> dragObject_;        // gets the moves
    bool dragging_ = false;
    Ref<Behaviour> focused_;           // an InputField
    int fingerId_ = -1;                 // the touch being followed, -1 when none
    bool mouseDown_ = false;
    bool pointerBlocked_ = false;
    std::vector<int> swallowedFingers_;  // touches that began under a modal layer
    mutable bool stale_ = true;         // a frame ended since the last pass
};

}  // namespace engine
