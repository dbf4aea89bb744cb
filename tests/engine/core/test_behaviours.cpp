/*
 * Keeps the callback journal the core tests share and registers their components, enum and record
 * by name. Registration ties each string to a member, so values and handler methods can be reached
 * by name. Members left out, such as Probe's pokes, can be reached only from C++.
 */
#include "tests/engine/core/test_behaviours.h"

#include "engine/core/reflection.h"

namespace engine::test {

// Built on first use and kept for the whole process, so entries carry over between tests until
// CoreFixture clears them.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void CallbackRecorder::Update() {
    // Noted first, so it precedes any callback the deactivation below sets off.
    Note("Update");
    if (updated_) return;
    // Later updates only add their note. An empty reference is skipped.
    updated_ = true;
    if (GameObject* go = destroyOnUpdate.Get()) Destroy(go);
    if (GameObject* go = deactivateOnUpdate.Get()) go->SetActive(false);
}

ENGINE_REGISTER_COMPONENT(CallbackRecorder) {
    type.Field<&CallbackRecorder::label>("label")
        .Field<&CallbackRecorder::destroyOnUpdate>("destroyOnUpdate")
        .Field<&CallbackRecorder::deactivateOnUpdate>("deactivateOnUpdate");
}

ENGINE_REGISTER_ENUM(ProbeMode, {{"Idle", ProbeMode::Idle}, {"Busy", ProbeMode::Busy}});

// Probe holds this type both singly and in a vector.
ENGINE_REGISTER_RECORD(ProbeStop) {
    record.Name("ProbeStop")
        .Field<&ProbeStop::name>("name")
        .Field<&ProbeStop::seconds>("seconds")
        .Field<&ProbeStop::marker>("marker");
}

ENGINE_REGISTER_COMPONENT(Probe) {
    type.Field<&Probe::count>("count")
        .Field<&Probe::speed>("speed")
        .Field<&Probe::flag>("flag")
        .Field<&Probe::text>("text")
        .Field<&Probe::offset>("offset")
        .Field<&Probe::tint>("tint")
        .Field<&Probe::mode>("mode")
        .Field<&Probe::gears>("gears")
        .Field<&Probe::firstStop>("firstStop")
        .Field<&Probe::stops>("stops")
        .Resource<&Probe::engineName>("engineName", "Engines/Engine_")
        .Field<&Probe::target>("target")
        .Field<&Probe::partner>("partner")
        .Field<&Probe::onPoke>("onPoke")
        .Field<&Probe::onValue>("onValue")
        .Method<&Probe::SetCount>("SetCount")
        .Method<&Probe::SetSpeed>("SetSpeed")
        .Method<&Probe::SetFlag>("SetFlag")
        .Method<&Probe::SetText>("SetText")
        .Method<&Probe::Poke>("Poke");
}

}  // namespace engine::test
