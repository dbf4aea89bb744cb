#pragma once
// Transform: every GameObject's position in the hierarchy and in space. The first
// component of its object; a subclass (the UI's rectangle transform) may take its
// place. Local values are stored; world values are computed from the parents.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/mat4.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace engine {

enum class Space { World, Self };

class Transform : public Component {
public:
    Transform() : poseStamp_(NextChangeStamp()), scaleStamp_(poseStamp_) {}

    // Hierarchy. Children are ordered; the order is the sibling index.
    Transform* parent() const { return parent_; }
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null (and an error) when out of range
    // Valid until the children of this transform change.
    const std::vector<Transform*>& children() const { return children_; }
    // Re-parents now. With worldPositionStays the world pose is kept, otherwise the
    // local values are. Refuses (error) to parent under itself or a descendant.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    void DetachChildren();
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too
    // Descendant by a path of names, "RaceUI/Tachometer/Gear"; inactive objects
    // included; the first child with a matching name wins at each step.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // Local pose, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 value) {
        localPosition_ = value;
        PoseChanged();
    }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat value) {
        localRotation_ = value.normalized();
        PoseChanged();
    }
    // Both at once, one change.
    void SetLocalPositionAndRotation(Vec3 position, Quat rotation) {
        localPosition_ = position;
        localRotation_ = rotation.normalized();
        PoseChanged();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) {
        localRotation_ = Quat::Euler(degrees);
        PoseChanged();
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 value) {
        localScale_ = value;
        scaleStamp_ = NextChangeStamp();
    }

    // Change tracking. Every local change takes a stamp from one process-wide
    // counter, so the latest change anywhere along a chain of parents is the
    // largest stamp on it: whoever keeps something derived from a pose keeps the
    // stamp it was derived at and derives again only when a larger one appears.
    // Pose stamps move with position, rotation and parent; scale stamps with
    // scale and parent.
    static std::uint64_t NextChangeStamp() { return changeStamp_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // No change has a larger stamp yet.
    static std::uint64_t CurrentChangeStamp() { return changeStamp_.load(std::memory_order_relaxed); }
    std::uint64_t poseStamp() const { return poseStamp_; }
    std::uint64_t scaleStamp() const { return scaleStamp_; }

    // The interface's rectangle transform sets this: a type test without a cast
    // for the interface pass's walks up and down its trees.
    bool isRectTransform() const { return rectTransform_; }

    // World pose.
    Vec3 position() const;
    void SetPosition(Vec3 value);
    Quat rotation() const;
    void SetRotation(Quat value);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPositionAndRotation(Vec3 position, Quat rotation);
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3::forward; }
    Vec3 right() const { return rotation() * Vec3::right; }
    Vec3 up() const { return rotation() * Vec3::up; }
    void SetForward(Vec3 direction) { SetRotation(Quat::LookRotation(direction)); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 point) const;
    Vec3 InverseTransformPoint(Vec3 point) const;
    Vec3 TransformDirection(Vec3 direction) const;          // rotation only
    Vec3 InverseTransformDirection(Vec3 direction) const;
    Vec3 TransformVector(Vec3 vector) const;                // rotation and scale
    Vec3 InverseTransformVector(Vec3 vector) const;

    void Translate(Vec3 translation, Space relativeTo = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(Vec3 axis, float angleDegrees, Space relativeTo = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float angleDegrees);
    void LookAt(Vec3 worldPosition, Vec3 worldUp = Vec3::up);
    void LookAt(const Transform& target, Vec3 worldUp = Vec3::up) { LookAt(target.position(), worldUp); }

protected:
    bool rectTransform_ = false;

private:
    friend class GameObject;
    friend class EngineAccess;
    void PoseChanged() { poseStamp_ = NextChangeStamp(); }
    void ParentChanged() { scaleStamp_ = poseStamp_ = NextChangeStamp(); }
    // The local-to-world matrix as last derived, valid while no stamp on this
    // transform passed it and the parent is the one (and its matrix the version)
    // it was derived under. Parents are compared too: the engine may swap one in
    // for a moment without a stamp.
    // Every change anywhere moves the process-wide stamp, so a matrix last found
    // valid at the stamp still current is valid without walking the parents again.
    struct WorldMatrix {
        Mat4 matrix;
        std::uint64_t stamp = 0;                           // the change stamp when derived
        std::uint64_t checked = 0;                         // the change stamp when last found valid
        std::uint64_t version = 0;                         // 0: not derived yet
        const Transform* parent = nullptr;
        std::uint64_t parentVersion = 0;
    };
    // Inline for the common read: nothing changed anywhere since the last check.
    const WorldMatrix& World() const {
        if (world_.version != 0 && world_.checked == CurrentChangeStamp()) return world_;
        return Rederive();
    }
    const WorldMatrix& Rederive() const;
    static inline std::atomic<std::uint64_t> changeStamp_{1};

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    std::uint64_t poseStamp_;
    std::uint64_t scaleStamp_;
    mutable WorldMatrix world_;
};

}  // namespace engine
