#pragma once
// ScalablePart: a part the fitting tool (FitObjectToBounds) measures; it
// hides its own renderer, the fitted object shows instead.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class MeshRenderer;
}

class ScalablePart final : public engine::Behaviour {
public:
    engine::Ref<engine::MeshRenderer> renderer;

    void Awake() override;
};
