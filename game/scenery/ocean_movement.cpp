/*
 * Each Update computes the texture offset afresh from game time, so no error builds up from frame
 * to frame.
 */
#include "game/scenery/ocean_movement.h"

#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

ENGINE_REGISTER_COMPONENT(OceanMovement) {}

void OceanMovement::Awake() {
    thisTrans = &transform();
    thisRend = GetComponent<engine::MeshRenderer>();
}

// x loses 0.05 per second on average and sways 0.1 around that; y sways within 0.05 and never
// drifts.
engine::Vec2 OceanMovement::OffsetAt(float t) {
    return {-0.1f * std::sin(t) - 0.05f * t, 0.05f * std::sin(0.75f * t)};
}

void OceanMovement::Update() {
    // The renderer's own material: other water using the same asset keeps its phase.
    if (engine::MeshRenderer* r = thisRend.Get()) r->GetMaterial()->SetMainTextureOffset(OffsetAt(engine::Time::time()));
}
