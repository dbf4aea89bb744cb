// Instantiate: a deep copy of a hierarchy through the reflection table.

#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/internal/engine_state.h"
#include "engine/core/reflection.h"

namespace engine {
namespace {

using ObjectMap = std::unordered_map<const Object*, Object*>;

// Sends a pointer into the copied hierarchy to its counterpart in the copy. An object absent from
// the map, either outside the hierarchy or skipped by CopyObject, is returned unchanged, so the
// copy goes on sharing it with the original.
Object* Remap(const ObjectMap& map, Object* original) {
    if (!original) return nullptr;
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
}

// Recurses through lists and records until it reaches references, events or values that the type
// can copy itself. The map must already hold the whole hierarchy, because a reference remapped too
// early would keep pointing at the original.
void CopyValue(const FieldType& type, void* dst, void* src, const ObjectMap& map) {
    switch (type.kind) {
        case FieldKind::Ref:
            type.refSet(dst, Remap(map, ResolveHandle(type.refGet(src))));
            return;
        case FieldKind::Event: {
            EventBase* to = type.asEvent(dst);
            // The calls are copied whole first, then each target is redirected in the
            // destination's own list, which leaves the source event untouched.
            to->persistentCalls = type.asEvent(src)->persistentCalls;
            for (PersistentCall& call : to->persistentCalls)
                call.target = static_cast<GameObject*>(Remap(map, call.target.Get()));
            return;
        }
        case FieldKind::List: {
            const std::size_t n = type.listSize(src);
            type.listResize(dst, n);
            for (std::size_t i = 0; i < n; ++i) CopyValue(*type.element, type.listAt(dst, i), type.listAt(src, i), map);
            return;
        }
        case FieldKind::Record:
            for (const RecordFieldInfo& f : type.recordFields) CopyValue(*f.type, f.address(dst), f.address(src), map);
            return;
        default:
            type.copy(dst, src);
            return;
    }
}

// Copies in two passes: CopyObject builds every object and fills the map, then CopyFields copies
// the reflected values. A field may refer to a sibling or child that is created later, so one pass
// could not remap it.
struct Copier {
    EngineState& s;
    SceneData& scratch;
    ObjectMap map;
    std::vector<std::pair<Component*, Component*>> pairs;  // original, copy

    GameObject* CopyObject(const GameObject& original, Transform* parent) {
        GameObject* go = s.store.NewGameObject(original.name);
        go->tag = original.tag;
        go->layer = original.layer;
        EngineAccess::activeSelf(*go) = original.activeSelf();
        const Transform& ot = original.transform();
        const TypeInfo* tinfo = TypeInfo::Of(ot);
        std::unique_ptr<Component> t;
        // A registered subclass of Transform is created as its own type; an unregistered one
        // becomes a plain Transform.
        if (tinfo && tinfo->canCreate() && typeid(ot) != typeid(Transform)) t = tinfo->Create();
        else t = std::make_unique<Transform>();
        EngineAccess::Attach(*go, std::move(t));
        auto* copyT = static_cast<Transform*>(EngineAccess::components(*go).front().get());
        EngineAccess::SetTransform(*go, copyT);
        copyT->SetLocalPosition(ot.localPosition());
        copyT->SetLocalRotation(ot.localRotation());
        copyT->SetLocalScale(ot.localScale());
        // The links are written directly instead of through a reparenting call, so the local
        // values set above stay as they are. Only the top object is listed among the scratch
        // scene's roots.
        if (parent) {
            EngineAccess::parentPtr(*copyT) = parent;
            EngineAccess::childrenOf(*parent).push_back(copyT);
        } else {
            EngineAccess::AttachRoot(*go, scratch);
        }
        map[&original] = go;
        map[&ot] = copyT;
        // The transform is paired too, so that reflected fields of a Transform subclass are
        // copied.
        pairs.emplace_back(const_cast<Transform*>(&ot), copyT);

        // Index 0 is the transform, which was handled above.
        for (std::size_t i = 1; i < original.components().size(); ++i) {
            Component* oc = original.components()[i].get();
            const TypeInfo* info = TypeInfo::Of(*oc);
            if (!info || !info->canCreate()) {
                Log::Warning("Instantiate: component " + EngineAccess::TypeNameOf(*oc) + " on \"" + original.name +
                             "\" is not a registered type and is not copied");
                continue;
            }
            Component* cc = EngineAccess::Attach(*go, info->Create());
            if (auto* ob = dynamic_cast<Behaviour*>(oc)) EngineAccess::enabledFlag(*static_cast<Behaviour*>(cc)) = ob->enabled();
            map[oc] = cc;
            pairs.emplace_back(oc, cc);
        }
        // Children are copied in order, which keeps their sibling order.
        for (Transform* child : ot.children()) CopyObject(child->gameObject(), copyT);
        return go;
    }

