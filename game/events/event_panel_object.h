#pragma once
// EventPanelObject: the series panel of the main menu. The menu fills the
// series fields and calls SetupPanel, which counts the stars over the series'
// class events and unlocks the final once enough are lit.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/profile/burnout_event.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class EventPanelObject final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    std::string EventName;
    int EventStars = 0;  // the series' stars on offer
    std::string EventPosterSrc;
    int StarsToUnlockFinal = 0;
    BurnoutEvent SelectedEvent;
    Ref<engine::Image> EventPoster;
    Ref<engine::Text> EventStarsText;
    Ref<engine::Text> FinalsStarsText;
    Ref<engine::GameObject> FinalsBlocker;
    Ref<engine::Button> FinalsButton;
    Ref<engine::Text> EventNameText;

    void SetupPanel();
    static bool GetClassComplete(const std::string& levelClass, const std::string& scene);

    // Stars lit over the series: one per class slot completed, class events only.
    static int CountStars(const BurnoutEvent& series);
};
