/*
 * Records the player's timed run as frames and, in a later run of the same challenge, replays the
 * kept one with a tinted, collider-free copy of the selected car. Update drives it by polling the
 * linked ChallengeStatus: once the race clock moves it starts the recorder and spawns any stored
 * ghost, at the end of the run it takes the frames, and once the results are up it decides whether
 * to save them. The latches started_, ended_ and kept_ make each step happen once and in that
 * order. A ghost is kept as two parts, the frame file and its time in the prefs, and both must
 * exist for the stored time to count.
 */
#include "game/events/challenge_ghost.h"

#include <cctype>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/text/number_format.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/events/car_spawn_procedure.h"
#include "game/events/challenge_rules.h"
#include "game/events/challenge_status.h"
#include "game/events/ghost_player.h"
#include "game/events/ghost_recorder.h"
#include "game/profile/my_game_data.h"

ENGINE_REGISTER_COMPONENT(ChallengeGhost) {
    // Only the settings are registered; the recorder, the ghost references, the copied frames and
    // the latches are left out.
    type.Field<&ChallengeGhost::Status>("Status")
        .Field<&ChallengeGhost::GhostAlpha>("GhostAlpha")
        .Field<&ChallengeGhost::GhostTint>("GhostTint");
}

std::filesystem::path ChallengeGhost::GhostPath(const std::filesystem::path& dataFolder, const std::string& levelName) {
    std::string file;
    // The cast matters because std::isalnum is undefined for a negative char, which bytes outside
    // ASCII can be. "Cone Run-2" becomes "Cone_Run_2".
    for (const char c : levelName) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (file.empty()) file = "_";
    return dataFolder / "ghosts" / (file + ".ghost");
}

std::string ChallengeGhost::GhostTimeKey(const std::string& levelName) { return "Ghost Time: " + levelName; }

void ChallengeGhost::Update() {
    const ChallengeStatus* status = Status.Get();
    // Both the status and its car are needed, since BeginRun dereferences CarController without a
    // check of its own.
    if (!status || !status->CarController) return;
    if (!started_ && status->TimerRace > 0 && !status->ended()) BeginRun();
    if (started_ && !ended_ && status->ended()) {
        ended_ = true;
        if (GhostRecorder* r = recorder_.Get()) {
            // The frames are copied out here, so KeepRun no longer depends on the recorder or the
            // car it sits on.
            run_ = r->ghostData;
            r->SetEnabled(false);
        }
    }
    // Saving waits for the results because ShowResults adds the cone penalty to TimerFinish; any
    // earlier, the stored time would lack it.
    if (ended_ && !kept_ && status->resultsShown()) KeepRun();
}

void ChallengeGhost::BeginRun() {
    started_ = true;
    ChallengeStatus* status = Status.Get();
    engine::GameObject& car = status->CarController->gameObject();
    recorder_ = car.AddComponent<GhostRecorder>();

    const std::filesystem::path& folder = engine::Platform::Current().dataFolder();
    // Without a data folder there is nothing to replay, but the recorder added above still runs.
    if (folder.empty()) return;
    const std::filesystem::path path = GhostPath(folder, status->LevelName);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return;
    try {
        SpawnGhost(LoadGhost(path));
    } catch (const GhostFileError& e) {
        // A damaged ghost is only lost as a ghost: the next finished run replaces it.
        engine::Log::Warning("The challenge ghost is not replayed: " + std::string(e.what()));
        // With the time gone, KeepRun sees no kept ghost and skips the comparison, so even a
        // slower run can take the place of the damaged file.
        engine::Prefs::Current().DeleteKey(GhostTimeKey(status->LevelName));
    }
}

void ChallengeGhost::SpawnGhost(std::vector<GhostFrameData> frames) {
    if (frames.empty()) return;
    const MyGameData* profile = MyGameData::control.Get();
    // The ghost is built as the car selected now; the recorded frames supply the motion, not the
    // choice of car.
    const std::optional<car_spawn::CarToSpawn> selected = profile ? car_spawn::SelectedOwnedCar(*profile) : std::nullopt;
    if (!selected) return;
    engine::GameObject* car = nullptr;
    try {
        // The null profile keeps the ghost's level points from being stored as the player's
        // current ones.
        car = car_spawn::SpawnFromResources(*selected, {.applyCubeMap = false}, nullptr);
    } catch (const std::exception& e) {
        engine::Log::Warning("The challenge ghost car could not be built: " + std::string(e.what()));
    }
    if (!car) return;
    car->name = "Ghost " + car->name;
    // Nothing touches a ghost: no gate, cone or car, and no ray of the player's.
    for (engine::Collider* c : car->GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
    for (engine::MeshRenderer* r : car->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        r->castShadows = false;
        for (const std::shared_ptr<engine::Material>& m : r->GetMaterials()) {
            if (!m) continue;
            // A pale blue wash over its own colours tells the ghost from the player's car.
            const engine::Color own = m->HasProperty("_Color") ? m->color() : engine::Color{1, 1, 1, 1};
            // Each colour channel is the mean of the paint and the tint: white paint with the
            // default tint gives 0.775, 0.925, 1. The smaller alpha wins, so glass at 0.2 stays at
            // 0.2 while opaque paint drops to 0.35.
            m->SetMainColor({0.5f * own.r + 0.5f * GhostTint.r, 0.5f * own.g + 0.5f * GhostTint.g,
                             0.5f * own.b + 0.5f * GhostTint.b, std::min(own.a, GhostAlpha)});
        }
    }
    if (auto* controller = car->GetComponent<VehicleController>()) controller->CarEnabled = true;
    ghostCar_ = car;
    ghost_ = car->AddComponent<GhostPlayer>();
    // Copied before the next line moves the frames away; front() is valid because empty input
    // returned at the top.
    const engine::Vec3 start = frames.front().car.position;
    ghost_->Play(std::move(frames), start);
    engine::Log::Info("Challenge ghost replayed: " + std::to_string(ghost_->ghostData.size()) + " frames");
}

void ChallengeGhost::KeepRun() {
    // Set before any early return or failure, so a run gets one attempt at being saved and Update
    // does not retry each frame.
    kept_ = true;
    const ChallengeStatus* status = Status.Get();
    if (run_.empty()) return;
    const std::filesystem::path& folder = engine::Platform::Current().dataFolder();
    if (folder.empty()) return;
    engine::Prefs& prefs = engine::Prefs::Current();
    const std::string key = GhostTimeKey(status->LevelName);
    const std::filesystem::path path = GhostPath(folder, status->LevelName);
    std::error_code error;
    const bool haveGhost = std::filesystem::is_regular_file(path, error) && prefs.HasKey(key);
    // An equal time does not beat the kept one, so the older ghost stays.
    if (haveGhost && !challenge_rules::BeatsBest(status->TimerFinish, prefs.GetFloat(key, 0))) return;
    try {
        std::filesystem::create_directories(path.parent_path());
        SaveGhost(path, run_);
        // The time is written only after SaveGhost returns; if that throws, the prefs keep their
        // earlier value and saved_ stays false.
        prefs.SetFloat(key, status->TimerFinish);
        saved_ = true;
        engine::Log::Info("Challenge ghost saved: " + std::to_string(run_.size()) + " frames, " +
                          engine::FormatNumber(status->TimerFinish, "0.00") + " s");
    } catch (const std::exception& e) {
        engine::Log::Warning("The challenge ghost could not be saved: " + std::string(e.what()));
    }
}
