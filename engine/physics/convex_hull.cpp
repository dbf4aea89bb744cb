/*
 * Builds a Bullet hull from mesh vertices, converting each to Bullet's frame and adding it only if
 * its bits are new, in order of first appearance.
 */
#include "engine/physics/internal/convex_hull.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "engine/physics/internal/convert.h"

namespace engine::physics_internal {

namespace {

struct PointBits {
    std::array<std::uint32_t, 3> bits;
    bool operator==(const PointBits&) const = default;
};

// Equal hashes only share a bucket; the comparison of all three words decides, so a hash collision
// cannot drop a point.
struct PointHash {
    std::size_t operator()(const PointBits& p) const {
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t b : p.bits) h = (h ^ b) * 1099511628211ull;
        return std::size_t(h);
    }
};

}  // namespace

std::unique_ptr<btConvexHullShape> MakeConvexHull(std::span<const Vec3> vertices) {
    auto hull = std::make_unique<btConvexHullShape>();
    std::unordered_set<PointBits, PointHash> seen;
    seen.reserve(vertices.size());
    for (Vec3 v : vertices) {
        const btVector3 point = ToBt(v);
        PointBits key;
        for (int i = 0; i < 3; ++i) {
            const float c = float(point[i]);
            std::memcpy(&key.bits[std::size_t(i)], &c, sizeof c);
        }
        if (seen.insert(key).second) hull->addPoint(point, false);
    }
    // addPoint was told to leave the bounds alone, so they are computed once here, after the last
    // point.
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    return hull;
}

}  // namespace engine::physics_internal
