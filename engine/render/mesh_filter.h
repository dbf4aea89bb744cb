#pragma once
// MeshFilter: which mesh an object shows. The registered field is the mesh's key
// (see engine/assets/asset_table.h); the accessors resolve it and hold a mesh
// made at run time, for as long as the key names it.

#include <memory>
#include <string>

#include "engine/assets/asset_table.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter final : public Component {
public:
    std::string sharedMesh;                                // mesh key: "Primitives/Cube", "Cars/Body", ...

    // The shared mesh; null when the key is empty or names nothing.
    std::shared_ptr<Mesh> GetSharedMesh() const;
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own mesh: on first use a copy of the shared one named "<name> Instance",
    // which then becomes the shared mesh. Changes to it touch no other filter.
    std::shared_ptr<Mesh> GetMesh();
    void SetMesh(std::shared_ptr<Mesh> mesh) { SetSharedMesh(std::move(mesh)); }

private:
    std::string instanceKey_;                              // the key of the copy GetMesh made
    mutable AssetHold<Mesh> held_;
};

}  // namespace engine
