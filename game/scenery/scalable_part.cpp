/*
 * Awake keeps the renderer reference that FitObjectToBounds later measures by, then turns that
 * renderer off.
 */
#include "game/scenery/scalable_part.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/mesh_renderer.h"

ENGINE_REGISTER_COMPONENT(ScalablePart) {}

void ScalablePart::Awake() {
    renderer = GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* r = renderer.Get()) r->SetEnabled(false);
}
