#pragma once
// MultiplayerReload: when its scene starts, the room loads the scene named in
// the preference "ReloadMultiplayer" for every player; an empty one loads nothing.

#include "engine/core/behaviour.h"

class MultiplayerReload final : public engine::Behaviour {
public:
    void Start() override;
};
