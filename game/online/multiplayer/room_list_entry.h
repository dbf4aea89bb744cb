#pragma once
// RoomListEntry: one row of the lobby's room list. Its button joins the room
// through the lobby of its scene.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class RoomListEntry final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> RoomNameText;
    engine::Ref<engine::Text> RoomPlayersText;
    engine::Ref<engine::Button> JoinRoomButton;
    std::string roomName;

    void Start() override;

    void Initialize(const std::string& name, int players, int maxPlayers, const std::string& track);
    void OnJoinRoomButtonClicked();
};
