#pragma once
// Built-in shapes for authored content without models, sized as the engine's
// primitives: a unit box and sphere (radius 0.5), a cylinder of height 2 and
// radius 0.5 along y, and a 10 x 10 plane facing up. Faces wind clockwise seen
// from outside, so RecalculateNormals points them outwards.

#include <memory>
#include <optional>
#include <string_view>

#include "engine/render/mesh.h"

namespace engine {

enum class PrimitiveType { Box, Cylinder, Plane, Sphere };

std::shared_ptr<Mesh> CreatePrimitiveMesh(PrimitiveType type);
std::optional<PrimitiveType> ParsePrimitiveType(std::string_view name);   // "Box", "Cube", "Cylinder", ...

}  // namespace engine
