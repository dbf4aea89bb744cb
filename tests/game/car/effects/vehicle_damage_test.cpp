// Body dents on a cube panel, made by probes that the physics world reports in
// the panel's trigger box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/vehicle_damage.h"
#include "tests/game/car/drive_fixture.h"

namespace drive_test {
namespace {

using engine::Vec3;

// A scene with one panel that carries a mesh filter and the damage component. The engine member is
// built in the initializer list, before the constructor body creates objects. The filter and
// damage pointers are borrowed, and this struct deletes neither.
struct DentFixture {
    explicit DentFixture(std::string meshKey = "Primitives/Cube") : engine(Settings()) {
        engine::GameObject* go = engine::GameObject::Create("Panel");
        // The panel stays inactive while it is put together, so the mesh key and showDebug are
        // already set when SetActive(true) starts the components.
        go->SetActive(false);
        filter = go->AddComponent<engine::MeshFilter>();
        filter->sharedMesh = std::move(meshKey);
        damage = go->AddComponent<VehicleDamage>();
        damage->showDebug = true;
        go->SetActive(true);
    }
    // A small kinematic ball; its centre is its impact point.
    engine::GameObject* Probe(Vec3 at, const std::string& name = "Probe") {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform().SetPosition(at);
        // Kinematic, so gravity and contacts don't move it and the probe stays exactly where a
        // test puts it.
        go->AddComponent<engine::Rigidbody>()->isKinematic = true;
        go->AddComponent<engine::SphereCollider>()->radius = 0.1f;
        return go;
    }
    // Reads through the filter on each call, so it gives what would be drawn now. Damage() alone
    // doesn't change it: the vertices are written in a frame's late step, which is why tests run a
    // frame before they look.
    const std::vector<Vec3>& Shown() const { return filter->GetSharedMesh()->vertices(); }
    // Largest distance between a shown vertex and its original. Vertices are paired by index, so
    // both arrays must keep the same order and length. With no original vertices it returns 0.
    float MaxDisplacement() const {
        float most = 0;
        for (std::size_t i = 0; i < damage->originVertices.size(); ++i)
            most = std::max(most, (Shown()[i] - damage->originVertices[i]).magnitude());
        return most;
    }
    void Frames(int n) { engine.RunFrames(n); }

