#pragma once
// GhostController: the scene's registry of ghosts. It hands out ghost
// identifiers, releases one ghost a frame when the ghosts run in lock step, and
// orders registered ghosts into a chain (the drift train).

#include <array>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class Transform;
}

class GhostPlayer;

class GhostController final : public engine::Behaviour {
public:
    static constexpr int kLockStepSlots = 7;

    struct Ghosts {
        int index = 0;
        engine::Ref<GhostPlayer> ghostPlayer;
        engine::Ref<engine::Transform> vehicle;
    };
    struct CarData {
        engine::Ref<GhostPlayer> ghost;
        engine::Ref<engine::Transform> car;
    };

    bool allowGhostControl = false;
    int activeGhost = 0;               // the ghost NextFrame releases
    std::array<bool, kLockStepSlots> playFrame{};
    int id = 0;                        // next identifier
    std::vector<Ghosts> ghostList;
    engine::Ref<engine::Transform> player;
    std::vector<CarData> ghosts;
    bool setDriftTrain = false;
    int ghostCount = 0;

    // The registry of the scene: the last one created, or null.
    static GhostController* instance();

    void Awake() override;
    void OnDestroy() override;

    void NextFrame();
    int GetID();
    void RegisterGhost(GhostPlayer* ghostPlayer, int index);
    void RegisterPlayer(engine::Transform* playerCar, int index);
    void SetDriftTrain(bool set);

    // True once for each NextFrame naming `ghostId`; an identifier past the
    // slot table is never released (the player treats it as free running).
    bool TakeRelease(int ghostId);
};
