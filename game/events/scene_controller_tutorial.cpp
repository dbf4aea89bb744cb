/*
 * Builds one fixed car for the tutorial and connects it to the camera, the display, the input and
 * the tutorial controller before that controller is started. Start hands SetUp to the shared
 * event_menu runner, and SetUp signals a missing required part by throwing, which ends the set-up
 * at that step. The order matters: the car has to exist before anything can be wired to it, and
 * the wiring has to be in place before ManualStart.
 */
#include "game/events/scene_controller_tutorial.h"

#include <exception>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"
#include "game/events/event_menu.h"
#include "game/events/game_status_tutorial.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

// The engine's standard tutorial event: sent whether or not Firebase is up.
constexpr const char* kTutorialStartEvent = "tutorial_start";

}  // namespace

car_spawn::CarToSpawn SceneControllerTutorial::TutorialCar() {
    return {.CarName = "PROPSI", .CarID = "0000000", .CarLabel = "PROPSI", .PartsList = {}, .CarLevelPoints = 0};
}

void SceneControllerTutorial::Start() {
    // Unlike the judged event, a failed tutorial set-up shows no dialog: the
    // scene stays, and its pause menu still leads out of it.
    event_menu::RunSetUp("Tutorial", event_menu::SetUpFailure::Logged, [this] { SetUp(); });
}

void SceneControllerTutorial::SetUp() {
    event_menu::ApplyStoredSettings();

    CarList = car_spawn::CollectHiddenTemplates(CarCollection.Get());

    // Checked before the spawn, so a scene without its controller fails with no car built.
    GameStatusTutorial* tutorial = RaceController.Get();
    if (!tutorial) throw std::runtime_error("the tutorial scene has no tutorial controller");
    // May be null: it is handed to Spawn as it is, and tested again before its Firebase flag is
    // read.
    MyGameData* profile = MyGameData::control.Get();
    // car_ is assigned before the later checks, so spawnedCar() still returns the car when one of
    // the steps below throws.
    car_ = car_spawn::Spawn(CarList, TutorialCar(), {.source = car_spawn::TemplateSource::Resources, .applyCubeMap = false, .cubeMap = {}},
                            profile);
    if (!car_) throw std::runtime_error("the tutorial scene has no \"" + TutorialCar().CarName + "\" car template");
    car_spawn::AimCamera(CameraController.Get(), *car_);

    auto* controller = car_->GetComponent<VehicleController>();
    auto* judge = car_->GetComponent<PlayerStatus>();
    // The tutorial controller and the display both depend on these two, so neither may be absent.
    // The input gatherer below is optional.
    if (!controller || !judge) throw std::runtime_error("the tutorial car has no driving model or judge");
    tutorial->CarController = controller;
    tutorial->PlayerScore = judge;
    CarCustom = car_->GetComponent<CarCustomisation>();
    car_spawn::WireDisplay(CarUI.Get(), *controller, *judge, car_spawn::kTutorialSkippedRows);
    controller->CarEnabled = true;
    if (InputGatherer* controls = InputMobile.Get()) controls->m_VehicleController = controller;

    // Comes after the wiring because the controller's CarController and PlayerScore must already
    // point at the new car.
    tutorial->ManualStart();
    services::Analytics().LogEvent(kTutorialStartEvent);
    // Needs a profile whose Firebase flag is set. A set-up that threw earlier has sent neither
    // event.
    if (profile && profile->firebaseinit) services::Analytics().LogEvent("ftua_start");
}

ENGINE_REGISTER_COMPONENT(SceneControllerTutorial) {
    using S = SceneControllerTutorial;
    type.Field<&S::CarCollection>("CarCollection")
        .Field<&S::CarList>("CarList")
        .Field<&S::CarUI>("CarUI")
        .Field<&S::CameraController>("CameraController")
        .Field<&S::InputMobile>("InputMobile")
        .Field<&S::SceneCubeMap>("SceneCubeMap")
        .Field<&S::RaceController>("RaceController")
        .Field<&S::CarCustom>("CarCustom")
        .Field<&S::LevelName>("LevelName")
        .Field<&S::LevelType>("LevelType");
}
