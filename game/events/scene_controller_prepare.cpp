/*
 * Prepares a judged burnout event, from the authored level values to a car that is ready to drive.
 * Start runs SetUp, which passes names, scores and prizes to the controller, lets SpawnCar fill
 * car_, and then connects that car to the controller, display and controls. CombineTrees merges
 * the engine meshes found under EngineHolder, so it needs the holder taken from the assembled car
 * first. The burnout controller is started after all of this, and without a car it is not started
 * at all.
 */
#include "game/events/scene_controller_prepare.h"

#include <array>
#include <exception>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "engine/random/random.h"
#include "engine/render/image_effects.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/text/number_format.h"
#include "engine/ui/text.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/car_pieces.h"
#include "game/car/effects/engine_effects.h"
#include "game/car/judge/burnout_rules.h"
#include "game/car/judge/player_status.h"
#include "game/events/car_spawn_procedure.h"
#include "game/events/event_menu.h"
#include "game/events/game_status.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

// Each row follows the field order of FixedCar: level name, car name, car ID, label. The level
// name is the key.
constexpr std::array<SceneControllerPrepare::FixedCar, 3> kFixedCars = {{
    {"Corvane Tribute", "KRZephyr", "NA", "KR289"},
    {"The VH Van", "VellhoundTourVan", "NA", "VEL"},
    {"Test Level", "TestVehicle", "NA", "TEST"},
}};

}  // namespace

// Compares the whole name, case included, and returns a pointer into the constant table, so the
// result stays valid and must not be freed. Null is the normal answer for a level that uses the
// player's own car.
const SceneControllerPrepare::FixedCar* SceneControllerPrepare::FixedCarOf(const std::string& levelName) {
    for (const FixedCar& row : kFixedCars)
        if (levelName == row.levelName) return &row;
    return nullptr;
}

void SceneControllerPrepare::Start() {
    event_menu::RunSetUp("Event", event_menu::SetUpFailure::Shown, [this] { SetUp(); });
}

void SceneControllerPrepare::SetUp() {
    MyGameData* profile = MyGameData::control.Get();
    event_menu::ApplyStoredSettingsWithMusic(profile);

    CarList = car_spawn::CollectTemplates(CarCollection.Get());

    GameStatus* race = RaceController.Get();
    // Everything below writes to this controller, so the set-up ends here without one.
    if (!race) throw std::runtime_error("the event scene has no burnout controller");
    race->LevelName = LevelName;
    race->BaseScore = BaseScore;
    race->LeaderboardID = LeaderboardID;
    race->LeaderboardIDAndroid = LeaderboardIDAndroid;
    // Without a profile the multiplier is 1, so the prizes are not raised or lowered. It applies
    // to the four prizes; the XP prizes are passed on exactly as authored.
    const float receive = profile ? profile->receive_mult : 1.0f;
    race->Prize1 = burnout::ScaledPrize(Prize1, receive);
    race->Prize2 = burnout::ScaledPrize(Prize2, receive);
    race->Prize3 = burnout::ScaledPrize(Prize3, receive);
    race->Prize4 = burnout::ScaledPrize(Prize4, receive);
    race->PrizeXP1 = PrizeXP1;
    race->PrizeXP2 = PrizeXP2;
    race->PrizeXP3 = PrizeXP3;
    race->PrizeXP4 = PrizeXP4;
    if (engine::Text* name = race->txtTrackName.Get()) name->text = LevelName;
    // The note shows a random hour that starts from the authored one. With HourOfDay 7 the bounds
    // are 7 and 9, so a draw of 8 reads "8:00pm".
    if (engine::Text* note = race->txtTrackNote.Get())
        note->text = engine::FormatNumber(engine::Random::Current().Range(HourOfDay, HourOfDay + 2), "#") + ":00pm";

    for (const Ref<CarDetails>& details : CarList)
        if (details) details->gameObject().SetActive(false);

    // Leaves car_ null when there is no profile, no selected car or no template. That is not
    // treated as an error: the block below is skipped and a warning is logged instead.
    SpawnCar();
    VehicleController* controller = car_ ? car_->GetComponent<VehicleController>() : nullptr;
    PlayerStatus* judge = car_ ? car_->GetComponent<PlayerStatus>() : nullptr;
    if (car_) {
        race->CarController = controller;
        race->PlayerScore = judge;
        CarCustom = car_->GetComponent<CarCustomisation>();
        // Checked before the car is switched on: a car that failed its build never drives.
        if (!CarCustom || CarCustom->CustomisationReady != 1)
            throw std::runtime_error("the car \"" + car_->name + "\" was not assembled");
        EngineHolder = CarCustom ? CarCustom->EngineHolder : Ref<engine::Transform>();
        // Works on the EngineHolder set just above; with an empty holder it returns at once and
        // the engine keeps its separate meshes.
        CombineTrees();
        QualityAdjustments();
        if (controller && judge) car_spawn::WireDisplay(CarUI.Get(), *controller, *judge);
        if (controller) controller->CarEnabled = true;
        if (InputGatherer* controls = InputMobile.Get()) controls->m_VehicleController = controller;
        race->ManualStart();

        // Has to come after SpawnCar, which passes the templates in CarList to Spawn. CarList
        // should not be used for spawning after this point.
        engine::Object::Destroy(CarCollection.Get());
        for (engine::MeshRenderer* renderer : car_->GetComponentsInChildren<engine::MeshRenderer>(true))
            renderer->probeAnchor = &car_->transform();

        if (profile && profile->firebaseinit) {
            const CarDetails* details = car_->GetComponent<CarDetails>();
            services::Analytics().LogEvent(
                "level_started",
                {{"mode_name", "burnout"},
                 {"level_name", engine::SceneManager::GetActiveScene().name()},
                 {"engine_class", details ? details->EngineInductionType : std::string()},
                 {"car_name", car_->name},
                 {"car_level", engine::FormatNumber(MyGameData::GetCarLevelExternal(details ? details->CarLevelPoints : 0), "#")},
                 {"car_hpwr", engine::FormatNumber(CarCustom->CalculateCarPower(), "#")}});
        }
    }
    if (!car_) {
        const std::string selected = profile ? profile->SelectedCarID : std::string();
        engine::Log::Warning("No car to drive: no owned car with the selected ID \"" + selected +
                             "\" has a template in this scene; the event does not start");
    }
    if (engine::Platform::Current().quality().level() == 0)
        if (engine::GameObject* camera = engine::GameObject::Find("Main Camera"))
            if (auto* lookup = camera->GetComponent<engine::ColorLookupEffect>()) lookup->SetEnabled(false);
}

