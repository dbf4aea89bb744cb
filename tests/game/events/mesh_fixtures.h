#pragma once
// Small meshes for the mesh-merge tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace test_meshes {

// A grid of `n` x `n` vertices 1 cm apart at the origin: 2 (n - 1)^2 triangles.
inline std::shared_ptr<engine::Mesh> Grid(int n) {
    auto mesh = std::make_shared<engine::Mesh>("Grid");
    std::vector<engine::Vec3> v;
    std::vector<std::uint32_t> t;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) v.push_back({static_cast<float>(x) * 0.01f, 0, static_cast<float>(z) * 0.01f});
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const auto a = static_cast<std::uint32_t>(z * n + x), b = a + 1, c = a + static_cast<std::uint32_t>(n);
            t.insert(t.end(), {a, c, b, b, c, c + 1});
        }
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    return mesh;
}

}  // namespace test_meshes
