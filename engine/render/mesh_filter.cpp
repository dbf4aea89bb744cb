/*
 * Resolves a stored mesh key through the render system's mesh table, refreshing the hold at each
 * access; asking for the filter's own mesh swaps the key for that of a copy.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/reflection.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshFilter) {
    type.Field<&MeshFilter::sharedMesh>("sharedMesh");
}

std::shared_ptr<Mesh> MeshFilter::GetSharedMesh() const {
    held_.Update(RenderSystem::Get().meshes(), sharedMesh);
    return RenderSystem::Get().meshes().Find(sharedMesh);
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    sharedMesh = RenderSystem::Get().meshes().KeyOf(mesh);
    held_.Update(RenderSystem::Get().meshes(), sharedMesh);
}

std::shared_ptr<Mesh> MeshFilter::GetMesh() {
    auto current = GetSharedMesh();
    // Once the key is set to another mesh, it no longer matches the recorded one and the next call
    // copies again.
    if (current && !instanceKey_.empty() && sharedMesh == instanceKey_) return current;
    auto copy = current ? std::make_shared<Mesh>(*current) : std::make_shared<Mesh>();
    copy->name = (current ? current->name : std::string()) + " Instance";
    SetSharedMesh(copy);
    instanceKey_ = sharedMesh;
    return copy;
}

}  // namespace engine
