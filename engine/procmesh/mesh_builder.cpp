/*
 * Appends rings to parallel vertex, normal and uv arrays that share one index space; CreateMesh
 * fills a new Mesh from them and leaves the builder unchanged.
 */
#include "engine/procmesh/mesh_builder.h"

#include <cmath>
#include <numbers>

namespace engine {

void MeshBuilder::AddRing(int segmentCount, Vec3 centre, float radius, float v, bool joinToPrevious,
                          Quat rotation) {
    if (segmentCount < 1) segmentCount = 1;
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segmentCount);
    // The extra pass adds the seam vertex: with 4 segments, vertex 4 has the angle of vertex 0 but
    // u = 1.
    for (int i = 0; i <= segmentCount; ++i) {
        float angle = step * static_cast<float>(i);
        Vec3 out = rotation * Vec3(std::cos(angle), 0, std::sin(angle));
        vertices_.push_back(centre + out * radius);
        normals_.push_back(out);
        uv_.push_back({static_cast<float>(i) / static_cast<float>(segmentCount), v});
    }
    if (joinToPrevious && rings_ > 0 && lastSegments_ == segmentCount) {
        const std::uint32_t stride = static_cast<std::uint32_t>(segmentCount) + 1;
        // Relies on equal segment counts: with 4 segments and first = 5, the previous ring starts
        // at 0.
        const std::uint32_t prev = first - stride;
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segmentCount); ++i) {
            // a and b lie on the previous ring, c and d on this one; reordering the indices can
            // flip the faces.
            std::uint32_t a = prev + i, b = prev + i + 1, c = first + i, d = first + i + 1;
            indices_.insert(indices_.end(), {a, c, b, b, c, d});
        }
    }
    ++rings_;
    // Recorded even when no triangles were added, so the next ring can join this one.
    lastSegments_ = segmentCount;
}

std::shared_ptr<Mesh> MeshBuilder::CreateMesh(std::string name) const {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    mesh->SetVertices(vertices_);
    mesh->SetNormals(normals_);
    mesh->SetUVs(0, uv_);
    mesh->SetTriangles(indices_, 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace engine
