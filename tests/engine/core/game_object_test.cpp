/*
 * Builds small hierarchies and checks how objects and components are found, and when a Ref stops
 * pointing at one. The lookup tests share Tree, in which A is switched off, so each query shows
 * whether it skips inactive objects or sees them. Its recorders carry the name of their object as
 * label, which lets a result list be compared as plain names. The Ref tests destroy objects and
 * whole engines, because a Ref is resolved through the engine that is current when it is read.
 */
#include "engine/core/game_object.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

// Root1 { A (inactive) { A1 }, B { B1 } }, Root2
struct Tree : CoreFixture {
    // CoreFixture is the base class, so its engine already exists when this body creates the
    // objects.
    Tree() {
        root1 = GameObject::Create("Root1");
        a = Child("A", root1);
        a1 = Child("A1", a);
        b = Child("B", root1);
        b1 = Child("B1", b);
        root2 = GameObject::Create("Root2");
        for (GameObject* go : {root1, a, a1, b, b1, root2}) go->AddComponent<CallbackRecorder>()->label = go->name;
        // Switching A off also makes A1 inactive in the hierarchy, though A1's own flag stays on.
        a->SetActive(false);
        // One of the three marked objects is inactive, so tag searches have something to leave
        // out.
        a1->tag = b1->tag = root2->tag = "Marked";
    }
    static GameObject* Child(const char* name, GameObject* parent) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        return go;
    }
    static std::vector<std::string> Labels(const std::vector<CallbackRecorder*>& list) {
        std::vector<std::string> out;
        // Comparing labels instead of pointers makes a failed check print readable names.
        for (auto* r : list) out.push_back(r->label);
        return out;
    }
    GameObject *root1, *a, *a1, *b, *b1, *root2;
};

using Lines = std::vector<std::string>;

TEST(Lookups, ComponentsInChildrenFollowHierarchyOrder) {
    Tree t;
    // An inactive object hides its whole branch, so A1 is missing together with A.
    EXPECT_EQ(Tree::Labels(t.root1->GetComponentsInChildren<CallbackRecorder>()), (Lines{"Root1", "B", "B1"}));
    EXPECT_EQ(Tree::Labels(t.root1->GetComponentsInChildren<CallbackRecorder>(true)),
              (Lines{"Root1", "A", "A1", "B", "B1"}));
    // The starting object is no exception: A is inactive itself and is not returned unless
    // inactive ones are asked for.
    EXPECT_EQ(t.a->GetComponentInChildren<CallbackRecorder>(), nullptr);
    EXPECT_EQ(t.a->GetComponentInChildren<CallbackRecorder>(true)->label, "A");
}

TEST(Lookups, ComponentsInParentsGoUpToTheRoot) {
    Tree t;
    // The walk starts with the object itself and goes upwards, the reverse of the order in
    // children.
    EXPECT_EQ(Tree::Labels(t.b1->GetComponentsInParent<CallbackRecorder>()), (Lines{"B1", "B", "Root1"}));
    EXPECT_EQ(Tree::Labels(t.a1->GetComponentsInParent<CallbackRecorder>()), (Lines{"Root1"}));  // active ones only
    EXPECT_EQ(Tree::Labels(t.a1->GetComponentsInParent<CallbackRecorder>(true)), (Lines{"A1", "A", "Root1"}));
}

