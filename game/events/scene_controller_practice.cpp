/*
 * Sets up a free-roam arena and then looks after its car. Start runs SetUp, which finds the room,
 * builds the selected car, hands it to the controller, display and controls, and puts it at a spot
 * chosen from a stored scene name. LoadedCar is the state the steps share: until it is filled,
 * Update, StartAgain and ResetToStartingPosition do nothing. PositionCarForStart stores the pose
 * that ResetToStartingPosition returns to, so it has to run first. Update stores the car's last
 * pose, which StartAgain gives to a networked car that it takes over.
 */
#include "game/events/scene_controller_practice.h"

#include <exception>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_grip.h"
#include "engine/physics/wheel_physics.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/image_effects.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/text/number_format.h"
#include "engine/ui/text.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/engine_effects.h"
#include "game/car/judge/player_status.h"
#include "game/events/event_menu.h"
#include "game/events/free_roam_room.h"
#include "game/events/game_status_practice.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

FreeRoamRoom* SceneControllerPractice::room() const { return free_roam::AsRoom(room_.Get()); }

// Compares whole scene names, so any string other than these three gives Default. For example, "06
// - Car Warehouse" gives MyWarehouse, which SpotTransform turns into LocationMyWarehouse.
SceneControllerPractice::Spot SceneControllerPractice::SpotFor(std::string_view triggeredScene) {
    if (triggeredScene == "05 - Wrecking Yard") return Spot::CarYard;
    if (triggeredScene == "06 - Car Warehouse") return Spot::MyWarehouse;
    if (triggeredScene == "08 - Customisation") return Spot::MyWorkshop;
    return Spot::Default;
}

// The result is null when the scene leaves that location unset, so the caller has to check it.
// PositionCarForStart then tries LocationDefault.
engine::Transform* SceneControllerPractice::SpotTransform(Spot spot) const {
    switch (spot) {
        case Spot::CarYard: return LocationCarYard.Get();
        case Spot::MyWarehouse: return LocationMyWarehouse.Get();
        case Spot::MyWorkshop: return LocationMyWorkshop.Get();
        case Spot::Default: break;
    }
    return LocationDefault.Get();
}

void SceneControllerPractice::Start() {
    // A failure stops the set-up where it happened; the scene stays, and its
    // pause menu still leads out.
    event_menu::RunSetUp("Free-roam", event_menu::SetUpFailure::Logged, [this] { SetUp(); });
}

