/*
 * Looks the handle's id up in the engine state on each call; with no engine or no matching scene,
 * the answers are false, an empty list or zero.
 */
#include "engine/core/scene.h"

#include "engine/core/internal/engine_state.h"

namespace engine {

bool Scene::IsValid() const {
    EngineState* s = EngineAccess::StateOrNull();
    return s && id_ != 0 && s->FindScene(id_) != nullptr;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    EngineState* s = EngineAccess::StateOrNull();
    SceneData* data = s ? s->FindScene(id_) : nullptr;
    return data ? data->roots : std::vector<GameObject*>{};
}

int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

}  // namespace engine