// Fills car_ from the player's selected car. The selection is needed even on a fixed-car level,
// because the fixed values are written over it. Without one the method returns before the table is
// read.
void SceneControllerPrepare::SpawnCar() {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile) return;
    std::optional<car_spawn::CarToSpawn> car = car_spawn::SelectedOwnedCar(*profile);
    if (!car) return;
    // On "The VH Van", for example, the name becomes "VellhoundTourVan", the ID "NA" and the label
    // "VEL". The parts list is emptied because it belongs to the player's own car, not to the
    // fixed one.
    if (const FixedCar* fixed = FixedCarOf(LevelName)) {
        car->CarName = fixed->carName;
        car->CarID = fixed->carID;
        car->CarLabel = fixed->carLabel;
        car->PartsList.clear();
    }
    car_ = car_spawn::Spawn(CarList, *car, {.source = car_spawn::TemplateSource::Resources, .cubeMap = SceneCubeMap},
                            profile);
    if (engine::GameObject* spawned = car_.Get()) car_spawn::AimCamera(CameraController.Get(), *spawned);
}

// Replaces many small engine meshes with a few large ones, so fewer objects have to be drawn. Each
// direct child of EngineHolder is gathered as a unit and added to the current batch, and a batch
// is turned into a merged mesh when the next child would take it over kMergeVertexLimit.
void SceneControllerPrepare::CombineTrees() {
    engine::Transform* holderParent = EngineHolder.Get();
    if (!holderParent) return;
    // This object is a pattern: CreateCombinedMesh clones it for each batch, with its filter and
    // the renderer added below. It is destroyed at the end, when the last clone has been made.
    engine::GameObject* holder = engine::GameObject::Create("EngineMergeHolder");
    holder->AddComponent<engine::MeshFilter>();
    std::vector<Ref<engine::GameObject>> holders;
    using Batch = std::vector<std::pair<std::shared_ptr<engine::Mesh>, engine::Transform*>>;
    Batch batch;
    int total = 0;
    const bool lowQuality = engine::Platform::Current().quality().level() == 0;
    // The list is copied before any merging, because the merged objects are parented to the same
    // holder. The loop therefore does not visit its own results.
    std::vector<engine::Transform*> children = holderParent->children();
    for (engine::Transform* child : children) {
        Batch own;
        int ownTotal = 0;
        for (engine::MeshFilter* filter : child->gameObject().GetComponentsInChildren<engine::MeshFilter>()) {
            auto* renderer = filter->GetComponent<engine::MeshRenderer>();
            std::shared_ptr<engine::Mesh> mesh = filter->GetSharedMesh();
            if (!renderer || !mesh) continue;
            std::shared_ptr<engine::Material> material = renderer->GetSharedMaterial();
            std::string materialName = material ? material->name : std::string();
            // The count 11 is the length of " (Instance)" with its leading space, so "ToonGeneric
            // (Instance)" becomes "ToonGeneric".
            if (auto at = materialName.find(" (Instance)"); at != std::string::npos) materialName.erase(at, 11);
            if (materialName.find("ToonGeneric") == std::string::npos) continue;
            // A mesh with this component keeps its own renderer, because inside a merged mesh it
            // could no longer be moved by its own transform.
            if (filter->GetComponent<FlapRotateSimple>()) continue;
            // The merged mesh will draw this part, so the original renderer is switched off to
            // avoid drawing it twice. Its transform is still needed later for the matrix.
            renderer->SetEnabled(false);
            own.emplace_back(mesh, &filter->transform());
            ownTotal += mesh->vertexCount();
            // The first matching mesh supplies the material for every merged object, and later
            // meshes take on that look. The outline settings are written to the shared material
            // itself, so they also show on other objects that use it.
            if (!holder->GetComponent<engine::MeshRenderer>()) {
                auto* merged = holder->AddComponent<engine::MeshRenderer>();
                merged->SetSharedMaterial(material);
                if (material) {
                    material->SetFloat("_Outline", 0.01f);
                    if (lowQuality) {
                        material->SetFloat("_OutlineEnabled", 0);
                        material->shader = "Standard";
                    }
                }
            }
        }
        // With children of 25000, 10000 and 12000 vertices, the first two reach 35000 and stay
        // together. The third would make 47000, over 40000, so the pair is merged and a new batch
        // starts at 12000. A single child above the limit is not split; it gets a batch of its
        // own.
        if (!batch.empty() && total + ownTotal > kMergeVertexLimit) {
            CreateCombinedMesh(batch, *holder, holders);
            batch.clear();
            total = 0;
        }
        batch.insert(batch.end(), own.begin(), own.end());
        total += ownTotal;
    }
    // The loop merges a batch when the next child does not fit, so the last one is still waiting
    // here.
    if (!batch.empty()) CreateCombinedMesh(batch, *holder, holders);
    engine::Object::Destroy(holder);
}

