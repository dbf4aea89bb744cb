/*
 * Answers the class questions of events: which car fits a slot, whether a class of a scene has
 * been won, and how a launch argument splits. SlotComplete puts each completion class of a slot to
 * GetClassComplete, which looks in the preferences first and then in the profile.
 */
#include "game/events/event_classes.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "game/profile/my_game_data.h"

namespace event_classes {

bool IsKnownClass(std::string_view value) {
    return std::find(kClasses.begin(), kClasses.end(), value) != kClasses.end();
}

// Slots overlap because two tests look at the engine and two at the induction: "8Cyl" with "Turbo"
// opens slots 1 and 2.
bool SlotEligible(int slot, std::string_view engineClass, std::string_view induction) {
    switch (slot) {
        case 0: return engineClass == "4Cyl" || engineClass == "6Cyl";
        case 1: return engineClass == "8Cyl";
        case 2: return induction == "Blown" || induction == "Turbo";
        case 3: return induction == "NA";
        default: return false;
    }
}

bool GetClassComplete(std::string_view levelClass, std::string_view scene) {
    const std::string key = std::string(scene) + "||" + std::string(levelClass);
    if (engine::Prefs::Current().GetInt("Level Completed: " + key, 0) == 1) return true;
    const MyGameData* profile = MyGameData::control.Get();
    return profile && profile->GetInventoryCount("EventCompleted", key) == 1;
}

bool SlotComplete(int slot, std::string_view scene) {
    if (slot < 0 || slot >= static_cast<int>(kSlots.size())) return false;
    for (std::string_view c : kSlots[static_cast<std::size_t>(slot)].completes)
        if (!c.empty() && GetClassComplete(c, scene)) return true;
    return false;
}

Launch ParseLaunch(std::string_view argument) {
    // "||" is tried first: "Dock||8Cyl" gives Dock and 8Cyl, while "Dock&&2" drops its suffix and
    // gives Dock and None.
    if (auto at = argument.find("||"); at != std::string_view::npos)
        return {std::string(argument.substr(0, at)), std::string(argument.substr(at + 2))};
    if (auto at = argument.find("&&"); at != std::string_view::npos) return {std::string(argument.substr(0, at)), "None"};
    return {std::string(argument), "None"};
}

}  // namespace event_classes
