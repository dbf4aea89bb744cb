/*
 * Turns a chosen car into an assembled object in the scene and connects it to the camera and the
 * event display. The car comes from the profile or the caller; Spawn picks its template from a
 * collected list, while SpawnFromResources loads it by name, and both hand the copy to Assemble
 * for its identity, parts and reflection. AimCamera and WireDisplay are separate steps for a car
 * that already exists. A car that cannot be found gives a null pointer, whereas a template lacking
 * the needed components throws.
 */
#include "game/events/car_spawn_procedure.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/car_pieces.h"
#include "game/car/judge/player_status.h"
#include "game/profile/my_game_data.h"

namespace car_spawn {
namespace {

// Passes a missing object on as a null component, so the rows below need no test of their own.
template <class T>
T* ComponentAt(engine::GameObject* found) {
    return found ? found->GetComponent<T>() : nullptr;
}

// One display element: where it sits and which member of the car or judge receives it. The lambdas
// capture nothing and so convert to plain function pointers, which lets the whole table be
// constexpr.
struct DisplayRow {
    std::string_view path;
    // Also called with null when the path is not found, which clears the member instead of leaving
    // an old reference in it.
    void (*store)(engine::GameObject* found, VehicleController& car, PlayerStatus& judge);
};

// clang-format off
constexpr std::array<DisplayRow, 20> kDisplayRows = {{
    {"RaceUI/Control/SteerSlider", [](engine::GameObject* f, VehicleController& c, PlayerStatus&) { c.steeringSlider = ComponentAt<engine::Slider>(f); }},
    {"RaceUI/Control/SteerLeft", [](engine::GameObject* f, VehicleController& c, PlayerStatus&) { c.SteerLeft = ComponentAt<engine::Button>(f); }},
    {"RaceUI/Control/SteerRight", [](engine::GameObject* f, VehicleController& c, PlayerStatus&) { c.SteerRight = ComponentAt<engine::Button>(f); }},
    {kRowAccelSlider, [](engine::GameObject* f, VehicleController& c, PlayerStatus&) { c.AccelSlider = ComponentAt<engine::Slider>(f); }},
    {kRowAccel, [](engine::GameObject* f, VehicleController& c, PlayerStatus&) { c.AccelButton = ComponentAt<engine::Button>(f); }},
    {"RaceUI/Tachometer/Gear", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.tachometerGear = ComponentAt<engine::Text>(f); }},
    {"RaceUI/Tachometer/Drivetrain", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.tachometerDrive = ComponentAt<engine::Text>(f); }},
    {"RaceUI/Tachometer/Speed", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.tachometerSpeed = ComponentAt<engine::Text>(f); }},
    {"RaceUI/Tachometer/Needle", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.tachometerNeedle = ComponentAt<engine::Image>(f); }},
    {kRowLaunchZone, [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.tachometerLaunchZone = ComponentAt<engine::Image>(f); }},
    {"RaceUI/Tachometer/HealthStatus", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.healthStatus = ComponentAt<engine::Text>(f); }},
    {"RaceUI/TempGauge/TempNeedle", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.TempNeedle = ComponentAt<engine::Image>(f); }},
    {kRowScoreText, [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.ScoreText = ComponentAt<engine::Text>(f); }},
    {kRowScoreTicker, [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.ScoreImage = ComponentAt<engine::Image>(f); }},
    {kRowTickerImage, [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.ScoreImageInner = ComponentAt<engine::Image>(f); }},
    {kRowTickerText, [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.ScoreTextInner = ComponentAt<engine::Text>(f); }},
    {"RaceUI/CarStatus/FrontRightTyre", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.TyreFrontRight = ComponentAt<engine::Image>(f); }},
    {"RaceUI/CarStatus/FrontLeftTyre", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.TyreFrontLeft = ComponentAt<engine::Image>(f); }},
    {"RaceUI/CarStatus/RearRightTyre", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.TyreRearRight = ComponentAt<engine::Image>(f); }},
    {"RaceUI/CarStatus/RearLeftTyre", [](engine::GameObject* f, VehicleController&, PlayerStatus& j) { j.TyreRearLeft = ComponentAt<engine::Image>(f); }},
}};
// clang-format on

}  // namespace

// The match is by car ID, not by name, so two owned cars of the same model stay distinct. A
// selected ID that no owned car carries gives an empty result.
std::optional<CarToSpawn> SelectedOwnedCar(const MyGameData& profile) {
    for (const OwnedCar& owned : profile.OwnedCars)
        if (owned.CarID == profile.SelectedCarID)
            return CarToSpawn{owned.CarName, owned.CarID, owned.CarLabel, owned.PartsList, owned.CarLevelPoints};
    return std::nullopt;
}

// A missing collection gives an empty list, with which Spawn finds no match and returns null.
std::vector<engine::Ref<CarDetails>> CollectTemplates(engine::GameObject* collection) {
    std::vector<engine::Ref<CarDetails>> templates;
    if (collection)
        for (CarDetails* details : collection->GetComponentsInChildren<CarDetails>(true)) templates.emplace_back(details);
    return templates;
}

// Hides the templates themselves so that they do not stand in the scene beside the spawned car;
// Assemble switches the copy on explicitly.
std::vector<engine::Ref<CarDetails>> CollectHiddenTemplates(engine::GameObject* collection) {
    std::vector<engine::Ref<CarDetails>> templates = CollectTemplates(collection);
    for (const engine::Ref<CarDetails>& details : templates)
        if (details) details->gameObject().SetActive(false);
    return templates;
}

