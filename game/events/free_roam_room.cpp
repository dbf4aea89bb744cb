/*
 * Finds a scene's room and compasses by walking its behaviours and testing each with dynamic_cast,
 * since neither interface derives from Behaviour. Leaving goes through the room while it is
 * joined; otherwise the scene is loaded directly, with the main menu as the fallback.
 */
#include "game/events/free_roam_room.h"

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"

namespace free_roam {

engine::Behaviour* FindRoom() {
    // The first match wins, so a second room behaviour in the scene would be ignored.
    for (engine::Behaviour* b : engine::FindObjectsOfType<engine::Behaviour>(true))
        if (dynamic_cast<FreeRoamRoom*>(b)) return b;
    return nullptr;
}

FreeRoamRoom* AsRoom(engine::Behaviour* behaviour) { return dynamic_cast<FreeRoamRoom*>(behaviour); }

// A null room counts as offline.
bool Online(const FreeRoamRoom* room) { return room && room->CheckOnline(); }

void Leave(FreeRoamRoom* room, const std::string& scene) {
    if (Online(room)) {
        room->Disconnect(scene);
        return;
    }
    // Loaded on a later frame: the button whose handler is leaving must
    // outlive its own press.
    if (!engine::SceneManager::Exists(scene)) {
        engine::Log::Error("No scene \"" + scene + "\" to leave to; loading the main menu");
        engine::SceneManager::LoadSceneAsync("MainMenuSimple");
        return;
    }
    engine::SceneManager::LoadSceneAsync(scene);
}

void FollowInCompass(engine::Transform* car) {
    for (engine::Behaviour* b : engine::FindObjectsOfType<engine::Behaviour>(true))
        if (auto* compass = dynamic_cast<FreeRoamCompass*>(b)) compass->FollowPlayer(car);
}

}  // namespace free_roam
