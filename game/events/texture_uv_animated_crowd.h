#pragma once
// TextureUVAnimatedCrowd: bobs the spectators' strip texture up and down in
// sixteenths of the strip, calm, cheering or wild as the burnout controller's
// crowd status says. A cheering crowd that reaches the top of its range turns
// wild, and stays wild until the controller calms down.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Material;
}

class GameStatus;

class TextureUVAnimatedCrowd final : public engine::Behaviour {
public:
    std::shared_ptr<engine::Material> mat;
    float interval = 0.1f;             // seconds between steps
    float nextTime = 0;                // game time of the next step
    int status = 0;                    // 0 calm, 1 cheering, 2 wild
    float min = 0, max = 6;            // bounds of the vertical offset
    int count = 0;
    int flip = 1;                      // direction of the next step
    engine::Ref<GameStatus> RController;

    void Awake() override;
    void FixedUpdate() override;
};