TEST(Lookups, FindByNamePathTagAndType) {
    Tree t;
    // Without a leading slash a path may begin at any level, so B/B1 is found below Root1. With
    // one, the first name must be a root, which is why /Root1/B works and /B does not.
    struct Case { const char* query; GameObject* expected; } cases[] = {
        {"B1", t.b1}, {"Root1/B/B1", t.b1}, {"/Root1/B", t.b}, {"B/B1", t.b1},
        {"A1", nullptr},  // under an inactive parent
        {"/B", nullptr},  // not a root
        {"Nope", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;

    // A1 comes earlier in the hierarchy but is inactive, so B1 is the first match.
    EXPECT_EQ(GameObject::FindWithTag("Marked"), t.b1);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Marked"), (std::vector<GameObject*>{t.b1, t.root2}));
    EXPECT_EQ(Tree::Labels(FindObjectsOfType<CallbackRecorder>()), (Lines{"Root1", "B", "B1", "Root2"}));
    EXPECT_EQ(Tree::Labels(FindObjectsOfType<CallbackRecorder>(true)), (Lines{"Root1", "A", "A1", "B", "B1", "Root2"}));
    EXPECT_EQ(FindObjectOfType<CallbackRecorder>()->label, "Root1");
}

TEST(Lookups, ChildByPathSeesInactiveObjects) {
    Tree t;
    // This search is relative to one transform and, unlike GameObject::Find, also returns inactive
    // objects.
    EXPECT_EQ(t.root1->transform().Find("A/A1"), &t.a1->transform());
    EXPECT_EQ(t.root1->transform().Find("B/Nope"), nullptr);
    // An empty path gives null and not the transform itself.
    EXPECT_EQ(t.root1->transform().Find(""), nullptr);
}

TEST(Lookups, GetComponentByRegisteredName) {
    Tree t;
    EXPECT_EQ(t.b->GetComponent("CallbackRecorder"), t.b->GetComponent<CallbackRecorder>());
    EXPECT_EQ(t.b->GetComponent("Transform"), &t.b->transform());
    EXPECT_EQ(t.b->GetComponent("NoSuchType"), nullptr);
}

TEST(Refs, EmptyAfterDestructionAndNeverReused) {
    Tree t;
    Ref<GameObject> a = t.a;
    Ref<CallbackRecorder> rec = t.a1->GetComponent<CallbackRecorder>();
    Ref<Transform> tr = &t.a1->transform();
    // Destroying A takes A1 and its components along, which is why Refs to three different kinds
    // of object must all become empty.
    Object::Destroy(t.a);
    t.engine.RunFrame();
    EXPECT_FALSE(a);
    EXPECT_FALSE(rec);
    EXPECT_FALSE(tr);
    EXPECT_TRUE(a == nullptr);
    // New objects take the freed slots but not the old handles.
    for (int i = 0; i < 4; ++i) GameObject::Create("New");
    EXPECT_FALSE(a);
    // Only B is left below Root1; the new objects were created as roots.
    EXPECT_EQ(t.root1->transform().childCount(), 1);
}

TEST(Refs, AHandleFromAnotherEngineIsEmpty) {
    Ref<GameObject> stale;
    {
        CoreFixture first;
        stale = GameObject::Create("Old");
    }
    // Both engines create a single object in the same way, so a handle judged by its slot alone
    // could match New.
    CoreFixture second;
    GameObject::Create("New");
    EXPECT_FALSE(stale);
}

// Refs read the object table of the current Engine, which follows every change
// of it: a nested one while it lives, the outer one after, the one running a
// frame, and none once the one named as current was destroyed out of order.
TEST(Refs, ReadTheObjectsOfTheCurrentEngine) {
    // Held by unique_ptr so that the engines can be destroyed in an order that scopes would not
    // allow.
    auto outer = std::make_unique<CoreFixture>();
    Ref<GameObject> outerObject = GameObject::Create("Outer");
    Ref<GameObject> innerObject;
    auto inner = std::make_unique<CoreFixture>();
    innerObject = GameObject::Create("Inner");
    EXPECT_TRUE(innerObject);
    EXPECT_FALSE(outerObject) << "another engine's object";
    struct Reader final : Behaviour {
        Ref<GameObject> target;
        bool seen = false;
        // Records what the Ref says during the frame, because outside it another engine may be
        // current.
        void Update() override { seen = bool(target); }
    };
    outer->engine.RunFrame();   // makes the outer engine current for its frame only
    EXPECT_FALSE(outerObject) << "after the outer frame, the inner engine is current again";
    EXPECT_TRUE(innerObject);
    inner.reset();
    EXPECT_FALSE(innerObject);
    EXPECT_TRUE(outerObject) << "the outer engine is current again";
    auto* reader = GameObject::Create("Reader")->AddComponent<Reader>();
    // Get works here only because the outer engine is current again; under another engine it would
    // give null.
    reader->target = outerObject.Get();
    auto later = std::make_unique<CoreFixture>();
    EXPECT_FALSE(outerObject);
    outer->engine.RunFrame();
    // The reader itself is reached through a raw pointer, which does not depend on the current
    // engine.
    EXPECT_TRUE(reader->seen) << "a frame of the outer engine reads its own objects";
    outer.reset();              // out of order: the later engine named the outer one as its previous
    later.reset();
    // The later engine's predecessor is already gone, so no engine is current and both Refs must
    // read empty without touching it.
    EXPECT_FALSE(outerObject);
    EXPECT_FALSE(innerObject);
}

}  // namespace
}  // namespace engine::test
