/*
 * Turns the meshes under the object's root into one decal mesh: Rebuild filters them by layer,
 * renderer and box overlap, then passes the survivors to ProjectDecal. While enabled, the decal
 * sits in RenderSystem's list, which reads its mesh and material when it collects items. Nothing
 * here calls Rebuild, so enabling alone draws nothing until a caller asks for one.
 */
#include "engine/render/projected_decal.h"

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/decal_projection.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ProjectedDecal) {
    type.Field<&ProjectedDecal::material>("material")
        .Field<&ProjectedDecal::maxAngle>("maxAngle")
        .Field<&ProjectedDecal::pushDistance>("pushDistance")
        .Field<&ProjectedDecal::affectedLayers>("affectedLayers")
        .Method<&ProjectedDecal::Rebuild>("Rebuild");
}

void ProjectedDecal::Awake() { GetMaterial(); }

void ProjectedDecal::OnEnable() { RenderSystem::Get().Join(*this); }
void ProjectedDecal::OnDisable() { RenderSystem::Get().Leave(*this); }

std::shared_ptr<Material> ProjectedDecal::GetMaterial() const {
    // The public key may have changed since the last call, so the hold is brought in line before
    // the look-up; hence held_ is mutable.
    held_.Update(RenderSystem::Get().materials(), material);
    return RenderSystem::Get().materials().Find(material);
}

void ProjectedDecal::SetMaterial(std::shared_ptr<Material> m) {
    material = RenderSystem::Get().materials().KeyOf(m);
    held_.Update(RenderSystem::Get().materials(), material);
}

void ProjectedDecal::Rebuild() {
    Mat4 worldToDecal = transform().worldToLocalMatrix();
    Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    Bounds worldBox = box.Transformed(transform().localToWorldMatrix());
    // Meshes kept alive for the projection; the receivers point into them.
    std::vector<std::shared_ptr<Mesh>> held;
    std::vector<DecalReceiver> receivers;
    GameObject& root = transform().root().gameObject();
    for (MeshFilter* filter : root.GetComponentsInChildren<MeshFilter>(false)) {
        GameObject& go = filter->gameObject();
        if (go.GetComponent<ProjectedDecal>()) continue;   // decals never receive decals
        // The range test comes first, since shifting by a negative or too large layer is
        // undefined. A mask of 5 accepts layers 0 and 2.
        if (go.layer < 0 || go.layer > 31 || !(affectedLayers & (1 << go.layer))) continue;
        const MeshRenderer* renderer = go.GetComponent<MeshRenderer>();
        if (!renderer || !renderer->isActiveAndEnabled()) continue;
        auto mesh = filter->GetSharedMesh();
        if (!mesh) continue;
        Mat4 toWorld = go.transform().localToWorldMatrix();
        if (!mesh->bounds().Transformed(toWorld).Intersects(worldBox)) continue;
        held.push_back(mesh);
        // The right factor applies first: mesh space to world, then world to decal.
        receivers.push_back({mesh.get(), worldToDecal * toWorld});
    }
    auto out = std::make_shared<Mesh>(gameObject().name + " Decal");
    ProjectDecal(receivers, {maxAngle, pushDistance}, *out);
    // Replaced whole, so a holder of the earlier mesh keeps it unchanged.
    mesh_ = std::move(out);
    ++rebuildCount_;
}

}  // namespace engine
