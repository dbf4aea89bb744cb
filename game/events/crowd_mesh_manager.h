#pragma once
// CrowdMeshManager: a development action that bakes a standing crowd from a
// point mesh: one upright 1 x 2 quad per vertex (positions scaled by 100),
// a random spectator sprite in the first texture coordinates, the corner
// offset in the second and a random palette entry in the third, for the
// crowd shader to read.

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Mesh;
class Random;
}  // namespace engine

struct CrowdObject {
    engine::Ref<engine::GameObject> inasset;   // its mesh's vertices are the spectators' spots
    std::shared_ptr<engine::Mesh> outmesh;      // the baked crowd
};

class CrowdMeshManager final : public engine::Behaviour {
public:
    std::vector<CrowdObject> crowdObject;

    // Bakes every crowd object in order, up to the first without an input.
    void DoMenuItem();

    // 32-bit indices throughout: a crowd past 16,383 spectators passes 65,535 vertices.
    static std::shared_ptr<engine::Mesh> Bake(const engine::Mesh& points, engine::Random& random);
};
