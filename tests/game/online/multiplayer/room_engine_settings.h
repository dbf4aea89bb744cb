#pragma once
// The engine the room tests run: the game's content, frames at a fixed 1/60 s.

#include "engine/core/engine.h"

inline engine::EngineSettings RoomEngineSettings() {
    engine::EngineSettings s;
    s.contentDirectory = GAME_CONTENT_DIR;
    s.fixedFrameTime = 1.0f / 60;
    return s;
}
