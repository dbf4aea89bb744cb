/*
 * Turns touches and the mouse into pointer events for the interface, and finds what lies under a
 * point. BeginFrame follows one pointer and calls PointerDown, PointerMove, PointerUp or
 * PointerCancel. PointerDown casts into the live root canvases and remembers separate targets for
 * press, click and drag, which PointerMove and Release then use. The casts depend on current
 * layout, so they first run Refresh when a size change has marked it stale. The system also tracks
 * the input field being edited, which a press elsewhere closes.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/tree_walk.h"

namespace engine {

UiSystem& UiSystem::Get() { return Engine::Current().GetOrAddSubsystem<UiSystem>(kOrder); }

// Creates nothing, unlike Get: without an engine or without this subsystem the answer is null.
UiSystem* UiSystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindSubsystem<UiSystem>() : nullptr;
}

void UiSystem::SetScreenSize(Vec2 pixels) {
    // At least one pixel each way, because PointerRayAt divides by this size. A width of 0 is
    // stored as 1.
    const Vec2 size{std::fmax(pixels.x, 1.0f), std::fmax(pixels.y, 1.0f)};
    if (size.x == screenSize_.x && size.y == screenSize_.y) return;
    screenSize_ = size;
    // Only marks the layout; the pass runs at the next cast or move, so several size changes in a
    // row cost one pass.
    stale_ = true;
}

void UiSystem::SetTextMeasure(ui_internal::TextMeasure measure) {
    // An empty function selects the monospace measure, so measure_ is left callable.
    measure_ = measure ? std::move(measure) : ui_internal::TextMeasure(&ui_internal::MeasureMonospace);
}

namespace {

// A component that is not a Behaviour has no enabled switch and counts as enabled.
bool Enabled(const Component& c) {
    const auto* b = ComponentCast<const Behaviour>(&c);
    return !b || b->enabled();
}

// Root canvases that draw now, with their screen flag.
std::vector<Canvas*> LiveRootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : FindObjectsOfType<Canvas>(false))
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    return out;
}

// Where the ray meets the graphic's rectangle, if it does.
std::optional<float> HitRect(const Graphic& g, const Ray& ray, Vec3& worldPoint) {
    const RectTransform* rt = g.rectTransform();
    if (!rt) return std::nullopt;
    const Vec3 scale = rt->lossyScale();
    if (std::fabs(scale.x) < 1e-6f || std::fabs(scale.y) < 1e-6f) return std::nullopt;  // squashed flat: nothing to hit
    rt->GetWorldCorners();  // places the chain before the matrix is read
    const Vec3 o = rt->InverseTransformPoint(ray.origin);
    const Vec3 d = rt->InverseTransformVector(ray.direction);
    // The ray runs along the plane of the rectangle, and dividing by so small a number would give
    // a useless distance.
    if (std::fabs(d.z) < 1e-9f) return std::nullopt;
    // In local space the rectangle lies at z = 0. An origin at z = -1000 with direction z = 1
    // gives t = 1000. Origin and direction go through the same transform and are not normalised,
    // so t also measures along the world ray and GetPoint can use it below.
    const float t = -o.z / d.z;
    if (t < 0) return std::nullopt;
    const Vec2 local{o.x + d.x * t, o.y + d.y * t};
    // The rectangle is tested first, then the graphic's own HitTest, which may refuse points
    // inside it.
    if (!rt->rect().Contains(local) || !g.HitTest(local)) return std::nullopt;
    worldPoint = ray.GetPoint(t);
    return t;
}

void CollectHits(Canvas& canvas, const Ray& ray, std::vector<UiHit>& out) {
    // Gathered apart from `out`, so that only this canvas's hits are reversed and those of
    // canvases handled earlier stay in front.
    std::vector<UiHit> drawn;
    WalkActiveInDrawingOrder(canvas.transform(), [&](Transform& t) {
        for (Graphic* g : t.gameObject().GetComponents<Graphic>()) {
            // A graphic that is no raycast target lets the touch through to what is drawn beneath
            // it.
            if (!g->enabled() || !g->raycastTarget) continue;
            Vec3 point;
            if (auto dist = HitRect(*g, ray, point)) drawn.push_back({g, &t.gameObject(), point, *dist});
        }
    });
    // Drawn later is on top.
    out.insert(out.end(), drawn.rbegin(), drawn.rend());
}

// Which pointer events a component takes, as the platform's handler interfaces
// say: every selectable takes presses, the clickable ones clicks, sliders and
// scroll views drags, and an event trigger all of them.
bool TakesDown(const Component& c) { return ComponentCast<const Selectable>(&c) || ComponentCast<const EventTrigger>(&c); }
// A Slider or a plain Selectable is missing here, so a click on one goes to the nearest clickable
// object above it, if there is one.
bool TakesClick(const Component& c) {
    return ComponentCast<const Button>(&c) || ComponentCast<const Toggle>(&c) || ComponentCast<const Dropdown>(&c) ||
           ComponentCast<const InputField>(&c) || ComponentCast<const EventTrigger>(&c);
}
// A Button is missing here, so a drag that starts on a button inside a scroll view moves the
// scroll view.
bool TakesDrag(const Component& c) {
    return ComponentCast<const Slider>(&c) || ComponentCast<const ScrollRect>(&c) ||
           ComponentCast<const EventTrigger>(&c);
}

// The object an event goes to: `go` or the nearest object above it with an
// enabled component that takes the event.
GameObject* HandlerObject(GameObject* go, bool (*takes)(const Component&)) {
    // Each kind of event climbs on its own, so one touch can have different targets for press,
    // click and drag. A null `go` gives null.
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            const auto* b = ComponentCast<const Behaviour>(c.get());
            if (b && b->isActiveAndEnabled() && takes(*b)) return &t->gameObject();
        }
    }
    return nullptr;
}

// The enabled behaviours of `go` of type T, in component order; a copy, since
// handlers may add or remove components.
template <class T>
std::vector<Ref<T>> Handlers(GameObject* go) {
    // Held as Ref, not as plain pointers: an earlier handler may destroy a later component, so
    // callers test each entry before using it.
    std::vector<Ref<T>> out;
    if (!go) return out;
    for (T* c : go->GetComponents<T>())
        if (c->isActiveAndEnabled()) out.emplace_back(c);
    return out;
}

// Nested canvases are passed over; the enabled root canvas decides. Without one the component is
// treated as on screen.
bool OnWorldCanvas(const Component& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (Canvas* canvas : t->gameObject().GetComponents<Canvas>())
            if (canvas->enabled() && canvas->isRootCanvas()) return canvas->renderMode == RenderMode::WorldSpace;
    return false;
}

// Where a ray meets the plane of a rectangle, in world space.
std::optional<Vec3> OnPlane(const Ray& ray, const Transform& rt) {
    // The same plane arithmetic as HitRect but with no test against the rectangle, so a drag that
    // has left the slider still gets a point.
    const Vec3 o = rt.InverseTransformPoint(ray.origin);
    const Vec3 d = rt.InverseTransformVector(ray.direction);
    if (std::fabs(d.z) < 1e-9f) return std::nullopt;
    const float t = -o.z / d.z;
    if (t < 0) return std::nullopt;
    return rt.TransformPoint({o.x + d.x * t, o.y + d.y * t, 0});
}

}  // namespace

void UiSystem::EnsureRefreshed() const {
    // The pass changes the widgets, not what this system answers with.
    if (stale_) const_cast<UiSystem*>(this)->Refresh();
}

void UiSystem::Refresh() {
    // Cleared before the work, so a widget that asks for a cast during the pass does not start a
    // second one, and a size change made meanwhile stays marked.
    stale_ = false;
    for (Canvas* canvas : LiveRootCanvases()) {
        // The canvas gets its size before the walk, because the rectangles inside it are worked
        // out from it.
        canvas->FitToScreen(screenSize_);
        WalkActiveInDrawingOrder(canvas->transform(), [&](Transform& t) {
            if (auto* rt = RectTransform::Of(&t)) rt->Reconcile();
            for (const auto& c : t.gameObject().components()) {
                // The transform is skipped because it was reconciled just above; disabled
                // components are left as they are.
                if (c.get() == &t || !Enabled(*c)) continue;
                if (auto* group = ComponentCast<LayoutGroup>(c.get())) group->Rebuild();
                else if (auto* s = ComponentCast<Selectable>(c.get())) s->ApplyTint();
            }
        });
    }
}

void UiSystem::OnSceneLoaded(const Scene& scene) {
    (void)scene;
    // Runs whatever stale_ says, since a new scene can bring canvases that no earlier pass has
    // laid out.
    Refresh();
}

std::vector<UiHit> UiSystem::CastScreen(Vec2 screenPoint) const {
    EnsureRefreshed();
    std::vector<Canvas*> canvases;
    for (Canvas* c : LiveRootCanvases())
        if (c->renderMode == RenderMode::ScreenSpaceOverlay) canvases.push_back(c);
    // Higher sorting orders come first. The sort is stable, so canvases of equal order keep the
    // sequence they were found in and results do not vary between casts.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    // Overlay canvases are laid out in pixels, so the screen point serves directly as x and y, and
    // the ray runs straight along z from well in front.
    const Ray ray({screenPoint.x, screenPoint.y, -1000}, {0, 0, 1});
    std::vector<UiHit> hits;
    for (Canvas* c : canvases) CollectHits(*c, ray, hits);
    // The distance measured from z = -1000 means nothing to callers, so overlay hits report 0.
    for (UiHit& h : hits) h.distance = 0;
    return hits;
}

std::vector<UiHit> UiSystem::CastWorld(const Ray& ray) const {
    EnsureRefreshed();
    std::vector<UiHit> hits;
    for (Canvas* c : LiveRootCanvases())
        if (c->renderMode == RenderMode::WorldSpace) CollectHits(*c, ray, hits);
    // Nearest first across the canvases. Hits at the same distance keep their order, so within one
    // flat canvas the graphic drawn last stays in front.
    std::stable_sort(hits.begin(), hits.end(), [](const UiHit& a, const UiHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<UiHit> UiSystem::RaycastAll(Vec2 screenPoint) const {
    std::vector<UiHit> hits = CastScreen(screenPoint);
    // World hits go after the overlay hits whatever their distance, since an overlay is drawn over
    // the scene. Without a ray there are just the overlay hits.
    if (auto ray = PointerRayAt(screenPoint)) {
        auto world = CastWorld(*ray);
        hits.insert(hits.end(), world.begin(), world.end());
    }
    return hits;
}

std::optional<Ray> UiSystem::PointerRayAt(Vec2 screenPoint) const {
    // A ray function that has been set replaces the main camera entirely, and its answer is final
    // even when it gives no ray.
    if (pointerRay_) return pointerRay_(screenPoint);
    const Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    // Pixels become fractions of the screen: (960, 270) on 1920 by 1080 is (0.5, 0.25).
    return camera->ViewportPointToRay({screenPoint.x / screenSize_.x, screenPoint.y / screenSize_.y, 0});
}

// A world ray has no screen point, so overlay canvases are not tested.
std::vector<UiHit> UiSystem::RaycastAll(const Ray& worldRay) const { return CastWorld(worldRay); }

std::optional<UiHit> UiSystem::Raycast(Vec2 screenPoint) const {
    auto hits = RaycastAll(screenPoint);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<UiHit> UiSystem::TopHit(Vec2 screenPoint) const { return Raycast(screenPoint); }

void UiSystem::PointerDown(Vec2 screenPoint) {
    if (downObject_ || clickObject_ || dragObject_) PointerCancel();  // a press never released
    pointerPosition_ = screenPoint;
    dragging_ = false;
    auto hit = TopHit(screenPoint);
    // Null when the touch lands on nothing. The three targets are then null too, but the edit in
    // progress is still ended below.
    GameObject* under = hit ? hit->gameObject : nullptr;
    GameObject* click = HandlerObject(under, &TakesClick);
    // Touching anything but the field being edited ends its edit.
    if (InputField* editing = focusedInput(); editing && (!click || &editing->gameObject() != click))
        editing->DeactivateInputField();
    // The targets are stored before any down handler runs, so a handler that cancels the pointer
    // finds the press and can end it.
    downObject_ = HandlerObject(under, &TakesDown);
    clickObject_ = click;
    dragObject_ = HandlerObject(under, &TakesDrag);
    for (auto& s : Handlers<Selectable>(downObject_.Get()))
        if (s && s->AcceptsInput()) {
            // `hit` has a value here, because the pressed object can only come from one. A slider
            // jumps to the touched point at once, without waiting for a move.
            s->SetPressed(true);
            if (auto* slider = ComponentCast<Slider>(s.Get())) slider->DragTo(hit->worldPoint);
        }
    for (auto& e : Handlers<EventTrigger>(downObject_.Get()))
        if (e) e->Fire(PointerEvent::Down);
}

void UiSystem::PointerMove(Vec2 screenPoint) {
    EnsureRefreshed();
    // Must be taken before pointerPosition_ is overwritten on the next line, or the scroll
    // distance would be zero.
    const Vec2 delta = screenPoint - pointerPosition_;
    pointerPosition_ = screenPoint;
    GameObject* target = dragObject_.Get();
    if (!target) return;
    // There is no minimum distance: the first move with a drag target starts the drag.
    const bool began = !dragging_;
    dragging_ = true;
    for (auto& slider : Handlers<Slider>(target)) {
        if (!slider) continue;
        // On an overlay canvas screen pixels are world units, so the point is used as it is. On a
        // world canvas it must first be projected onto the slider's plane, and the move is dropped
        // if the ray misses that plane.
        if (!OnWorldCanvas(*slider)) slider->DragTo({screenPoint.x, screenPoint.y, 0});
        else if (auto ray = PointerRayAt(screenPoint))
            if (auto point = OnPlane(*ray, slider->transform())) slider->DragTo(*point);
    }
    for (auto& scroll : Handlers<ScrollRect>(target)) {
        if (!scroll) continue;
        const Vec3 scale = scroll->transform().lossyScale();
        // Turns screen pixels into the scroll view's own units: 30 pixels at scale 1.5 scroll by
        // 20. A zero scale is skipped, as it cannot be divided by.
        if (scale.x != 0 && scale.y != 0) scroll->Scroll({delta.x / scale.x, delta.y / scale.y});
    }
    for (auto& e : Handlers<EventTrigger>(target)) {
        if (!e) continue;
        if (began) e->Fire(PointerEvent::BeginDrag);
        e->Fire(PointerEvent::Drag);
    }
}

void UiSystem::PointerUp(Vec2 screenPoint) {
    // Stored first, because Release casts at pointerPosition_ to decide about the click.
    pointerPosition_ = screenPoint;
    Release(true);
}

void UiSystem::Release(bool click) {
    // In the platform's order: up, then the click, then the end of the drag.
    GameObject* down = downObject_.Get();
    GameObject* clicked = clickObject_.Get();
    GameObject* drag = dragObject_.Get();
    const bool dragged = dragging_;
    // The press is forgotten before any handler runs, so a handler that starts or cancels a press
    // does not meet this one again. The rest works on the copies taken above.
    downObject_.Reset();
    clickObject_.Reset();
    dragObject_.Reset();
    dragging_ = false;
    // Goes through all the selectables, not just the enabled ones, so a widget disabled during the
    // press does not stay drawn as pressed.
    if (down)
        for (Selectable* s : down->GetComponents<Selectable>()) s->SetPressed(false);
    for (auto& e : Handlers<EventTrigger>(down))
        if (e) e->Fire(PointerEvent::Up);
    // A click needs the release over the object that was pressed.
    if (click && clicked) {
        // Cast afresh after the up handlers, which may have moved or hidden something.
        auto hit = TopHit(pointerPosition_);
        // Compares the objects that take the click, not the graphics hit: pressing a button's
        // label and releasing on its background still clicks.
        if (hit && HandlerObject(hit->gameObject, &TakesClick) == clicked) {
            for (const auto& c : Handlers<Behaviour>(clicked)) {
                Behaviour* b = c.Get();
                if (!b) continue;
                if (auto* button = ComponentCast<Button>(b)) button->Press();
                else if (auto* toggle = ComponentCast<Toggle>(b)) toggle->Press();
                else if (auto* dropdown = ComponentCast<Dropdown>(b)) dropdown->Press();
                else if (auto* field = ComponentCast<InputField>(b)) field->ActivateInputField();
                else if (auto* trigger = ComponentCast<EventTrigger>(b)) trigger->Fire(PointerEvent::Click);
            }
        }
    }
    // Sent only when a move had begun the drag, so each EndDrag has a drag before it.
    if (dragged)
        for (auto& e : Handlers<EventTrigger>(drag))
            if (e) e->Fire(PointerEvent::EndDrag);
}

// The up event and the end of a drag still go out, so widgets are not left pressed; just the click
// is dropped.
void UiSystem::PointerCancel() { Release(false); }

bool UiSystem::pointerHeld() const { return static_cast<bool>(downObject_) || static_cast<bool>(clickObject_); }

void UiSystem::BeginFrame() {
    const Input* input = Engine::Current().FindSubsystem<Input>();
    if (!input) return;
    // While blocked, the press under way is cancelled and the fingers still down are noted. When
    // the block ends, those fingers stay ignored until they lift, so a touch meant for the
    // blocking layer does not act on the interface.
    if (pointerBlocked_) {
        if (pointerHeld()) PointerCancel();
        fingerId_ = -1;
        mouseDown_ = false;
        // Exactly the touches held now: one that lifted under the layer is gone.
        swallowedFingers_.clear();
        for (const Touch& t : input->touches())
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) swallowedFingers_.push_back(t.fingerId);
        return;
    }
    // A swallowed touch that vanished without an end frees its finger id.
    std::erase_if(swallowedFingers_, [input](int id) {
        return std::none_of(input->touches().begin(), input->touches().end(),
                            [id](const Touch& t) { return t.fingerId == id; });
    });
    // The end of a swallowed touch still returns true, otherwise the loop below would take it for
    // a quick tap. Its id is dropped at the same time, so the next touch with that id counts as
    // new.
    auto swallowed = [this](const Touch& t) {
        auto it = std::find(swallowedFingers_.begin(), swallowedFingers_.end(), t.fingerId);
        if (it == swallowedFingers_.end()) return false;
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) swallowedFingers_.erase(it);
        return true;
    };
    // One pointer at a time: the first finger down is followed until it lifts;
    // the mouse counts only while no finger is followed.
    if (fingerId_ >= 0) {
        for (const Touch& t : input->touches()) {
            if (t.fingerId != fingerId_) continue;
            if (t.phase == TouchPhase::Moved) PointerMove(t.position);
            else if (t.phase == TouchPhase::Ended) PointerUp(t.position);
            else if (t.phase == TouchPhase::Canceled) PointerCancel();
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) fingerId_ = -1;
            // Other fingers and the mouse are not looked at while one finger is followed, even in
            // the frame it lifts.
            return;
        }
        PointerCancel();  // the touch vanished without an end
        fingerId_ = -1;
        return;
    }
    for (const Touch& t : input->touches()) {
        if (swallowed(t)) continue;
        // A finger that is merely resting or moving is not picked up here; following starts with
        // its first contact.
        if (t.phase == TouchPhase::Began) {
            fingerId_ = t.fingerId;
            PointerDown(t.position);
            return;
        }
        if (t.phase == TouchPhase::Ended) {
            // Down and up between two frames: still a tap.
            PointerDown(t.position);
            PointerUp(t.position);
            return;
        }
    }
    const Vec2 mouse = input->mousePosition();
    // mouseDown_ records that this branch sent the press, so a button already held when a block
    // ends does not start one. The chain sends one event per frame: a button pressed and let go
    // within a single frame is released in the next.
    if (input->GetMouseButtonDown(0) && !mouseDown_) {
        mouseDown_ = true;
        PointerDown(mouse);
    } else if (mouseDown_ && !input->GetMouseButton(0)) {
        mouseDown_ = false;
        PointerUp(mouse);
    } else if (mouseDown_ && mouse != pointerPosition_) {
        // Called only when the mouse has moved, so holding it still neither starts a drag nor
        // repeats the drag event.
        PointerMove(mouse);
    } else if (!mouseDown_) {
        pointerPosition_ = mouse;
    }
}

bool UiSystem::TypeCharacters(std::string_view characters) {
    InputField* field = focusedInput();
    // False when no field is being edited; otherwise the field decides.
    return field && field->TypeCharacters(characters);
}

InputField* UiSystem::focusedInput() const { return ComponentCast<InputField>(focused_.Get()); }

void UiSystem::SetFocusedInput(InputField* field) {
    InputField* old = focusedInput();
    // The new field is stored before the old one is closed, so whatever closing it sets off
    // already sees the new focus. Null clears the focus, and setting the same field again does not
    // end its edit.
    focused_ = field;
    if (old && old != field) old->DeactivateInputField();
}

}  // namespace engine
