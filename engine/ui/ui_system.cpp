#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine {

UiSystem& UiSystem::Get() { return Engine::Current().GetOrAddSubsystem<UiSystem>(kOrder); }

UiSystem* UiSystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindSubsystem<UiSystem>() : nullptr;
}

void UiSystem::SetScreenSize(Vec2 pixels) {
    screenSize_ = {std::fmax(pixels.x, 1.0f), std::fmax(pixels.y, 1.0f)};
}

void UiSystem::SetTextMeasure(ui_internal::TextMeasure measure) {
    measure_ = measure ? std::move(measure) : ui_internal::TextMeasure(&ui_internal::MeasureMonospace);
}

namespace {

bool Enabled(const Component& c) {
    const auto* b = dynamic_cast<const Behaviour*>(&c);
    return !b || b->enabled();
}

// Root canvases that draw now, with their screen flag.
std::vector<Canvas*> LiveRootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : FindObjectsOfType<Canvas>(false))
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    return out;
}

// Visits the active objects under `root` in drawing order (parents before children,
// siblings in order).
template <class F>
void Walk(Transform& root, F&& visit) {
    std::vector<Transform*> stack{&root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t->gameObject().activeSelf()) continue;
        visit(*t);
        const auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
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
    if (std::fabs(d.z) < 1e-9f) return std::nullopt;
    const float t = -o.z / d.z;
    if (t < 0) return std::nullopt;
    const Vec2 local{o.x + d.x * t, o.y + d.y * t};
    if (!rt->rect().Contains(local) || !g.HitTest(local)) return std::nullopt;
    worldPoint = ray.GetPoint(t);
    return t;
}

void CollectHits(Canvas& canvas, const Ray& ray, std::vector<UiHit>& out) {
    std::vector<UiHit> drawn;
    Walk(canvas.transform(), [&](Transform& t) {
        for (Graphic* g : t.gameObject().GetComponents<Graphic>()) {
            if (!g->enabled() || !g->raycastTarget) continue;
            Vec3 point;
            if (auto dist = HitRect(*g, ray, point)) drawn.push_back({g, &t.gameObject(), point, *dist});
        }
    });
    // Drawn later is on top.
    out.insert(out.end(), drawn.rbegin(), drawn.rend());
}

// The component that takes a pointer at `go`: itself or the nearest one above
// that is enabled and is a selectable or a scroll view.
Behaviour* PointerTarget(GameObject& go) {
    for (Transform* t = &go.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || !b->isActiveAndEnabled()) continue;
            if (dynamic_cast<Selectable*>(b) || dynamic_cast<ScrollRect*>(b)) return b;
        }
    }
    return nullptr;
}

Vec3 ScreenToWorld(Vec2 p) { return {p.x, p.y, 0}; }

}  // namespace

void UiSystem::Refresh() {
    for (Canvas* canvas : LiveRootCanvases()) {
        canvas->FitToScreen(screenSize_);
        Walk(canvas->transform(), [&](Transform& t) {
            if (auto* rt = RectTransform::Of(&t)) rt->Reconcile();
            for (const auto& c : t.gameObject().components()) {
                if (c.get() == &t || !Enabled(*c)) continue;
                if (auto* group = dynamic_cast<LayoutGroup*>(c.get())) group->Rebuild();
                else if (auto* s = dynamic_cast<Selectable*>(c.get())) s->ApplyTint();
            }
        });
    }
}

void UiSystem::OnSceneLoaded(const Scene& scene) {
    (void)scene;
    Refresh();
}

std::vector<UiHit> UiSystem::CastScreen(Vec2 screenPoint) const {
    std::vector<Canvas*> canvases;
    for (Canvas* c : LiveRootCanvases())
        if (c->renderMode == RenderMode::ScreenSpaceOverlay) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    const Ray ray({screenPoint.x, screenPoint.y, -1000}, {0, 0, 1});
    std::vector<UiHit> hits;
    for (Canvas* c : canvases) CollectHits(*c, ray, hits);
    for (UiHit& h : hits) h.distance = 0;
    return hits;
}

std::vector<UiHit> UiSystem::CastWorld(const Ray& ray) const {
    std::vector<UiHit> hits;
    for (Canvas* c : LiveRootCanvases())
        if (c->renderMode == RenderMode::WorldSpace) CollectHits(*c, ray, hits);
    std::stable_sort(hits.begin(), hits.end(), [](const UiHit& a, const UiHit& b) { return a.distance < b.distance; });
    return hits;
}

std::vector<UiHit> UiSystem::RaycastAll(Vec2 screenPoint) const {
    std::vector<UiHit> hits = CastScreen(screenPoint);
    if (pointerRay_)
        if (auto ray = pointerRay_(screenPoint)) {
            auto world = CastWorld(*ray);
            hits.insert(hits.end(), world.begin(), world.end());
        }
    return hits;
}