// The order matters: the room decides how the car is built, and the car must be in LoadedCar
// before it is handed over and placed. An exception skips all the steps after it, SetUpCamera
// included.
void SceneControllerPractice::SetUp() {
    engine::Prefs& prefs = engine::Prefs::Current();
    MyGameData* profile = MyGameData::control.Get();
    event_menu::ApplyStoredSettingsWithMusic(profile);

    room_ = free_roam::FindRoom();
    // Offline covers both a scene without a room component and one whose room is not joined. In
    // the second case the component is switched off, so it does not run beside a single-player
    // session.
    SinglePlayer = !free_roam::Online(room());
    if (SinglePlayer && room_) room_->SetEnabled(false);

    CarList = car_spawn::CollectTemplates(CarCollection.Get());
    GameStatusPractice* race = RaceController.Get();
    // The controller is required, so a scene without one ends here, before any car is built. The
    // later steps of this method use race without another check.
    if (!race) throw std::runtime_error("the arena has no free-roam controller");
    race->LevelName = LevelName;
    if (engine::Text* name = race->txtTrackName.Get()) name->text = LevelName;
    race->PickupsContainer = PickupsContainer;
    race->PickupTemplate = PickupTemplate;
    race->mpController = room_;
    for (const Ref<CarDetails>& details : CarList)
        if (details) details->gameObject().SetActive(false);

    // After a rejoin no car is built here, because the room's networked car arrives through
    // StartAgain. Building one as well would give the player two cars. SetUpCamera clears the flag
    // at the end, so it counts for one set-up.
    const bool rejoin = prefs.GetInt("RejoinAttempt", 0) != 0;
    if (profile && !profile->OwnedCars.empty() && !rejoin) {
        prefs.SetInt("RejoinAttempt", 0);
        if (const std::optional<car_spawn::CarToSpawn> owned = car_spawn::SelectedOwnedCar(*profile)) {
            const car_spawn::SpawnDef def{.source = car_spawn::TemplateSource::Resources, .applyCubeMap = true,
                                          .cubeMap = SceneCubeMap};
            engine::GameObject* car = nullptr;
            // Offline the car is created and assembled in one call. In a room the networked object
            // has to exist first, and the owned car's parts are then assembled onto it. If the
            // room returns null, LoadedCar is not set here and no car is prepared.
            if (SinglePlayer) {
                car = car_spawn::SpawnFromResources(*owned, def, profile);
            } else if (engine::GameObject* networked = room()->CreateMultiplayerCar(owned->CarName)) {
                car_spawn::Assemble(*networked, *owned, def, profile);
                car = networked;
            }
            if (car) {
                LoadedCar = car;
                // PrepareCar aims the camera at the new car, so it comes before SwitchCamera,
                // which then works with a rig that already has its target.
                PrepareCar(*car, *owned);
                if (CameraFollow* rig = CameraController.Get()) rig->SwitchCamera();
            }
        } else {
            engine::Log::Warning("No owned car has the selected ID \"" + profile->SelectedCarID + "\"; no car is spawned");
        }
    }

    // Hand-over comes first because it throws for a car without a driving model or judge, and such
    // a car is then neither placed nor started. The car is at its spot before the compass follows
    // it and ManualStart runs.
    if (engine::GameObject* car = LoadedCar.Get()) {
        HandOver(*car);
        PositionCarForStart();
        free_roam::FollowInCompass(&car->transform());
        race->ManualStart();
        // The event is sent only when the profile reports firebaseinit. A car without CarDetails
        // is reported with an empty engine class and the level for 0 points, and one without an
        // assembler with 0 power.
        if (profile && profile->firebaseinit) {
            const CarDetails* details = car->GetComponent<CarDetails>();
            CarCustomisation* assembler = CarCustom.Get();
            services::Analytics().LogEvent(
                "level_started",
                {{"mode_name", "freeroam"},
                 {"level_name", engine::SceneManager::GetActiveScene().name()},
                 {"engine_class", details ? details->EngineInductionType : std::string()},
                 {"car_name", car->name},
                 {"car_level", engine::FormatNumber(MyGameData::GetCarLevelExternal(details ? details->CarLevelPoints : 0), "#")},
                 {"car_hpwr", engine::FormatNumber(assembler ? assembler->CalculateCarPower() : 0.0f, "#")}});
        }
    }
    // Reached with or without a car, so the view distance and the rejoin flag are also dealt with
    // when nothing was spawned.
    SetUpCamera();
}

void SceneControllerPractice::PrepareCar(engine::GameObject& car, const car_spawn::CarToSpawn&) {
    car_spawn::AimCamera(CameraController.Get(), car);
    // Free-roam grip: sharper front bite; the rear value lasts until the driving
    // model's first step sets the rear grip again.
    if (auto* controller = car.GetComponent<VehicleController>()) {
        // The two axles are changed on different axes: the front wheels get a forward coefficient
        // of 1.5, the rear wheels a sideways one of 1.1. A missing wheel or grip is passed over
        // and the others are still set.
        for (engine::WheelPhysics* w : {controller->wheelCollider_FL.Get(), controller->wheelCollider_FR.Get()})
            if (w && w->forwardGrip) w->forwardGrip->forceCoefficient = 1.5f;
        for (engine::WheelPhysics* w : {controller->wheelCollider_RL.Get(), controller->wheelCollider_RR.Get()})
            if (w && w->sideGrip) w->sideGrip->forceCoefficient = 1.1f;
    }
}

