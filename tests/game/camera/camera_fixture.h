/*
 * Builds a small engine around one test scene so that camera tests can run frames by hand.
 * CameraWorld starts the platform, input and preferences, seeds the random generator, loads the
 * scene and runs a first frame, so a test begins with its objects started. A test then queues
 * input on the public input member, runs frames and looks objects up by path. Queued input has no
 * effect until a frame pumps it, so the order is always queue first, then run.
 */
#pragma once
// The smallest world for a camera: the test content's scene loaded, a fixed
// frame time, a fixed seed, and input fed frame by frame through a source.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/input/input_source.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "tests/support/temp_folder.h"

// Input of the next frame: each queued call runs once, when the frame starts.
class QueuedInput final : public engine::InputSource {
public:
    void Next(std::function<void(engine::Input&)> feed) { queue_.push_back(std::move(feed)); }
    // Feeds run in the order they were queued, so a mouse position queued before a button press is
    // in place for it. A feed must not call Next itself, since growing the vector would invalidate
    // this loop.
    void Pump(engine::Input& input) override {
        for (auto& feed : queue_) feed(input);
        queue_.clear();
    }

private:
    std::vector<std::function<void(engine::Input&)>> queue_;
};

class CameraWorld {
public:
    explicit CameraWorld(const std::string& scene, float frameTime = 1.0f / 60.0f,
                         std::function<void()> beforeLoad = {}) {
        engine::EngineSettings settings;
        settings.contentDirectory = CAMERA_TEST_CONTENT_DIR;
        settings.fixedFrameTime = frameTime;
        engine_ = std::make_unique<engine::Engine>(settings);
        engine::PlatformDef def;
        def.dataFolder = folder_.path();
        engine_->AddSubsystem<engine::Platform>(0, def);
        engine_->AddSubsystem<engine::Input>(engine::Input::kSubsystemOrder).SetSource(&input);
        engine_->AddSubsystem<engine::Prefs>(engine::Prefs::kSubsystemOrder, folder_.path());
        engine::Random::Current().InitState(1);
        // Runs after Prefs exists and before the scene loads, the one moment when a test can store
        // a preference for objects to read as they start.
        if (beforeLoad) beforeLoad();
        engine::SceneManager::LoadScene(scene);
        // A zero-length frame lets objects start without moving the clock on.
        engine_->RunFrame(0);  // Start
    }
    // The engine goes first, while the input source and the folder it was given still exist.
    ~CameraWorld() { engine_.reset(); }

    void Frames(int n) { engine_->RunFrames(n); }
    void Frame(float dt) { engine_->RunFrame(dt); }
    engine::Engine& engine() { return *engine_; }
    // By path from a root object, inactive objects included.
    engine::GameObject& Find(const std::string& path) const {
        const auto slash = path.find('/');
        for (engine::GameObject* go : engine::GameObject::AllObjects(true)) {
            // With no slash, substr(0, npos) is the whole path. "Car/CameraTarget" first matches
            // the root "Car", then looks for "CameraTarget" below it.
            if (go->transform().parent() || go->name != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return *go;
            // A root with the right name but without the child doesn't end the search: a later
            // root of the same name may have it.
            if (engine::Transform* t = go->transform().Find(path.substr(slash + 1))) return t->gameObject();
        }
        throw std::runtime_error("no object " + path);
    }
    engine::Transform& At(const std::string& path) const { return Find(path).transform(); }
    template <class T> T& Get(const std::string& path) const {
        T* c = Find(path).GetComponent<T>();
        // Throwing makes a wrong path or missing component fail the test with its name instead of
        // dereferencing null.
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }

    QueuedInput input;

private:
    testing_support::TempFolder folder_;
    std::unique_ptr<engine::Engine> engine_;
};