    void CopyFields() {
        for (auto& [from, to] : pairs) {
            const TypeInfo* info = TypeInfo::Of(*from);
            if (!info) continue;
            for (const FieldInfo* f : info->AllFields()) CopyValue(*f->type, f->address(*to), f->address(*from), map);
        }
    }
};

GameObject* DoInstantiate(const GameObject* original, Transform* parent, bool worldSpace, const Vec3* position,
                          const Quat* rotation) {
    if (!original) {
        Log::Error("Instantiate: the original is null (a missing template?)");
        return nullptr;
    }
    EngineState& s = EngineAccess::State();
    if (s.store.Resolve(original->handle()) != original) {
        Log::Error("Instantiate: the original was destroyed");
        return nullptr;
    }
    // Built in a scene that isn't running, so no callback sees a half-made copy.
    SceneData* scratch = s.NewScene("(instantiate)", false);
    Copier copier{s, *scratch, {}, {}};
    const Vec3 worldPos = original->transform().position();
    const Quat worldRot = original->transform().rotation();
    GameObject* copy = copier.CopyObject(*original, nullptr);
    copier.CopyFields();
    // Only the top object gets the suffix; its descendants keep their names.
    copy->name = original->name + "(Clone)";

    Transform& t = copy->transform();
    // The copy has to leave the scratch scene before that scene is deleted.
    EngineAccess::Detach(*copy);
    s.DeleteScene(scratch);
    // A parent that no longer resolves counts as none: the copy becomes a root of the active
    // scene.
    if (parent && s.store.Resolve(parent->handle()) != parent) parent = nullptr;
    if (parent) {
        EngineAccess::parentPtr(t) = parent;
        EngineAccess::childrenOf(*parent).push_back(&t);
    } else {
        EngineAccess::AttachRoot(*copy, *s.active);
    }
    // Both pointers are set or both are null, so testing one is enough.
    if (position) {
        t.SetPosition(*position);
        t.SetRotation(*rotation);
    } else if (!parent || worldSpace) {
        // CopyObject copied only local values. With an unrotated, unscaled parent at x = 10 and a
        // local x of 2, the original stands at 12, while the copy as a root would stand at 2. With
        // a parent and worldSpace false, the local values are kept instead.
        t.SetPosition(worldPos);
        t.SetRotation(worldRot);
    }
    // Activation comes last, so callbacks find the name, parent, pose and fields already in place.
    if (EngineAccess::IsRunning(*copy) && copy->activeInHierarchy()) EngineAccess::Activate(*copy);
    return copy;
}

}  // namespace

GameObject* Instantiate(const GameObject* original) { return DoInstantiate(original, nullptr, true, nullptr, nullptr); }

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
    return DoInstantiate(original, parent, instantiateInWorldSpace, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vec3 position, Quat rotation) {
    return DoInstantiate(original, nullptr, true, &position, &rotation);
}

// The pose is in world space even though a parent is given.
GameObject* Instantiate(const GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    return DoInstantiate(original, parent, true, &position, &rotation);
}

}  // namespace engine
