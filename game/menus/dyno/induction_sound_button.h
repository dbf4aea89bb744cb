#pragma once
// InductionSoundButton: one entry of the dyno's induction-sound lists. A click
// previews its sound and marks it as the choice the apply buttons store.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine {
class Text;
}

class SceneControllerDyno;

class InductionSoundButton final : public engine::Behaviour {
public:
    static constexpr engine::Vec3 kPreviewPoint{-6, 2, 5};

    std::string Description;
    std::string audioClip;                       // clip key
    engine::Ref<engine::Text> txtDescription;
    engine::Ref<SceneControllerDyno> scencontroller;

    void Start() override;

    void Setup(std::string indescription, std::string inaudioClip);
    void OnClick();
};