// Connects a built car to the rest of the scene, for SetUp and StartAgain alike. Both components
// are checked before anything is assigned, so a car that lacks one leaves the controller, display
// and controls as they were.
void SceneControllerPractice::HandOver(engine::GameObject& car) {
    auto* controller = car.GetComponent<VehicleController>();
    auto* judge = car.GetComponent<PlayerStatus>();
    if (!controller || !judge) throw std::runtime_error("\"" + car.name + "\" has no driving model or judge");
    GameStatusPractice* race = RaceController.Get();
    if (race) {
        race->CarController = controller;
        race->CarHealth = judge;
    }
    CarCustom = car.GetComponent<CarCustomisation>();
    if (CarCustomisation* assembler = CarCustom.Get()) EngineHolder = assembler->EngineHolder;
    QualityAdjustments();
    car_spawn::WireDisplay(CarUI.Get(), *controller, *judge, car_spawn::kStreetCruiseSkippedRows);
    // Driving is enabled after the controller, judge and display are connected, so the car does
    // not start to drive with the display still unwired.
    controller->CarEnabled = true;
    if (InputGatherer* controls = InputMobile.Get()) controls->m_VehicleController = controller;
    // One common anchor makes all the parts take their probe lighting from the car's own position.
    // Otherwise neighbouring parts could pick different probes and be lit unevenly.
    for (engine::MeshRenderer* renderer : car.GetComponentsInChildren<engine::MeshRenderer>())
        renderer->probeAnchor = &car.transform();
}

// Writes to the shared material, so one change shows on every renderer that uses it, and meeting
// the same material again just sets the same shader. Names must match exactly: "SimplePort" is
// changed, "SimplePort (Instance)" is not.
void SceneControllerPractice::QualityAdjustments() {
    const char* shader = engine::Platform::Current().quality().level() > 0 ? "Toon/Lit Outline" : "Toon/Lit";
    for (engine::MeshRenderer* renderer : engine::FindObjectsOfType<engine::MeshRenderer>()) {
        std::shared_ptr<engine::Material> material = renderer->GetSharedMaterial();
        if (!material) continue;
        if (material->name == "SimplePortCartoonAtlas" || material->name == "SimplePort" ||
            material->name == "SimpleTrains_Material_Color_01")
            material->shader = shader;
    }
}

void SceneControllerPractice::SetUpCamera() {
    engine::Prefs& prefs = engine::Prefs::Current();
    // Cleared before the camera is looked up, because the method returns early when there is no
    // "Main Camera" and the flag would then survive into the next set-up.
    prefs.SetInt("RejoinAttempt", 0);
    const int quality = engine::Platform::Current().quality().level();
    // Level 0 draws up to 300 units and also loses the colour lookup effect below; level 1 and
    // above draw up to 1600 and keep it.
    const float distance = quality > 0 ? 1600.0f : 300.0f;
    engine::GameObject* main = engine::GameObject::Find("Main Camera");
    if (!main) return;
    if (auto* camera = main->GetComponent<engine::Camera>()) camera->farClipPlane = distance;
    if (quality == 0)
        if (auto* lookup = main->GetComponent<engine::ColorLookupEffect>()) lookup->SetEnabled(false);
}

// Picks the spot in two steps: the one for the stored scene, then LocationDefault if that one is
// unset. With neither, it returns before touching PositionToLoad and RotationToLoad, so a later
// reset uses whatever they held before.
void SceneControllerPractice::PositionCarForStart() {
    const std::string stored = engine::Prefs::Current().GetString("StreetCruiseTriggeredScene", "");
    engine::Transform* spot = SpotTransform(SpotFor(stored));
    if (!spot) spot = LocationDefault.Get();
    if (!spot) {
        engine::Log::Warning("The arena has no spawn spot for \"" + stored + "\"; the car stays where it was built");
        return;
    }
    PositionToLoad = spot->position();
    RotationToLoad = spot->rotation();
    if (engine::GameObject* car = LoadedCar.Get()) car->transform().SetPositionAndRotation(PositionToLoad, RotationToLoad);
}

