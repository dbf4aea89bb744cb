/*
 * Keeps event buttons in step with the player and the displayed car by testing again on every
 * update. One gate compares the profile's level with a required one; the other reads engine class
 * and induction from the car assembler and compares both with the button's class. The completion
 * tick is set only at Awake.
 */
#include "game/events/event_gates.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/part_details.h"
#include "game/events/event_classes.h"
#include "game/profile/my_game_data.h"

ENGINE_REGISTER_COMPONENT(EventCheckPlayerLevel) {
    type.Field<&EventCheckPlayerLevel::Self>("Self")
        .Field<&EventCheckPlayerLevel::LockPanel>("LockPanel")
        .Field<&EventCheckPlayerLevel::LevelRequirementText>("LevelRequirementText")
        .Field<&EventCheckPlayerLevel::unlocklevel>("unlocklevel");
}

ENGINE_REGISTER_COMPONENT(CheckClass) {
    type.Field<&CheckClass::DetectedClass>("DetectedClass").Field<&CheckClass::SceneNameToLoad>("SceneNameToLoad");
}

void EventCheckPlayerLevel::Awake() { Check(); }
void EventCheckPlayerLevel::Update() { Check(); }

void EventCheckPlayerLevel::Check() {
    const MyGameData* profile = MyGameData::control.Get();
    // Without a profile the button stays locked. The required level itself opens it: with
    // unlocklevel 5, level 4 is locked and level 5 is not.
    const bool locked = !profile || profile->GetPlayerLevel() < unlocklevel;
    if (engine::Button* b = Self.Get()) b->interactable = !locked;
    if (engine::GameObject* lock = LockPanel.Get()) lock->SetActive(locked);
    if (locked)
        if (engine::Text* t = LevelRequirementText.Get()) t->text = "Lv" + std::to_string(unlocklevel);
}

void CheckClass::Awake() {
    button_ = GetComponent<engine::Button>();
    // The button's own image and label are the first under it; "Status" holds the tick.
    for (engine::Image* image : gameObject().GetComponentsInChildren<engine::Image>(true))
        if (&image->gameObject() != &gameObject()) {
            image_ = image;
            break;
        }
    text_ = gameObject().GetComponentInChildren<engine::Text>(true);
    engine::Transform* status = transform().Find("Status");
    engine::Image* tick = status ? status->gameObject().GetComponent<engine::Image>() : nullptr;
    if (tick) tick->gameObject().SetActive(event_classes::GetClassComplete(DetectedClass, SceneNameToLoad));
}

void CheckClass::Update() {
    // The search for the assembler is made once, not on each update, so the assembler must exist
    // by the first Update.
    if (!searched_) {
        searched_ = true;
        assembler_ = engine::FindObjectOfType<CarCustomisation>();
    }
    // Both start empty on each update, so with no car nothing fits. Should the holder carry
    // several engines, the last one found counts.
    std::string engineClass, induction;
    if (const CarCustomisation* assembler = assembler_.Get()) {
        if (const CarDetails* details = assembler->GetComponent<CarDetails>()) induction = details->EngineInductionType;
        if (engine::Transform* holder = assembler->EngineHolder.Get())
            for (const PartDetails* part : holder->gameObject().GetComponentsInChildren<PartDetails>(true))
                if (part->PartType == "Engine") engineClass = part->EngineClass;
    }
    // The empty test matters: a button with no class would otherwise equal the empty engineClass
    // of a missing car and become usable.
    const bool fits = !DetectedClass.empty() && (DetectedClass == engineClass || DetectedClass == induction);
    if (engine::Button* b = button_.Get()) b->interactable = fits;
    const float alpha = fits ? 1.0f : 0.2f;
    if (engine::Image* image = image_.Get()) image->color.a = alpha;
    if (engine::Text* text = text_.Get()) text->color.a = alpha;
}
