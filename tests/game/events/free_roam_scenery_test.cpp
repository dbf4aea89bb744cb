// The arenas' movers and props as authored: merged walls and containers, what
// turns and drifts over a few seconds, glass the car drives through, props at
// rest that stay, the trailer's tyres on the ground and the billboard's swap.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/platform.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "game/events/image_asset_cipher.h"
#include "game/scenery/rigid_body_manager.h"
#include "tests/game/events/free_roam_fixture.h"

namespace {

constexpr const char* kDocklands = "25 Freeroam - Docklands";

// Returns 0 when the group has no merged object or that object has no mesh, so a merge that did
// not happen shows up as a wrong count.
std::size_t MergedTriangles(FreeRoamFixture& f, const std::string& group) {
    engine::GameObject* merged = f.FindAny(group + "/ProcessedCarMesh");
    if (!merged) return 0;
    const auto mesh = merged->GetComponent<engine::MeshFilter>()->GetSharedMesh();
    return mesh ? mesh->triangleCount() : 0;
}

// Gives the size of the turn without its direction. It cannot exceed 180 degrees, so timed checks
// must stay below a half turn, as 60 and 120 do here.
float Turned(engine::Quat from, engine::Quat to) { return engine::Quat::Angle(from, to); }

TEST(FreeRoamScenery, ThePracticeArenaMovesBreaksAndKeepsItsProps) {
    FreeRoamFixture f;
    // A box has six faces of two triangles, 12 per wall, so four walls give 48.
    EXPECT_EQ(MergedTriangles(f, "Walls"), 4u * 12u) << "the four walls in one mesh";
    EXPECT_FALSE(f.FindAny("Walls/North/Mesh")) << "merged sources go";
    EXPECT_TRUE(f.FindAny("Walls/North")) << "their colliders stay";

    // Rotations and positions are copied before time advances; the checks look the objects up
    // again and compare against these copies.
    const engine::Quat deck = f.FindAny("Showroom/Deck")->transform().rotation();
    const engine::Quat arm = f.FindAny("BoomArm")->transform().rotation();
    const engine::Vec3 clouds = f.PositionOf("Clouds"), blimp = f.PositionOf("BlimpRoute/Deck/Blimp");
    const engine::Vec3 sun = f.PositionOf("Sun");
    int crates = 0;
    // Only active crates are counted, while the later check uses the total child count, so a crate
    // left switched off would make the two differ.
    for (engine::Transform* c : f.FindAny("Crates")->transform().children()) crates += c->gameObject().activeSelf();
    f.Seconds(3);
    // Three seconds at 20 degrees a second is 60.
    EXPECT_NEAR(Turned(deck, f.FindAny("Showroom/Deck")->transform().rotation()), 60, 2) << "20 degrees a second";
    EXPECT_GT(Turned(arm, f.FindAny("BoomArm")->transform().rotation()), 5) << "the boom swings";
    // 1.5 units a second over three seconds.
    EXPECT_NEAR(f.PositionOf("Clouds").x - clouds.x, 4.5f, 0.2f) << "drifting east";
    // This is the straight line between start and end, shorter than the path flown along the
    // curve.
    EXPECT_GT((f.PositionOf("BlimpRoute/Deck/Blimp") - blimp).magnitude(), 15) << "circling";
    // The angle is taken between the two positions as seen from the world origin: 3 s at 0.5
    // degrees is 1.5.
    EXPECT_NEAR(engine::Vec3::Angle(sun, f.PositionOf("Sun")), 1.5f, 0.1f) << "half a degree a second by day";
    EXPECT_EQ(f.FindAny("Crates")->transform().childCount(), crates) << "props at rest stay";
    for (engine::Transform* c : f.FindAny("Crates")->transform().children())
        EXPECT_FALSE(c->gameObject().GetComponent<RigidBodyManager>()->ImpactHappened) << c->gameObject().name;
    // Parked, the trailer stands on its hitch with the wheels off the ground:
    // the tyres hang at full travel under their colliders.
    const engine::Vec3 tyre = f.PositionOf("Trailer/WheelModelL"), wheel = f.PositionOf("Trailer/WheelL");
    // The tyre model sits 0.2 straight below its wheel, so height differs while x stays the same.
    EXPECT_NEAR(tyre.y, wheel.y - 0.2f, 0.01f);
    EXPECT_NEAR(tyre.x, wheel.x, 0.01f);

    // Through the glass wall on the centre line.
    engine::MeshRenderer* pane = f.FindAny("GlassGate/Pane")->GetComponent<engine::MeshRenderer>();
    // Without this, a pane that was hidden from the start would pass the final check unbroken.
    ASSERT_TRUE(pane->enabled());
    // Yaw 0 faces +z, so holding W must carry the car from z = -76 beyond -60, at least 16 units
    // in three seconds.
    f.PlaceCar({0, 0.3f, -76}, 0);
    f.input.Hold(engine::Key::W);
    f.Seconds(3);
    f.input.Release(engine::Key::W);
    EXPECT_GT(f.car()->transform().position().z, -60) << "past the wall";
    // The pointer was taken before the drive, so breaking has to switch the renderer off and leave
    // the object in place.
    EXPECT_FALSE(pane->enabled()) << "broken";
}

TEST(FreeRoamScenery, TheLowestQualityThinsTheBollardsAndDropsTheLightTowers) {
    const struct {
        int level;
        bool towers;
        // Bounds on the count rather than an exact number. Level 0 must lose at least one bollard,
        // level 1 may still keep all 16, and levels 2 and 4 must keep every one.
        int fewestBollards, mostBollards;   // of 16
    } cases[] = {{0, false, 9, 15}, {1, false, 11, 16}, {2, true, 16, 16}, {4, true, 16, 16}};
    for (const auto& c : cases) {
        // The fixture would otherwise load the arena in its constructor, before the quality level
        // below is set.
        FreeRoamFixture f(FreeRoamSetup{.scene = ""});
        engine::Platform::Current().quality().SetLevel(c.level, false);
        engine::SceneManager::LoadScene(kPracticeArena);
        f.Frames(2);
        EXPECT_EQ(f.Shown("Floodlights"), c.towers) << "level " << c.level;
        int shown = 0;
        // The 16 bollards are spread over two rows, so the count runs across both.
        for (const char* row : {"BollardsWest", "BollardsEast"})
            for (engine::Transform* b : f.FindAny(row)->transform().children()) shown += b->gameObject().activeSelf();
        EXPECT_GE(shown, c.fewestBollards) << "level " << c.level;
        EXPECT_LE(shown, c.mostBollards) << "level " << c.level;
        ASSERT_TRUE(f.car()) << "the arena set itself up, level " << c.level;
    }
}

TEST(FreeRoamScenery, TheBillboardSwapsInItsDecipheredAdvert) {
    const ImageCipherKey game = ImageCipherKey::Game(), development = ImageCipherKey::FromSeed("dev-image-seed-0001");
    // The advert check runs only when the game's image key and IV equal those derived from the
    // development seed; otherwise the test is skipped.
    if (game.key != development.key || game.iv != development.iv) GTEST_SKIP() << "a build seed of its own";
    FreeRoamFixture f;
    auto& render = engine::RenderSystem::Get();
    // The same material is read before and after the wait, so the swap has to change its texture
    // in place.
    const auto board = render.materials().Find("Materials/RoadsideBillboard");
    const auto blank = render.textures().Find("Textures/BillboardBlank");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->mainTexture(), blank) << "blank first";
    f.Seconds(2.5f);
    // The cast gives null for no texture or for one that is not a Texture2D, and the assertion
    // stops before the size is read.
    const auto shown = std::dynamic_pointer_cast<engine::Texture2D>(board->mainTexture());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, blank);
    EXPECT_EQ(shown->width(), 512);
    EXPECT_EQ(shown->height(), 256);
}

