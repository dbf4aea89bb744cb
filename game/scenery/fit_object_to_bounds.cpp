/*
 * Awake measures the object's own renderer once; LateUpdate then compares the child count with the
 * last one handled and goes through the parts only when they differ.
 */
#include "game/scenery/fit_object_to_bounds.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "game/scenery/scalable_part.h"

ENGINE_REGISTER_COMPONENT(FitObjectToBounds) {
    type.Field<&FitObjectToBounds::width>("width")
        .Field<&FitObjectToBounds::height>("height")
        .Field<&FitObjectToBounds::depth>("depth")
        .Field<&FitObjectToBounds::position>("position")
        .Field<&FitObjectToBounds::childcount>("childcount");
}

void FitObjectToBounds::Awake() {
    renderer = GetComponent<engine::MeshRenderer>();
    if (const engine::MeshRenderer* r = renderer.Get()) {
        const engine::Vec3 size = r->bounds().size();
        width = size.x, height = size.y, depth = size.z;
    }
}

void FitObjectToBounds::LateUpdate() {
    // With childcount left at 0, children present from the start trigger a pass too. Swapping one
    // child for another keeps the number equal and triggers none.
    if (transform().childCount() == childcount) return;
    for (ScalablePart* part : GetComponentsInChildren<ScalablePart>(true)) {
        const engine::MeshRenderer* partRenderer = part->renderer.Get();
        // A part on this same object shares its renderer and must not have its own pose reset.
        if (partRenderer == renderer.Get()) continue;
        const float partWidth = partRenderer ? partRenderer->bounds().size().x : 0;
        // An own width of 4 and a part width of 2 log a ratio of 2.
        engine::Log::Info("FitObjectToBounds " + gameObject().name + ": part " + part->gameObject().name +
                          " width " + std::to_string(partWidth) + ", own width " + std::to_string(width) +
                          ", ratio " + std::to_string(RatioTo(partWidth)));
        part->transform().SetLocalScale(engine::Vec3::one);
        part->transform().SetLocalPosition(engine::Vec3::zero);
    }
    childcount = transform().childCount();
}
