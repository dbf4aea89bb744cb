#pragma once
// PartOutline: the highlight of a roof accessory being browsed. It draws the
// part's renderer with lightened copies of its materials and puts the
// originals back when it is removed, so nothing of the highlight outlives the
// browse step.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/render/material.h"

class PartOutline final : public engine::Behaviour {
public:
    static constexpr float kLighten = 0.45f;   // share of white mixed into each colour

    // Highlights the renderer on this object; false when it has none.
    bool Highlight();
    // Puts the part's own materials back; safe to call twice.
    void Restore();
    bool highlighted() const { return !original_.empty(); }

    void OnDestroy() override;

private:
    std::vector<std::string> original_;
    std::vector<std::shared_ptr<engine::Material>> copies_;   // keep the copies' keys alive
};
