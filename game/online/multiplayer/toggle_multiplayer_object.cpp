#include "game/online/multiplayer/toggle_multiplayer_object.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "game/online/multiplayer/net_room_controller.h"

void ToggleMultiplayerObject::Start() {
    // Asked of the room rather than of the controller's IsOnline, which is set
    // only once the controller has started: the answer must not hang on start order.
    const NetRoomController* rc = engine::FindObjectOfType<NetRoomController>(true);
    if (rc && !rc->IsOnline && !rc->CheckOnline()) gameObject().SetActive(false);
}

ENGINE_REGISTER_COMPONENT(ToggleMultiplayerObject) {}
ENGINE_REGISTER_COMPONENT(LeaderboardRecord) {}
