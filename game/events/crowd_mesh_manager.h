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
#include "engine/core/reflection.h"

namespace engine {
class GameObject;
class Mesh;
class MeshFilter;
class Random;
}  // namespace engine

struct CrowdObject {
    engine::Ref<engine::GameObject> inasset;   // its mesh's vertices are the spectators' spots
    std::shared_ptr<engine::Mesh> outmesh;      // the baked crowd
    engine::Ref<engine::MeshFilter> target;     // shows the baked crowd, when set
};
void EngineDescribeRecord(engine::RecordRegistrar<CrowdObject>& record);

class CrowdMeshManager final : public engine::Behaviour {
public:
    std::vector<CrowdObject> crowdObject;
    // Bake when the scene starts, so a scene carries only the spectators' spots.
    // Such a bake draws from its own seed: the same crowd every time, and the
    // game's own random sequence is left as it was.
    bool bakeOnStart = false;
    int bakeSeed = 1;

    void Start() override;

    // Bakes every crowd object in order, up to the first without an input.
    void DoMenuItem();
    void BakeAll(engine::Random& random);

    // 32-bit indices throughout: a crowd past 16,383 spectators passes 65,535 vertices.
    static std::shared_ptr<engine::Mesh> Bake(const engine::Mesh& points, engine::Random& random);
};
