/*
 * Turns point meshes into crowd meshes. Start and DoMenuItem both lead to BakeAll and differ in
 * the source of random numbers: a private generator seeded with bakeSeed, or the engine's current
 * one. BakeAll passes each input's mesh to Bake, keeps the result in outmesh and gives it to the
 * target filter when one is set.
 */
#include "game/events/crowd_mesh_manager.h"

#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/random/random.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

ENGINE_REGISTER_RECORD(CrowdObject) {
    record.Field<&CrowdObject::inasset>("inasset").Field<&CrowdObject::target>("target");
}

ENGINE_REGISTER_COMPONENT(CrowdMeshManager) {
    type.Field<&CrowdMeshManager::crowdObject>("crowdObject")
        .Field<&CrowdMeshManager::bakeOnStart>("bakeOnStart")
        .Field<&CrowdMeshManager::bakeSeed>("bakeSeed")
        .Method<&CrowdMeshManager::DoMenuItem>("DoMenuItem");
}

void CrowdMeshManager::Start() {
    if (!bakeOnStart) return;
    engine::Random own(bakeSeed);
    BakeAll(own);
}

std::shared_ptr<engine::Mesh> CrowdMeshManager::Bake(const engine::Mesh& points, engine::Random& random) {
    const std::vector<engine::Vec3>& spots = points.vertices();
    std::vector<engine::Vec3> vertices;
    std::vector<engine::Vec2> uv, uv2, uv3;
    std::vector<std::uint32_t> triangles;
    vertices.reserve(spots.size() * 4);
    triangles.reserve(spots.size() * 6);
    for (std::size_t k = 0; k < spots.size(); ++k) {
        const engine::Vec3 p = spots[k] * 100;
        vertices.insert(vertices.end(), {{p.x - 0.5f, p.y, p.z}, {p.x - 0.5f, p.y + 2, p.z},
                                         {p.x + 0.5f, p.y + 2, p.z}, {p.x + 0.5f, p.y, p.z}});
        // First vertex index of this quad: spot 3 owns vertices 12 to 15, and its triangles are
        // 12, 13, 14 and 14, 15, 12.
        const auto b = static_cast<std::uint32_t>(4 * k);
        triangles.insert(triangles.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
        // Sprites 1 and 34 of the sheet are not spectators: draw again among 2..32.
        int s = random.Range(0, 38);
        if (s == 34 || s == 1) s = random.Range(2, 33);
        const auto fs = static_cast<float>(s);
        // u counts whole sprites and is no fraction of the sheet: sprite 5 runs from 5 at the left
        // edge to 6 at the right.
        uv.insert(uv.end(), {{fs, 0}, {fs, 1}, {fs + 1, 1}, {fs + 1, 0}});
        uv2.insert(uv2.end(), {{-0.5f, 0}, {-0.5f, 2}, {0.5f, 2}, {0.5f, 0}});
        // Drawn after the sprite for each spot. The number and order of draws decide which crowd a
        // seed gives, so one more draw here would change the spots after it.
        const auto palette = static_cast<float>(random.Range(0, 64));
        // All four corners carry the same entry, so interpolation across the quad leaves it
        // unchanged.
        uv3.insert(uv3.end(), 4, {palette, 0});
    }
    auto mesh = std::make_shared<engine::Mesh>(points.name + " Crowd");
    mesh->SetVertices(std::move(vertices));
    mesh->SetUVs(0, std::move(uv));
    mesh->SetUVs(1, std::move(uv2));
    mesh->SetUVs(2, std::move(uv3));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void CrowdMeshManager::DoMenuItem() { BakeAll(engine::Random::Current()); }

void CrowdMeshManager::BakeAll(engine::Random& random) {
    for (CrowdObject& crowd : crowdObject) {
        engine::GameObject* input = crowd.inasset.Get();
        if (!input) break;
        const engine::MeshFilter* filter = input->GetComponent<engine::MeshFilter>();
        const std::shared_ptr<engine::Mesh> points = filter ? filter->GetSharedMesh() : nullptr;
        if (!points) continue;  // nothing to read: this crowd keeps what it had
        crowd.outmesh = Bake(*points, random);
        if (engine::MeshFilter* shown = crowd.target.Get()) shown->SetSharedMesh(crowd.outmesh);
    }
}
