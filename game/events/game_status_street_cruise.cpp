/*
 * Holds the car in good condition during a cruise and passes the player's menu requests on to
 * event_menu. Update overwrites the judge's tyre and temperature values each frame, while the
 * other methods keep no state of their own. Nothing here pays a reward or touches the profile.
 */
#include "game/events/game_status_street_cruise.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "game/car/judge/player_status.h"
#include "game/events/event_menu.h"

using event_menu::Show;

// Every frame rather than once: the judge wears and heats the car each frame,
// and a cruise must never end in a burst tyre or a blown engine.
void GameStatusStreetCruise::Update() {
    // Frames that run before the car's judge has been assigned are skipped.
    PlayerStatus* health = CarHealth.Get();
    if (!health) return;
    health->tireHealth_FL = health->tireHealth_FR = health->tireHealth_RL = health->tireHealth_RR = kHealthyTyre;
    health->engineTemperature = kCoolEngine;
}

void GameStatusStreetCruise::Pause() { event_menu::Pause(*this); }

// Only two panels are handed over, since this mode has no finish or intro panel.
void GameStatusStreetCruise::UnPause() { event_menu::Resume(*this, PausePanel, SettingsPanel); }

void GameStatusStreetCruise::ShowSettings() { event_menu::OpenSettings(*this, event_menu::SettingsPlace::OnTop); }

// The place must match the one given in ShowSettings, as opening and closing are two halves of one
// arrangement.
void GameStatusStreetCruise::HideSettings() { event_menu::CloseSettings(*this, event_menu::SettingsPlace::OnTop); }

void GameStatusStreetCruise::SetQuality(int level) { event_menu::SetQuality(level); }

void GameStatusStreetCruise::SetVolume(float value) { event_menu::SetVolume(value); }

void GameStatusStreetCruise::RestartLevel() { event_menu::RestartScene(); }

void GameStatusStreetCruise::QuitLevel() { event_menu::LeaveFor("MainMenuSimple"); }

ENGINE_REGISTER_COMPONENT(GameStatusStreetCruise) {
    using G = GameStatusStreetCruise;
    // Each string is separate from the member it names, so renaming a member leaves the registered
    // name unchanged.
    type.Field<&G::PausePanel>("PausePanel")
        .Field<&G::SettingsPanel>("SettingsPanel")
        .Field<&G::RaceUI>("RaceUI")
        .Field<&G::sldVolume>("sldVolume")
        .Field<&G::ddlQuality>("ddlQuality")
        .Field<&G::CarHealth>("CarHealth")
        .Method<&G::Pause>("Pause")
        .Method<&G::UnPause>("UnPause")
        .Method<&G::RestartLevel>("RestartLevel")
        .Method<&G::ShowSettings>("ShowSettings")
        .Method<&G::HideSettings>("HideSettings")
        .Method<&G::SetQuality>("SetQuality")
        .Method<&G::SetVolume>("SetVolume")
        .Method<&G::QuitLevel>("QuitLevel");
}
