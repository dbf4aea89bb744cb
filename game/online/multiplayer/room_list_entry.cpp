#include "game/online/multiplayer/room_list_entry.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/online/multiplayer/multiplayer_setup.h"

ENGINE_REGISTER_COMPONENT(RoomListEntry) {
    using R = RoomListEntry;
    type.Field<&R::RoomNameText>("RoomNameText")
        .Field<&R::RoomPlayersText>("RoomPlayersText")
        .Field<&R::JoinRoomButton>("JoinRoomButton")
        .Field<&R::roomName>("roomName")
        .Method<&R::OnJoinRoomButtonClicked>("OnJoinRoomButtonClicked");
}

void RoomListEntry::Start() {
    // Rows are copies of one template, so the button is wired here rather than in content.
    if (engine::Button* b = JoinRoomButton.Get()) b->onClick.AddListener([this] { OnJoinRoomButtonClicked(); });
}

void RoomListEntry::Initialize(const std::string& name, int players, int maxPlayers, const std::string& track) {
    roomName = name;
    // A four-character name is a hosted room's code, which its players need to see.
    if (engine::Text* t = RoomNameText.Get()) t->text = name.size() == 4 ? track + " (" + name + ")" : track;
    if (engine::Text* t = RoomPlayersText.Get()) t->text = std::to_string(players) + " / " + std::to_string(maxPlayers);
}

void RoomListEntry::OnJoinRoomButtonClicked() {
    if (MultiplayerSetup* lobby = engine::FindObjectOfType<MultiplayerSetup>()) lobby->JoinListedRoom(roomName);
}
