/*
 * Builds the box, cylinder, plane and sphere meshes in code and maps names to them. Each shape
 * function adds vertices to a Builder, joins the returned indices into triangles and ends with
 * Build, which moves the arrays into a new Mesh. Triangles run clockwise seen from the front, and
 * vertices are shared only where position, normal and texture coordinate all agree. Nothing is
 * cached, so each call makes another mesh.
 */
#include "engine/render/primitives.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

// v, n and uv run in parallel: entry i of each describes vertex i. Add grows all three together,
// which keeps them the same length.
struct Builder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> tri;

    std::uint32_t Add(Vec3 p, Vec3 normal, Vec2 t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    // a, b, c clockwise seen from the front.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { tri.insert(tri.end(), {a, b, c}); }

    // Moves the arrays out, so a Builder serves for one mesh. Tangents and bounds are worked out
    // last, when positions, normals, texture coordinates and triangles are all in place.
    std::shared_ptr<Mesh> Build(const char* name) {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUVs(0, std::move(uv));
        mesh->SetTriangles(std::move(tri));
        mesh->RecalculateTangents();
        mesh->RecalculateBounds();
        return mesh;
    }
};

// A quad with corners origin, origin + u, origin + u + w, origin + w; its front faces
// along Cross(w, u) (clockwise order origin, origin + w, origin + u + w).
void Quad(Builder& b, Vec3 origin, Vec3 u, Vec3 w) {
    // The normal is taken from the same edges that set the winding, so the two agree. For the
    // box's back face u is +x and w is +y, and Cross(w, u) gives -z.
    Vec3 normal = Vec3::Cross(w, u).normalized();
    std::uint32_t i0 = b.Add(origin, normal, {0, 0});
    std::uint32_t i1 = b.Add(origin + u, normal, {1, 0});
    std::uint32_t i2 = b.Add(origin + u + w, normal, {1, 1});
    std::uint32_t i3 = b.Add(origin + w, normal, {0, 1});
    b.Tri(i0, i3, i2);
    b.Tri(i0, i2, i1);
}

// Six separate quads make 24 vertices, not 8, since each corner needs a different normal on each
// of its three faces.
std::shared_ptr<Mesh> Box() {
    Builder b;
    const float h = 0.5f;
    Quad(b, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0});   // back face (-z)
    Quad(b, {h, -h, h}, {-1, 0, 0}, {0, 1, 0});    // front face (+z)
    Quad(b, {h, -h, -h}, {0, 0, 1}, {0, 1, 0});    // right (+x)
    Quad(b, {-h, -h, h}, {0, 0, -1}, {0, 1, 0});   // left (-x)
    Quad(b, {-h, h, -h}, {1, 0, 0}, {0, 0, 1});    // top (+y)
    Quad(b, {-h, -h, h}, {1, 0, 0}, {0, 0, -1});   // bottom (-y)
    return b.Build("Cube");
}

// A grid of 10 x 10 cells needs 11 x 11 vertices, 121 in all, with 200 triangles. The first vertex
// is (5, 0, 5) with texture coordinate (1, 1), the last (-5, 0, -5) with (0, 0).
std::shared_ptr<Mesh> Plane() {
    Builder b;
    const int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({5.0f - x, 0, 5.0f - z}, Vec3::up, {1.0f - x / 10.0f, 1.0f - z / 10.0f});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // A row holds cells + 1 vertices, so the step to the next row is 11. The last cell, z
            // = 9 and x = 9, has i = 108, right = 109, below = 119 and diag = 120.
            auto i = static_cast<std::uint32_t>(z * (cells + 1) + x);
            std::uint32_t right = i + 1, below = i + cells + 1, diag = below + 1;
            // Grid runs towards -x and -z; this order keeps the faces up.
            b.Tri(i, diag, right);
            b.Tri(i, below, diag);
        }
    return b.Build("Plane");
}

