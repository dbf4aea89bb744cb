/*
 * Draws a name above a car and keeps it facing the view. Update copies the name or an empty string
 * into the text mesh, so visible can be switched at any time.
 */
#include "game/online/multiplayer/player_label.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"

void PlayerLabel::Start() {
    if (!tmesh) tmesh = GetComponent<engine::TextMesh>();
    camera = engine::Camera::main();
    visible = false;
}

void PlayerLabel::Update() {
    if (engine::TextMesh* t = tmesh.Get()) t->text = visible ? playerName : std::string();
}

void PlayerLabel::LateUpdate() {
    const engine::Camera* c = camera.Get();
    if (!c) return;
    const engine::Quat turn = c->transform().rotation();
    // Looks along the camera's own direction rather than at the camera, which keeps the text
    // parallel to the screen and unmirrored.
    transform().LookAt(transform().position() + turn * engine::Vec3::forward, turn * engine::Vec3::up);
}

ENGINE_REGISTER_COMPONENT(PlayerLabel) {
    using L = PlayerLabel;
    type.Field<&L::tmesh>("tmesh").Field<&L::visible>("visible").Field<&L::playerName>("playerName");
}
