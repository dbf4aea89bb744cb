#pragma once
// Small behaviours the core tests share; registered in test_behaviours.cpp.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine::test {

// Every callback appends "label.Callback" to one journal.
std::vector<std::string>& Journal();

class CallbackRecorder : public Behaviour {
public:
    std::string label = "?";
    Ref<GameObject> destroyOnUpdate;    // destroyed in this recorder's first Update
    Ref<GameObject> deactivateOnUpdate; // deactivated in this recorder's first Update

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override;
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const char* what) { Journal().push_back(label + "." + what); }

private:
    bool updated_ = false;
};

// A fresh Engine whose content directory is the tests' own.
struct CoreFixture {
    CoreFixture() : engine(Settings()) { Journal().clear(); }
    static EngineSettings Settings() {
        EngineSettings s;
        s.contentDirectory = GAME_SOURCE_DIR "/tests/engine/core/content";
        s.fixedFrameTime = 0.02f;
        return s;
    }
    Engine engine;
};

}  // namespace engine::test