std::shared_ptr<Mesh> Cylinder() {
    Builder b;
    const int segments = 24;
    const float r = 0.5f, h = 1.0f;
    const float step = 2 * std::numbers::pi_v<float> / segments;
    // Side: two rings with a seam duplicated for the texture.
    for (int s = 0; s <= segments; ++s) {
        // At s = segments the angle is a full turn: the position repeats that of s = 0 but u is 1
        // instead of 0, so the last segment does not run the texture backwards.
        float a = s * step;
        Vec3 dir{std::cos(a), 0, std::sin(a)};
        float u = static_cast<float>(s) / segments;
        b.Add(dir * r + Vec3{0, -h, 0}, dir, {u, 0});
        b.Add(dir * r + Vec3{0, h, 0}, dir, {u, 1});
    }
    for (int s = 0; s < segments; ++s) {
        // Each step added a bottom then a top vertex: i and i + 1 are this edge's bottom and top,
        // i + 2 and i + 3 the next edge's.
        auto i = static_cast<std::uint32_t>(s * 2);
        // Angle grows from +x towards +z, which is clockwise seen from above.
        b.Tri(i, i + 3, i + 2);
        b.Tri(i, i + 1, i + 3);
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? h : -h;
        Vec3 normal = cap == 0 ? Vec3::up : Vec3::down;
        // The caps get their own vertices because their normals point along y, while the side's
        // point outwards. Texture coordinates map the cap to a disc centred on (0.5, 0.5).
        std::uint32_t centre = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
        std::uint32_t first = centre + 1;
        for (int s = 0; s <= segments; ++s) {
            float a = s * step;
            b.Add({std::cos(a) * r, y, std::sin(a) * r}, normal, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = first + static_cast<std::uint32_t>(s), c = a + 1;
            // The caps are seen from opposite ends, so the same rim order would turn one of them
            // inwards.
            if (cap == 0) b.Tri(centre, c, a);
            else b.Tri(centre, a, c);
        }
    }
    return b.Build("Cylinder");
}

std::shared_ptr<Mesh> Sphere() {
    Builder b;
    const int rings = 16, segments = 24;
    const float r = 0.5f;
    for (int y = 0; y <= rings; ++y) {
        float polar = std::numbers::pi_v<float> * y / rings;   // 0 at the top
        for (int s = 0; s <= segments; ++s) {
            float az = 2 * std::numbers::pi_v<float> * s / segments;
            // The sphere is centred on the origin, so the unit direction to a vertex is also its
            // normal, which gives smooth shading.
            Vec3 dir{std::sin(polar) * std::cos(az), std::cos(polar), std::sin(polar) * std::sin(az)};
            b.Add(dir * r, dir, {static_cast<float>(s) / segments, 1.0f - static_cast<float>(y) / rings});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int y = 0; y < rings; ++y)
        for (int s = 0; s < segments; ++s) {
            std::uint32_t i = static_cast<std::uint32_t>(y) * row + static_cast<std::uint32_t>(s);
            std::uint32_t below = i + row;
            // On the first row i and i + 1 both lie at the top pole, and on the last below and
            // below + 1 at the bottom one, so the skipped triangles would have no area. That
            // leaves 24 x 30 = 720 triangles.
            if (y != 0) b.Tri(i, i + 1, below);                 // the pole rows collapse to one triangle
            if (y != rings - 1) b.Tri(i + 1, below + 1, below);
        }
    return b.Build("Sphere");
}

}  // namespace

std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return Box();
        case PrimitiveType::Cylinder: return Cylinder();
        case PrimitiveType::Plane: return Plane();
        case PrimitiveType::Sphere: return Sphere();
    }
    // Reached only by a value outside the four enumerators, such as one cast from an integer.
    return Box();
}

// Matches the exact spelling, case included: "cube" gives nullopt, which the caller has to handle.
std::optional<PrimitiveType> ParsePrimitiveType(std::string_view name) {
    if (name == "Box" || name == "Cube") return PrimitiveType::Box;
    if (name == "Cylinder") return PrimitiveType::Cylinder;
    if (name == "Plane") return PrimitiveType::Plane;
    if (name == "Sphere") return PrimitiveType::Sphere;
    return std::nullopt;
}

}  // namespace engine