void SceneControllerPractice::ResetToStartingPosition() {
    engine::GameObject* car = LoadedCar.Get();
    if (!car) return;
    car->transform().SetPositionAndRotation(PositionToLoad, RotationToLoad);
    if (auto* controller = car->GetComponent<VehicleController>()) {
        controller->DisconnectTrailer();
        if (engine::Rigidbody* body = controller->carRigidbody.Get()) {
            // Moving the transform does not stop the body, so both velocities are cleared.
            // Otherwise the car would leave its spot at the speed and spin it had before the
            // reset.
            body->SetVelocity({});
            body->SetAngularVelocity({});
        }
    }
}

// While LoadedCar is empty the last pose is kept, so it outlives the car it was read from. Once a
// new car is in LoadedCar, the next Update overwrites it with that car's pose.
void SceneControllerPractice::Update() {
    if (engine::GameObject* car = LoadedCar.Get()) {
        multiplayerPosition = car->transform().position();
        multiplayerRotation = car->transform().rotation();
    }
}

void SceneControllerPractice::StartAgain() {
    // The room's car component stored its car in LoadedCar before the call;
    // offline nothing hands a car over.
    engine::GameObject* car = LoadedCar.Get();
    MyGameData* profile = MyGameData::control.Get();
    FreeRoamRoom* joined = room();
    if (!car || !profile || !joined) return;
    bool newView = false;
    // A viewID of 0 means no networked car has been taken over yet. If the room then returns 7,
    // newView is true and the car gets a full start. On the next call viewID is still 7, newView
    // stays false and the car keeps its remembered pose. If the room returns 0, the next call asks
    // again.
    if (viewID == 0) {
        viewID = joined->FirstOwnedViewID();
        newView = viewID != 0;
    }
    if (const std::optional<car_spawn::CarToSpawn> owned = car_spawn::SelectedOwnedCar(*profile)) {
        car_spawn::Assemble(*car, *owned, {.source = car_spawn::TemplateSource::Resources, .applyCubeMap = false, .cubeMap = {}},
                            profile);
        PrepareCar(*car, *owned);
    }
    HandOver(*car);
    // This is the final pose for a car that was taken over before. For a first one,
    // PositionCarForStart below replaces it with the spawn spot.
    car->transform().SetPositionAndRotation(multiplayerPosition, multiplayerRotation);
    free_roam::FollowInCompass(&car->transform());
    if (!newView) return;
    if (GameStatusPractice* race = RaceController.Get()) race->ManualStart();
    if (CameraFollow* rig = CameraController.Get()) rig->SwitchCamera();
    PositionCarForStart();
}

ENGINE_REGISTER_COMPONENT(SceneControllerPractice) {
    using S = SceneControllerPractice;
    // The registered names are separate strings, so renaming a member in C++ does not change them.
    // The pose memo and room_ are left out, as they are filled while the scene runs.
    type.Field<&S::CarCollection>("CarCollection")
        .Field<&S::CarList>("CarList")
        .Field<&S::CarUI>("CarUI")
        .Field<&S::CameraController>("CameraController")
        .Field<&S::InputMobile>("InputMobile")
        .Field<&S::SceneCubeMap>("SceneCubeMap")
        .Field<&S::RaceController>("RaceController")
        .Field<&S::CarCustom>("CarCustom")
        .Field<&S::EngineHolder>("EngineHolder")
        .Field<&S::PickupsContainer>("PickupsContainer")
        .Field<&S::PickupTemplate>("PickupTemplate")
        .Field<&S::LevelName>("LevelName")
        .Field<&S::LevelType>("LevelType")
        .Field<&S::LocationMyWorkshop>("LocationMyWorkshop")
        .Field<&S::LocationMyWarehouse>("LocationMyWarehouse")
        .Field<&S::LocationCarYard>("LocationCarYard")
        .Field<&S::LocationDefault>("LocationDefault")
        .Field<&S::PositionToLoad>("PositionToLoad")
        .Field<&S::RotationToLoad>("RotationToLoad")
        .Field<&S::LoadedCar>("LoadedCar")
        .Field<&S::SinglePlayer>("SinglePlayer")
        .Field<&S::viewID>("viewID")
        .Method<&S::ResetToStartingPosition>("ResetToStartingPosition");
}
