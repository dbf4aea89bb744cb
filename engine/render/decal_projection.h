#pragma once
// Projecting a decal: the triangles of receiving meshes that lie inside the decal's
// box and face its projector are cut to the box and given texture coordinates from
// their place in it. The box is the unit cube around the decal's origin in its own
// space, projecting along +z; its texture spans x and y from -0.5 to 0.5.

#include <span>

#include "engine/render/mesh.h"

namespace engine {

struct DecalReceiver {
    const Mesh* mesh = nullptr;
    Mat4 meshToDecal = Mat4::identity;                     // the receiver's vertices into decal space
};

struct DecalProjectionSettings {
    float maxAngle = 80;                                   // degrees between a face and the projection
    float pushDistance = 0.001f;                           // lift along the face normal against z-fighting
};

// Replaces `out` with the projected triangles, in decal space, with normals and uv.
void ProjectDecal(std::span<const DecalReceiver> receivers, const DecalProjectionSettings& settings, Mesh& out);

}  // namespace engine
