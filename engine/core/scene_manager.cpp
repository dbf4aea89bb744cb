/*
 * Switches the active scene by filling a staging scene from the content file first, and only then
 * destroying the old scene and activating the new one. LoadScene does this at once when nothing
 * stands in the way; otherwise it joins LoadSceneAsync in one queue, which RunSceneLoads drains in
 * order. A loading flag and a count of handler scopes, both shared by the whole file, decide
 * between the two paths.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/content.h"
#include "engine/core/internal/engine_state.h"
#include "engine/core/internal/scene_loading.h"

namespace engine {
namespace {

bool g_loading = false;  // a load is running its callbacks: further loads queue
int g_handlerScopes = 0;  // widget handlers are running outside a frame: loads queue

std::filesystem::path SceneFile(const EngineState& s, std::string_view name) {
    return s.engine.contentDirectory() / "scenes" / (std::string(name) + ".json");
}

// Both early returns come before the old scene is touched, so a load that fails there leaves the
// active scene as it was.
void DoLoad(EngineState& s, const std::string& name, AsyncOperation op) {
    const std::filesystem::path file = SceneFile(s, name);
    std::error_code ec;
    // A name with a slash is refused even if such a file exists. Passing ec makes a file system
    // error read as "not found" instead of throwing.
    if (name.empty() || name.find('/') != std::string::npos || !std::filesystem::is_regular_file(file, ec)) {
        const std::string message = "Scene \"" + name + "\" not found (" + DisplayPath(file) + ")";
        Log::Error(message);
        op.Fail(message);
        return;
    }
    SceneData* staging = s.NewScene(name, false);
    try {
        LoadContentFile(file, ContentKind::Scene, *staging);
    } catch (const ContentError& e) {
        Log::Error(std::string("Scene \"") + name + "\" not loaded: " + e.what());
        s.DeleteScene(staging);
        op.Fail(e.what());
        return;
    }
    // Until this is cleared, a LoadScene call from a callback below is queued rather than nested
    // inside this load.
    g_loading = true;
    SceneData* old = s.active;
    const Scene oldScene = EngineAccess::MakeScene(*old);
    s.ForEachSubsystem("OnSceneUnloading", [&](Subsystem& sub) { sub.OnSceneUnloading(oldScene); });
    // Copied because destroying a root takes it out of old->roots, which the while loop below
    // relies on to end.
    auto oldRoots = old->roots;
    for (GameObject* go : oldRoots)
        if (s.store.Resolve(go->handle()) == go) EngineAccess::DestroyNow(*go);
    // Anything created into the old scene by OnDestroy goes too.
    while (!old->roots.empty()) EngineAccess::DestroyNow(*old->roots.front());
    s.DeleteScene(old);

    // The new scene and its load times are in place before the roots activate, so their callbacks
    // already see it as active and timeSinceLevelLoad starts from 0.
    s.active = staging;
    staging->running = true;
    s.store.Touch();
    s.time.levelLoadTime = s.time.time;
    s.time.levelLoadUnscaledTime = s.time.unscaledTime;
    auto roots = staging->roots;
    for (GameObject* go : roots)
        if (s.store.Resolve(go->handle()) == go && go->activeSelf()) EngineAccess::Activate(*go);

    const Scene scene = EngineAccess::MakeScene(*staging);
    Log::Info("Scene loaded: " + name);
    // Handlers may add or remove handlers. With the copy, one removed during this pass is still
    // called, and one added waits for the next load.
    auto handlers = s.sceneLoaded;
    for (auto& [id, handler] : handlers) {
        try {
            handler(scene);
        } catch (const std::exception& e) {
            Log::Error(std::string("sceneLoaded handler threw: ") + e.what());
        }
    }
    s.ForEachSubsystem("OnSceneLoaded", [&](Subsystem& sub) { sub.OnSceneLoaded(scene); });
    g_loading = false;
    op.Complete();
}

}  // namespace

// A front request that isn't ready stops the loop, so later ones wait behind it, synchronous or
// not.
void RunSceneLoads(EngineState& s) {
    while (!s.loadRequests.empty()) {
        EngineState::LoadRequest& front = s.loadRequests.front();
        // An async request made in frame 10 is held while frameCount is 10 and can run from 11 on,
        // once activation is allowed.
        if (front.async && (front.requestFrame >= s.time.frameCount || !front.operation.allowSceneActivation())) break;
        // Taken off the queue before loading, as callbacks inside DoLoad may push further
        // requests.
        EngineState::LoadRequest request = std::move(front);
        s.loadRequests.pop_front();
        DoLoad(s, request.name, request.operation);
    }
}

void SceneManager::LoadScene(std::string_view name) {
    EngineState& s = EngineAccess::State();
    // The queue must be empty too, or this load would overtake earlier requests.
    if (!s.inFrame && !g_loading && g_handlerScopes == 0 && s.loadRequests.empty()) {
        DoLoad(s, std::string(name), AsyncOperation());
        return;
    }
    s.loadRequests.push_back({std::string(name), AsyncOperation(), s.time.frameCount, false});
}

// Counted, so with nested scopes loads stay queued until the outermost one ends.
SceneManager::HandlerScope::HandlerScope() { ++g_handlerScopes; }
SceneManager::HandlerScope::~HandlerScope() { --g_handlerScopes; }

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name) {
    EngineState& s = EngineAccess::State();
    AsyncOperation op;
    // The file is first looked for when RunSceneLoads reaches the request, so a missing scene
    // shows up in the operation later, not here.
    op.SetProgress(0.9f);
    s.loadRequests.push_back({std::string(name), op, s.time.frameCount, true});
    return op;
}

Scene SceneManager::GetActiveScene() { return EngineAccess::MakeScene(*EngineAccess::State().active); }

const std::string& SceneManager::GetActiveSceneName() { return EngineAccess::State().active->name; }

// The name belongs to the scene about to be deleted; LoadScene copies it into its own string
// first.
void SceneManager::ReloadActiveScene() { LoadScene(EngineAccess::State().active->name); }

bool SceneManager::Exists(std::string_view name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(SceneFile(EngineAccess::State(), name), ec);
}

int SceneManager::AddSceneLoaded(SceneLoadedHandler handler) {
    EngineState& s = EngineAccess::State();
    s.sceneLoaded.emplace_back(++s.nextSceneLoadedId, std::move(handler));
    return s.nextSceneLoadedId;
}

void SceneManager::RemoveSceneLoaded(int id) {
    std::erase_if(EngineAccess::State().sceneLoaded, [id](const auto& e) { return e.first == id; });
}

}  // namespace engine
