/*
 * Shows one player's details and lets the user mute that player. The mute list itself,
 * IgnoredPlayers, belongs to the room controller found in Start, so a mute outlasts the panel
 * being closed; playermuted and the icon only mirror it for the player on show.
 */
#include "game/online/multiplayer/player_details_panel.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/text/number_format.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/online/multiplayer/net_room_controller.h"

void PlayerDetailsPanel::Start() { mpRoomController = engine::FindObjectOfType<NetRoomController>(); }

void PlayerDetailsPanel::ShowMuteIcon(bool shown) {
    if (engine::Image* icon = muteicon.Get()) icon->gameObject().SetActive(shown);
}

void PlayerDetailsPanel::ShowPlayerDetails(const std::string& nickname, const std::string& playfabid, float playerhp) {
    // Hidden first, so that the mark of the player shown before does not carry over.
    ShowMuteIcon(false);
    playerNickname = nickname;
    playerPlayfabID = playfabid;
    if (engine::Text* t = playernicknametext.Get()) t->text = nickname;
    if (engine::Text* t = playerplayfabidtext.Get()) t->text = playfabid;
    if (engine::Text* t = playerhptext.Get()) t->text = engine::FormatNumber(playerhp, "#");
    gameObject().SetActive(true);
    const NetRoomController* rc = mpRoomController.Get();
    // Looked up afresh on each opening. The match is by nickname, not by cloud ID, so players who
    // share a nickname share the mute.
    playermuted = rc && std::find(rc->IgnoredPlayers.begin(), rc->IgnoredPlayers.end(), nickname) != rc->IgnoredPlayers.end();
    if (playermuted) ShowMuteIcon(true);
}

// Works as a switch on playermuted, so ShowPlayerDetails must have set it for the current player.
void PlayerDetailsPanel::MutePlayer() {
    NetRoomController* rc = mpRoomController.Get();
    if (playermuted) {
        ShowMuteIcon(false);
        if (rc) {
            // Removes each equal entry, so a nickname listed twice is still fully unmuted.
            std::erase(rc->IgnoredPlayers, playerNickname);
            playermuted = false;
        }
    } else {
        ShowMuteIcon(true);
        if (rc) {
            rc->IgnoredPlayers.push_back(playerNickname);
            playermuted = true;
        }
    }
}

void PlayerDetailsPanel::ClosePlayerDetails() { gameObject().SetActive(false); }

ENGINE_REGISTER_COMPONENT(PlayerDetailsPanel) {
    using P = PlayerDetailsPanel;
    type.Field<&P::playernicknametext>("playernicknametext")
        .Field<&P::playerplayfabidtext>("playerplayfabidtext")
        .Field<&P::playerhptext>("playerhptext")
        .Field<&P::muteicon>("muteicon")
        .Method<&P::MutePlayer>("MutePlayer")
        .Method<&P::ClosePlayerDetails>("ClosePlayerDetails")
        .Method<&P::TogglePlayerMute>("TogglePlayerMute");
}
