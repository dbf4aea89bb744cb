#pragma once
// A fresh Engine on the audio tests' own content, at 100 frames a second.

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"

namespace engine::test {

struct AudioFixture {
    AudioFixture() : engine(Settings()) {}
    static EngineSettings Settings() {
        EngineSettings s;
        s.contentDirectory = GAME_SOURCE_DIR "/tests/engine/audio/content";
        s.fixedFrameTime = 0.01f;
        return s;
    }
    AudioSystem& audio() { return AudioSystem::Get(); }
    Engine engine;
};

}  // namespace engine::test
