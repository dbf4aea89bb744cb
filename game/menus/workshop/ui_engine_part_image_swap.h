#pragma once
// UIEnginePartImageSwap: the engine menu's picture follows the kind of engine
// in the car, a piston engine's or a rotary's. A piston engine at the start
// keeps the image's own picture.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Image;
}  // namespace engine

class SceneControllerCustomisation;

class UIEnginePartImageSwap final : public engine::Behaviour {
public:
    std::string pistonEngineGraphic;   // sprite keys
    std::string rotaryEngineGraphic;
    engine::Ref<engine::Image> thisImage;
    engine::Ref<SceneControllerCustomisation> controller;
    bool check = false;                // the kind last shown: true for a rotary

    void Start() override;
    void Update() override;
};