// Takes the first live template with the car's name. The two failures differ: no matching template
// returns null, while a match whose resource cannot be loaded throws.
engine::GameObject* Spawn(const std::vector<engine::Ref<CarDetails>>& templates, const CarToSpawn& car,
                          const SpawnDef& def, MyGameData* profile) {
    for (const engine::Ref<CarDetails>& details : templates) {
        if (!details || details->CarName != car.CarName) continue;
        // With the Resources source the collected template merely confirms that the car exists,
        // and the copy is made from the loaded object. Otherwise the collected object itself is
        // copied.
        const engine::GameObject* source = def.source == TemplateSource::Resources
                                               ? engine::Resources::Load("Cars/" + car.CarName)
                                               : &details->gameObject();
        if (!source) throw std::runtime_error("no car template \"Cars/" + car.CarName + "\"");
        engine::GameObject* spawned = engine::Instantiate(source);
        Assemble(*spawned, car, def, profile);
        return spawned;
    }
    return nullptr;
}

// Gives a fresh copy its identity and parts. The profile may be null; when present, it receives
// the car's level points as the current ones.
void Assemble(engine::GameObject& spawned, const CarToSpawn& car, const SpawnDef& def, MyGameData* profile) {
    auto* assembler = spawned.GetComponent<CarCustomisation>();
    auto* carDetails = spawned.GetComponent<CarDetails>();
    // Checked before anything is changed, so an unsuitable object is neither activated nor given
    // an ID.
    if (!assembler || !carDetails) throw std::runtime_error("\"Cars/" + car.CarName + "\" is not a car template");
    // The copy may come from a hidden template, so it is activated here whatever its state was.
    spawned.SetActive(true);
    assembler->StartManual();
    carDetails->CarID = car.CarID;
    carDetails->CarLevelPoints = car.CarLevelPoints;
    if (profile) profile->CurrentCarLevelPoints = car.CarLevelPoints;
    carDetails->CarLabel = car.CarLabel;
    // The parts go on after StartManual has run and the car has its ID and points.
    assembler->ApplyCustomisations(car.PartsList);
    // The reflection comes after the parts. If no texture of that name is found, the car keeps the
    // look it has.
    if (def.applyCubeMap)
        if (auto reflection = engine::RenderSystem::Get().textures().Find(def.cubeMap))
            assembler->ApplyCubeMap(std::move(reflection));
}

// Needs no collected templates: the name alone leads to the resource. An unknown car is logged and
// returns null, where Spawn throws for a missing resource.
engine::GameObject* SpawnFromResources(const CarToSpawn& car, const SpawnDef& def, MyGameData* profile) {
    // An empty name is caught first, so the bare folder path is never requested.
    const engine::GameObject* source = car.CarName.empty() ? nullptr : engine::Resources::Load("Cars/" + car.CarName);
    if (!source) {
        engine::Log::Error("No car template \"Cars/" + car.CarName + "\"; no car is spawned");
        return nullptr;
    }
    engine::GameObject* spawned = engine::Instantiate(source);
    try {
        Assemble(*spawned, car, def, profile);
    } catch (...) {
        // A half-assembled car must not stay in the scene. The exception still reaches the caller,
        // who never receives a pointer to the destroyed object.
        engine::Object::Destroy(spawned);
        throw;
    }
    return spawned;
}

// Follows the controller's camera target if there is one and otherwise the car's own transform.
// The driver camera is optional and is passed as null when the car has no marker; without a rig
// nothing happens.
void AimCamera(CameraFollow* rig, engine::GameObject& car) {
    if (!rig) return;
    const VehicleController* controller = car.GetComponent<VehicleController>();
    engine::Transform* target = controller ? controller->CameraTarget.Get() : nullptr;
    const DriverCamera* marker = car.GetComponentInChildren<DriverCamera>(true);
    rig->SetCar(target ? target : &car.transform(), marker ? &marker->transform() : nullptr);
}

// Fills the display members of the car and its judge from the table. The judge tests these
// references before use, so a display that lacks some elements still works for the others.
void WireDisplay(engine::GameObject* displayRoot, VehicleController& car, PlayerStatus& judge,
                 std::span<const std::string_view> skipped) {
    // Returns before any row is stored, so references set earlier stay as they are.
    if (!displayRoot) {
        engine::Log::Warning("The event display is missing; the car drives without it");
        return;
    }
    for (const DisplayRow& row : kDisplayRows) {
        // A skipped row is left alone entirely: no look-up, no warning, and its member keeps its
        // value.
        if (std::find(skipped.begin(), skipped.end(), row.path) != skipped.end()) continue;
        engine::Transform* at = displayRoot->transform().Find(row.path);
        if (!at) engine::Log::Warning("The event display has no \"" + std::string(row.path) + "\"");
        // An object that exists but lacks the expected component also stores null, without a
        // warning.
        row.store(at ? &at->gameObject() : nullptr, car, judge);
    }
}

// Lists the paths in table order, in the form WireDisplay takes for its skipped rows. The views
// point at text with static storage, so they outlive the returned vector.
std::vector<std::string_view> DisplayRowPaths() {
    std::vector<std::string_view> paths;
    for (const DisplayRow& row : kDisplayRows) paths.push_back(row.path);
    return paths;
}

}  // namespace car_spawn
