/*
 * Prepares a challenge run in one pass, then relays its end. Start hands SetUp to the event menu's
 * runner; SetUp spawns the selected car, wires it to the display, camera and input, activates one
 * course and fills the challenge controller, throwing when a required piece is missing. The
 * controller is started last because it depends on that data. Update then copies the active
 * course's end flag to the controller each frame.
 */
#include "game/events/scene_controller_challenge.h"

#include <exception>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/text/number_format.h"
#include "engine/ui/text.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"
#include "game/events/car_spawn_procedure.h"
#include "game/events/event_menu.h"
#include "game/events/challenge_manager.h"
#include "game/events/challenge_rules.h"
#include "game/events/challenge_status.h"
#include "game/profile/my_game_data.h"

void SceneControllerChallenge::Start() {
    event_menu::RunSetUp("Challenge", event_menu::SetUpFailure::Shown, [this] { SetUp(); });
}

void SceneControllerChallenge::SetUp() {
    engine::Prefs& prefs = engine::Prefs::Current();
    event_menu::ApplyStoredSettings();

    // The controller is required, since everything below writes into it; the text fields, display
    // and input are optional and skipped when unset.
    ChallengeStatus* status = RaceController.Get();
    if (!status) throw std::runtime_error("the challenge scene has no challenge controller");
    status->LevelName = LevelName;
    status->BaseScore = BaseScore;
    if (engine::Text* name = status->txtTrackName.Get()) name->text = LevelName;
    if (engine::Text* note = status->txtTrackNote.Get())
        note->text = engine::FormatNumber(engine::Random::Current().Range(9, 11), "#") + ":00pm";

    CarList = car_spawn::CollectHiddenTemplates(CarCollection.Get());
    MyGameData* profile = MyGameData::control.Get();
    // A missing profile and a profile without the selected car both end as an empty selection, so
    // they share the error below.
    const std::optional<car_spawn::CarToSpawn> selected = profile ? car_spawn::SelectedOwnedCar(*profile) : std::nullopt;
    if (!selected) throw std::runtime_error("no owned car carries the selected car ID");
    // Needs CarList, which is collected just above from the scene's hidden templates.
    car_ = car_spawn::Spawn(CarList, *selected, {.source = car_spawn::TemplateSource::Resources, .cubeMap = SceneCubeMap},
                            profile);
    if (!car_) throw std::runtime_error("the challenge scene has no \"" + selected->CarName + "\" car template");
    car_spawn::AimCamera(CameraController.Get(), *car_);
    auto* controller = car_->GetComponent<VehicleController>();
    auto* judge = car_->GetComponent<PlayerStatus>();
    CarCustom = car_->GetComponent<CarCustomisation>();
    // These checks come before the car is handed to anything that keeps a reference to it, so a
    // half-built car never reaches the controller or the display.
    if (!controller || !judge) throw std::runtime_error("the car \"" + car_->name + "\" has no driving model or judge");
    if (!CarCustom || CarCustom->CustomisationReady != 1)
        throw std::runtime_error("the car \"" + car_->name + "\" was not assembled");
    status->CarController = controller;
    status->PlayerScore = judge;
    car_spawn::WireDisplay(CarUI.Get(), *controller, *judge, car_spawn::kChallengeSkippedRows);
    controller->CarEnabled = true;
    if (InputGatherer* controls = InputMobile.Get()) controls->m_VehicleController = controller;

    if (ChallengeArray.empty()) throw std::runtime_error("the challenge scene has no courses");
    currentChallengeID = prefs.GetInt("ChallengeID", 0);
    // A stale or damaged choice must still give a course to drive, not an empty scene.
    if (currentChallengeID < 0 || currentChallengeID >= static_cast<int>(ChallengeArray.size()) ||
        !ChallengeArray[static_cast<std::size_t>(currentChallengeID)]) {
        engine::Log::Warning("Challenge " + std::to_string(currentChallengeID) + " is not a course of this scene; " +
                             "the first is driven");
        currentChallengeID = 0;
    }
    // Every course is switched off before the chosen one is switched on, whatever state the scene
    // was saved in. Update relies on this, as it takes the flag from whichever course is active.
    for (const Ref<ChallengeManager>& course : ChallengeArray)
        if (course) course->gameObject().SetActive(false);
    ChallengeManager* course = ChallengeArray[static_cast<std::size_t>(currentChallengeID)].Get();
    // Still needed after the fallback, because slot 0 may itself be empty.
    if (!course) throw std::runtime_error("the chosen challenge course is missing");
    course->gameObject().SetActive(true);
    status->Course = course;

    // The menu names the course it chose; opened without the menu, the course names itself.
    std::string name = prefs.GetString("ChallengeName", "");
    std::string details = prefs.GetString("ChallengeDetails", "");
    // The course's own details are used only when the name is missing too; a stored name with
    // empty details keeps them empty.
    if (name.empty()) {
        name = course->ChallengeName;
        if (details.empty()) details = course->ChallengeDetails;
    }
    if (engine::Text* t = status->ChallengeName.Get()) t->text = name;
    if (engine::Text* t = status->ChallengeDesc.Get()) t->text = details;
    // Replaces the plain level name stored earlier, while the track name text keeps showing the
    // scene's own.
    status->LevelName = "Challenge - " + name;

    status->ScoreToBeat1 = static_cast<float>(course->TargetTimeGold);
    status->ScoreToBeat2 = static_cast<float>(course->TargetTimeSilver);
    status->ScoreToBeat3 = static_cast<float>(course->TargetTimeBronze);
    // The scaled prizes go to the controller and this component's base values stay untouched, so
    // the multiplier is applied once and never compounds.
    const float m = course->RewardMultiplier;
    status->Prize1 = challenge_rules::ScaledPrize(Prize1, m);
    status->Prize2 = challenge_rules::ScaledPrize(Prize2, m);
    status->Prize3 = challenge_rules::ScaledPrize(Prize3, m);
    status->Prize4 = challenge_rules::ScaledPrize(Prize4, m);
    status->PrizeXP1 = challenge_rules::ScaledPrize(PrizeXP1, m);
    status->PrizeXP2 = challenge_rules::ScaledPrize(PrizeXP2, m);
    status->PrizeXP3 = challenge_rules::ScaledPrize(PrizeXP3, m);
    status->PrizeXP4 = challenge_rules::ScaledPrize(PrizeXP4, m);
    // Both arrays run gold, silver, bronze, so index i pairs a text with its time; a target of 90
    // shows as "90 sec".
    const engine::Ref<engine::Text>* targets[] = {&status->txtScoreToBeat1, &status->txtScoreToBeat2, &status->txtScoreToBeat3};
    const float seconds[] = {status->ScoreToBeat1, status->ScoreToBeat2, status->ScoreToBeat3};
    for (int i = 0; i < 3; ++i)
        if (engine::Text* t = targets[i]->Get()) t->text = engine::FormatNumber(seconds[i], "#") + " sec";

    // Must stay last: the car, judge, course, targets and prizes are all in place by now.
    status->ManualStart();
}

