#pragma once
// ChallengeGhost: the ghost of a timed challenge. From "GO" it records the
// player's run; when the results show, a run faster than the kept ghost (or
// the first finished run) is saved under the data folder. The next run of the
// same challenge replays the kept run as a see-through ghost car that starts
// with the player at "GO" and touches nothing.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "game/events/ghost_frame_data.h"
#include "game/events/ghost_player.h"
#include "game/events/ghost_recorder.h"

namespace engine {
class GameObject;
}

class ChallengeStatus;

class ChallengeGhost final : public engine::Behaviour {
public:
    engine::Ref<ChallengeStatus> Status;
    float GhostAlpha = 0.35f;          // opacity of the ghost car's paint and glass
    engine::Color GhostTint{0.55f, 0.85f, 1, 1};

    void Update() override;

    // Where the ghost of the challenge `levelName` is kept: a file name made of
    // the name's letters and digits only, so no stored name can reach outside the folder.
    static std::filesystem::path GhostPath(const std::filesystem::path& dataFolder, const std::string& levelName);
    static std::string GhostTimeKey(const std::string& levelName);   // the kept ghost's total time

    GhostRecorder* recorder() const { return recorder_.Get(); }
    GhostPlayer* ghost() const { return ghost_.Get(); }
    engine::GameObject* ghostCar() const { return ghostCar_.Get(); }
    bool saved() const { return saved_; }

private:
    void BeginRun();
    void SpawnGhost(std::vector<GhostFrameData> frames);
    void KeepRun();

    engine::Ref<GhostRecorder> recorder_;
    engine::Ref<GhostPlayer> ghost_;
    engine::Ref<engine::GameObject> ghostCar_;
    std::vector<GhostFrameData> run_;
    bool started_ = false, ended_ = false, kept_ = false, saved_ = false;
};
