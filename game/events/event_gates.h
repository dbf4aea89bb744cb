#pragma once
// Small gates on event buttons: a player-level lock, and a class button that
// is usable only when the displayed car's engine fits its class and shows a
// tick once that class of its scene was won.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class CarCustomisation;

class EventCheckPlayerLevel final : public engine::Behaviour {
public:
    engine::Ref<engine::Button> Self;
    engine::Ref<engine::GameObject> LockPanel;
    engine::Ref<engine::Text> LevelRequirementText;
    int unlocklevel = 0;

    void Awake() override;
    void Update() override;

private:
    void Check();
};

class CheckClass final : public engine::Behaviour {
public:
    std::string DetectedClass;
    std::string SceneNameToLoad;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Button> button_;
    engine::Ref<engine::Image> image_;
    engine::Ref<engine::Text> text_;
    engine::Ref<CarCustomisation> assembler_;
    bool searched_ = false;
};
