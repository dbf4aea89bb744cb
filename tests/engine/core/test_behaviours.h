#pragma once
// Small behaviours the core tests share; registered in test_behaviours.cpp.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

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

enum class ProbeMode { Idle, Busy };

// A plain record held in a field: values and a reference inside it.
template <class R> class RecordRegistrar;

struct ProbeStop {
    std::string name;
    int seconds = 0;
    Ref<GameObject> marker;
};
void EngineDescribeRecord(RecordRegistrar<ProbeStop>& record);

// One field of each kind content can set, and handler methods of each argument kind.
class Probe : public Behaviour {
public:
    int count = 0;
    float speed = 1;
    bool flag = false;
    std::string text;
    Vec3 offset{};
    Color tint = Color{1, 1, 1, 1};
    ProbeMode mode = ProbeMode::Idle;
    std::vector<float> gears;
    ProbeStop firstStop;
    std::vector<ProbeStop> stops;
    std::string engineName;              // a template under "Engines/Engine_"
    Ref<GameObject> target;
    Ref<Probe> partner;
    Event<> onPoke;
    Event<float> onValue;

    void SetCount(int value) { count = value; }
    void SetSpeed(float value) { speed = value; }
    void SetFlag(bool value) { flag = value; }
    void SetText(std::string value) { text = std::move(value); }
    void Poke() { ++pokes; }

    int pokes = 0;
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
