#include "engine/core/ref_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "tests/engine/core/test_behaviours.h"

namespace engine::test {
namespace {

std::vector<std::string> Names(const RefRegistry<GameObject>& registry) {
    std::vector<std::string> out;
    for (const Ref<GameObject>& r : registry.slots())
        if (GameObject* go = r.Get()) out.push_back(go->name);
    return out;
}

TEST(RefRegistry, KeepsJoinOrderThroughLeavesRejoinsAndClosingUp) {
    CoreFixture fixture;
    RefRegistry<GameObject> registry;
    std::vector<GameObject*> objects;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        objects.push_back(GameObject::Create(name));
        registry.Add(*objects.back());
    }
    registry.Add(*objects[1]);  // listed once
    EXPECT_EQ(registry.size(), 5u);

    registry.Remove(*objects[1]);
    registry.Remove(*objects[3]);
    registry.Remove(*objects[3]);  // not listed any more: ignored
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"a", "c", "e"}));
    EXPECT_FALSE(registry.Contains(*objects[1]));

    registry.Remove(*objects[0]);  // three of five slots empty: the next join closes them up
    registry.Add(*objects[1]);     // a rejoin goes last, as a new member does
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"c", "e", "b"}));
    EXPECT_EQ(registry.slots().size(), 3u);
    EXPECT_TRUE(registry.Contains(*objects[1]));

    // A destroyed member reads empty at once, and its removal finds it by its handle.
    Object::DestroyImmediate(objects[4]);
    EXPECT_EQ(Names(registry), (std::vector<std::string>{"c", "b"}));
    EXPECT_EQ(registry.size(), 3u);
}

}  // namespace
}  // namespace engine::test
