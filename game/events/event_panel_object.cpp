/*
 * Fills a series panel from its own fields and decides whether the final can be entered.
 * SetupPanel does the work: SelectedEvent and the star totals must be set before it runs, and the
 * one number CountStars returns feeds both the progress texts and the lock. A widget whose Ref is
 * empty is skipped and the rest still update.
 */
#include "game/events/event_panel_object.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/events/event_classes.h"

ENGINE_REGISTER_COMPONENT(EventPanelObject) {
    type.Field<&EventPanelObject::EventName>("EventName")
        .Field<&EventPanelObject::EventStars>("EventStars")
        .Field<&EventPanelObject::EventPosterSrc>("EventPosterSrc")
        .Field<&EventPanelObject::StarsToUnlockFinal>("StarsToUnlockFinal")
        .Field<&EventPanelObject::EventPoster>("EventPoster")
        .Field<&EventPanelObject::EventStarsText>("EventStarsText")
        .Field<&EventPanelObject::FinalsStarsText>("FinalsStarsText")
        .Field<&EventPanelObject::FinalsBlocker>("FinalsBlocker")
        .Field<&EventPanelObject::FinalsButton>("FinalsButton")
        .Field<&EventPanelObject::EventNameText>("EventNameText")
        .Method<&EventPanelObject::SetupPanel>("SetupPanel");
}

bool EventPanelObject::GetClassComplete(const std::string& levelClass, const std::string& scene) {
    return event_classes::GetClassComplete(levelClass, scene);
}

int EventPanelObject::CountStars(const BurnoutEvent& series) {
    int stars = 0;
    for (const BurnoutEventDetails& event : series.Events) {
        // Events not marked as class events add nothing. With three events of which two are
        // enabled, the highest result is 2 * 4 = 8.
        if (event.ClassEnabled != 1) continue;
        for (int slot = 0; slot < 4; ++slot)
            if (event_classes::SlotComplete(slot, event.SceneName)) ++stars;
    }
    return stars;
}

void EventPanelObject::SetupPanel() {
    if (engine::Text* name = EventNameText.Get()) name->text = EventName;
    if (engine::Image* poster = EventPoster.Get()) poster->sprite = EventPosterSrc;
    const int stars = CountStars(SelectedEvent);
    // Locked first, so a repeated setup does not keep the button open from an earlier series.
    if (engine::Button* finals = FinalsButton.Get()) finals->interactable = false;
    // With no stars on offer both texts stay as they were. With 5 stars lit, 12 on offer and 8
    // needed they read "Event Stars: 5/12" and "5/8".
    if (EventStars > 0) {
        if (engine::Text* t = EventStarsText.Get())
            t->text = "Event Stars: " + std::to_string(stars) + "/" + std::to_string(EventStars);
        if (engine::Text* t = FinalsStarsText.Get())
            t->text = std::to_string(stars) + "/" + std::to_string(StarsToUnlockFinal);
    }
    // Reaching the threshold exactly is enough, and a threshold of 0 opens the final with no star
    // lit.
    if (stars >= StarsToUnlockFinal) {
        if (engine::GameObject* blocker = FinalsBlocker.Get()) blocker->SetActive(false);
        if (engine::Button* finals = FinalsButton.Get()) finals->interactable = true;
    }
}