// Builds one merged mesh from a batch and hangs it under EngineHolder. Each matrix takes its mesh
// from local to world space, so parts with different positions, turns and scales keep their places
// relative to each other.
void SceneControllerPrepare::CreateCombinedMesh(
    const std::vector<std::pair<std::shared_ptr<engine::Mesh>, engine::Transform*>>& batch, engine::GameObject& holder,
    std::vector<Ref<engine::GameObject>>& holders) {
    std::vector<engine::CombineInstance> instances;
    for (const auto& [mesh, transform] : batch)
        instances.push_back({.mesh = mesh, .subMeshIndex = 0, .transform = transform->localToWorldMatrix()});
    auto merged = std::make_shared<engine::Mesh>("EngineMerged");
    merged->CombineMeshes(instances, true, true);
    // The merged vertices are already in world space, so the clone has to sit at the origin
    // without rotation. Parenting it afterwards with the world pose kept leaves it there; taking
    // on the holder's pose would shift the engine a second time.
    engine::GameObject* copy = engine::Instantiate(&holder, engine::Vec3{0, 0, 0}, engine::Quat::identity);
    copy->transform().SetParent(EngineHolder.Get(), true);
    if (auto* filter = copy->GetComponent<engine::MeshFilter>()) filter->SetSharedMesh(merged);
    holders.emplace_back(copy);
}

// Does not read the quality level: the three named materials get the "Standard" shader at every
// level. The change goes to the shared material, so it reaches each renderer using it.
void SceneControllerPrepare::QualityAdjustments() {
    for (engine::MeshRenderer* renderer : engine::FindObjectsOfType<engine::MeshRenderer>()) {
        std::shared_ptr<engine::Material> material = renderer->GetSharedMaterial();
        if (!material) continue;
        if (material->name == "SimplePortCartoonAtlas" || material->name == "SimplePort" ||
            material->name == "SimpleTrains_Material_Color_01")
            material->shader = "Standard";
    }
}

ENGINE_REGISTER_COMPONENT(SceneControllerPrepare) {
    using S = SceneControllerPrepare;
    // The strings are the registered names and do not follow a renamed C++ member. car_ is not
    // registered; other code reads it through spawnedCar.
    type.Field<&S::CarCollection>("CarCollection")
        .Field<&S::CarList>("CarList")
        .Field<&S::CarUI>("CarUI")
        .Field<&S::CameraController>("CameraController")
        .Field<&S::InputMobile>("InputMobile")
        .Field<&S::SceneCubeMap>("SceneCubeMap")
        .Field<&S::RaceController>("RaceController")
        .Field<&S::CarCustom>("CarCustom")
        .Field<&S::EngineHolder>("EngineHolder")
        .Field<&S::LevelName>("LevelName")
        .Field<&S::LevelType>("LevelType")
        .Field<&S::LeaderboardID>("LeaderboardID")
        .Field<&S::LeaderboardIDAndroid>("LeaderboardIDAndroid")
        .Field<&S::BaseScore>("BaseScore")
        .Field<&S::Prize1>("Prize1")
        .Field<&S::Prize2>("Prize2")
        .Field<&S::Prize3>("Prize3")
        .Field<&S::Prize4>("Prize4")
        .Field<&S::PrizeXP1>("PrizeXP1")
        .Field<&S::PrizeXP2>("PrizeXP2")
        .Field<&S::PrizeXP3>("PrizeXP3")
        .Field<&S::PrizeXP4>("PrizeXP4")
        .Field<&S::HourOfDay>("HourOfDay");
}
