#pragma once
// MeshRenderer: draws its object's MeshFilter mesh with one material per sub-mesh.
// The registered fields are material keys; the accessors resolve them. A renderer
// draws while enabled on an active object.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_table.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer final : public Behaviour {
public:
    std::vector<std::string> sharedMaterials;              // material keys, one per sub-mesh
    bool receiveShadows = true;
    bool castShadows = true;
    Ref<Transform> probeAnchor;                            // where reflections are sampled; own transform when empty

    void Awake() override;                                 // holds the run-time assets its keys name
    void OnEnable() override;
    void OnDisable() override;

    // Shared materials: changing one changes every renderer that uses it.
    std::shared_ptr<Material> GetSharedMaterial() const;   // the first, or null
    void SetSharedMaterial(std::shared_ptr<Material> material);   // replaces the list by this one
    std::vector<std::shared_ptr<Material>> GetSharedMaterials() const;  // missing keys read as null
    void SetSharedMaterials(const std::vector<std::shared_ptr<Material>>& materials);

    // This renderer's own materials: on first use each shared one is copied, named
    // "<name> (Instance)", and the copy takes its slot; later calls return the same copies.
    std::shared_ptr<Material> GetMaterial();
    std::vector<std::shared_ptr<Material>> GetMaterials();

    // The filter's mesh and the world placement as drawn.
    std::shared_ptr<Mesh> GetMesh() const;
    Mat4 localToWorldMatrix() const;
    Bounds bounds() const;                                 // world bounds of the mesh; empty without one

private:
    std::shared_ptr<Material> InstanceOf(std::size_t slot);

    std::vector<std::string> instanceKeys_;               // the copies this renderer made, by slot
    mutable AssetHold<Material> held_;
};

}  // namespace engine
