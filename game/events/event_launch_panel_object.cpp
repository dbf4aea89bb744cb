/*
 * Fills the launch panel of one event from fields set beforehand, with SetupPanel as the entry
 * point. It writes the texts, poster and rewards, then runs three passes: ApplyEligibility opens
 * class slots for the displayed car, ApplyStars lights and counts the won classes, and
 * ApplyColours repaints the panel for the series. The passes share the slot order 0 to 3 of
 * event_classes, so buttons, blockers and stars must be listed in that order.
 */
#include "game/events/event_launch_panel_object.h"

#include <array>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/math/color_utility.h"
#include "engine/prefs/prefs.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/part_details.h"
#include "game/events/event_classes.h"
#include "game/profile/my_game_data.h"

namespace {

// Events whose name matches one of these entries exactly get a description; SetupPanel hides the
// description text for the others.
struct NamedSeries {
    const char* name;
    const char* details;
};
constexpr std::array<NamedSeries, 3> kNamedSeries = {{
    {"Corvane Tribute",
     "Celebrate Burnout Legend Corvane with this retro Heatfest event in the masters own burnout machine."},
    {"The VH Van", "Celebrate the release of the Vellhound new album 'Tin Harbour' by taking the VH van for a spin."},
    {"Practice Grounds", "No time limit, No risks, just burnouts. Collect flaming tyres for bonus cash!"},
}};

}  // namespace

ENGINE_REGISTER_COMPONENT(EventLaunchPanelObject) {
    using P = EventLaunchPanelObject;
    type.Field<&P::EventName>("EventName")
        .Field<&P::EventSubText>("EventSubText")
        .Field<&P::EventClass>("EventClass")
        .Field<&P::EventQualifierScene>("EventQualifierScene")
        .Field<&P::UseClasses>("UseClasses")
        .Field<&P::EventPosterSrc>("EventPosterSrc")
        .Field<&P::EventTotalStars>("EventTotalStars")
        .Field<&P::RewardGoldValue>("RewardGoldValue")
        .Field<&P::RewardSilverValue>("RewardSilverValue")
        .Field<&P::RewardBronzeValue>("RewardBronzeValue")
        .Field<&P::SceneToLaunch>("SceneToLaunch")
        .Field<&P::LeaderboardID>("LeaderboardID")
        .Field<&P::LeaderboardIDAndroid>("LeaderboardIDAndroid")
        .Field<&P::CurrentCarDetails>("CurrentCarDetails")
        .Field<&P::CurrentCarCustomisation>("CurrentCarCustomisation")
        .Field<&P::EventPoster>("EventPoster")
        .Field<&P::EventStarsText>("EventStarsText")
        .Field<&P::ClassBlocker01>("ClassBlocker01")
        .Field<&P::ClassBlocker02>("ClassBlocker02")
        .Field<&P::ClassBlocker03>("ClassBlocker03")
        .Field<&P::ClassBlocker04>("ClassBlocker04")
        .Field<&P::EventNameText>("EventNameText")
        .Field<&P::EventSubNameText>("EventSubNameText")
        .Field<&P::EventDetails>("EventDetails")
        .Field<&P::RewardGoldText>("RewardGoldText")
        .Field<&P::RewardSilverText>("RewardSilverText")
        .Field<&P::RewardBronzeText>("RewardBronzeText")
        .Field<&P::PreviousBestText>("PreviousBestText")
        .Field<&P::Class01>("Class01")
        .Field<&P::Class02>("Class02")
        .Field<&P::Class03>("Class03")
        .Field<&P::Class04>("Class04")
        .Field<&P::ClassNO>("ClassNO")
        .Field<&P::Class01Star>("Class01Star")
        .Field<&P::Class02Star>("Class02Star")
        .Field<&P::Class03Star>("Class03Star")
        .Field<&P::Class04Star>("Class04Star")
        .Field<&P::btnLeaderboard>("btnLeaderboard")
        .Method<&P::SetupPanel>("SetupPanel")
        .Method<&P::ShowLeaderboard>("ShowLeaderboard");
}

