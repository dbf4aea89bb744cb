/*
 * Builds small hierarchies of game objects and checks the world poses, parent links, sibling order
 * and enable callbacks that result. A change is made through one transform and then read back
 * through another, most often a child of the changed one, because cached world values and
 * component links have to follow. The tests share the ExpectNear helper for positions and
 * directions that went through rotations and are therefore not exact.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(Transform, WorldPoseComposesParents) {
    CoreFixture f;
    Transform& parent = GameObject::Create("P")->transform();
    Transform& child = GameObject::Create("C")->transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(Quat::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    // Passing false keeps the local values and lets the world pose change. The local (0, 0, 1) set
    // next is scaled to (0, 0, 2), turned 90 degrees about y to (2, 0, 0) and moved by the
    // parent's position to (12, 0, 0).
    child.SetParent(&parent, false);
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0}, "forward of a parent turned right, scaled 2");
    ExpectNear(child.forward(), {1, 0, 0}, "forward");
    ExpectNear(child.lossyScale(), {2, 2, 2}, "scale");
    ExpectNear(child.InverseTransformPoint(child.position()), {0, 0, 0}, "inverse");
}

TEST(Transform, SetParentKeepsWorldPoseOrLocalValues) {
    CoreFixture f;
    Transform& parent = GameObject::Create("P")->transform();
    parent.SetPosition({5, 1, 0});
    parent.SetRotation(Quat::Euler(0, 45, 0));
    struct Case { bool worldStays; Vec3 expectedWorld; } cases[] = {{true, {1, 2, 3}}, {false, {0, 0, 0}}};
    for (const auto& c : cases) {
        Transform& t = GameObject::Create("T")->transform();
        t.SetPosition({1, 2, 3});
        // With true the local values are recomputed so that the object stays at (1, 2, 3) in the
        // world; with false those same numbers stay as local values, now measured from the parent.
        t.SetParent(&parent, c.worldStays);
        if (c.worldStays) ExpectNear(t.position(), c.expectedWorld, "kept world position");
        else ExpectNear(t.localPosition(), {1, 2, 3}, "kept local position");
        EXPECT_EQ(t.parent(), &parent);
    }
}

TEST(Transform, SiblingIndexOrdersChildren) {
    CoreFixture f;
    Transform& p = GameObject::Create("P")->transform();
    Transform* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = &GameObject::Create("K" + std::to_string(i))->transform();
        kids[i]->SetParent(&p);
    }
    kids[2]->SetAsFirstSibling();
    EXPECT_EQ(p.GetChild(0), kids[2]);
    // The order is now K2, K0, K1.
    EXPECT_EQ(kids[0]->GetSiblingIndex(), 1);
    // An index past the end means the last place, so 99 puts K2 at index 2.
    kids[2]->SetSiblingIndex(99);
    EXPECT_EQ(p.GetChild(2), kids[2]);
}

TEST(Transform, RefusesACycle) {
    CoreFixture f;
    Transform& a = GameObject::Create("A")->transform();
    Transform& b = GameObject::Create("B")->transform();
    b.SetParent(&a);
    // The capture starts after the valid SetParent, so the one error it counts belongs to the
    // refused call, which must also leave A a root.
    LogCapture log;
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(Transform, MovingUnderAnInactiveParentDisables) {
    CoreFixture f;
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    GameObject* go = GameObject::Create("X");
    go->AddComponent<CallbackRecorder>()->label = "X";
    // Drops what creating the object and its component recorded, so that only the two moves are
    // compared. X itself is never deactivated: its callbacks come from the parent's state alone.
    Journal().clear();
    go->transform().SetParent(&hidden->transform());
    go->transform().SetParent(nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"X.OnDisable", "X.OnEnable"}));
}

// Reads its world position while it is being disabled.
class PoseReader final : public Behaviour {
public:
    Vec3 seen{};
    void OnDisable() override { seen = transform().position(); }
};

TEST(Transform, WorldMatrixFollowsEveryChangeAlongTheChain) {
    CoreFixture f;
    Transform& top = GameObject::Create("Top")->transform();
    Transform& mid = GameObject::Create("Mid")->transform();
    Transform& leaf = GameObject::Create("Leaf")->transform();
    Transform& other = GameObject::Create("Other")->transform();
    mid.SetParent(&top, false);
    leaf.SetParent(&mid, false);
    leaf.SetLocalPosition({0, 0, 1});
    other.SetPosition({0, 50, 0});
    // Each change comes after the leaf's matrix was read, so a stale one would show.
    struct Case { const char* what; void (*change)(Transform&, Transform&, Transform&, Transform&); Vec3 leafAt; } cases[] = {
        {"top moved", [](Transform& t, Transform&, Transform&, Transform&) { t.SetPosition({10, 0, 0}); }, {10, 0, 1}},
        {"mid turned", [](Transform&, Transform& m, Transform&, Transform&) { m.SetLocalRotation(Quat::Euler(0, 90, 0)); }, {11, 0, 0}},
        {"top scaled", [](Transform& t, Transform&, Transform&, Transform&) { t.SetLocalScale({3, 3, 3}); }, {13, 0, 0}},
        {"leaf moved", [](Transform&, Transform&, Transform& l, Transform&) { l.SetLocalPosition({0, 0, 2}); }, {16, 0, 0}},
        {"mid posed in one change", [](Transform&, Transform& m, Transform&, Transform&) { m.SetLocalPositionAndRotation({0, 1, 0}, Quat::identity); }, {10, 3, 6}},
        {"top posed in one change", [](Transform& t, Transform&, Transform&, Transform&) { t.SetPositionAndRotation({0, 0, 0}, Quat::Euler(0, 90, 0)); }, {6, 3, 0}},
        {"mid posed in the world", [](Transform&, Transform& m, Transform&, Transform&) { m.SetPositionAndRotation({0, 0, 3}, Quat::Euler(0, 90, 0)); }, {6, 0, 3}},
        {"leaf moved under other", [](Transform&, Transform&, Transform& l, Transform& o) { l.SetParent(&o, false); }, {0, 50, 2}},
        {"other moved", [](Transform&, Transform&, Transform&, Transform& o) { o.SetPosition({0, 60, 0}); }, {0, 60, 2}},
        {"leaf a root", [](Transform&, Transform&, Transform& l, Transform&) { l.SetParent(nullptr, false); }, {0, 0, 2}},
    };
    // The cases run in order on the same four objects, so each expected position builds on the
    // changes before it and the rows cannot be reordered. For example, once the top is at x 10
    // with scale 3 and the mid is turned to face x, moving the leaf from local z 1 to 2 takes it
    // from x 13 to x 16.
    for (const auto& c : cases) {
        (void)leaf.localToWorldMatrix();
        c.change(top, mid, leaf, other);
        ExpectNear(leaf.position(), c.leafAt, c.what);
        // The leaf's origin sent through its matrix must land where position() says it is.
        ExpectNear(leaf.localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), c.leafAt, c.what);
    }
    // Moved under an inactive parent, the object is disabled while it still hangs
    // where it was; afterwards it hangs from its new parent.
    GameObject* hidden = GameObject::Create("Hidden");
    // The offset of 100 in z tells the two parents apart: the child is at (1, 0, 0) under the old
    // one and at (1, 0, 100) under the new one.
    hidden->transform().SetPosition({0, 0, 100});
    hidden->SetActive(false);
    GameObject* mover = GameObject::Create("Mover");
    Transform& child = GameObject::Create("Child")->transform();
    child.SetParent(&mover->transform(), false);
    child.SetLocalPosition({1, 0, 0});
    auto* reader = child.gameObject().AddComponent<PoseReader>();
    mover->transform().SetParent(&hidden->transform(), false);
    ExpectNear(reader->seen, {1, 0, 0}, "seen while disabled");
    ExpectNear(child.position(), {1, 0, 100}, "under the new parent");
}

// A transform subclass takes the place of the plain one; components keep their
// object's transform beside them, so each must see the one it holds now.
class TaggedTransform final : public Transform {};

// One component is added before the replacement and one after it, so both an existing link and a
// new one are checked, along with the transform's link to itself.
TEST(Transform, ComponentsSeeTheTransformThatReplacedThePlainOne) {
    CoreFixture f;
    GameObject* go = GameObject::Create("Panel");
    auto* before = go->AddComponent<PoseReader>();
    Transform* plain = &go->transform();
    EXPECT_EQ(&before->transform(), plain);
    EXPECT_EQ(&plain->transform(), plain);
    // From here on the object's transform is the tagged one, and the old pointer is not used
    // again.
    auto* tagged = go->AddComponent<TaggedTransform>();
    auto* after = go->AddComponent<PoseReader>();
    for (const Component* c : {static_cast<const Component*>(before), static_cast<const Component*>(after),
                               static_cast<const Component*>(tagged)})
        EXPECT_EQ(&c->transform(), tagged);
    GameObject* copy = Instantiate(go);
    ASSERT_NE(copy, nullptr);
    // A copied component must point at the transform of the copy, not at the one its source was
    // attached to.
    for (const auto& c : copy->components()) EXPECT_EQ(&c->transform(), &copy->transform());
    EXPECT_NE(&copy->transform(), static_cast<Transform*>(tagged));
}

}  // namespace
}  // namespace engine::test
