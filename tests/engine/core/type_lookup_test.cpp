// Type checks through the cast tables and per-type lookups through the engine's
// registries: both must answer exactly as a plain dynamic_cast over a fresh walk
// of the scene would, whatever happened to the hierarchy in between.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

// Not a component type itself; it is reached from a Component pointer only by a cast across the
// bases of Mixed. The value 7 reads back correctly only if that cast gave the address of the
// Tagged part.
struct Tagged {
    virtual ~Tagged() = default;
    int tagValue = 7;
};

// Not final, because Derived extends it: a lookup of Plain must also return Derived components.
class Plain : public Behaviour {};
class Derived final : public Plain {};
// The component part sits after another base, so casts move the pointer.
class Mixed final : public Tagged, public Behaviour {};
class Unrelated final : public Behaviour {};

// The reference answer, worked out from nothing but the object list and dynamic_cast. Its order is
// that of AllObjects, then of the components on each object, and the registries are held to that
// order as well as to the content.
template <class T>
std::vector<T*> FreshWalk(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : GameObject::AllObjects(includeInactive))
        for (const auto& c : go->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

TEST(ComponentCast, AgreesWithDynamicCastForEveryPairOfTypes) {
    CoreFixture f;
    GameObject* go = GameObject::Create("Holder");
    // The order matters below, where all[3] is taken to be the Mixed component.
    std::vector<Component*> all{&go->transform(), go->AddComponent<Plain>(), go->AddComponent<Derived>(),
                                go->AddComponent<Mixed>(), go->AddComponent<Unrelated>()};
    // Twice: the first round fills the tables, the second reads them.
    for (int round = 0; round < 2; ++round) {
        // Each component is cast to types it has and types it lacks, so null answers are compared
        // as well as pointers.
        for (Component* c : all) {
            SCOPED_TRACE(std::string(typeid(*c).name()) + " round " + std::to_string(round));
            EXPECT_EQ(ComponentCast<Behaviour>(c), dynamic_cast<Behaviour*>(c));
            EXPECT_EQ(ComponentCast<Plain>(c), dynamic_cast<Plain*>(c));
            EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c));
            EXPECT_EQ(ComponentCast<Mixed>(c), dynamic_cast<Mixed*>(c));
            EXPECT_EQ(ComponentCast<Tagged>(c), dynamic_cast<Tagged*>(c));
            EXPECT_EQ(ComponentCast<const Transform>(c), dynamic_cast<const Transform*>(c));
        }
    }
    Tagged* tagged = ComponentCast<Tagged>(all[3]);
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->tagValue, 7);
    // A null pointer casts to null.
    EXPECT_EQ(ComponentCast<Plain>(static_cast<Component*>(nullptr)), nullptr);
    EXPECT_EQ(go->GetComponent<Tagged>(), tagged);
    // The Plain and the Derived.
    EXPECT_EQ(go->GetComponents<Plain>().size(), 2u);
}

// Root { Kid { Grandkid } }, Other; a Plain on each.
struct Scene4 : CoreFixture {
    // The CoreFixture base is constructed before this body runs, so the engine exists when the
    // first object is created. The four pointers do not own their objects and dangle once a case
    // has destroyed them.
    Scene4() {
        root = GameObject::Create("Root");
        kid = Child("Kid", root);
        grandkid = Child("Grandkid", kid);
        other = GameObject::Create("Other");
        for (GameObject* go : {root, kid, grandkid, other}) go->AddComponent<Plain>();
    }
    static GameObject* Child(const char* name, GameObject* parent) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetParent(&parent->transform(), false);
        return go;
    }
    // Turns a result into object names in the same order, so that a mismatch prints readably.
    static std::vector<std::string> Names(const std::vector<Plain*>& list) {
        std::vector<std::string> out;
        for (Plain* p : list) out.push_back(p->gameObject().name);
        return out;
    }
    GameObject *root, *kid, *grandkid, *other;
};

