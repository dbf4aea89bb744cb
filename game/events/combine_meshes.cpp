/*
 * Gathers meshes from filters under its object, empties those filters and puts the merged result
 * in the object's own filter. Combine is registered by name and runs only when called.
 */
#include "game/events/combine_meshes.h"

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

ENGINE_REGISTER_COMPONENT(CombineMeshes) { type.Method<&CombineMeshes::Combine>("Combine"); }

void CombineMeshes::Combine() {
    engine::MeshFilter* own = GetComponent<engine::MeshFilter>();
    // This check comes before any source is cleared, so a missing filter leaves the meshes as they
    // were.
    if (!own) {
        engine::Log::Warning("CombineMeshes: " + gameObject().name + " has no mesh filter to merge into");
        return;
    }
    const std::vector<engine::MeshFilter*> filters = gameObject().GetComponentsInChildren<engine::MeshFilter>();
    std::vector<engine::CombineInstance> instances;
    for (std::size_t i = 0; i + 1 < filters.size(); ++i) {
        engine::MeshFilter* filter = filters[i];
        const std::shared_ptr<engine::Mesh> mesh = filter->GetSharedMesh();
        // Filters with no mesh, including those emptied by an earlier call, add no pieces.
        if (!mesh) continue;
        // Each sub-mesh is its own piece: a piece takes one sub-mesh only.
        for (int s = 0; s < std::max(1, mesh->subMeshCount()); ++s)
            instances.push_back({mesh, s, filter->transform().localToWorldMatrix()});
        // The instances share ownership of the mesh, so it outlives this clearing until the merge.
        filter->SetSharedMesh(nullptr);
    }
    // The merged mesh is 32-bit indexed, so passing 65,535 vertices loses nothing.
    auto merged = std::make_shared<engine::Mesh>(gameObject().name + " Combined");
    merged->CombineMeshes(instances);
    // Assigned after the loop, which may have cleared this same filter.
    own->SetSharedMesh(std::move(merged));
}
