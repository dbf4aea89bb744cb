/*
 * Cuts the triangles of receiving meshes to the decal's unit box and gathers the pieces into one
 * mesh. ProjectDecal moves each triangle into decal space, drops those turned too far from the
 * projector, and passes the rest through ClipPolygon once for each of the six box faces. What is
 * left becomes a fan of triangles in buffers shared by all receivers, which replace the output
 * mesh at the end.
 */
#include "engine/render/decal_projection.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace engine {
namespace {

// Sutherland-Hodgman against one plane: keeps the side where dot(p, n) <= d.
void ClipPolygon(std::vector<Vec3>& poly, Vec3 n, float d) {
    if (poly.empty()) return;
    std::vector<Vec3> out;
    out.reserve(poly.size() + 2);
    for (std::size_t i = 0; i < poly.size(); ++i) {
        Vec3 a = poly[i], b = poly[(i + 1) % poly.size()];
        float da = Vec3::Dot(a, n) - d, db = Vec3::Dot(b, n) - d;
        if (da <= 0) out.push_back(a);
        // An edge that crosses the plane adds the crossing point. With d = 0.5, a at 0.3 and b at
        // 0.7, da is -0.2 and db 0.2, so the factor is 0.5 and the point lies at 0.5. The signs
        // differ here, so the divisor cannot be zero.
        if ((da <= 0) != (db <= 0)) out.push_back(Vec3::LerpUnclamped(a, b, da / (da - db)));
    }
    poly = std::move(out);
}

}  // namespace

void ProjectDecal(std::span<const DecalReceiver> receivers, const DecalProjectionSettings& settings, Mesh& out) {
    // Comparing cosines avoids an acos per triangle; a larger angle has a smaller cosine, so 80
    // degrees lets through faces with -normal.z of about 0.174 or more.
    const float cosLimit = std::cos(settings.maxAngle * std::numbers::pi_v<float> / 180.0f);
    std::vector<Vec3> verts, normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> tris;
    std::vector<Vec3> poly;

    for (const DecalReceiver& r : receivers) {
        if (!r.mesh) continue;
        const auto& src = r.mesh->vertices();
        auto indices = r.mesh->triangles();
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            Vec3 a = r.meshToDecal.MultiplyPoint3x4(src[indices[t]]);
            Vec3 b = r.meshToDecal.MultiplyPoint3x4(src[indices[t + 1]]);
            Vec3 c = r.meshToDecal.MultiplyPoint3x4(src[indices[t + 2]]);
            Vec3 normal = Vec3::Cross(b - a, c - a).normalized();
            // The projector looks along +z; a receiving face looks back at it.
            if (-normal.z < cosLimit) continue;
            poly.assign({a, b, c});
            for (int axis = 0; axis < 3 && !poly.empty(); ++axis) {
                Vec3 n{axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f};
                ClipPolygon(poly, n, 0.5f);
                ClipPolygon(poly, -n, 0.5f);
            }
            if (poly.size() < 3) continue;
            // Taken before this polygon's corners are added, so its indices point past those of
            // earlier polygons.
            auto base = static_cast<std::uint32_t>(verts.size());
            for (Vec3 p : poly) {
                verts.push_back(p + normal * settings.pushDistance);
                normals.push_back(normal);
                // Uses the clipped point before the lift, so the push along the normal does not
                // shift the texture: x = -0.5 gives 0 and x = 0.5 gives 1.
                uvs.push_back({p.x + 0.5f, p.y + 0.5f});
            }
            // A clipped convex polygon can be fanned from its first corner: five corners give (0,
            // 1, 2), (0, 2, 3) and (0, 3, 4), each plus base.
            for (std::uint32_t k = 1; k + 1 < poly.size(); ++k) tris.insert(tris.end(), {base, base + k, base + k + 1});
        }
    }
    // Clearing first removes the old indices; otherwise SetVertices could refuse a vertex count
    // smaller than they refer to. Vertices must then go in before the streams and triangles that
    // are checked against them.
    out.Clear();
    out.SetVertices(std::move(verts));
    out.SetNormals(std::move(normals));
    out.SetUVs(0, std::move(uvs));
    out.SetTriangles(std::move(tris));
    out.RecalculateBounds();
}

}  // namespace engine
