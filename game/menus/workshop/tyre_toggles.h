#pragma once
// Toggles of the smoke and tyre-design menus: each stands for one stored value
// (a smoke colour per rear side, a sidewall design, a lettering colour). On its
// first frame a toggle whose value is the stored one switches itself on; a
// toggle switched on stores its value. A toggle switched off stores nothing:
// in a group the one switched off is told after the player's choice would
// otherwise be overwritten.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Toggle;
}  // namespace engine

class SceneControllerCustomisation;

class SetTyreColour final : public engine::Behaviour {
public:
    engine::Ref<SceneControllerCustomisation> Controller;
    std::string ColourString;          // six hexadecimal digits, no "#"
    engine::Ref<engine::Toggle> tgl;
    bool DefaultSet = false;

    void Start() override;
    void Update() override;
    void ToggleChanged();
private:
    // "Left" or "Right" from the object's name; empty when it names neither.
    std::string Side() const;
};

class SetTyreDesign final : public engine::Behaviour {
public:
    engine::Ref<SceneControllerCustomisation> Controller;
    std::string DesignString;
    engine::Ref<engine::Toggle> tgl;
    bool DefaultSet = false;

    void Start() override;
    void Update() override;
    void ToggleChanged();
};

class SetTyreDesignColour final : public engine::Behaviour {
public:
    engine::Ref<SceneControllerCustomisation> Controller;
    std::string DesignColourString;
    engine::Ref<engine::Toggle> tgl;
    bool DefaultSet = false;

    void Start() override;
    void Update() override;
    void ToggleChanged();
};
