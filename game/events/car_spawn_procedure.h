#pragma once
// The one way every event and free-roam scene builds the car it drives and
// wires the in-event display to it. Each scene controller decides which car
// (the selected owned car, or a level's fixed car) and which display rows it
// has; the building and the wiring are here, once.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "game/profile/save_records.h"

class CameraFollow;

namespace engine {
class GameObject;
}

class CarDetails;
class MyGameData;
class VehicleController;
class PlayerStatus;

namespace car_spawn {

// What a spawned car is built as.
struct CarToSpawn {
    std::string CarName;                       // template name in the scene and under "Cars/"
    std::string CarID;
    std::string CarLabel;
    std::vector<OwnedCarSelection> PartsList;  // applied in order
    int CarLevelPoints = 0;
};

enum class TemplateSource {
    Resources,     // the template is loaded from the resources by its name
    ListTemplate,  // the scene's own template object is copied
};

struct SpawnDef {
    TemplateSource source = TemplateSource::Resources;
    bool applyCubeMap = true;
    std::string cubeMap;                       // texture key of the scene's reflection map
};

// The first owned car whose ID is the selected car ID; several may carry it,
// and a scene drives one car.
std::optional<CarToSpawn> SelectedOwnedCar(const MyGameData& profile);

// Every CarDetails under `collection`, inactive templates included, in hierarchy order.
std::vector<engine::Ref<CarDetails>> CollectTemplates(engine::GameObject* collection);
// The same, each switched off: the scene drives a copy, never a template.
std::vector<engine::Ref<CarDetails>> CollectHiddenTemplates(engine::GameObject* collection);

// Builds `car` from the first template of `templates` with its name: placed,
// activated, assembled with its parts list, given its ID, label and level
// points (also stored as the profile's CurrentCarLevelPoints), the reflection
// map when asked, and made the camera rig's target. Returns null when no
// template has the name. Throws std::runtime_error when the template it found
// cannot be built.
engine::GameObject* Spawn(const std::vector<engine::Ref<CarDetails>>& templates, const CarToSpawn& car,
                          const SpawnDef& def, MyGameData* profile);

// Builds the template "Cars/" + `car.CarName` from the resources, without a
// template list. An unknown name is logged and builds nothing (null).
engine::GameObject* SpawnFromResources(const CarToSpawn& car, const SpawnDef& def, MyGameData* profile);
// Activates and assembles an instantiated car template as Spawn does. Throws
// std::runtime_error when `spawned` is not a car template.
void Assemble(engine::GameObject& spawned, const CarToSpawn& car, const SpawnDef& def, MyGameData* profile);

// Display rows, by their path under the display root.
inline constexpr std::string_view kRowAccelSlider = "RaceUI/Control/AccelSlider";
inline constexpr std::string_view kRowAccel = "RaceUI/Control/Accel";
inline constexpr std::string_view kRowLaunchZone = "RaceUI/Tachometer/LaunchZone";
inline constexpr std::string_view kRowScoreText = "RaceUI/ScoreText";
inline constexpr std::string_view kRowScoreTicker = "RaceUI/imgScoreTicker";
inline constexpr std::string_view kRowTickerImage = "RaceUI/imgScoreTicker/InnerImage";
inline constexpr std::string_view kRowTickerText = "RaceUI/imgScoreTicker/InnerText";

// The rows each kind of scene leaves out; the judged event wires them all.
inline constexpr std::string_view kChallengeSkippedRows[] = {kRowAccelSlider, kRowAccel, kRowLaunchZone,
                                                             kRowTickerImage, kRowTickerText};
inline constexpr std::span<const std::string_view> kTutorialSkippedRows = kChallengeSkippedRows;
inline constexpr std::string_view kStreetCruiseSkippedRows[] = {kRowLaunchZone, kRowScoreText, kRowScoreTicker,
                                                                kRowTickerImage, kRowTickerText};

// Stores the element at each row's path under `displayRoot` in the driving
// model's or the judge's field of that row, but for the `skipped` rows, which
// are left as they are. A row whose element is missing stores empty and is
// logged.
// The camera rig follows the car's camera point and takes its driver's-eye marker; no rig, nothing.
void AimCamera(CameraFollow* rig, engine::GameObject& car);

void WireDisplay(engine::GameObject* displayRoot, VehicleController& car, PlayerStatus& judge,
                 std::span<const std::string_view> skipped = {});

// The display row paths in table order.
std::vector<std::string_view> DisplayRowPaths();

}  // namespace car_spawn
