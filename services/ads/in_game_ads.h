#pragma once
// The in-game advertising service's session: ads placed inside the 3D scenes
// are drawn for the cameras registered with it. It starts once per run, with a
// description of the player; each later scene registers its camera.

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/subsystem.h"
#include "engine/render/camera.h"

namespace services {

struct InGameAdPlayer {
    int age = -1;          // -1: not given
    std::string gender;    // empty: not given
    std::string language;  // empty: not given
    std::string id;
};

class InGameAdService final : public engine::Subsystem {
public:
    static InGameAdService& Current();

    bool sessionStarted() const { return started_; }
    const InGameAdPlayer& player() const { return player_; }
    void StartSession(InGameAdPlayer player, engine::Ref<engine::Camera> camera);
    void RegisterCamera(engine::Ref<engine::Camera> camera);  // ignored before the session starts
    // The registered cameras that still exist.
    std::vector<engine::Camera*> cameras() const;

private:
    bool started_ = false;
    InGameAdPlayer player_;
    std::vector<engine::Ref<engine::Camera>> cameras_;
};

}  // namespace services
