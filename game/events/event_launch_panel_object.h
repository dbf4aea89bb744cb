#pragma once
// EventLaunchPanelObject: the launch panel of one event. The main menu fills
// the event fields and binds the class buttons, then calls SetupPanel, which
// shows the rewards, the previous best, the stars lit per class and opens the
// class slots the displayed car is eligible for.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class CarDetails;
class CarCustomisation;

class EventLaunchPanelObject final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;

    std::string EventName;
    std::string EventSubText;
    std::string EventClass;  // the series' group; its colour recolours the panel
    std::string EventQualifierScene;
    int UseClasses = 0;
    std::string EventPosterSrc;
    int EventTotalStars = 0;
    int RewardGoldValue = 0, RewardSilverValue = 0, RewardBronzeValue = 0;
    std::string SceneToLaunch;
    std::string LeaderboardID;
    std::string LeaderboardIDAndroid;
    Ref<CarDetails> CurrentCarDetails;
    Ref<CarCustomisation> CurrentCarCustomisation;

    Ref<engine::Image> EventPoster;
    Ref<engine::Text> EventStarsText;
    Ref<engine::GameObject> ClassBlocker01, ClassBlocker02, ClassBlocker03, ClassBlocker04;
    Ref<engine::Text> EventNameText, EventSubNameText, EventDetails;
    Ref<engine::Text> RewardGoldText, RewardSilverText, RewardBronzeText;
    Ref<engine::Text> PreviousBestText;
    Ref<engine::Button> Class01, Class02, Class03, Class04, ClassNO;
    Ref<engine::Image> Class01Star, Class02Star, Class03Star, Class04Star;
    Ref<engine::Button> btnLeaderboard;

    void SetupPanel();
    bool GetClassComplete(const std::string& levelClass) const;
    bool GetClassCompleteInQualifier(const std::string& levelClass) const;
    void ShowLeaderboard();

    // "$" + the reward times the receive multiplier, in single precision, truncated.
    static std::string RewardText(int reward, float receiveMultiplier);
    // The colour of a series group as "RRGGBB"; empty for any other group.
    static std::string SeriesColour(const std::string& group);

private:
    void ApplyEligibility();
    void ApplyStars();
    void ApplyColours();
};
