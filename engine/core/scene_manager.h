#pragma once
// SceneManager: one active scene at a time, loaded from content/scenes/<Name>.json.
// Objects marked with DontDestroyOnLoad survive loads.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/async_operation.h"
#include "engine/core/scene.h"

namespace engine {

class SceneManager {
public:
    // Loads now when called outside a frame and outside a HandlerScope. Inside a
    // frame the switch happens at the end of that frame, inside a scope at the end
    // of the next one, so the caller's callback finishes on live objects.
    // A missing or bad scene logs an error and keeps the current one.
    static void LoadScene(std::string_view name);
    // Never completes inside the call: the switch happens at the end of a later
    // frame (and waits for allowSceneActivation). A failed load completes the
    // operation with an error.
    static AsyncOperation LoadSceneAsync(std::string_view name);
    static Scene GetActiveScene();
    // The active scene's name without copying it; good until the next load.
    static const std::string& GetActiveSceneName();
    // Loads the active scene again, as LoadScene.
    static void ReloadActiveScene();
    // A scene file of that name exists.
    static bool Exists(std::string_view name);

    // Called after a scene has loaded and its objects ran Awake and OnEnable,
    // before their Start. Returns an id for RemoveSceneLoaded.
    using SceneLoadedHandler = std::function<void(const Scene&)>;
    static int AddSceneLoaded(SceneLoadedHandler handler);
    static void RemoveSceneLoaded(int id);

    // While one lives, loads asked for outside a frame wait for the next frame:
    // a widget's handlers run between frames (scripted presses) must not destroy
    // the widget under them.
    class HandlerScope {
    public:
        HandlerScope();
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;
    };
};

}  // namespace engine
