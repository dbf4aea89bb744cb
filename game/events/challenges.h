#pragma once
// Challenges: one entry of the main menu's challenge list. The menu reads its
// name, description and star requirement and switches it between "enabled"
// and "disabled" by the stars the player holds.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class Challenges final : public engine::Behaviour {
public:
    int ChallengeID = 0;
    std::string ChallengeName;
    std::string ChallengeDetails;
    int ChallengeStarRequirement = 0;
    engine::Ref<engine::Image> Star1, Star2, Star3;
    engine::Ref<engine::Text> ChallangeNumber;

    void Start() override;

    // "enabled" or "disabled"; the entry dims while disabled.
    void ChangeState(std::string state);
    const std::string& state() const { return state_; }

private:
    std::string state_ = "enabled";
};
