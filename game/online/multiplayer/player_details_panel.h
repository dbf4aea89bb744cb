#pragma once
// PlayerDetailsPanel: a player's name, cloud ID and car power, with the
// switch that mutes or unmutes that player's chat lines on this device.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class NetRoomController;

class PlayerDetailsPanel final : public engine::Behaviour {
public:
    std::string playerNickname;
    std::string playerPlayfabID;
    engine::Ref<engine::Text> playernicknametext;
    engine::Ref<engine::Text> playerplayfabidtext;
    engine::Ref<engine::Text> playerhptext;
    engine::Ref<engine::Image> muteicon;
    bool playermuted = false;
    engine::Ref<NetRoomController> mpRoomController;

    void Start() override;

    void ShowPlayerDetails(const std::string& nickname, const std::string& playfabid, float playerhp);
    void ClosePlayerDetails();
    void MutePlayer();
    void TogglePlayerMute() {}

private:
    void ShowMuteIcon(bool shown);
};
