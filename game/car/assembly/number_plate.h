#pragma once
// NumberPlate: on each number-plate object. It switches its text to automatic
// sizing when it starts; the assembler writes the text.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/text_mesh.h"

class CarDetails;

class NumberPlate final : public engine::Behaviour {
public:
    static constexpr float kMaxFontSize = 36;

    engine::Ref<CarDetails> cardetails;
    engine::Ref<engine::TextMesh> textmesh;
    std::string textvalue;

    void Start() override;
};