TEST(ObjectsOfType, FollowEveryChangeOfTheHierarchy) {
    struct Case {
        const char* what;
        std::function<void(Scene4&)> change;
    };
    const std::vector<Case> cases{
        {"new object", [](Scene4&) { GameObject::Create("New")->AddComponent<Plain>(); }},
        {"component added", [](Scene4& s) { s.other->AddComponent<Derived>(); }},
        {"component destroyed now", [](Scene4& s) { Object::DestroyImmediate(s.kid->GetComponent<Plain>()); }},
        {"object destroyed now", [](Scene4& s) { Object::DestroyImmediate(s.kid); }},
        {"object destroyed at frame end", [](Scene4& s) {
             // Destroy takes effect at the end of the frame, so a frame has to run before the
             // results are compared.
             Object::Destroy(s.root);
             s.engine.RunFrame();
         }},
        {"deactivated", [](Scene4& s) { s.kid->SetActive(false); }},
        {"reactivated", [](Scene4& s) {
             // The lookup between the two calls makes the registry answer while Kid is inactive.
             // Without it, an answer kept from before both changes would still be right, and a
             // missed reactivation would not show.
             s.kid->SetActive(false);
             (void)FindObjectsOfType<Plain>();
             s.kid->SetActive(true);
         }},
        {"reparented", [](Scene4& s) { s.grandkid->transform().SetParent(&s.other->transform()); }},
        {"unparented", [](Scene4& s) { s.kid->transform().SetParent(nullptr); }},
        {"sibling order", [](Scene4& s) { s.other->transform().SetAsFirstSibling(); }},
        {"kept across loads", [](Scene4& s) { Object::DontDestroyOnLoad(s.root); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a new scene, since the changes destroy and move its objects.
        Scene4 s;
        // Fill the registries first, so a stale one would show.
        ASSERT_EQ(Scene4::Names(FindObjectsOfType<Plain>()), (std::vector<std::string>{"Root", "Kid", "Grandkid", "Other"}));
        (void)FindObjectsOfType<Plain>(true);
        c.change(s);
        // Active objects only and all objects are separate answers, so both are filled before the
        // change and both are compared after it.
        EXPECT_EQ(Scene4::Names(FindObjectsOfType<Plain>()), Scene4::Names(FreshWalk<Plain>(false)));
        EXPECT_EQ(Scene4::Names(FindObjectsOfType<Plain>(true)), Scene4::Names(FreshWalk<Plain>(true)));
        // The single lookup gives the first of the list, or null if the list is empty.
        EXPECT_EQ(FindObjectOfType<Plain>(), FreshWalk<Plain>(false).empty() ? nullptr : FreshWalk<Plain>(false).front());
    }
}

// A behaviour that looks the type up while it is being deactivated, when its
// own object still reads as active: the answer must not outlive the change.
class LooksUpOnDisable final : public Behaviour {
public:
    std::size_t seen = 0;
    void OnDisable() override { seen = FindObjectsOfType<LooksUpOnDisable>().size(); }
};

// The lookup inside OnDisable may store an answer that still contains the watcher. Once SetActive
// has returned, a new lookup must leave it out, while the one that includes inactive objects must
// still find it.
TEST(ObjectsOfType, ALookupDuringDeactivationDoesNotStick) {
    CoreFixture f;
    GameObject* go = GameObject::Create("Watcher");
    go->AddComponent<LooksUpOnDisable>();
    go->SetActive(false);
    EXPECT_TRUE(FindObjectsOfType<LooksUpOnDisable>().empty());
    EXPECT_EQ(FindObjectsOfType<LooksUpOnDisable>(true).size(), 1u);
}

TEST(ObjectsOfType, ANewEngineStartsEmpty) {
    {
        CoreFixture f;
        GameObject::Create("Gone")->AddComponent<Plain>();
        EXPECT_EQ(FindObjectsOfType<Plain>().size(), 1u);
    }
    CoreFixture next;
    EXPECT_TRUE(FindObjectsOfType<Plain>().empty());
}

// Stamps let a reader tell that a transform has changed by comparing numbers. Pose and scale have
// one each, and a change of parent appears twice in the table because it must move both.
TEST(TransformStamps, EveryLocalChangeTakesANewerStamp) {
    struct Case {
        const char* what;
        bool scale;   // moves the scale stamp rather than the pose stamp
        std::function<void(Transform&, Transform&)> change;
    };
    const std::vector<Case> cases{
        {"local position", false, [](Transform& t, Transform&) { t.SetLocalPosition({1, 2, 3}); }},
        {"local rotation", false, [](Transform& t, Transform&) { t.SetLocalEulerAngles({0, 30, 0}); }},
        {"world position", false, [](Transform& t, Transform&) { t.SetPosition({4, 0, 0}); }},
        {"world rotation", false, [](Transform& t, Transform&) { t.Rotate({0, 0, 10}); }},
        {"local scale", true, [](Transform& t, Transform&) { t.SetLocalScale({2, 2, 2}); }},
        {"parent", false, [](Transform& t, Transform& p) { t.SetParent(&p); }},
        {"parent (scale)", true, [](Transform& t, Transform& p) { t.SetParent(&p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CoreFixture f;
        Transform& t = GameObject::Create("T")->transform();
        Transform& p = GameObject::Create("P")->transform();
        const std::uint64_t before = c.scale ? t.scaleStamp() : t.poseStamp();
        // CurrentChangeStamp is an upper limit for the stamps of any transform, before a change
        // and after it.
        EXPECT_LE(before, Transform::CurrentChangeStamp());
        c.change(t, p);
        const std::uint64_t after = c.scale ? t.scaleStamp() : t.poseStamp();
        // Strictly greater: an equal stamp would make the change invisible to a comparison.
        EXPECT_GT(after, before);
        EXPECT_LE(after, Transform::CurrentChangeStamp());
    }
}

}  // namespace
}  // namespace engine::test
