/*
 * Fills in a menu entry from its fields and the saved star count, then changes its look on
 * request. Start sets the number and star colours; ChangeState touches only the stored state, the
 * image's alpha and the number's colour.
 */
#include "game/events/challenges.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

ENGINE_REGISTER_COMPONENT(Challenges) {
    type.Field<&Challenges::ChallengeID>("ChallengeID")
        .Field<&Challenges::ChallengeName>("ChallengeName")
        .Field<&Challenges::ChallengeDetails>("ChallengeDetails")
        .Field<&Challenges::ChallengeStarRequirement>("ChallengeStarRequirement")
        .Field<&Challenges::Star1>("Star1")
        .Field<&Challenges::Star2>("Star2")
        .Field<&Challenges::Star3>("Star3")
        .Field<&Challenges::ChallangeNumber>("ChallangeNumber")
        .Method<&Challenges::ChangeState>("ChangeState");
}

void Challenges::Start() {
    if (engine::Text* number = ChallangeNumber.Get()) number->text = std::to_string(ChallengeID + 1);
    // The key contains ChallengeName, so a name with no saved value reads as 0 stars.
    const int stars = engine::Prefs::Current().GetInt("Stars: Challenge - " + ChallengeName + " Stars", 0);
    int n = 0;
    // With stars = 2, the first two images turn white and the third grey. A missing image doesn't
    // advance n.
    for (const engine::Ref<engine::Image>* star : {&Star1, &Star2, &Star3})
        if (engine::Image* image = star->Get()) image->color = ++n <= stars ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1);
}

void Challenges::ChangeState(std::string state) {
    state_ = std::move(state);
    // Only "disabled" dims the image, while only "enabled" whitens the number.
    if (engine::Image* image = GetComponent<engine::Image>())
        image->color.a = state_ == "disabled" ? 0.4f : 1.0f;
    if (engine::Text* number = ChallangeNumber.Get())
        number->color = state_ == "enabled" ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1);
}
