/*
 * Builds a list of event series from a folder of templates and hands it to the profile at wake-up.
 * Load leaves out a template without an entry component and strips events whose scene does not
 * exist, logging each case. Awake stores the result only when there is a profile and its list is
 * still empty, so series already there are kept.
 */
#include "game/events/event_catalogue.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "game/profile/my_game_data.h"

ENGINE_REGISTER_COMPONENT(BurnoutEventEntry) { type.Field<&BurnoutEventEntry::Series>("Series"); }

ENGINE_REGISTER_COMPONENT(EventCatalogue) { type.Field<&EventCatalogue::folder>("folder"); }

std::vector<BurnoutEvent> EventCatalogue::Load(const std::string& folder) {
    std::vector<BurnoutEvent> catalogue;
    // A template that does not load is logged by the loader and skipped.
    for (const engine::GameObject* entry : engine::Resources::LoadAll(folder)) {
        const BurnoutEventEntry* record = entry->GetComponent<BurnoutEventEntry>();
        if (!record) {
            engine::Log::Error("Event catalogue: \"" + entry->name + "\" carries no BurnoutEventEntry; left out");
            continue;
        }
        // Works on a copy, so erasing events leaves the template's own record as loaded. A series
        // that loses all its events is still added.
        BurnoutEvent series = record->Series;
        std::erase_if(series.Events, [&](const BurnoutEventDetails& event) {
            if (engine::SceneManager::Exists(event.SceneName)) return false;
            engine::Log::Error("Event catalogue: \"" + series.EventName + "\" / \"" + event.SubName +
                               "\" names no scene \"" + event.SceneName + "\"; left out");
            return true;
        });
        catalogue.push_back(std::move(series));
    }
    return catalogue;
}

void EventCatalogue::Awake() {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile || !profile->EventsArray.empty()) return;
    profile->EventsArray = Load(folder);
}
