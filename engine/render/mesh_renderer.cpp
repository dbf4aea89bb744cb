/*
 * Keeps a renderer's materials as a list of keys and turns them into objects through the render
 * system's material table. Every change to the list is followed by an update of the hold, so the
 * hold tracks the keys now in use. The instance getters go through InstanceOf, which rewrites one
 * slot at a time, while the mesh and bounds are read from the filter beside it at each call.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer) {
    type.Field<&MeshRenderer::sharedMaterials>("sharedMaterials")
        .Field<&MeshRenderer::receiveShadows>("receiveShadows")
        .Field<&MeshRenderer::castShadows>("castShadows")
        .Field<&MeshRenderer::probeAnchor>("probeAnchor");
}

void MeshRenderer::Awake() {
    held_.Update(RenderSystem::Get().materials(), sharedMaterials);
    // A filter has no callbacks of its own; resolving its mesh here makes a copy
    // hold what its original held.
    if (MeshFilter* filter = GetComponent<MeshFilter>()) filter->GetSharedMesh();
}

void MeshRenderer::OnEnable() { RenderSystem::Get().Join(*this); }
void MeshRenderer::OnDisable() { RenderSystem::Get().Leave(*this); }

std::shared_ptr<Material> MeshRenderer::GetSharedMaterial() const {
    if (sharedMaterials.empty()) return nullptr;
    held_.Update(RenderSystem::Get().materials(), sharedMaterials);
    return RenderSystem::Get().materials().Find(sharedMaterials.front());
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    sharedMaterials.assign(1, RenderSystem::Get().materials().KeyOf(material));
    held_.Update(RenderSystem::Get().materials(), sharedMaterials);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::GetSharedMaterials() const {
    auto& table = RenderSystem::Get().materials();
    std::vector<std::shared_ptr<Material>> out;
    out.reserve(sharedMaterials.size());
    for (const std::string& key : sharedMaterials) out.push_back(table.Find(key));
    held_.Update(table, sharedMaterials);
    return out;
}

void MeshRenderer::SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials) {
    auto& table = RenderSystem::Get().materials();
    sharedMaterials.clear();
    for (const auto& m : materials) sharedMaterials.push_back(table.KeyOf(m));
    held_.Update(table, sharedMaterials);
}

std::shared_ptr<Material> MeshRenderer::InstanceOf(std::size_t slot) {
    auto& table = RenderSystem::Get().materials();
    // Keeps the recorded keys in step with the list: an added slot starts with an empty key,
    // meaning not copied yet, and a removed slot loses its record.
    instanceKeys_.resize(sharedMaterials.size());
    auto shared = table.Find(sharedMaterials[slot]);
    // A copy is reused only while the slot still names it. With keys {A, A}, slot 0 turns into
    // copy B, and slot 1, still A with no record, gets a separate copy.
    if (shared && !instanceKeys_[slot].empty() && sharedMaterials[slot] == instanceKeys_[slot]) return shared;
    auto copy = shared ? Material::MakeInstance(*shared) : std::make_shared<Material>();
    if (!shared) copy->name = "Default-Material (Instance)";
    sharedMaterials[slot] = instanceKeys_[slot] = table.KeyOf(copy);
    held_.Update(table, sharedMaterials);
    return copy;
}

std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    // InstanceOf indexes the list without a check, so slot 0 must exist first.
    if (sharedMaterials.empty()) sharedMaterials.emplace_back();
    return InstanceOf(0);
}

std::vector<std::shared_ptr<Material>> MeshRenderer::GetMaterials() {
    std::vector<std::shared_ptr<Material>> out;
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(InstanceOf(i));
    return out;
}

std::shared_ptr<Mesh> MeshRenderer::GetMesh() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->GetSharedMesh() : nullptr;
}

Mat4 MeshRenderer::localToWorldMatrix() const { return transform().localToWorldMatrix(); }

Bounds MeshRenderer::bounds() const {
    auto mesh = GetMesh();
    // With no mesh to measure, the box sits at the object's position with empty extents.
    if (!mesh) return Bounds{transform().position(), {}};
    return mesh->bounds().Transformed(localToWorldMatrix());
}

}  // namespace engine
