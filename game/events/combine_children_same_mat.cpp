/*
 * Gathers the sub-meshes under its object, switches their renderers off and draws the result from
 * one new child. The output is created after the gathering loop, so it is neither a source nor
 * switched off.
 */
#include "game/events/combine_children_same_mat.h"

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

ENGINE_REGISTER_COMPONENT(CombineChildrenSameMat) {}

void CombineChildrenSameMat::Awake() {
    std::vector<engine::CombineInstance> instances;
    std::shared_ptr<engine::Material> material;
    bool first = true;
    for (engine::MeshFilter* filter : GetComponentsInChildren<engine::MeshFilter>()) {
        engine::MeshRenderer* renderer = filter->GetComponent<engine::MeshRenderer>();
        // Only the first filter can supply the material; if it has no renderer, material stays
        // null.
        if (first) {
            if (renderer) material = renderer->GetSharedMaterial();
            first = false;
        }
        if (const std::shared_ptr<engine::Mesh> mesh = filter->GetSharedMesh())
            for (int s = 0; s < mesh->subMeshCount(); ++s)
                instances.push_back({mesh, s, filter->transform().localToWorldMatrix()});
        if (renderer) renderer->SetEnabled(false);
    }
    auto merged = std::make_shared<engine::Mesh>(gameObject().name + " Merged");
    merged->CombineMeshes(instances, true, true);
    engine::GameObject* output = engine::GameObject::Create(kOutputName);
    output->AddComponent<engine::MeshFilter>()->SetSharedMesh(merged);
    output->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    // The vertices are already in world space, so the parent is set with the world pose kept;
    // otherwise the parent's transform would apply twice.
    output->transform().SetParent(&transform(), true);
}
