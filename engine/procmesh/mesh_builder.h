#pragma once
// MeshBuilder: gathers vertex streams and triangles for a mesh made in code,
// ring by ring. A ring lies in the XZ plane of its rotation around its centre;
// its first and last vertex share a place so the texture wraps once around.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshBuilder {
public:
    // Adds segmentCount + 1 vertices (u from 0 to 1, v as given, normals pointing
    // away from the centre). With joinToPrevious, two triangles per segment join
    // it to the ring added before, which must have the same segment count; a
    // mismatch (or no ring before) adds no triangles.
    void AddRing(int segmentCount, Vec3 centre, float radius, float v, bool joinToPrevious,
                 Quat rotation = Quat::identity);

    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    std::size_t triangleCount() const { return indices_.size() / 3; }
    int ringCount() const { return rings_; }

    std::shared_ptr<Mesh> CreateMesh(std::string name = "ProceduralMesh") const;

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uv_;
    std::vector<std::uint32_t> indices_;
    int rings_ = 0;
    int lastSegments_ = -1;
};

}  // namespace engine
