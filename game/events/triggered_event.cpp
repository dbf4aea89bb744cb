/*
 * Decides whether the car on the stand may enter the event and shows which cars can. Start locks
 * the launch button, then DoPrerequisites gathers the eligible catalogue cars, makes an icon for
 * each and unlocks the button if the stand car's name is among them. The two smaller components
 * serve the list: one switches its height, the other sets an icon's picture.
 */
#include "game/events/triggered_event.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"

ENGINE_REGISTER_COMPONENT(TriggeredEvent) {
    type.Field<&TriggeredEvent::CarEligibleIconTemplate>("CarEligibleIconTemplate")
        .Field<&TriggeredEvent::CarListPanel>("CarListPanel")
        .Field<&TriggeredEvent::btnLaunchEvent>("btnLaunchEvent")
        .Field<&TriggeredEvent::panelStartBlocker>("panelStartBlocker")
        .Field<&TriggeredEvent::playerHPText>("playerHPText")
        .Method<&TriggeredEvent::DoPrerequisites>("DoPrerequisites")
        .Method<&TriggeredEvent::StartEvent>("StartEvent")
        .Method<&TriggeredEvent::ClosePanel>("ClosePanel");
}
ENGINE_REGISTER_COMPONENT(CarsEligiblePanel) {
    type.Field<&CarsEligiblePanel::isBig>("isBig")
        .Field<&CarsEligiblePanel::rt>("rt")
        .Field<&CarsEligiblePanel::parentrt>("parentrt")
        .Method<&CarsEligiblePanel::ToggleSize>("ToggleSize");
}
ENGINE_REGISTER_COMPONENT(CarEligibleIcon) { type.Method<&CarEligibleIcon::SetupCarEligibleIcon>("SetupCarEligibleIcon"); }

namespace {

// The menu's stand car: the one built car, the first with an assembler.
engine::GameObject* StandCar() {
    // Returns null when the search finds no assembler, and DoPrerequisites then stops after the
    // icon list.
    CarCustomisation* assembler = engine::FindObjectOfType<CarCustomisation>();
    return assembler ? &assembler->gameObject() : nullptr;
}

}  // namespace

void TriggeredEvent::Start() {
    // Must come before DoPrerequisites, which only ever enables the button; without a match it
    // stays locked.
    if (engine::Button* launch = btnLaunchEvent.Get()) launch->interactable = false;
    DoPrerequisites();
}

void TriggeredEvent::DoPrerequisites() {
    engine::GameObject* collection = engine::GameObject::Find("CarCollection");
    std::vector<const CarDetails*> eligible;
    // The true includes inactive objects, so hidden car templates are listed too.
    if (collection)
        for (const CarDetails* car : collection->GetComponentsInChildren<CarDetails>(true))
            if (car->CarType == "Wrecker" || car->CarType == "Premium") eligible.push_back(car);
    engine::RectTransform* list = CarListPanel.Get();
    const engine::GameObject* icon = CarEligibleIconTemplate.Get();
    iconCount_ = 0;
    for (const CarDetails* car : eligible) {
        // A missing template or panel costs only the icons; the eligibility check below still
        // runs.
        if (!icon || !list) break;
        engine::GameObject* made = engine::Instantiate(icon, list);
        made->transform().SetLocalScale({1, 1, 1});
        // The copy is switched on explicitly, so the template itself can stay hidden in the scene.
        made->SetActive(true);
        if (auto* marker = made->GetComponent<CarEligibleIcon>()) marker->SetupCarEligibleIcon(car->CarImage);
        ++iconCount_;
    }
    // Works out at 25 units of height per icon, with no rounding up to full rows: 6 icons give 150
    // and 7 give 175.
    if (list) list->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, static_cast<float>(iconCount_ * 150 / 6));

    const engine::GameObject* car = StandCar();
    if (!car) return;
    // Needs no null check, because StandCar picks its object by this very component.
    auto* assembler = car->GetComponent<CarCustomisation>();
    // Written before the name check, so the power is shown for a car that is not eligible as well.
    if (engine::Text* hp = playerHPText.Get())
        hp->text = engine::FormatNumber(static_cast<double>(assembler->CalculateCarPower()), "#") + "HP";
    const CarDetails* details = car->GetComponent<CarDetails>();
    // Cars are matched by CarName, since the stand car and the catalogue entry are separate
    // objects. A stand car without CarDetails matches nothing, which leaves the button locked and
    // the blocker in place.
    for (const CarDetails* entry : eligible)
        if (details && entry->CarName == details->CarName) {
            if (engine::Button* launch = btnLaunchEvent.Get()) launch->interactable = true;
            if (engine::GameObject* blocker = panelStartBlocker.Get()) blocker->SetActive(false);
            return;
        }
}

void TriggeredEvent::StartEvent() {}

void TriggeredEvent::ClosePanel() { gameObject().SetActive(false); }

void CarsEligiblePanel::ToggleSize() {
    engine::RectTransform* own = rt.Get();
    // Returns before the flip, so isBig does not change when there is no panel to resize.
    if (!own) return;
    isBig = !isBig;
    const engine::RectTransform* parent = parentrt.Get();
    // Large means the parent's height less 10, so a parent of 810 gives 800; small is 250. Without
    // a parent both states are 250, though isBig still flips.
    const float height = isBig && parent ? parent->rect().height - 10 : 250;
    own->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
}

void CarEligibleIcon::SetupCarEligibleIcon(std::string sprite) {
    // Does nothing on an object without an Image. The name arrives by value, so it can be moved
    // into the image.
    if (engine::Image* image = GetComponent<engine::Image>()) image->sprite = std::move(sprite);
}
