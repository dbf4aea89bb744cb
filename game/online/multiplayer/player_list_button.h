#pragma once
// PlayerListButton: one row of the room's player list. Pressing it opens the
// details panel for that player through the room controller.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"

namespace engine {
class Text;
}
class NetRoomController;

class PlayerListButton final : public engine::Behaviour {
public:
    engine::Ref<engine::Text> playerName;
    engine::Color backgroundColour = engine::Color::white;
    engine::Color enabledColor{1, 1, 1, 1};
    engine::Color disabledColor{0.5f, 0.5f, 0.5f, 1};
    engine::Ref<NetRoomController> multiplayerController;
    std::string playernickname;
    std::string playerplayfabid;
    float playerhp = 0;

    void Start() override;

    void UpdatePlayerName(const std::string& name, const std::string& playfabid, float hp);
    void PressPlayer();
};
