/*
 * Wires a car's list button to the yard controller: Start adds a click listener, and OnPress looks
 * the controller up and passes it Index. The listener holds a Ref and tests it on each click
 * instead of keeping a raw pointer.
 */
#include "game/menus/car_selection_button.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/menus/scene_controller_wrecking_yard.h"

ENGINE_REGISTER_COMPONENT(CarSelectionButton) {
    using B = CarSelectionButton;
    type.Field<&B::mainImage>("mainImage")
        .Field<&B::cashImage>("cashImage")
        .Field<&B::priceText>("priceText")
        .Field<&B::Index>("Index")
        .Field<&B::isNew>("isNew")
        .Field<&B::newFlag>("newFlag")
        .Method<&B::OnPress>("OnPress");
}

void CarSelectionButton::Start() {
    if (auto* button = gameObject().GetComponent<engine::Button>())
        button->onClick.AddListener([self = engine::Ref<CarSelectionButton>(this)] {
            if (CarSelectionButton* b = self.Get()) b->OnPress();
        });
}

void CarSelectionButton::Update() {
    // The state is compared each frame, so isNew may change at any time and SetActive runs only on
    // a difference.
    if (engine::GameObject* flag = newFlag.Get())
        if (flag->activeSelf() != isNew) flag->SetActive(isNew);
}

void CarSelectionButton::OnPress() {
    if (auto* yard = engine::FindObjectOfType<SceneControllerWreckingYard>()) yard->SelectCar(Index);
}
