#pragma once
// ToggleMultiplayerObject: hides its object in an arena played offline (the
// room's controls, the compass, the score boards).
// LeaderboardRecord: a marker that scenes may carry; it does nothing.

#include "engine/core/behaviour.h"

class ToggleMultiplayerObject final : public engine::Behaviour {
public:
    void Start() override;
};

class LeaderboardRecord final : public engine::Behaviour {};