std::vector<UiHit> UiSystem::RaycastAll(const Ray& worldRay) const { return CastWorld(worldRay); }

std::optional<UiHit> UiSystem::Raycast(Vec2 screenPoint) const {
    auto hits = RaycastAll(screenPoint);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::optional<UiHit> UiSystem::TopHit(Vec2 screenPoint) const { return Raycast(screenPoint); }

void UiSystem::PointerDown(Vec2 screenPoint) {
    pointerPosition_ = screenPoint;
    auto hit = TopHit(screenPoint);
    Behaviour* target = hit ? PointerTarget(*hit->gameObject) : nullptr;
    // Touching anything but the field being edited ends its edit.
    if (auto* editing = focusedInput(); editing && target != editing) editing->DeactivateInputField();
    pressed_ = target;
    if (auto* s = dynamic_cast<Selectable*>(target); s && s->AcceptsInput()) {
        s->SetPressed(true);
        if (auto* slider = dynamic_cast<Slider*>(s)) slider->DragTo(hit->worldPoint);
    }
}

void UiSystem::PointerMove(Vec2 screenPoint) {
    const Vec2 delta = screenPoint - pointerPosition_;
    pointerPosition_ = screenPoint;
    Behaviour* target = pressed_.Get();
    if (!target) return;
    if (auto* slider = dynamic_cast<Slider*>(target)) {
        slider->DragTo(ScreenToWorld(screenPoint));
    } else if (auto* scroll = dynamic_cast<ScrollRect*>(target)) {
        const Vec3 scale = scroll->transform().lossyScale();
        if (scale.x != 0 && scale.y != 0) scroll->Scroll({delta.x / scale.x, delta.y / scale.y});
    }
}

void UiSystem::PointerUp(Vec2 screenPoint) {
    pointerPosition_ = screenPoint;
    Behaviour* pressed = pressed_.Get();
    pressed_.Reset();
    auto* selectable = dynamic_cast<Selectable*>(pressed);
    if (selectable) selectable->SetPressed(false);
    if (!selectable || dynamic_cast<Slider*>(selectable)) return;
    // A click needs the release over the widget that was pressed.
    auto hit = TopHit(screenPoint);
    if (!hit || PointerTarget(*hit->gameObject) != pressed) return;
    if (auto* b = dynamic_cast<Button*>(selectable)) b->Press();
    else if (auto* t = dynamic_cast<Toggle*>(selectable)) t->Press();
    else if (auto* d = dynamic_cast<Dropdown*>(selectable)) d->Press();
    else if (auto* f = dynamic_cast<InputField*>(selectable)) f->ActivateInputField();
}

void UiSystem::PointerCancel() {
    if (auto* s = dynamic_cast<Selectable*>(pressed_.Get())) s->SetPressed(false);
    pressed_.Reset();
}

void UiSystem::BeginFrame() {
    const Input* input = Engine::Current().FindSubsystem<Input>();
    if (!input) return;
    // One pointer at a time: the first finger down is followed until it lifts;
    // the mouse counts only while no finger is followed.
    if (fingerId_ >= 0) {
        for (const Touch& t : input->touches()) {
            if (t.fingerId != fingerId_) continue;
            if (t.phase == TouchPhase::Moved) PointerMove(t.position);
            else if (t.phase == TouchPhase::Ended) PointerUp(t.position);
            else if (t.phase == TouchPhase::Canceled) PointerCancel();
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) fingerId_ = -1;
            return;
        }
        PointerCancel();  // the touch vanished without an end
        fingerId_ = -1;
        return;
    }
    for (const Touch& t : input->touches()) {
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
    if (input->GetMouseButtonDown(0) && !mouseDown_) {
        mouseDown_ = true;
        PointerDown(mouse);
    } else if (mouseDown_ && !input->GetMouseButton(0)) {
        mouseDown_ = false;
        PointerUp(mouse);
    } else if (mouseDown_ && mouse != pointerPosition_) {
        PointerMove(mouse);
    } else if (!mouseDown_) {
        pointerPosition_ = mouse;
    }
}

bool UiSystem::TypeCharacters(std::string_view characters) {
    InputField* field = focusedInput();
    return field && field->TypeCharacters(characters);
}

InputField* UiSystem::focusedInput() const { return dynamic_cast<InputField*>(focused_.Get()); }

void UiSystem::SetFocusedInput(InputField* field) {
    InputField* old = focusedInput();
    focused_ = field;
    if (old && old != field) old->DeactivateInputField();
}

}  // namespace engine
