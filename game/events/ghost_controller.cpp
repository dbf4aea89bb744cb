/*
 * Keeps the scene's list of ghosts: it numbers them, passes single releases from NextFrame to
 * TakeRelease through playFrame, and links registered cars into a chain. Registration has to come
 * before SetDriftTrain, which uses up the list.
 */
#include "game/events/ghost_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "game/events/ghost_player.h"

ENGINE_REGISTER_COMPONENT(GhostController) {
    type.Field<&GhostController::allowGhostControl>("allowGhostControl")
        .Field<&GhostController::activeGhost>("activeGhost")
        .Method<&GhostController::NextFrame>("NextFrame");
}

namespace {
engine::Ref<GhostController> g_instance;
}

GhostController* GhostController::instance() { return g_instance.Get(); }

void GhostController::Awake() { g_instance = this; }

void GhostController::OnDestroy() {
    // A newer registry may have taken the slot in its own Awake; the older one must not clear it.
    if (g_instance.Get() == this) g_instance = {};
}

void GhostController::NextFrame() {
    if (activeGhost < 0 || activeGhost >= kLockStepSlots) {
        engine::Log::Warning("GhostController: ghost " + std::to_string(activeGhost) + " has no lock-step slot");
        return;
    }
    playFrame[static_cast<std::size_t>(activeGhost)] = true;
}

int GhostController::GetID() { return id++; }

bool GhostController::TakeRelease(int ghostId) {
    if (ghostId < 0 || ghostId >= kLockStepSlots) return false;
    bool& flag = playFrame[static_cast<std::size_t>(ghostId)];
    // Reading clears the flag, so one NextFrame frees a ghost once, and two calls before a read
    // count as one.
    const bool released = flag;
    flag = false;
    return released;
}

void GhostController::RegisterGhost(GhostPlayer* ghostPlayer, int index) {
    if (!ghostPlayer) return;
    ghostList.push_back({index, ghostPlayer, &ghostPlayer->transform()});
}

void GhostController::RegisterPlayer(engine::Transform* playerCar, int index) {
    if (!playerCar) return;
    player = playerCar;
    ghostList.push_back({index, playerCar->gameObject().GetComponent<GhostPlayer>(), playerCar});
}

void GhostController::SetDriftTrain(bool set) {
    setDriftTrain = set;
    ghostCount = static_cast<int>(ghostList.size());
    // Stable, so cars with the same index keep the order they registered in.
    std::stable_sort(ghostList.begin(), ghostList.end(),
                     [](const Ghosts& a, const Ghosts& b) { return a.index < b.index; });
    ghosts.assign(ghostList.size(), {});
    for (std::size_t k = 0; k < ghostList.size(); ++k) {
        GhostPlayer* ghost = ghostList[k].ghostPlayer.Get();
        engine::Transform* car = ghost ? &ghost->transform() : ghostList[k].vehicle.Get();
        ghosts[k] = {ghostList[k].ghostPlayer, car};
        if (!ghost) continue;  // the player's own car may carry no ghost player
        ghost->chaseIndex = static_cast<int>(k);
        if (k > 0) ghost->chaseTarget = ghosts[k - 1].car;
        if (k + 1 < ghostList.size()) {
            // ghosts[k + 1] is not filled yet, so the car behind comes from the sorted list. With
            // indexes 2, 0, 1 the car of index 1 chases 0 and has 2 as its leadTarget.
            const Ghosts& next = ghostList[k + 1];
            ghost->leadTarget = next.ghostPlayer.Get() ? &next.ghostPlayer->transform() : next.vehicle.Get();
        }
    }
    // Emptied so that the next chain starts from new registrations.
    ghostList.clear();
}
