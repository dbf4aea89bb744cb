// Awake / OnEnable / Start / OnDisable / OnDestroy bookkeeping and destruction.

#include <algorithm>
#include <typeinfo>

#include "engine/core/internal/engine_state.h"
#include "engine/core/reflection.h"

namespace engine {

// A type that was never registered falls back to its typeid name, so that an error message can
// still say something about it.
std::string EngineAccess::TypeNameOf(const Component& c) {
    if (const TypeInfo* info = TypeInfo::Of(c)) return info->name();
    return typeid(c).name();
}

void EngineAccess::ReportThrow(Behaviour& b, const char* callback, const char* what) {
    Log::Error(TypeNameOf(b) + "." + callback + " on \"" + b.gameObject().name + "\" threw: " + what);
}

// A root's sceneId_ is what counts: Detach and AttachRoot write it on the object they are given
// and leave its children alone. The walk therefore climbs to the topmost parent before looking the
// scene up. Null without an engine state.
SceneData* EngineAccess::SceneOf(const GameObject& go) {
    EngineState* s = StateOrNull();
    if (!s) return nullptr;
    const Transform* t = &go.transform();
    while (t->parent()) t = t->parent();
    return s->FindScene(t->gameObject().sceneId_);
}

bool EngineAccess::IsRunning(const GameObject& go) {
    SceneData* scene = SceneOf(go);
    return scene && scene->running;
}

// Afterwards the object is in neither a parent's child list nor a scene's roots, so the caller has
// to attach it elsewhere or free it, as DontDestroyOnLoad and DestroyNow do.
void EngineAccess::Detach(GameObject& go) {
    Touch();
    Transform& t = go.transform();
    t.ParentChanged();
    if (Transform* p = t.parent_) {
        std::erase(p->children_, &t);
        t.parent_ = nullptr;
        return;
    }
    // A root is listed once: stop at it. Unloads destroy the first root first,
    // so the search ends at once and only the shift of the rest is paid.
    if (SceneData* scene = StateOrNull() ? State().FindScene(go.sceneId_) : nullptr)
        if (auto it = std::find(scene->roots.begin(), scene->roots.end(), &go); it != scene->roots.end())
            scene->roots.erase(it);
    go.sceneId_ = 0;
}

void EngineAccess::AttachRoot(GameObject& go, SceneData& scene) {
    Touch();
    go.sceneId_ = scene.id;
    scene.roots.push_back(&go);
}

// Flags and lists are settled before OnEnable runs, so a callback that disables or destroys b
// finds it fully listed and DisableBehaviour can undo it.
void EngineAccess::EnableBehaviour(Behaviour& b) {
    EngineState& s = State();
    b.enabledCalled_ = true;
    // The position is kept so that DisableBehaviour finds the entry without a search: with 5
    // entries listed, b gets index 5.
    b.activeIndex_ = static_cast<std::int32_t>(s.updateList.size());
    s.updateList.push_back(&b);
    for (int phase = 0; phase < EngineState::kPhaseCount; ++phase) {
        // Bit n of the mask stands for phase n: a mask of 5 (binary 101) passes for phases 0 and
        // 2.
        if (!(b.frameCallbacks_ & (1u << phase))) continue;
        auto& list = s.phaseLists[phase];
        b.phaseIndex_[phase] = static_cast<std::int32_t>(list.size());
        list.push_back(&b);
    }
    // A behaviour disabled and enabled again before its Start is still in the queue; pendingStart_
    // keeps it from being listed twice.
    if (!b.started_ && !b.pendingStart_) {
        b.pendingStart_ = true;
        s.pendingStart.push_back(b.handle());
    }
    Guarded(b, "OnEnable", [&] { b.OnEnable(); });
}

void EngineAccess::DisableBehaviour(Behaviour& b) {
    EngineState& s = State();
    b.enabledCalled_ = false;
    // The entry is set to null, not erased, so the indices held by other behaviours stay right and
    // a loop over the list doesn't shift. Comparing the entry with b first keeps an outdated index
    // from clearing another behaviour's place.
    if (b.activeIndex_ >= 0 && static_cast<std::size_t>(b.activeIndex_) < s.updateList.size() &&
        s.updateList[b.activeIndex_] == &b) {
        s.updateList[b.activeIndex_] = nullptr;
        s.updateListHoles = true;
    }
    b.activeIndex_ = -1;
    for (int phase = 0; phase < EngineState::kPhaseCount; ++phase) {
        std::int32_t& index = b.phaseIndex_[phase];
        auto& list = s.phaseLists[phase];
        if (index >= 0 && static_cast<std::size_t>(index) < list.size() && list[index] == &b) list[index] = nullptr;
        index = -1;
    }
    Guarded(b, "OnDisable", [&] { b.OnDisable(); });
}

namespace {

// The active part of a subtree in pre-order: objects whose own flag and every
// ancestor's (within the subtree) are set. Taken as a list first so callbacks can't
// disturb the walk.
std::vector<ObjectHandle> ActiveSubtree(GameObject& root) {
    std::vector<ObjectHandle> out;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // Skipping an inactive object skips its descendants too, since its children are never
        // pushed.
        if (!go->activeSelf()) continue;
        out.push_back(go->handle());
        const auto& kids = go->transform().children();
        // Pushed in reverse so that the first child is popped first: for a root A with children B
        // and C, C goes on the stack before B, and the result is A, B, C.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return out;
}

// Handles, because a callback may destroy components or add some and so move the list; callers
// resolve each one before use.
std::vector<ObjectHandle> BehavioursOf(GameObject& go) {
    std::vector<ObjectHandle> out;
    for (const auto& c : go.components())
        if (ComponentCast<Behaviour>(c.get())) out.push_back(c->handle());
    return out;
}

}  // namespace

// Parents come before children, and a behaviour gets both its Awake and its OnEnable before the
// next one gets either. Behaviours already awake or enabled skip those calls, so a partly active
// subtree can be passed again.
void EngineAccess::Activate(GameObject& root) {
    EngineState& s = State();
    for (ObjectHandle h : ActiveSubtree(root)) {
        auto* go = static_cast<GameObject*>(s.store.Resolve(h));
        if (!go) continue;
        for (ObjectHandle bh : BehavioursOf(*go)) {
            auto* b = static_cast<Behaviour*>(s.store.Resolve(bh));
            // A callback before may have deactivated or destroyed things.
            if (!b || !go->activeInHierarchy() || !IsRunning(*go)) continue;
            if (!b->awoken_) {
                // Set before the call, so an Awake that activates its own object again doesn't run
                // twice.
                b->awoken_ = true;
                Guarded(*b, "Awake", [&] { b->Awake(); });
                if (s.store.Resolve(bh) != b || !go->activeInHierarchy()) continue;
            }
            // A behaviour whose own enabled_ flag is off still gets Awake, but no OnEnable.
            if (b->enabled_ && !b->enabledCalled_) EnableBehaviour(*b);
        }
    }
}

// The walk depends on the activeSelf flags: if root's own flag is already cleared, the list is
// empty and nothing gets disabled.
void EngineAccess::Deactivate(GameObject& root) {
    EngineState& s = State();
    for (ObjectHandle h : ActiveSubtree(root)) {
        auto* go = static_cast<GameObject*>(s.store.Resolve(h));
        if (!go) continue;
        for (ObjectHandle bh : BehavioursOf(*go)) {
            auto* b = static_cast<Behaviour*>(s.store.Resolve(bh));
            if (!b) continue;
            // Done here even for behaviours that are not enabled, because DisableBehaviour leaves
            // coroutines alone.
            s.coroutines.StopAll(*b);
            if (b->enabledCalled_) DisableBehaviour(*b);
        }
    }
}

// The queue is swapped out first, so a behaviour enabled from within a Start lands in the new
// queue and waits for the next call, and the loop's own list doesn't change.
void EngineAccess::RunStarts() {
    EngineState& s = State();
    std::vector<ObjectHandle> pending;
    pending.swap(s.pendingStart);
    for (ObjectHandle h : pending) {
        auto* b = static_cast<Behaviour*>(s.store.Resolve(h));
        if (!b) continue;
        b->pendingStart_ = false;
        if (b->started_ || !b->enabledCalled_) continue;  // OnEnable puts it back later
        b->started_ = true;
        Guarded(*b, "Start", [&] { b->Start(); });
    }
}

// Takes ownership. The back pointers and the handle are set before Awake, which may use them. On
// an object that is inactive or not in a running scene no callback runs here; Activate makes up
// for it.
Component* EngineAccess::Attach(GameObject& go, std::unique_ptr<Component> component) {
    EngineState& s = State();
    Component* raw = component.get();
    raw->gameObject_ = &go;
    raw->transform_ = go.transform_;
    s.store.Register(*raw);
    go.components_.push_back(std::move(component));
    s.store.Touch();
    if (auto* b = ComponentCast<Behaviour>(raw); b && IsRunning(go) && go.activeInHierarchy()) {
        // Taken before Awake, which may destroy the component: afterwards b may be read only if
        // the handle still resolves to it.
        ObjectHandle h = b->handle();
        b->awoken_ = true;
        Guarded(*b, "Awake", [&] { b->Awake(); });
        if (s.store.Resolve(h) == b && b->enabled_ && !b->enabledCalled_ && go.activeInHierarchy()) EnableBehaviour(*b);
    }
    return raw;
}

// Puts another Transform in the old one's place, with the same parent, children and local pose. It
// also takes over the old entry in the parent's child list, so the order of siblings stays the
// same.
void EngineAccess::ReplaceTransform(GameObject& go, std::unique_ptr<Transform> replacement) {
    EngineState& s = State();
    Transform* old = go.transform_;
    Transform* fresh = replacement.get();
    fresh->gameObject_ = &go;
    s.store.Register(*fresh);
    if (old) {
        fresh->parent_ = old->parent_;
        fresh->children_ = std::move(old->children_);
        fresh->localPosition_ = old->localPosition_;
        fresh->localRotation_ = old->localRotation_;
        fresh->localScale_ = old->localScale_;
        for (Transform* child : fresh->children_) {
            child->parent_ = fresh;
            child->ParentChanged();
        }
        if (fresh->parent_)
            std::replace(fresh->parent_->children_.begin(), fresh->parent_->children_.end(), old, fresh);
        old->parent_ = nullptr;
    }
    go.transform_ = fresh;
    if (!go.components_.empty() && go.components_.front().get() == old) {
        // The old transform lives on until the subsystems have been told, so they can still read
        // it.
        std::unique_ptr<Component> doomed = std::move(go.components_.front());
        go.components_.front() = std::move(replacement);
        s.ForEachSubsystem("OnObjectDestroyed", [&](Subsystem& sub) { sub.OnObjectDestroyed(*doomed); });
        doomed.reset();
    } else {
        go.components_.insert(go.components_.begin(), std::move(replacement));
    }
    // Components cache the transform pointer; one left out would keep pointing at the freed
    // transform.
    for (const auto& c : go.components_) c->transform_ = fresh;
}

namespace {

// Inactive objects are included, unlike in ActiveSubtree. A parent comes before its descendants,
// which is what lets DestroyNow free children first by walking backwards.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}

// Coroutines are stopped once more because an OnDestroy may have started new ones. Subsystems are
// told while the component or object still exists.
void FreeComponentsAndObject(EngineState& s, GameObject& go) {
    for (const auto& c : go.components()) {
        if (auto* b = ComponentCast<Behaviour>(c.get())) s.coroutines.StopAll(*b);
        s.ForEachSubsystem("OnObjectDestroyed", [&](Subsystem& sub) { sub.OnObjectDestroyed(*c); });
    }
    s.ForEachSubsystem("OnObjectDestroyed", [&](Subsystem& sub) { sub.OnObjectDestroyed(go); });
    s.store.FreeGameObject(go);
}

}  // namespace

// For a game object, the callbacks run while the subtree is still linked, and freeing follows in a
// separate pass. Callbacks can destroy other objects, so handles are resolved again after them.
void EngineAccess::DestroyNow(Object& object) {
    EngineState& s = State();
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        ObjectHandle rootHandle = go->handle();
        std::vector<GameObject*> subtree;
        CollectSubtree(*go, subtree);
        std::vector<ObjectHandle> handles;
        for (GameObject* g : subtree) {
            // Marked before the callbacks, so a Destroy on one of these objects from inside them
            // returns early.
            g->destroyRequested_ = true;
            handles.push_back(g->handle());
        }
        // OnDisable for the active part, then OnDestroy for every awoken behaviour.
        if (IsRunning(*go) && go->activeInHierarchy()) Deactivate(*go);
        for (ObjectHandle h : handles) {
            auto* g = static_cast<GameObject*>(s.store.Resolve(h));
            if (!g) continue;
            for (ObjectHandle bh : BehavioursOf(*g)) {
                auto* b = static_cast<Behaviour*>(s.store.Resolve(bh));
                if (!b) continue;
                s.coroutines.StopAll(*b);
                // Catches a behaviour that a callback enabled again after Deactivate.
                if (b->enabledCalled_) DisableBehaviour(*b);
                if (b->awoken_) {
                    b->awoken_ = false;  // OnDestroy once
                    Guarded(*b, "OnDestroy", [&] { b->OnDestroy(); });
                }
            }
        }
        go = static_cast<GameObject*>(s.store.Resolve(rootHandle));
        if (!go) return;  // destroyed by its own OnDestroy
        Detach(*go);
        subtree.clear();
        // Collected anew, since the callbacks may have added, moved or destroyed children.
        CollectSubtree(*go, subtree);
        // Children before parents, so nothing points at a freed parent.
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            GameObject* g = *it;
            // The children were freed in earlier rounds, so these pointers must go before anyone
            // reads the list again.
            g->transform().children_.clear();
            g->transform().parent_ = nullptr;
            FreeComponentsAndObject(s, *g);
        }
        return;
    }
    auto* c = dynamic_cast<Component*>(&object);
    if (!c || dynamic_cast<Transform*>(c)) return;
    ObjectHandle h = c->handle();
    c->destroyRequested_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
        s.coroutines.StopAll(*b);
        if (b->enabledCalled_) DisableBehaviour(*b);
        // OnDisable may have destroyed the component itself, so b is not read until its handle has
        // been checked; the same holds after OnDestroy.
        if (s.store.Resolve(h) != b) return;
        if (b->awoken_) {
            b->awoken_ = false;
            Guarded(*b, "OnDestroy", [&] { b->OnDestroy(); });
        }
        if (s.store.Resolve(h) != b) return;
        s.coroutines.StopAll(*b);
    }
    GameObject& owner = c->gameObject();
    s.ForEachSubsystem("OnObjectDestroyed", [&](Subsystem& sub) { sub.OnObjectDestroyed(*c); });
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it == list.end()) return;
    // Taken out of the owner's list before it is destroyed, so its destructor doesn't run in the
    // middle of the erase.
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
    s.store.Touch();
    doomed.reset();
}

}  // namespace engine
