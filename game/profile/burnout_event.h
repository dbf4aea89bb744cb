#pragma once
// The authored event catalogue that the profile object carries: series of
// events, each event one scene. The menus and the event panels read it; the
// star total counts completions over it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Sprite;
template <class R> class RecordRegistrar;
}

struct BurnoutEventDetails {
    std::string SubName;             // event name within the series
    std::string SceneName;           // the event scene
    std::string QualifierSceneName;  // a scene whose class completion unlocks the same class here
    std::string LeaderboardID;
    std::string LeaderboardIDAndroid;
    std::int32_t ClassEnabled = 0;  // 1: run once per engine class
    std::int32_t RewardGold = 0;
    std::int32_t RewardSilver = 0;
    std::int32_t RewardBronze = 0;
    std::int32_t StarsToUnlock = 0;
    std::int32_t TotalStarsAvailable = 0;
};

struct BurnoutEvent {
    std::string EventName;
    std::string EventGroup;  // the tier, also the launch panel's class colour key
    std::shared_ptr<engine::Sprite> EventPoster;
    std::int32_t TotalStarsAvailable = 0;
    std::int32_t StarsToUnlockFinal = 0;
    std::vector<BurnoutEventDetails> Events;  // in display order
};

// Content descriptions (game/profile/burnout_event.cpp): the catalogue is
// authored as fields of the profile object. The poster is not authored yet.
void EngineDescribeRecord(engine::RecordRegistrar<BurnoutEventDetails>& record);
void EngineDescribeRecord(engine::RecordRegistrar<BurnoutEvent>& record);
