#include "game/events/texture_uv_animated_crowd.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/events/game_status.h"

ENGINE_REGISTER_COMPONENT(TextureUVAnimatedCrowd) { type.Field<&TextureUVAnimatedCrowd::status>("status"); }

namespace {

struct CrowdRange {
    float min, max, interval;
};
constexpr std::array<CrowdRange, 3> kRanges{{{0, 0.25f, 0.25f}, {0.3125f, 0.5625f, 0.15f}, {0.625f, 0.875f, 0.15f}}};
constexpr float kStep = 0.0625f;  // one sixteenth of the strip

}  // namespace

void TextureUVAnimatedCrowd::Awake() {
    if (const engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>()) mat = renderer->GetSharedMaterial();
    RController = engine::FindObjectOfType<GameStatus>();
    if (mat) mat->SetMainTextureOffset({0, 0});
    // Start counting from now: a crowd made into a running scene would
    // otherwise owe a step for every interval since the game began and
    // jump through them one physics step at a time.
    nextTime = engine::Time::time();
}

void TextureUVAnimatedCrowd::FixedUpdate() {
    if (const GameStatus* controller = RController.Get()) {
        if (status == 0) status = controller->CrowdStatus;
        else if (status == 2 && controller->CrowdStatus == 0) status = 0;
    }
    if (status < 0 || status > 2) status = 0;  // an authored or reported value outside the table
    const CrowdRange& range = kRanges[static_cast<std::size_t>(status)];
    min = range.min, max = range.max, interval = range.interval;
    if (engine::Time::time() < nextTime || !mat) return;
    float y = mat->mainTextureOffset().y + static_cast<float>(flip) * kStep;
    if (y >= max) {
        flip = -1;
        if (status == 1) status = 2;
    }
    if (y <= min) flip = 1;
    mat->SetMainTextureOffset({0, y});
    nextTime += interval;
}
