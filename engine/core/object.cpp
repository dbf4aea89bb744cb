/*
 * Gives objects a slot and a serial, owns the game objects, and starts their destruction. Register
 * writes index and serial into the object's handle; Unregister clears the slot, so handles kept
 * elsewhere stop resolving. Destroy queues a handle with its due time, while DestroyImmediate goes
 * straight to EngineAccess::DestroyNow, which for a game object ends in FreeGameObject.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <atomic>

#include "engine/core/internal/engine_state.h"

namespace engine {
namespace {
// Process-wide, so handles of different Engines never collide.
std::atomic<std::uint32_t> g_nextSerial{1};
// Each store counts from a base of its own, so versions never repeat across
// Engines (a store would need 2^40 changes to reach the next base).
std::atomic<std::uint64_t> g_nextStoreBase{1};
}  // namespace

ObjectStore::ObjectStore() : version_(g_nextStoreBase.fetch_add(1, std::memory_order_relaxed) << 40) {}

void ObjectStore::Touch() { ++version_; }

// The last freed slot is reused first, under a new serial: an old handle {3, 10} doesn't match the
// slot once it holds {3, 25}. slots_ and owned_ grow together, so one index serves both.
void ObjectStore::Register(Object& object) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        owned_.emplace_back();
    }
    std::uint32_t serial = g_nextSerial.fetch_add(1);
    if (serial == 0) serial = g_nextSerial.fetch_add(1);  // 0 means empty
    slots_[index].object = &object;
    slots_[index].serial = serial;
    EngineAccess::SetHandle(object, {index, serial});
    Touch();
}

void ObjectStore::Unregister(Object& object) {
    ObjectHandle h = object.handle();
    if (h.empty() || h.index >= slots_.size() || slots_[h.index].serial != h.serial) return;
    Slot& slot = slots_[h.index];
    slot.object = nullptr;
    slot.serial = 0;
    // A slot that still owns a game object is not offered for reuse, as a new object there would
    // replace the owner.
    if (!owned_[h.index]) free_.push_back(h.index);
    EngineAccess::SetHandle(object, {});
    Touch();
}

GameObject* ObjectStore::NewGameObject(std::string name) {
    std::unique_ptr<GameObject> go(new GameObject());
    go->name = std::move(name);
    GameObject* raw = go.get();
    Register(*raw);
    owned_[raw->handle().index] = std::move(go);
    return raw;
}

void ObjectStore::FreeGameObject(GameObject& go) {
    ObjectHandle h = go.handle();
    if (h.empty() || h.index >= slots_.size() || slots_[h.index].serial != h.serial) return;
    // The owner is moved out first so that Unregister sees the entry empty and frees the slot. It
    // also clears the handle, leaving ~Object nothing to do.
    std::unique_ptr<GameObject> doomed = std::move(owned_[h.index]);
    Unregister(go);  // the slot is free from here
    doomed.reset();
}

std::vector<GameObject*> ObjectStore::AllGameObjects() const {
    std::vector<GameObject*> out;
    for (const auto& go : owned_)
        if (go) out.push_back(go.get());
    return out;
}

Object::~Object() {
    if (!handle_.empty())
        if (EngineState* state = EngineAccess::StateOrNull()) state->store.Unregister(*this);
}

void Object::Destroy(Object* obj, float delaySeconds) {
    if (!obj || obj->destroyRequested_) return;
    EngineState* state = EngineAccess::StateOrNull();
    if (!state || state->store.Resolve(obj->handle()) != obj) return;
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject");
        return;
    }
    // A delayed request doesn't mark the object, so a later call can still end it sooner: at time
    // 10, a delay of 5 queues 15, and a plain Destroy then queues 10. Negative delays count as 0.
    if (delaySeconds <= 0) obj->destroyRequested_ = true;
    state->destroyQueue.push_back({obj->handle(), state->time.time + std::max(0.0f, delaySeconds)});
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj) return;
    EngineState* state = EngineAccess::StateOrNull();
    if (!state || state->store.Resolve(obj->handle()) != obj) return;
    if (dynamic_cast<Transform*>(obj)) {
        Log::Error("DestroyImmediate: a Transform cannot be destroyed on its own; destroy its GameObject");
        return;
    }
    EngineAccess::DestroyNow(*obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (!obj) return;
    EngineState& state = EngineAccess::State();
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (auto* c = dynamic_cast<Component*>(obj)) go = &c->gameObject();
    if (!go) return;
    if (go->transform().parent()) {
        Log::Warning("DontDestroyOnLoad only works on root objects; \"" + go->name + "\" has a parent");
        return;
    }
    SceneData* scene = EngineAccess::SceneOf(*go);
    if (!scene || scene == state.kept || !scene->running) return;
    // Detach has to come first: it finds the old scene through sceneId_, which AttachRoot
    // overwrites.
    EngineAccess::Detach(*go);
    EngineAccess::AttachRoot(*go, *state.kept);
}

}  // namespace engine