    engine::Engine engine;
    engine::MeshFilter* filter = nullptr;
    VehicleDamage* damage = nullptr;
};

// Impact near the (+,+,+) corner of the unit cube: only that corner is within the radius.
constexpr Vec3 kCornerHit{0.5f, 0.4f, 0.4f};

// The two colliders have different jobs: the box is a trigger that reports what enters, while the
// convex mesh collider stays solid. The ASSERT lines stop the test before a missing collider is
// dereferenced.
TEST(VehicleDamage, SetUpTakesTheMeshAndAddsATriggerWrappingItAndAConvexCollider) {
    DentFixture f;
    const VehicleDamage& d = *f.damage;
    ASSERT_TRUE(d.meshFound);
    EXPECT_EQ(d.vCount, f.filter->GetSharedMesh()->vertexCount());
    EXPECT_EQ(d.damageOffset.size(), std::size_t(d.vCount));
    EXPECT_TRUE(d.mesh->isDynamic());
    ASSERT_TRUE(d.boxCollider);
    EXPECT_TRUE(d.boxCollider->isTrigger);
    EXPECT_FLOAT_EQ(d.boxCollider->size.x, 1);
    ASSERT_TRUE(d.meshCollider);
    EXPECT_TRUE(d.meshCollider->convex);
    EXPECT_EQ(d.meshCollider->vertices.size(), std::size_t(d.vCount));
    EXPECT_FALSE(d.meshCollider->isTrigger);
}

TEST(VehicleDamage, AFilterWithoutAMeshAddsNoCollidersAndNeverDents) {
    DentFixture f("");
    EXPECT_FALSE(f.damage->meshFound);
    EXPECT_EQ(f.damage->gameObject().GetComponent<engine::BoxCollider>(), nullptr);
    EXPECT_EQ(f.damage->gameObject().GetComponent<engine::MeshCollider>(), nullptr);
    // The probe sits at the panel's centre, where a trigger box would enclose it, so an empty
    // impact list shows that nothing is listening. The direct Damage() call below covers the other
    // way in.
    f.Probe({0, 0, 0});
    f.Frames(5);
    EXPECT_TRUE(f.damage->impacts.empty());
    f.damage->Damage({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(f.damage->damagePoints.empty());
    EXPECT_FALSE(f.damage->updateMesh);
}

TEST(VehicleDamage, EntryPushesNearVerticesTowardTheCentreOnThisMeshOnly) {
    DentFixture f;
    // A second filter with the same mesh key. If dents were written into the shared cube instead
    // of the panel's own copy, this one would change shape too.
    engine::GameObject* other = engine::GameObject::Create("OtherCube");
    other->AddComponent<engine::MeshFilter>()->sharedMesh = "Primitives/Cube";
    f.Probe(kCornerHit);
    f.Frames(3);
    ASSERT_EQ(f.damage->damagePoints.size(), 1u);
    ASSERT_EQ(f.damage->impacts.size(), 1u);

    // The push runs from the impact point toward the panel's centre and is the same for every
    // dented vertex. The hit's length is sqrt(0.57) = 0.755, so the push is about (-0.132, -0.106,
    // -0.106), 0.2 long.
    const Vec3 push = kCornerHit.normalized() * -0.2f;
    int dented = 0;
    for (std::size_t i = 0; i < f.damage->originVertices.size(); ++i) {
        const Vec3 o = f.damage->originVertices[i];
        const Vec3 moved = f.Shown()[i] - o;
        // The corner (0.5, 0.5, 0.5) lies 0.14 from the hit and the next nearest one about 0.91,
        // so the signs alone pick out the vertices in reach.
        if (o.x > 0 && o.y > 0 && o.z > 0) {
            ++dented;
            EXPECT_NEAR(moved.x, push.x, 1e-5f);
            EXPECT_NEAR(moved.y, push.y, 1e-5f);
            EXPECT_NEAR(moved.z, push.z, 1e-5f);
        } else {
            EXPECT_EQ(moved.sqrMagnitude(), 0) << "vertex " << i << " is beyond the radius";
        }
    }
    // Keeps the loop from passing with nothing tested, as it would if no vertex lay in this
    // corner. No exact count is asked for, since a cube mesh may hold several vertices at one
    // corner.
    EXPECT_GT(dented, 0);
    EXPECT_FALSE(f.damage->updateMesh) << "written in the frame's late step";
    const auto& cube = other->GetComponent<engine::MeshFilter>()->GetSharedMesh()->vertices();
    EXPECT_EQ(cube, f.damage->originVertices) << "the other cube keeps its shape";
}

// Each case gets a fresh panel. The 0.09 and 0.15 steps bracket the minimum distance without
// fixing its exact value.
TEST(VehicleDamage, ARestingObjectDentsOnceAndAMovingOneAgainAfterTheMinimumDistance) {
    struct Case { float step; int dents; };
    for (const Case c : {Case{0, 1}, Case{0.05f, 1}, Case{0.09f, 1}, Case{0.15f, 2}}) {
        DentFixture f;
        engine::GameObject* probe = f.Probe(kCornerHit);
        f.Frames(10);
        // Slides the probe down along the face, so it stays inside the trigger and no exit and new
        // entry can account for a second dent.
        probe->transform().SetPosition(kCornerHit + Vec3{0, -c.step, 0});
        f.Frames(10);
        EXPECT_EQ(f.damage->damagePoints.size(), std::size_t(c.dents)) << "moved by " << c.step;
        ASSERT_EQ(f.damage->impacts.size(), 1u);
        const Vec3 last = f.damage->impacts[0].lastPosition;
        // The stored point moves only when a dent is made. After a 0.15 step it is at y = 0.25,
        // but after 0.09 it is still at 0.4, so small moves are measured from the last dent and
        // not from the last frame.
        EXPECT_NEAR(last.y, c.dents == 2 ? kCornerHit.y - c.step : kCornerHit.y, 1e-4f);
    }
}

TEST(VehicleDamage, TwoObjectsAreTrackedApartAndLeavingRemovesOnlyTheLeaver) {
    DentFixture f;
    engine::GameObject* a = f.Probe({0.5f, 0.4f, 0.4f}, "A");
    engine::GameObject* b = f.Probe({-0.5f, -0.4f, -0.4f}, "B");
    f.Frames(3);
    ASSERT_EQ(f.damage->impacts.size(), 2u);
    a->transform().SetPosition({5, 0, 0});
    f.Frames(3);
    ASSERT_EQ(f.damage->impacts.size(), 1u);
    // Impacts are keyed by the transform's instance id, not the game object's.
    EXPECT_EQ(f.damage->impacts[0].instanceId, b->transform().GetInstanceID());
    // The one still inside keeps its own last point: moving it a little dents nothing.
    b->transform().SetPosition({-0.5f, -0.35f, -0.4f});
    f.Frames(3);
    // Two points remain, one from each entry: leaving drops the tracked impact but not its damage
    // point. Had B been left with A's last position, its 0.05 move would have looked like about
    // 1.5 and made a third dent.
    EXPECT_EQ(f.damage->damagePoints.size(), 2u);
}

TEST(VehicleDamage, RepeatedImpactsNeverMoveAVertexBeyondTheStrength) {
    DentFixture f;
    const Vec3 points[] = {{0.5f, 0.5f, 0.5f}, {0.1f, 0.1f, 0.1f}, {0.5f, 0, 0}, {3, 3, 3}, {-0.5f, 0.5f, 0.4f},
                           {0.4f, 0.5f, 0.5f}, {0, 0.6f, 0}};
    // 140 impacts pile up before a single frame writes the mesh. The points include the corner
    // itself, one inside the cube and one far outside it.
    for (int round = 0; round < 20; ++round)
        for (const Vec3 p : points) f.damage->Damage(p);
    f.Frames(1);
    EXPECT_LE(f.MaxDisplacement(), 0.2f + 1e-5f);
    // The lower bound shows that the cap was really reached, so the check above can't pass just
    // because the dents were small.
    EXPECT_GT(f.MaxDisplacement(), 0.19f);
}

TEST(VehicleDamage, AZeroRadiusDentsOnlyAVertexRightOnThePointAndNeverWritesNaN) {
    DentFixture f;
    f.damage->hitDistance = 0;
    f.damage->Damage({0.5f, 0.5f, 0.5f});
    f.Frames(1);
    for (std::size_t i = 0; i < f.damage->originVertices.size(); ++i) {
        const Vec3 o = f.damage->originVertices[i];
        const float moved = (f.Shown()[i] - o).magnitude();
        ASSERT_FALSE(std::isnan(moved)) << "vertex " << i;
        // 0.5 is exact in binary, so the corner vertices are at distance exactly 0 and take the
        // full 0.2, while all others must stay put.
        EXPECT_NEAR(moved, o.x > 0 && o.y > 0 && o.z > 0 ? 0.2f : 0.0f, 1e-5f) << "vertex " << i;
    }
}

TEST(VehicleDamage, ARepairEasesTheDentsOutThenSnapsAndASecondRepairSnapsAtOnce) {
    DentFixture f;
    f.damage->timeToRepair = 10;   // watch the easing before the snap
    f.damage->Damage(kCornerHit);
    f.Frames(1);
    const float dent = f.MaxDisplacement();
    ASSERT_NEAR(dent, 0.2f, 1e-5f);
    f.damage->repairVehicle = true;
    f.Frames(25);                  // 0.5 s of repair
    EXPECT_NEAR(f.damage->repairTime, 0.5f, 1e-4f);
    // Half the dent is gone after 0.5 s although timeToRepair is 10, so the easing isn't spread
    // over that time: a spread would leave 95 % of the dent.
    EXPECT_NEAR(f.MaxDisplacement(), dent * 0.5f, 1e-4f);
    // Lowers the limit to the time already spent, so the next frame ends the repair by snapping.
    f.damage->timeToRepair = 0.5f;
    f.Frames(1);
    EXPECT_FALSE(f.damage->repairVehicle);
    EXPECT_EQ(f.MaxDisplacement(), 0);
    // The stored offsets must be cleared along with the mesh, or the next dent would start from
    // the old one.
    for (const Vec3& o : f.damage->damageOffset) EXPECT_EQ(o.sqrMagnitude(), 0);

    f.damage->Damage(kCornerHit);
    f.Frames(1);
    EXPECT_NEAR(f.MaxDisplacement(), dent, 1e-5f);
    f.damage->repairVehicle = true;
    f.Frames(1);
    EXPECT_FALSE(f.damage->repairVehicle) << "the repair time was never reset";
    EXPECT_EQ(f.MaxDisplacement(), 0);
}

TEST(VehicleDamage, DisablingGivesTheMeshBackUndamaged) {
    DentFixture f;
    f.damage->Damage(kCornerHit);
    f.Frames(1);
    ASSERT_GT(f.MaxDisplacement(), 0);
    f.damage->SetEnabled(false);
    EXPECT_EQ(f.Shown(), f.damage->originVertices);
    // The filter keeps the component's own mesh with its vertices put back; it isn't switched back
    // to the shared one.
    EXPECT_EQ(f.filter->GetSharedMesh(), f.damage->mesh);
}

TEST(VehicleDamage, AnAuthoredCarsShellDentsWhereSomethingPushesIntoIt) {
    AuthoredCar f("Brawler");
    std::vector<VehicleDamage*> shells = f.car->gameObject().GetComponentsInChildren<VehicleDamage>();
    ASSERT_EQ(shells.size(), 1u);
    VehicleDamage& d = *shells[0];
    ASSERT_TRUE(d.meshFound);
    ASSERT_TRUE(d.boxCollider);
    EXPECT_TRUE(d.boxCollider->isTrigger);
    f.Frames(20);

    engine::GameObject* probe = engine::GameObject::Create("Probe");
    // The point is in the shell's local space and is converted after the 20 frames, so the probe
    // meets the car where it stands by then.
    probe->transform().SetPosition(d.transform().TransformPoint({0.52f, 0.45f, 0.45f}));
    probe->AddComponent<engine::Rigidbody>()->isKinematic = true;
    probe->AddComponent<engine::SphereCollider>()->radius = 0.05f;
    f.Frames(3);
    const std::vector<Vec3>& shown = d.mesh->vertices();
    float most = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) most = std::max(most, (shown[i] - d.originVertices[i]).magnitude());
    // The bounds are loose because strength and radius come from the authored car: a visible dent
    // is enough, up to the car's own maxImpactStrength.
    EXPECT_GT(most, 0.04f);
    EXPECT_LE(most, d.maxImpactStrength + 1e-5f);
    const auto cube = engine::GameObject::Find("EngineBay")->GetComponent<engine::MeshFilter>()->GetSharedMesh();
    EXPECT_EQ(cube->vertices(), d.originVertices) << "the shell's dents stay on its own mesh";
}

}  // namespace
}  // namespace drive_test
