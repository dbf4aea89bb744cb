/*
 * Keeps two descriptions of a position in step: the anchored values stored here and the local
 * position held by Transform. Reconcile compares the local position with the one last written from
 * the stored values to tell which side moved, and change stamps let it return early when nothing
 * did. Setters that alter the rectangle go through ChangeRect, which reconciles the object and its
 * descendants, makes the edit, then places them again from their stored values. Direct moves are
 * thus absorbed while the old rectangle still stands.
 */
#include "engine/ui/rect_transform.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RectTransform) { RectTransform::Describe(type); }

void RectTransform::Describe(TypeRegistrar<RectTransform>& type) {
    type.Field<&RectTransform::anchorMin_>("anchorMin")
        .Field<&RectTransform::anchorMax_>("anchorMax")
        .Field<&RectTransform::anchoredPosition_>("anchoredPosition")
        .Field<&RectTransform::sizeDelta_>("sizeDelta")
        .Field<&RectTransform::pivot_>("pivot");
}

namespace {

const RectTransform* AsRect(const Transform* t) { return RectTransform::Of(t); }
RectTransform* AsRect(Transform* t) { return RectTransform::Of(t); }

// z is left out because anchoring works in the plane; a change of depth alone does not count as a
// move.
bool SameXY(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

Rect RectTransform::parentRect() const {
    const RectTransform* p = AsRect(parent());
    return p ? p->rect() : Rect{};
}

Rect RectTransform::rect() const {
    const Rect pr = parentRect();
    // The anchors' span of the parent plus the delta: a parent 400 wide, anchors 0.25 to 0.75 and
    // a delta of 20 give 220, and a pivot of 0.5 then starts the rectangle at x = -110.
    const Vec2 size{pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                    pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec3 RectTransform::ComputedLocalPosition() const {
    const Rect pr = parentRect();
    const Vec2 lo{pr.x + anchorMin_.x * pr.width, pr.y + anchorMin_.y * pr.height};
    const Vec2 hi{pr.x + anchorMax_.x * pr.width, pr.y + anchorMax_.y * pr.height};
    // The pivot picks the point between the anchors from which the anchored position is measured.
    // With a parent from -200 to 200, both anchors at 1 and an anchored x of -10, the local x is
    // 200 - 10 = 190.
    const Vec2 reference{lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
    return {reference.x + anchoredPosition_.x, reference.y + anchoredPosition_.y, localPosition().z};
}

bool RectTransform::Settled() const {
    // Zero means Reconcile has not yet found this object at rest. The ancestors' stamps count as
    // well, since with stretched anchors a size change higher up reaches this rectangle.
    if (settledStamp_ == 0 || poseStamp() > settledStamp_) return false;
    // The rectangles the parent's rectangle is computed from.
    for (const RectTransform* t = this; t; t = AsRect(t->parent()))
        if (t->rectStamp_ > settledStamp_) return false;
    return true;
}

void RectTransform::Reconcile() const {
    if (Settled()) return;
    // Taken before the values are read, so a change made after this point is not mistaken for one
    // already seen.
    const std::uint64_t stamp = CurrentChangeStamp();
    const Vec3 local = localPosition();
    if (!SameXY(local, syncedLocal_)) {
        // Moved directly: the anchored position follows the new local position.
        const Vec3 zeroAnchored = [&] {
            // ComputedLocalPosition adds the anchored position, so it is zeroed for the call and
            // then put back. What comes out is the reference point alone: a local x of 190 against
            // a reference of 200 gives an anchored x of -10.
            Vec2 keep = anchoredPosition_;
            anchoredPosition_ = {0, 0};
            Vec3 r = ComputedLocalPosition();
            anchoredPosition_ = keep;
            return r;
        }();
        anchoredPosition_ = {local.x - zeroAnchored.x, local.y - zeroAnchored.y};
        syncedLocal_ = local;
        return;
    }
    const Vec3 computed = ComputedLocalPosition();
    if (!SameXY(computed, local)) {
        // Stored values changed under us (content, the parent's size): place it.
        const_cast<RectTransform*>(this)->SetLocalPosition(computed);
        syncedLocal_ = computed;
        return;
    }
    // Only a call that changed nothing proves the next one would change nothing.
    settledStamp_ = stamp;
}

void RectTransform::Apply() {
    const Vec3 computed = ComputedLocalPosition();
    SetLocalPosition(computed);
    // Must match what was just written, or the next Reconcile would take this write for a direct
    // move.
    syncedLocal_ = computed;
}

// The walk ends at a child without a rectangle. Anything below it sees an empty parent rectangle,
// so a change here cannot affect its layout.
void RectTransform::ReconcileSubtree() const {
    for (Transform* child : children())
        if (const RectTransform* rt = AsRect(child)) {
            rt->Reconcile();
            rt->ReconcileSubtree();
        }
}

void RectTransform::ApplySubtree() {
    for (Transform* child : children())
        if (RectTransform* rt = AsRect(child)) {
            rt->Apply();
            rt->ApplySubtree();
        }
}

// Reconciling must come before the edit: a child moved directly would otherwise be measured
// against the new rectangle, or have its move overwritten by ApplySubtree.
template <class F>
void RectTransform::ChangeRect(F&& change) {
    Reconcile();
    ReconcileSubtree();
    change();
    RectChanged();
    Apply();
    ApplySubtree();
}

Vec2 RectTransform::anchoredPosition() const {
    Reconcile();
    return anchoredPosition_;
}

Vec2 RectTransform::offsetMin() const {
    const Vec2 a = anchoredPosition();
    return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 a = anchoredPosition();
    return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::SetAnchorMin(Vec2 value) {
    // An equal value still reconciles, so a pending direct move is taken in even when the setter
    // has nothing to change.
    if (value.x == anchorMin_.x && value.y == anchorMin_.y) return Reconcile();
    ChangeRect([&] { anchorMin_ = value; });
}

void RectTransform::SetAnchorMax(Vec2 value) {
    if (value.x == anchorMax_.x && value.y == anchorMax_.y) return Reconcile();
    ChangeRect([&] { anchorMax_ = value; });
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    Reconcile();
    anchoredPosition_ = value;
    // The position is no part of rect(), so descendants keep their local positions and need no
    // pass of their own.
    RectChanged();
    Apply();
}

void RectTransform::SetSizeDelta(Vec2 value) {
    if (value.x == sizeDelta_.x && value.y == sizeDelta_.y) return Reconcile();
    ChangeRect([&] { sizeDelta_ = value; });
}

void RectTransform::SetPivot(Vec2 value) {
    // The anchored position stays, so the rectangle moves around the new pivot.
    if (value.x == pivot_.x && value.y == pivot_.y) return Reconcile();
    ChangeRect([&] { pivot_ = value; });
}

void RectTransform::SetOffsetMin(Vec2 value) {
    const Vec2 offset = Vec2{value.x, value.y} - offsetMin();
    // Moves the lower left edges and leaves the upper right ones. With a pivot of 0.5, raising x
    // by 10 cuts the width by 10 and shifts the anchored x by 5, so offsetMax comes out the same.
    ChangeRect([&] {
        sizeDelta_ = sizeDelta_ - offset;
        anchoredPosition_ = anchoredPosition_ + Vec2{offset.x * (1 - pivot_.x), offset.y * (1 - pivot_.y)};
    });
}

void RectTransform::SetOffsetMax(Vec2 value) {
    const Vec2 offset = value - offsetMax();
    ChangeRect([&] {
        sizeDelta_ = sizeDelta_ + offset;
        anchoredPosition_ = anchoredPosition_ + Vec2{offset.x * pivot_.x, offset.y * pivot_.y};
    });
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect pr = parentRect();
    Vec2 delta = sizeDelta_;
    // Solves the size formula of rect() for the delta: a parent 400 wide with anchors 0 to 1 and a
    // wanted size of 300 give -100.
    if (axis == Axis::Horizontal) delta.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else delta.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool horizontal = edge == Edge::Left || edge == Edge::Right;
    const bool far = edge == Edge::Right || edge == Edge::Top;  // anchored at 1 on the axis
    ChangeRect([&] {
        float& aMin = horizontal ? anchorMin_.x : anchorMin_.y;
        float& aMax = horizontal ? anchorMax_.x : anchorMax_.y;
        float& delta = horizontal ? sizeDelta_.x : sizeDelta_.y;
        float& pos = horizontal ? anchoredPosition_.x : anchoredPosition_.y;
        const float piv = horizontal ? pivot_.x : pivot_.y;
        aMin = aMax = far ? 1.0f : 0.0f;
        delta = size;
        // The pivot's distance from the chosen edge. At the right edge with inset 10, size 100 and
        // pivot 0.5 it is -10 - 50 = -60, which leaves the rectangle's own right edge 10 inside
        // the parent.
        pos = far ? -inset - size * (1 - piv) : inset + size * piv;
    });
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    SetPlacement(min, max, anchoredPosition(), sizeDelta_);
}

void RectTransform::SetPlacement(Vec2 aMin, Vec2 aMax, Vec2 anchored, Vec2 delta) {
    Reconcile();
    auto same = [](Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; };
    // With anchors and size unchanged only the position can differ, and the cheaper setter avoids
    // walking the subtree.
    if (same(aMin, anchorMin_) && same(aMax, anchorMax_) && same(delta, sizeDelta_)) {
        if (!same(anchored, anchoredPosition_)) SetAnchoredPosition(anchored);
        return;
    }
    ChangeRect([&] {
        anchorMin_ = aMin;
        anchorMax_ = aMax;
        anchoredPosition_ = anchored;
        sizeDelta_ = delta;
    });
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    // Ancestors first, so their local positions are placed before the matrix is built.
    std::vector<const RectTransform*> chain;
    for (const Transform* t = this; t; t = t->parent())
        if (const RectTransform* rt = AsRect(t)) chain.push_back(rt);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Reconcile();

    const Rect r = rect();
    const Mat4 m = localToWorldMatrix();
    return {m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0}), m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0}),
            m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0}), m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0})};
}

GameObject* CreateUiObject(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name));
    go->AddComponent<RectTransform>();
    if (parent) go->transform().SetParent(parent, false);
    return go;
}

}  // namespace engine
