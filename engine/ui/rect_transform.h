#pragma once
// RectTransform: the transform of an interface object. Besides the pose it keeps
// a rectangle placed against its parent's rectangle by anchors (fractions of the
// parent's size), an anchored position (of its pivot, from the anchors' reference
// point), a size delta (size beyond the anchors' span) and a pivot (fraction of its
// own size). Its local position follows from these: changing any of them, or the
// parent's rectangle, moves the object, as in the platform the game was written
// for. Writing the local position directly (SetLocalPosition, SetPosition,
// Translate) is also honoured: the anchored position follows it.

#include <array>
#include <string>
#include <typeinfo>

#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include "engine/ui/rect.h"

namespace engine {

template <class T> class TypeRegistrar;

class GameObject;

class RectTransform final : public Transform {
public:
    enum class Axis { Horizontal, Vertical };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() { rectTransform_ = true; }

    // The rectangle in this object's own local space (pivot at the origin).
    Rect rect() const;
    // Its four corners (bottom left, top left, top right, bottom right) in world space;
    // for a screen-space canvas that is screen pixels.
    std::array<Vec3, 4> GetWorldCorners() const;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 anchoredPosition() const;
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 pivot() const { return pivot_; }
    // Edges relative to the anchors: lower left and upper right.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;

    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetAnchoredPosition(Vec2 value);
    void SetSizeDelta(Vec2 value);
    void SetPivot(Vec2 value);
    void SetOffsetMin(Vec2 value);
    void SetOffsetMax(Vec2 value);
    // Size along one axis, whatever the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors at one parent edge, `inset` from it, `size` long on that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    void SetAnchors(Vec2 min, Vec2 max);
    // All four at once, as layouts place children; nothing moves when nothing changed.
    void SetPlacement(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta);

    // The parent's rectangle, in the parent's local space; empty at the origin when
    // the parent is not a RectTransform.
    Rect parentRect() const;

    // Brings the stored anchored position in line with a local position written
    // directly on the Transform. Every query above does this on its own.
    void Reconcile() const;

    // The transform as a RectTransform, or null; a flag test (the type is final),
    // which matters in the interface pass's walks up and down the tree.
    static RectTransform* Of(Transform* t) {
        return t && t->isRectTransform() ? static_cast<RectTransform*>(t) : nullptr;
    }
    static const RectTransform* Of(const Transform* t) {
        return t && t->isRectTransform() ? static_cast<const RectTransform*>(t) : nullptr;
    }

    static void Describe(TypeRegistrar<RectTransform>& type);

private:
    // Local position that the stored values give, z kept.
    Vec3 ComputedLocalPosition() const;
    // Writes the local position from the stored values.
    void Apply();
    // Every change of the rectangle: descendants keep their anchored positions
    // against the new rectangle.
    template <class F> void ChangeRect(F&& change);
    void ReconcileSubtree() const;
    void ApplySubtree();

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    mutable Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    // Local position as last written from the stored values; a different one
    // means the Transform was moved directly.
    mutable Vec3 syncedLocal_{0, 0, 0};
    // Change stamp (Transform's counter) of the last change to the stored values,
    // and the stamp at which Reconcile last found nothing to do: until a pose or
    // a rectangle it reads changes, it has nothing to do again.
    std::uint64_t rectStamp_ = NextChangeStamp();
    mutable std::uint64_t settledStamp_ = 0;
    void RectChanged() { rectStamp_ = NextChangeStamp(); }
    bool Settled() const;
};

// A new active interface object named `name` with a RectTransform, under `parent`
// (at the root of the active scene when null), keeping local values.
GameObject* CreateUiObject(std::string name, Transform* parent);

}  // namespace engine
