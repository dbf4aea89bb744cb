/*
 * Sets up a street-cruise scene in one pass from Start, with no work per frame. SetUp builds the
 * selected car, points the camera at it, sets its front grip, connects display, controls and
 * cruise controller, and finally moves it to the spot for the scene named in the stored settings.
 * A missing controller, profile, selection or template throws and ends the set-up, while a car
 * that is not fully assembled is still connected but not moved.
 */
#include "game/events/scene_controller_street_cruise.h"

#include <exception>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/prefs/prefs.h"
#include "game/camera/simple_cameras.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"
#include "game/events/car_spawn_procedure.h"
#include "game/events/event_menu.h"
#include "game/events/game_status_street_cruise.h"
#include "game/profile/my_game_data.h"

// The workshop is the answer for every name that is not one of the two tested, so there is no
// separate default spot here.
SceneControllerStreetCruise::Spot SceneControllerStreetCruise::SpotFor(std::string_view triggeredScene) {
    if (triggeredScene == "05 - Wrecking Yard") return Spot::CarYard;
    if (triggeredScene == "06 - Car Warehouse") return Spot::MyWarehouse;
    return Spot::MyWorkshop;
}

// Can return null when the scene leaves the location unset. Unlike the free-roam arena there is no
// second spot to try, so SetUp logs a warning and leaves the car in place.
engine::Transform* SceneControllerStreetCruise::SpotTransform(Spot spot) const {
    switch (spot) {
        case Spot::CarYard: return LocationCarYard.Get();
        case Spot::MyWarehouse: return LocationMyWarehouse.Get();
        case Spot::MyWorkshop: break;
    }
    return LocationMyWorkshop.Get();
}

void SceneControllerStreetCruise::Start() {
    event_menu::RunSetUp("Street cruise", event_menu::SetUpFailure::Logged, [this] { SetUp(); });
}

void SceneControllerStreetCruise::SetUp() {
    engine::Prefs& prefs = engine::Prefs::Current();
    event_menu::ApplyStoredSettings();

    CarList = car_spawn::CollectHiddenTemplates(CarCollection.Get());

    GameStatusStreetCruise* cruise = RaceController.Get();
    if (!cruise) throw std::runtime_error("the street-cruise scene has no cruise controller");
    MyGameData* profile = MyGameData::control.Get();
    // A cruise makes no sense without a car, so a missing profile or selection is an error here,
    // where the burnout set-up just warns. Both are tested before Spawn, which needs the car's
    // name and the profile.
    if (!profile) throw std::runtime_error("no player profile: there is no car to cruise in");
    std::optional<car_spawn::CarToSpawn> wanted = car_spawn::SelectedOwnedCar(*profile);
    if (!wanted) throw std::runtime_error("the player has no selected car");
    car_ = car_spawn::Spawn(CarList, *wanted, {.source = car_spawn::TemplateSource::Resources, .cubeMap = SceneCubeMap},
                            profile);
    if (!car_) throw std::runtime_error("the street-cruise scene has no \"" + wanted->CarName + "\" car template");
    // The camera gets its target before the component checks, so it already follows the car if one
    // of them throws.
    if (CameraStreetCruise* camera = CameraController.Get()) camera->cameraTarget = &car_->transform();

    auto* controller = car_->GetComponent<VehicleController>();
    auto* judge = car_->GetComponent<PlayerStatus>();
    // Both are used without further checks from here on, by the grip, the display and the cruise
    // controller.
    if (!controller || !judge) throw std::runtime_error("the cruise car has no driving model or judge");
    // The driving model takes its front default from the wheels when it starts and
    // restores it every step, so both are set: the cruise grip must outlast the step.
    for (engine::WheelPhysics* wheel : {controller->wheelCollider_FL.Get(), controller->wheelCollider_FR.Get()})
        if (wheel) wheel->sideGrip->forceCoefficient = kFrontSideGrip;
    controller->WheelColliderSideForceFrontDefault = kFrontSideGrip;

    CarCustom = car_->GetComponent<CarCustomisation>();
    car_spawn::WireDisplay(CarUI.Get(), *controller, *judge, car_spawn::kStreetCruiseSkippedRows);
    // Set once the display is wired, and before the assembly check below, so driving does not
    // depend on that check.
    controller->CarEnabled = true;
    if (InputGatherer* controls = InputMobile.Get()) controls->m_VehicleController = controller;
    cruise->CarHealth = judge;

    CarCustomisation* custom = CarCustom.Get();
    // An unassembled car is not an exception here: the scene keeps it, already connected, and just
    // the move to a spot is skipped. The burnout set-up throws in the same case.
    if (!custom || custom->CustomisationReady != 1) {
        engine::Log::Warning("The cruise car is not assembled; it stays where it was built");
        return;
    }
    // With nothing stored, the default leads to the workshop. A stored "05 - Wrecking Yard" gives
    // CarYard, and the car is placed at LocationCarYard with that spot's position and rotation.
    const std::string stored = prefs.GetString("StreetCruiseTriggeredScene", "08 - Customisation");
    if (engine::Transform* spot = SpotTransform(SpotFor(stored))) {
        // Through the body when there is one: moving the transform alone would be undone by the next step.
        if (auto* body = car_->GetComponent<engine::Rigidbody>())
            body->SetPositionAndRotation(spot->position(), spot->rotation());
        else
            car_->transform().SetPositionAndRotation(spot->position(), spot->rotation());
    } else {
        engine::Log::Warning("The street-cruise scene has no spawn spot for \"" + stored + "\"");
    }
}

ENGINE_REGISTER_COMPONENT(SceneControllerStreetCruise) {
    using S = SceneControllerStreetCruise;
    // The names are strings of their own, so a renamed member keeps its registered name until the
    // string is changed too. car_ is left out because SetUp fills it.
    type.Field<&S::CarCollection>("CarCollection")
        .Field<&S::CarList>("CarList")
        .Field<&S::CarUI>("CarUI")
        .Field<&S::InputMobile>("InputMobile")
        .Field<&S::SceneCubeMap>("SceneCubeMap")
        .Field<&S::CarCustom>("CarCustom")
        .Field<&S::CameraController>("CameraController")
        .Field<&S::RaceController>("RaceController")
        .Field<&S::LevelName>("LevelName")
        .Field<&S::LevelType>("LevelType")
        .Field<&S::BaseScore>("BaseScore")
        .Field<&S::LocationMyWorkshop>("LocationMyWorkshop")
        .Field<&S::LocationMyWarehouse>("LocationMyWarehouse")
        .Field<&S::LocationCarYard>("LocationCarYard");
}
