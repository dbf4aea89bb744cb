#pragma once
// ProjectedDecal: a texture projected along the object's forward axis onto the
// meshes of its root's hierarchy within its box (the object's unit cube, scaled
// by its transform). The projection is rebuilt only when asked, because it costs
// a pass over every receiving triangle; between rebuilds the decal keeps its
// mesh and moves with its object.

#include <memory>
#include <string>

#include "engine/assets/asset_table.h"
#include "engine/core/behaviour.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class ProjectedDecal final : public Behaviour {
public:
    std::string material;                                  // material key
    float maxAngle = 80;                                   // degrees: steeper faces receive nothing
    float pushDistance = 0.001f;                           // metres lifted off the surface
    int affectedLayers = -1;                               // layers whose meshes receive it

    void Awake() override;                                 // holds a material made at run time
    void OnEnable() override;
    void OnDisable() override;

    // Projects anew onto the current receivers.
    void Rebuild();
    int rebuildCount() const { return rebuildCount_; }
    // The projected triangles in this object's space; empty before the first rebuild.
    std::shared_ptr<const Mesh> GetMesh() const { return mesh_; }
    std::shared_ptr<Material> GetMaterial() const;
    void SetMaterial(std::shared_ptr<Material> m);

private:
    std::shared_ptr<Mesh> mesh_;
    int rebuildCount_ = 0;
    mutable AssetHold<Material> held_;
};

}  // namespace engine
