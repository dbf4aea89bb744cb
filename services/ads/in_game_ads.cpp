/*
 * Holds the one ad session of a run and the cameras registered with it. StartSession must come
 * first, since RegisterCamera ignores cameras until then. Dead references are dropped when the
 * next camera is registered, and cameras() skips them meanwhile.
 */
#include "services/ads/in_game_ads.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace services {

InGameAdService& InGameAdService::Current() { return engine::Engine::Current().GetOrAddSubsystem<InGameAdService>(); }

void InGameAdService::StartSession(InGameAdPlayer player, engine::Ref<engine::Camera> camera) {
    // A later call keeps the first player and only adds its camera.
    if (started_) return RegisterCamera(camera);
    started_ = true;
    player_ = std::move(player);
    RegisterCamera(camera);
}

void InGameAdService::RegisterCamera(engine::Ref<engine::Camera> camera) {
    if (!started_ || !camera.Get()) return;
    std::erase_if(cameras_, [](const engine::Ref<engine::Camera>& c) { return !c.Get(); });
    // Cameras are compared by object, so registering one twice keeps a single entry.
    if (std::none_of(cameras_.begin(), cameras_.end(), [&](auto& c) { return c.Get() == camera.Get(); }))
        cameras_.push_back(camera);
}

std::vector<engine::Camera*> InGameAdService::cameras() const {
    std::vector<engine::Camera*> out;
    for (const auto& c : cameras_)
        if (engine::Camera* live = c.Get()) out.push_back(live);
    return out;
}

}  // namespace services
