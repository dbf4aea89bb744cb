/*
 * On start, loads the scene named by the ReloadMultiplayer preference through the rooms network,
 * or does nothing when it is empty.
 */
#include "game/online/multiplayer/multiplayer_reload.h"

#include "engine/core/reflection.h"
#include "engine/prefs/prefs.h"
#include "services/rooms/network.h"

ENGINE_REGISTER_COMPONENT(MultiplayerReload) { (void)type; }

void MultiplayerReload::Start() {
    const std::string scene = engine::Prefs::Current().GetString("ReloadMultiplayer", "");
    if (!scene.empty()) services::rooms::Network::Current().LoadLevel(scene);
}
