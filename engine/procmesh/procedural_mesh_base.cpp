/*
 * Passes a built mesh to the MeshFilter on the same object and drops it when there is none.
 */
#include "engine/procmesh/procedural_mesh_base.h"

#include "engine/core/game_object.h"
#include "engine/render/mesh_filter.h"

namespace engine {

void ProceduralMeshBase::ApplyFilter(std::shared_ptr<Mesh> mesh) {
    if (auto* filter = GetComponent<MeshFilter>()) filter->SetSharedMesh(std::move(mesh));
}

}  // namespace engine
