/*
 * Creates scene objects, switches them on and off, and finds them by name, path or tag. Changes to
 * components and scene membership go through EngineAccess, while lookups walk a fresh list from
 * AllObjects, so hierarchy order decides which of several matches wins. The functions in detail
 * back the header's templates with a version number for cached searches, a slot number per type
 * and tables that grow on demand.
 */
#include "engine/core/game_object.h"

#include "engine/core/internal/engine_state.h"
#include "engine/core/reflection.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace engine {

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    EngineState& s = EngineAccess::State();
    GameObject* go = s.store.NewGameObject(std::move(name));
    // Attached while the component list is still empty, so the Transform is the front entry that
    // the next line fetches.
    EngineAccess::Attach(*go, std::make_unique<Transform>());
    EngineAccess::SetTransform(*go, static_cast<Transform*>(EngineAccess::components(*go).front().get()));
    EngineAccess::AttachRoot(*go, *s.active);
    return go;
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool wasActive = activeInHierarchy();
    activeSelf_ = value;
    EngineAccess::Touch();
    const bool nowActive = activeInHierarchy();
    // Under an inactive parent the object is inactive before and after, so only the flag changes
    // and no callbacks run here. They wait until the parent is activated.
    if (wasActive == nowActive || !EngineAccess::IsRunning(*this)) return;
    if (nowActive) {
        EngineAccess::Activate(*this);
    } else {
        // The subtree's own flags are still set, so walk it as if active.
        activeSelf_ = true;
        EngineAccess::Deactivate(*this);
        activeSelf_ = false;
        EngineAccess::Touch();   // callbacks saw the flag set
    }
}

Scene GameObject::scene() const {
    SceneData* data = EngineAccess::SceneOf(*this);
    return data ? EngineAccess::MakeScene(*data) : Scene();
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeInfo* info = TypeInfo::Find(typeName);
    if (!info || !info->canCreate()) {
        Log::Error("AddComponent: no creatable component type \"" + std::string(typeName) + "\"");
        return nullptr;
    }
    std::unique_ptr<Component> component = info->Create();
    // Taken before ownership moves on, since both branches below empty the unique_ptr.
    Component* raw = component.get();
    if (info->isTransform()) {
        std::unique_ptr<Transform> t(static_cast<Transform*>(component.release()));
        EngineAccess::ReplaceTransform(*this, std::move(t));
    } else {
        EngineAccess::Attach(*this, std::move(component));
    }
    return raw;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
    const TypeInfo* info = TypeInfo::Find(typeName);
    // An unknown type name counts as not found and is not logged, unlike in AddComponent.
    if (!info) return nullptr;
    for (const auto& c : components_)
        if (info->IsInstance(*c)) return c.get();
    return nullptr;
}

namespace detail {
std::uint64_t HierarchyVersion() {
    EngineState* s = EngineAccess::StateOrNull();
    return s ? s->store.version() : 0;
}

std::uint32_t TypeSlot(const std::type_info& type) {
    static std::mutex mutex;
    static std::unordered_map<const std::type_info*, std::uint32_t> slots;
    std::lock_guard lock(mutex);
    // The size is read before the insertion, so the first type gets 1 and the second 2, while a
    // known type keeps its number. Slot 0 is never handed out by this expression.
    auto [it, added] = slots.try_emplace(&type, std::uint32_t(slots.size() + 1));
    return it->second;
}

void GrowCastTable(CastTable& table, std::uint32_t slot, std::int32_t fill) {
    // The tables are plain data (no check on each cast); this frees them when
    // their thread ends.
    struct Reaper {
        std::vector<CastTable*> tables;
        ~Reaper() {
            for (CastTable* t : tables) {
                delete[] t->offsets;
                *t = {};
            }
        }
    };
    thread_local Reaper reaper;
    // Null offsets mean the table has not grown yet, so it is listed for cleanup once and not
    // again at later growths.
    if (!table.offsets) reaper.tables.push_back(&table);
    // Doubling, so a table settles after a few growths.
    const std::uint32_t size = std::max<std::uint32_t>(slot + 1, table.size * 2);
    // Slot 5 on an empty table gives max(6, 0) = 6 entries; slot 6 then gives max(7, 12) = 12.
    // Existing entries are kept and only the new tail receives the fill value.
    auto* grown = new std::int32_t[size];
    std::copy(table.offsets, table.offsets + table.size, grown);
    std::fill(grown + table.size, grown + size, fill);
    delete[] table.offsets;
    table.offsets = grown;
    table.size = size;
}

Component* AttachComponent(GameObject& owner, std::unique_ptr<Component> component) {
    return EngineAccess::Attach(owner, std::move(component));
}
void ReplaceTransform(GameObject& owner, std::unique_ptr<Transform> transform) {
    EngineAccess::ReplaceTransform(owner, std::move(transform));
}
}  // namespace detail

namespace {

void Collect(GameObject& go, bool includeInactive, std::vector<GameObject*>& out) {
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Skipping before the children are pushed drops the whole subtree, so a child of an
        // inactive object is left out even if its own flag is set.
        if (!includeInactive && !g->activeSelf()) continue;
        out.push_back(g);
        const auto& kids = g->transform().children();
        // Pushed in reverse because the stack pops the last entry first: children A, B go on as B,
        // A, and A with its subtree is visited before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
}

}  // namespace

std::vector<GameObject*> GameObject::AllObjects(bool includeInactive) {
    std::vector<GameObject*> out;
    EngineState* s = EngineAccess::StateOrNull();
    if (!s) return out;
    for (SceneData* scene : {s->active, s->kept})
        for (GameObject* root : scene->roots) Collect(*root, includeInactive, out);
    return out;
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return nullptr;
    // With a leading slash the first name must belong to an object without a parent; without one
    // it matches at every depth.
    const bool rooted = nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    const auto slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (GameObject* go : AllObjects(false))
            if (go->name == nameOrPath && (!rooted || !go->transform().parent())) return go;
        return nullptr;
    }
    // For "/Canvas/Panel/Button" the slash is already gone, so first is "Canvas" and rest is
    // "Panel/Button", which is resolved from the Transform of each matching object.
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = nameOrPath.substr(slash + 1);
    for (GameObject* go : AllObjects(false)) {
        if (go->name != first || (rooted && go->transform().parent())) continue;
        // The first object is active, but one further down the path may not be, so the result is
        // checked too. When the path fails here, the loop goes on to the next object with the same
        // first name.
        if (Transform* t = go->transform().Find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (GameObject* go : AllObjects(false))
        if (go->tag == tag) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* go : AllObjects(false))
        if (go->tag == tag) out.push_back(go);
    return out;
}

}  // namespace engine