TEST(FreeRoamScenery, TheDocksMergeTheirContainersAndTurnWithTheWind) {
    FreeRoamFixture f(FreeRoamSetup{.scene = kDocklands});
    engine::GameObject* containers = f.FindAny("Containers/ProcessedCarMesh");
    ASSERT_TRUE(containers);
    // One submesh per colour, matched by the same number of materials, since each submesh is drawn
    // with the material at its index.
    EXPECT_EQ(containers->GetComponent<engine::MeshFilter>()->GetSharedMesh()->subMeshCount(), 3) << "three colours";
    EXPECT_EQ(containers->GetComponent<engine::MeshRenderer>()->GetSharedMaterials().size(), 3u);

    const engine::Quat jib = f.FindAny("Crane/Jib")->transform().rotation();
    const engine::Quat rotor = f.FindAny("Turbine/Rotor")->transform().rotation();
    const engine::Vec2 water = f.FindAny("Basin/Surface")->GetComponent<engine::MeshRenderer>()->GetMaterial()
                                   ->mainTextureOffset();
    f.Seconds(3);
    EXPECT_GT(Turned(jib, f.FindAny("Crane/Jib")->transform().rotation()), 5) << "the crane swings";
    // 40 degrees a second for three seconds gives 120, still under the half turn that Turned can
    // measure.
    EXPECT_NEAR(Turned(rotor, f.FindAny("Turbine/Rotor")->transform().rotation()), 120, 2) << "40 degrees a second";
    const engine::Vec2 now =
        f.FindAny("Basin/Surface")->GetComponent<engine::MeshRenderer>()->GetMaterial()->mainTextureOffset();
    EXPECT_GT((now - water).magnitude(), 0.05f) << "the water rolls";
    const float nx = engine::Shader::GetGlobalFloat("_WaterLocalUvNX"), nz = engine::Shader::GetGlobalFloat("_WaterLocalUvNZ");
    // A direction left at zero would still give atan2 an answer, so the squared length is checked
    // before any heading is computed.
    ASSERT_GT(nx * nx + nz * nz, 0.5f) << "the water sets the wind";
    const engine::Vec3 sock = f.FindAny("Windsock/Sock")->transform().forward();
    // With x first, the heading is measured from +z towards +x: a forward of (1, 0, 0) gives 90
    // degrees.
    const float heading = std::atan2(sock.x, sock.z) * 180 / 3.14159265f;
    const float wind = std::atan2(nx, nz) * 180 / 3.14159265f;
    // The sock's heading is expected 40 degrees below the wind's. The remainder removes full
    // turns: heading 179 and wind -141 differ by 360, which counts as 0.
    EXPECT_NEAR(std::remainder(heading - (wind - 40), 360.0f), 0, 0.5f) << "the sock turns with the wind";
}

}  // namespace
