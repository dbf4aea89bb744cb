#pragma once
// A fresh Engine on the render tests' own content, at 60 frames a second.

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/render/render_system.h"

namespace engine::test {

struct RenderFixture {
    RenderFixture() : engine(Settings()) {}
    static EngineSettings Settings() {
        EngineSettings s;
        s.contentDirectory = GAME_SOURCE_DIR "/tests/engine/render/content";
        s.fixedFrameTime = 1.0f / 60;
        return s;
    }
    RenderSystem& render() { return RenderSystem::Get(); }
    Engine engine;
};

}  // namespace engine::test
