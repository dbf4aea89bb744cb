/*
 * Copies objects and resource templates with Instantiate and checks what the copy shares with its
 * source and what it gets for itself. A template comes from Resources::Load, is cached, and lives
 * outside the active scene, so it never wakes; its copy is an ordinary scene object that wakes
 * inside the call. References and event handlers that point within the copied hierarchy are
 * redirected to the copy, and those that point outside stay as they were.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

TEST(Instantiate, ATemplateCopyKeepsItsReferencesInsideTheCopy) {
    CoreFixture f;
    GameObject* rig = Resources::Load("Rigs/Rig");
    ASSERT_NE(rig, nullptr);
    GameObject* copy = Instantiate(rig);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Rig(Clone)");
    // The copy is found by name in the active scene, whereas the template it came from is not part
    // of that scene.
    EXPECT_EQ(GameObject::Find("Rig(Clone)"), copy);

    auto* root = copy->GetComponent<Probe>();
    GameObject* body = &copy->transform().Find("Body")->gameObject();
    auto* wheel = copy->transform().Find("Body/Wheel")->gameObject().GetComponent<Probe>();
    ASSERT_TRUE(root && wheel);
    EXPECT_EQ(root->text, "rig");
    EXPECT_EQ(root->engineName, "V8");
    // The references run down from the root and also from the wheel back up, so redirecting them
    // needs the whole copy to exist first.
    EXPECT_EQ(root->target.Get(), body);
    EXPECT_EQ(root->partner.Get(), wheel);
    EXPECT_EQ(wheel->partner.Get(), root);
    EXPECT_EQ(body->transform().localPosition(), (Vec3{0, 1, 0}));
    // A reference out of the copied hierarchy still points where it did.
    EXPECT_EQ(wheel->target.Get(), Resources::Load("Engines/Engine_V8"));

    // The handler's target moved into the copy as well.
    root->onPoke.Invoke();
    // The handler raised the count of the copied wheel to 3; the original still has 0, so the call
    // did not reach the template.
    EXPECT_EQ(wheel->count, 3);
    auto* originalWheel = rig->transform().Find("Body/Wheel")->gameObject().GetComponent<Probe>();
    EXPECT_EQ(originalWheel->count, 0);
    EXPECT_EQ(originalWheel->partner.Get(), rig->GetComponent<Probe>()) << "the template is untouched";
}

TEST(Instantiate, TheCopyWakesAtOnceAndTheTemplateNever) {
    CoreFixture f;
    GameObject* source = GameObject::Create("Source");
    source->AddComponent<CallbackRecorder>()->label = "S";
    GameObject* child = GameObject::Create("Child");
    child->transform().SetParent(&source->transform());
    child->AddComponent<CallbackRecorder>()->label = "C";
    child->SetActive(false);
    // Drops what creating the source recorded, leaving only the lines caused by the copy.
    Journal().clear();

    GameObject* copy = Instantiate(source);
    // The label S already appears in Awake, so the fields are copied before the copy wakes.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"S.Awake", "S.OnEnable"})) << "the inactive child stays asleep";
    // The child keeps its own inactive flag although its new parent is active.
    EXPECT_FALSE(copy->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_EQ(copy->transform().GetChild(0)->gameObject().name, "Child") << "only the root is renamed";

    Journal().clear();
    GameObject* engineCopy = Instantiate(Resources::Load("Engines/Engine_V8"));
    ASSERT_NE(engineCopy, nullptr);
    EXPECT_EQ(engineCopy->GetComponent<Probe>()->count, 8);
    f.engine.RunFrame();
    // Checked after a whole frame, so neither the copying nor the update has activated the
    // template.
    EXPECT_EQ(Resources::Load("Engines/Engine_V8")->GetComponent<Probe>()->isActiveAndEnabled(), false);
}

TEST(Instantiate, PlacesTheCopyUnderAParentOrAtAPose) {
    CoreFixture f;
    GameObject* source = GameObject::Create("Source");
    source->transform().SetPosition({5, 0, 0});
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({0, 10, 0});

    // With only a parent given, the local position is kept: (5, 0, 0) under a parent at (0, 10, 0)
    // ends up at (5, 10, 0) in the world.
    GameObject* local = Instantiate(source, &parent->transform());
    EXPECT_EQ(local->transform().parent(), &parent->transform());
    EXPECT_EQ(local->transform().localPosition(), (Vec3{5, 0, 0}));
    // With true the world position is kept instead, so the local one has to become (5, -10, 0).
    GameObject* world = Instantiate(source, &parent->transform(), true);
    EXPECT_EQ(world->transform().position(), (Vec3{5, 0, 0}));
    GameObject* placed = Instantiate(source, Vec3{1, 2, 3}, Quat::identity);
    EXPECT_EQ(placed->transform().position(), (Vec3{1, 2, 3}));

    LogCapture log;
    // The cast gives the null a type, so that the GameObject overload is chosen.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(Resources, TemplatesByNameAndByFolderPath) {
    CoreFixture f;
    for (std::string type : {"V8", "I4"}) {
        GameObject* go = Resources::Load("Engines/Engine_" + type);
        ASSERT_NE(go, nullptr) << type;
        EXPECT_EQ(go->GetComponent<Probe>()->text, type);
        // Comparing pointers shows that the second call returns the same template and not an equal
        // one.
        EXPECT_EQ(Resources::Load("Engines/Engine_" + type), go) << "loaded once, then cached";
    }
    std::vector<std::string> names;
    for (GameObject* go : Resources::LoadAll("Engines")) names.push_back(go->name);
    // LoadAll gives the names in alphabetical order, although V8 was loaded before I4 above.
    EXPECT_EQ(names, (std::vector<std::string>{"Engine_I4", "Engine_V8"}));
    EXPECT_TRUE(Resources::Exists("Engines/Engine_V8"));
    EXPECT_FALSE(Resources::Exists("Engines/Engine_W16"));
    // Templates sit in a scene of their own, which is why the name search below finds nothing.
    EXPECT_FALSE(Resources::Load("Rigs/Rig")->scene() == SceneManager::GetActiveScene());
    EXPECT_EQ(GameObject::Find("Engine_V8"), nullptr);

    LogCapture log;
    EXPECT_EQ(Resources::FindTemplate("Engines/Engine_W16"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "FindTemplate is quiet";
    // A missing name, a path that climbs out with "..", an absolute path and an empty one are all
    // refused alike: null and exactly one error.
    for (const char* bad : {"Engines/Engine_W16", "../scenes/Lifecycle", "/etc/passwd", ""}) {
        // Clears the log on each round, so that the count of 1 applies to the current path alone.
        log.Clear();
        EXPECT_EQ(Resources::Load(bad), nullptr) << bad;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << bad;
    }
}

}  // namespace
}  // namespace engine::test
