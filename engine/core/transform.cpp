/*
 * Maintains the object tree and converts poses between local and world space. World matrices are
 * derived on read and kept until a change stamp or a parent's version shows them stale, so code
 * that writes a local value or the parent link must also take a stamp. Setting a world pose
 * converts it into the parent's space and stores the local result. Re-parenting combines all of
 * this and then enables or disables the moved subtree.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/game_object.h"
#include "engine/core/internal/engine_state.h"
#include "engine/core/reflection.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Transform) {}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform::GetChild: index " + std::to_string(index) + " out of range on \"" + name() + "\" (" +
                   std::to_string(childCount()) + " children)");
        return nullptr;
    }
    return children_[index];
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

// The order matters: the world pose is read under the old parent, the links change, the pose is
// written back under the new parent, and only then do enable or disable callbacks run.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so one test covers both cases. A loop in the tree
    // would keep root() and the matrix walk from ending.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Transform::SetParent: \"" + name() + "\" cannot be parented under itself or its own child");
        return;
    }
    GameObject& go = gameObject();
    EngineState& s = EngineAccess::State();
    const bool wasRunning = EngineAccess::IsRunning(go);
    const bool wasActive = go.activeInHierarchy();
    Vec3 worldPos{};
    Quat worldRot{};
    Vec3 worldScale{};
    if (worldPositionStays) {
        worldPos = position();
        worldRot = rotation();
        worldScale = lossyScale();
    }
    // Fetched before Detach, so an object moved to the top level returns to the scene it was in;
    // one without a scene joins the active scene.
    SceneData* scene = EngineAccess::SceneOf(go);
    EngineAccess::Detach(go);
    ParentChanged();
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(this);
        EngineAccess::Touch();
    } else {
        EngineAccess::AttachRoot(go, scene ? *scene : *s.active);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3::one;
        // World scale 6 under a parent scale of 2 gives a local 3. On an axis where the parent's
        // scale is 0, the world value is stored undivided.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                       div(worldScale.z, parentScale.z)};
        // localScale_ was written directly, and SetPosition and SetRotation only move the pose
        // stamp, so the scale stamp has to be moved here.
        ParentChanged();
    }
    // Moving between an active and an inactive parent (or into a running scene)
    // enables or disables the moved subtree.
    const bool nowRunning = EngineAccess::IsRunning(go);
    const bool nowActive = go.activeInHierarchy();
    if (wasRunning && wasActive && (!nowRunning || !nowActive)) {
        // Walk as the subtree was: active.
        // The swaps take stamps, as every parent change must for kept world matrices.
        Transform* p = parent_;
        // Only this side of the link is lifted; a new parent already lists this transform among
        // its children during the callbacks.
        parent_ = nullptr;
        NextChangeStamp();
        EngineAccess::Deactivate(go);
        parent_ = p;
        NextChangeStamp();
        EngineAccess::Touch();   // callbacks saw it unparented
    } else if (nowRunning && nowActive && (!wasRunning || !wasActive)) {
        EngineAccess::Activate(go);
    }
}

void Transform::DetachChildren() {
    // SetParent takes each child out of children_, so the loop walks a copy.
    auto kids = children_;
    for (Transform* child : kids) child->SetParent(nullptr, true);
}

// Empty parts are skipped, so "/A//B" means "A/B". There is no backtracking: if the first child
// named A has no B, the result is null even when a second A has one.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (const Transform* child : current->children_)
            if (child->gameObject().name == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    // A path that is empty or only slashes never leaves this transform and gives null.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (SceneData* scene = EngineAccess::SceneOf(gameObject())) {
        auto it = std::find(scene->roots.begin(), scene->roots.end(), &gameObject());
        return static_cast<int>(it - scene->roots.begin());
    }
    return 0;
}

namespace {
// The index counts after the item is taken out: moving A to 2 in A B C D gives B C A D. Indices
// beyond either end are clamped, and an item not in the list changes nothing.
template <class T>
void MoveTo(std::vector<T>& list, T item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    EngineAccess::Touch();
    if (parent_) {
        MoveTo(parent_->children_, this, index);
    } else if (SceneData* scene = EngineAccess::SceneOf(gameObject())) {
        MoveTo(scene->roots, &gameObject(), index);
    }
}

// The index is far past any real child count; MoveTo clamps it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Vec3 Transform::position() const {
    return parent_ ? parent_->World().matrix.MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 value) {
    localPosition_ = parent_ ? parent_->localToWorldMatrix().InverseMultiplyPoint3x4(value) : value;
    PoseChanged();
}

// Multiplied up the chain of parents rather than taken from the matrix, so scale does not enter
// into it.
Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quat value) {
    // Undoes the parent's rotation first. Normalising keeps rounding errors from building up over
    // repeated turns.
    localRotation_ = (parent_ ? Quat::Inverse(parent_->rotation()) * value : value).normalized();
    PoseChanged();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    // One change for both: neither local value depends on the other.
    if (parent_) {
        localPosition_ = parent_->localToWorldMatrix().InverseMultiplyPoint3x4(p);
        localRotation_ = (Quat::Inverse(parent_->rotation()) * r).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = r.normalized();
    }
    PoseChanged();
}

Vec3 Transform::lossyScale() const {
    return parent_ ? localToWorldMatrix().lossyScale() : localScale_;
}

// Runs when the quick test in World() fails. Asking the parent for its World() first brings the
// whole chain above up to date, so comparing one version number covers every ancestor.
const Transform::WorldMatrix& Transform::Rederive() const {
    static std::atomic<std::uint64_t> versions{0};
    WorldMatrix& w = world_;
    const std::uint64_t now = CurrentChangeStamp();
    const WorldMatrix* up = parent_ ? &parent_->World() : nullptr;
    // Say this matrix was derived at stamp 40 and an unrelated object then takes 41: the stamps
    // here are still at most 40 and the parent's version is the same, so the matrix is kept and
    // only checked moves to 41.
    if (w.version != 0 && w.parent == parent_ && (!up || up->version == w.parentVersion) &&
        poseStamp_ <= w.stamp && scaleStamp_ <= w.stamp) {
        w.checked = now;
        return w;
    }
    const Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    w.matrix = up ? up->matrix * local : local;
    w.stamp = w.checked = now;
    // A new version makes each child derive again on its next read. The counter is shared by all
    // transforms, so two parents never have the same version, and it starts at 1, leaving 0 for
    // "not derived".
    w.version = ++versions;
    w.parent = parent_;
    w.parentVersion = up ? up->version : 0;
    return w;
}

Mat4 Transform::localToWorldMatrix() const { return World().matrix; }

Mat4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vec3 Transform::TransformPoint(Vec3 p) const { return World().matrix.MultiplyPoint3x4(p); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return World().matrix.InverseMultiplyPoint3x4(p); }
Vec3 Transform::TransformDirection(Vec3 d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return Quat::Inverse(rotation()) * d; }
Vec3 Transform::TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }
Vec3 Transform::InverseTransformVector(Vec3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

// In Self space the offset is turned by the rotation but not scaled, so its length is in world
// units.
void Transform::Translate(Vec3 t, Space relativeTo) {
    if (relativeTo == Space::World) SetPosition(position() + t);
    else SetPosition(position() + TransformDirection(t));
}

void Transform::Rotate(Vec3 eulerDegrees, Space relativeTo) {
    Quat q = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float angle, Space relativeTo) {
    Quat q = Quat::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float angle) {
    Quat q = Quat::AngleAxis(angle, axis);
    // Swings the offset from the point: from (2,0,0), half a turn about the y axis through the
    // origin ends at (-2,0,0). The same turn is then applied to the rotation.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    // Within a millionth of a unit (1e-12 squared) there is no usable direction, so the rotation
    // is left alone.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

}  // namespace engine
