#pragma once
// The event catalogue as content: one template per series under
// content/resources/<folder>/, each carrying a BurnoutEventEntry. EventCatalogue,
// on the main menu's controller object, fills the profile's EventsArray from
// them when it has none, so a damaged or incomplete series costs that series
// (or that event) with a logged reason, never the menu.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "game/profile/burnout_event.h"

class BurnoutEventEntry final : public engine::Behaviour {
public:
    BurnoutEvent Series;
};

class EventCatalogue final : public engine::Behaviour {
public:
    std::string folder = "Events";  // under content/resources

    void Awake() override;

    // The series of the folder's templates, sorted by file name; events that
    // name no existing scene are left out.
    static std::vector<BurnoutEvent> Load(const std::string& folder);
};