std::string EventLaunchPanelObject::RewardText(int reward, float receiveMultiplier) {
    // The cast drops the fraction: 1001 at 1.5 is 1501.5 and shows as "$1501". Rewards above
    // 16777216 may already be rounded when they become a float.
    const float scaled = static_cast<float>(reward) * receiveMultiplier;
    return "$" + std::to_string(static_cast<int>(scaled));
}

// Groups are matched exactly, so the spelling "Amatuer Series" has to agree with the event data.
// ApplyColours recognises these same three values, so a colour changed or added here must be
// changed there too.
std::string EventLaunchPanelObject::SeriesColour(const std::string& group) {
    if (group == "Tarmacus") return "F26833";
    if (group == "Amatuer Series") return "3374F2";
    if (group == "Showcase") return "4FE56B";
    return {};
}

bool EventLaunchPanelObject::GetClassComplete(const std::string& levelClass) const {
    return event_classes::GetClassComplete(levelClass, SceneToLaunch);
}

// Same test as GetClassComplete, but against the scene that has to be won before this event opens.
bool EventLaunchPanelObject::GetClassCompleteInQualifier(const std::string& levelClass) const {
    return event_classes::GetClassComplete(levelClass, EventQualifierScene);
}

void EventLaunchPanelObject::SetupPanel() {
    bool named = false;
    for (const NamedSeries& series : kNamedSeries) {
        if (EventName != series.name) continue;
        named = true;
        if (engine::Text* details = EventDetails.Get()) {
            details->gameObject().SetActive(true);
            details->text = series.details;
        }
        if (EventName == "Practice Grounds") {
            // The preference is written as soon as the panel is set up for this event, before
            // anything is launched.
            engine::Prefs::Current().SetString("StreetCruiseTriggeredScene", "MainMenu");
            if (engine::Text* best = PreviousBestText.Get()) best->gameObject().SetActive(false);
        }
    }
    if (!named)
        if (engine::Text* details = EventDetails.Get()) details->gameObject().SetActive(false);

    // UseClasses switches between two sets of buttons: the four class slots when it is not 0, the
    // single ClassNO button when it is 0.
    for (const Ref<engine::Button>* slot : {&Class01, &Class02, &Class03, &Class04})
        if (engine::Button* b = slot->Get()) b->gameObject().SetActive(UseClasses != 0);
    if (engine::Button* none = ClassNO.Get()) none->gameObject().SetActive(UseClasses == 0);

    if (engine::Text* t = EventNameText.Get()) t->text = EventName;
    if (engine::Text* t = EventSubNameText.Get()) t->text = EventSubText;
    if (engine::Image* poster = EventPoster.Get()) poster->sprite = EventPosterSrc;
    const MyGameData* profile = MyGameData::control.Get();
    // With no profile the rewards show unscaled, at a factor of 1.
    const float receive = profile ? profile->receive_mult : 1.0f;
    if (engine::Text* t = RewardGoldText.Get()) t->text = RewardText(RewardGoldValue, receive);
    if (engine::Text* t = RewardSilverText.Get()) t->text = RewardText(RewardSilverValue, receive);
    if (engine::Text* t = RewardBronzeText.Get()) t->text = RewardText(RewardBronzeValue, receive);
    // Both ids must be set for the button to show; one alone is not enough.
    if (engine::Button* b = btnLeaderboard.Get())
        b->gameObject().SetActive(!LeaderboardID.empty() && !LeaderboardIDAndroid.empty());

    ApplyEligibility();
    ApplyStars();
    if (engine::Text* best = PreviousBestText.Get())
        best->text = "Previous Best: " +
                     std::to_string(engine::Prefs::Current().GetInt("High Score: " + SceneToLaunch + " High Score", 0));
    ApplyColours();
}