void SceneControllerChallenge::Update() {
    ChallengeStatus* status = RaceController.Get();
    if (!status) return;
    for (const Ref<ChallengeManager>& course : ChallengeArray)
        if (course && course->gameObject().activeInHierarchy()) status->FinishFlag = course->RaceEndFlag;
}

ENGINE_REGISTER_COMPONENT(SceneControllerChallenge) {
    using S = SceneControllerChallenge;
    type.Field<&S::CarCollection>("CarCollection")
        .Field<&S::CarList>("CarList")
        .Field<&S::CarUI>("CarUI")
        .Field<&S::CameraController>("CameraController")
        .Field<&S::InputMobile>("InputMobile")
        .Field<&S::SceneCubeMap>("SceneCubeMap")
        .Field<&S::RaceController>("RaceController")
        .Field<&S::CarCustom>("CarCustom")
        .Field<&S::ChallengeArray>("ChallengeArray")
        .Field<&S::currentChallengeID>("currentChallengeID")
        .Field<&S::LevelName>("LevelName")
        .Field<&S::LevelType>("LevelType")
        .Field<&S::BaseScore>("BaseScore")
        .Field<&S::Prize1>("Prize1")
        .Field<&S::Prize2>("Prize2")
        .Field<&S::Prize3>("Prize3")
        .Field<&S::Prize4>("Prize4")
        .Field<&S::PrizeXP1>("PrizeXP1")
        .Field<&S::PrizeXP2>("PrizeXP2")
        .Field<&S::PrizeXP3>("PrizeXP3")
        .Field<&S::PrizeXP4>("PrizeXP4");
}
