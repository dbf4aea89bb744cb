// Every scene and template the game ships loads: types, fields, methods,
// reference paths and resource names all resolve.

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"

namespace engine {
namespace {

TEST(ContentCheck, EverySceneAndTemplateLoads) {
    Engine engine;
    ASSERT_TRUE(std::filesystem::is_directory(engine.contentDirectory() / "scenes")) << engine.contentDirectory();
    for (const ContentError& e : CheckAllContent()) ADD_FAILURE() << e.what();
}

TEST(ContentCheck, TheFirstSceneExists) {
    Engine engine;
    EXPECT_TRUE(SceneManager::Exists("SplashScreen"));
}

}  // namespace
}  // namespace engine