void EventLaunchPanelObject::ApplyEligibility() {
    const CarDetails* details = CurrentCarDetails.Get();
    const CarCustomisation* assembler = CurrentCarCustomisation.Get();
    // With no car details, assembler or engine holder the slots keep the state they already had,
    // since the reset happens only once an engine part is found.
    if (!details || !assembler) return;
    engine::Transform* holder = assembler->EngineHolder.Get();
    if (!holder) return;
    // Blockers and buttons are listed in slot order, so one index picks the blocker, the button
    // and the eligibility rule together.
    const std::array<Ref<engine::GameObject>*, 4> blockers = {&ClassBlocker01, &ClassBlocker02, &ClassBlocker03,
                                                              &ClassBlocker04};
    const std::array<Ref<engine::Button>*, 4> buttons = {&Class01, &Class02, &Class03, &Class04};
    // Every engine part resets the slots, so the last one found decides.
    for (const PartDetails* part : holder->gameObject().GetComponentsInChildren<PartDetails>(true)) {
        if (part->PartType != "Engine") continue;
        for (int slot = 0; slot < 4; ++slot) {
            if (engine::GameObject* b = blockers[slot]->Get()) b->SetActive(true);
            if (engine::Button* b = buttons[slot]->Get()) b->interactable = false;
        }
        // All slots were closed just before, so this pass only has to open those that pass. An
        // "8Cyl" engine with "Blown" induction opens slots 1 and 2 and leaves 0 and 3 blocked.
        for (int slot = 0; slot < 4; ++slot) {
            if (!event_classes::SlotEligible(slot, part->EngineClass, details->EngineInductionType)) continue;
            // The qualifier is checked per slot, not per event: a "Turbo" win in the qualifier
            // scene opens slot 2, because that slot counts both "Blown" and "Turbo". An event
            // without a qualifier scene skips the check.
            if (!EventQualifierScene.empty() && !event_classes::SlotComplete(slot, EventQualifierScene)) continue;
            if (engine::GameObject* b = blockers[slot]->Get()) b->SetActive(false);
            if (engine::Button* b = buttons[slot]->Get()) b->interactable = true;
        }
    }
}

void EventLaunchPanelObject::ApplyStars() {
    const std::array<Ref<engine::Image>*, 4> stars = {&Class01Star, &Class02Star, &Class03Star, &Class04Star};
    // Counts slots, not classes: winning both "6Cyl" and "4Cyl" lights slot 0 once, so the count
    // never passes 4. A slot with no star image still counts.
    int lit = 0;
    for (int slot = 0; slot < 4; ++slot) {
        engine::Image* star = stars[slot]->Get();
        // Each star goes black first, so a panel set up again for another event does not keep the
        // stars of the last one.
        if (star) star->color = engine::Color(0, 0, 0, 1);
        if (!event_classes::SlotComplete(slot, SceneToLaunch)) continue;
        if (star) star->color = engine::Color(1, 1, 1, 1);
        ++lit;
    }
    if (engine::Text* t = EventStarsText.Get()) {
        // Two won slots with a total of 4 read "Event Stars: 2/4". The total comes from the
        // event's data, not from the number of slots.
        if (EventTotalStars > 0) t->text = "Event Stars: " + std::to_string(lit) + "/" + std::to_string(EventTotalStars);
        // Runs after the count is written, so an event without classes ends with an empty text
        // even when it has a star total.
        if (UseClasses == 0) t->text.clear();
    }
}

void EventLaunchPanelObject::ApplyColours() {
    const std::string colour = SeriesColour(EventClass);
    engine::Color target;
    // A group without a colour of its own leaves the panel as it is.
    if (colour.empty() || !engine::ColorUtility::TryParseHex(colour, target)) return;
    for (engine::Image* image : gameObject().GetComponentsInChildren<engine::Image>(true)) {
        const std::string own = engine::ColorUtility::ToHtmlStringRGB(image->color);
        // Looks for all three series colours, not just one, so a panel already painted for one
        // series can be repainted for the next: F26833 becomes 3374F2. Images of other colours,
        // such as the black and white stars, are left alone.
        if (own == "F26833" || own == "3374F2" || own == "4FE56B") {
            // Each image keeps its own alpha, so translucent parts stay translucent after the
            // repaint.
            target.a = image->color.a;
            image->color = target;
        }
    }
}

void EventLaunchPanelObject::ShowLeaderboard() {
    // The Android id, when set, overwrites the field itself, so later reads of LeaderboardID see
    // it as well.
    if (!LeaderboardIDAndroid.empty()) LeaderboardID = LeaderboardIDAndroid;
    // There are no game services to show a leaderboard view; the outcome is only logged.
    engine::Log::Info("Failed to start Leaderboards native view: no game services for leaderboard \"" +
                      LeaderboardID + "\"");
}
