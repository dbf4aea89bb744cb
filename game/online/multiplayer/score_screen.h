#pragma once
// ScoreScreen: the board beside a score zone, listing each player's best in
// that zone as the room controller gives it.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class TextMesh;
}
class NetRoomController;

class ScoreScreen final : public engine::Behaviour {
public:
    std::string linkedZone;  // the score zone's object name
    engine::Ref<NetRoomController> rc;
    engine::Ref<engine::TextMesh> textHolder;

    void Start() override;

    void RefreshScores();
};
