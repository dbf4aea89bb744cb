/*
 * Holds one player's data behind a row of the list and hands it to the room controller when the
 * row is pressed. UpdatePlayerName fills the row, and PressPlayer later passes on those stored
 * values.
 */
#include "game/online/multiplayer/player_list_button.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/online/multiplayer/net_room_controller.h"

void PlayerListButton::Start() {
    multiplayerController = engine::FindObjectOfType<NetRoomController>();
    // Rows are copies of one template, so the press is wired here rather than in content.
    if (engine::Button* b = GetComponent<engine::Button>()) b->onClick.AddListener([this] { PressPlayer(); });
}

// Stores copies, so the details panel shows the power known at the last call here, not a live
// figure. The fields are set even when the row has no text object.
void PlayerListButton::UpdatePlayerName(const std::string& name, const std::string& playfabid, float hp) {
    if (engine::Text* t = playerName.Get()) t->text = name;
    playernickname = name;
    playerplayfabid = playfabid;
    playerhp = hp;
}

void PlayerListButton::PressPlayer() {
    if (NetRoomController* rc = multiplayerController.Get()) rc->ShowPlayerDetails(playernickname, playerplayfabid, playerhp);
}

ENGINE_REGISTER_COMPONENT(PlayerListButton) {
    using P = PlayerListButton;
    type.Field<&P::playerName>("playerName")
        .Field<&P::backgroundColour>("backgroundColour")
        .Field<&P::playernickname>("playernickname")
        .Field<&P::playerplayfabid>("playerplayfabid")
        .Field<&P::playerhp>("playerhp")
        .Method<&P::PressPlayer>("PressPlayer");
}
