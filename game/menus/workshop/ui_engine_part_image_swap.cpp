/*
 * Polls the controller's engineSetToRotary each frame and changes the sprite only when it differs
 * from check. Start finds the image on its own object and the controller in the scene.
 */
#include "game/menus/workshop/ui_engine_part_image_swap.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "game/menus/workshop/scene_controller_customisation.h"

ENGINE_REGISTER_COMPONENT(UIEnginePartImageSwap) {
    type.Field<&UIEnginePartImageSwap::pistonEngineGraphic>("pistonEngineGraphic")
        .Field<&UIEnginePartImageSwap::rotaryEngineGraphic>("rotaryEngineGraphic")
        .Field<&UIEnginePartImageSwap::thisImage>("thisImage")
        .Field<&UIEnginePartImageSwap::controller>("controller")
        .Field<&UIEnginePartImageSwap::check>("check");
}

void UIEnginePartImageSwap::Start() {
    thisImage = gameObject().GetComponent<engine::Image>();
    controller = engine::FindObjectOfType<SceneControllerCustomisation>();
}

void UIEnginePartImageSwap::Update() {
    const SceneControllerCustomisation* c = controller.Get();
    engine::Image* image = thisImage.Get();
    // check moves only once both references exist, so a change seen too early is picked up in a
    // later frame.
    if (!c || !image || c->engineSetToRotary == check) return;
    check = c->engineSetToRotary;
    image->sprite = check ? rotaryEngineGraphic : pistonEngineGraphic;
}
