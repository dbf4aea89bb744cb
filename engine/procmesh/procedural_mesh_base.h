#pragma once
// ProceduralMeshBase: the base of components whose mesh is generated in code.
// A derived type builds a mesh from its own settings; ApplyFilter hands it to
// the object's MeshFilter.

#include <memory>

#include "engine/core/behaviour.h"
#include "engine/render/mesh.h"

namespace engine {

class ProceduralMeshBase : public Behaviour {
public:
    virtual std::shared_ptr<Mesh> BuildMesh() = 0;
    // Gives `mesh` to the object's MeshFilter as its shared mesh; nothing without one.
    void ApplyFilter(std::shared_ptr<Mesh> mesh);
};

}  // namespace engine
