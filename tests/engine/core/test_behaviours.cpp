#include "tests/engine/core/test_behaviours.h"

#include "engine/core/reflection.h"

namespace engine::test {

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void CallbackRecorder::Update() {
    Note("Update");
    if (updated_) return;
    updated_ = true;
    if (GameObject* go = destroyOnUpdate.Get()) Destroy(go);
    if (GameObject* go = deactivateOnUpdate.Get()) go->SetActive(false);
}

ENGINE_REGISTER_COMPONENT(CallbackRecorder) {
    type.Field<&CallbackRecorder::label>("label")
        .Field<&CallbackRecorder::destroyOnUpdate>("destroyOnUpdate")
        .Field<&CallbackRecorder::deactivateOnUpdate>("deactivateOnUpdate");
}

}  // namespace engine::test
