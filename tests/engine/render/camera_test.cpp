/*
 * Tests how cameras project points, decide what to draw and in which order, and how LayerCulling
 * and image effects work with them. Each test first builds a RenderFixture, which supplies the
 * engine and the render system. RunFrames then does the drawing, and drawCount, currentCamera and
 * the target texture's version show what was drawn. Camera fields are set directly, whereas
 * LayerCulling holds distances of its own and copies them to the camera when it is activated or
 * told to update.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/image_effects.h"
#include "engine/render/layer_culling.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::test {
namespace {

bool Near(Vec3 a, Vec3 b, float tolerance = 1e-3f) { return Vec3::Distance(a, b) <= tolerance; }

Camera* MakeCamera(const char* name = "Camera") {
    GameObject* go = GameObject::Create(name);
    return go->AddComponent<Camera>();
}

TEST(Camera, WorldAndViewportPointsRoundTripAndRaysPassThroughThem) {
    RenderFixture f;
    f.render().SetScreenSize(1600, 900);
    Camera* cam = MakeCamera();
    cam->transform().SetPosition({1, 2, -10});
    cam->transform().SetRotation(Quat::Euler(10, 30, 0));
    Vec3 points[] = {{1, 2, 0}, {4, -1, 5}, {-3, 6, 20}, {0, 0, 1}};
    for (Vec3 p : points) {
        Vec3 vp = cam->WorldToViewportPoint(p);
        // Viewport z carries the distance along the view, not a 0 to 1 depth, and the way back
        // needs it to find the point again.
        EXPECT_TRUE(Near(cam->ViewportToWorldPoint(vp), p)) << p;
        Vec3 sp = cam->WorldToScreenPoint(p);
        EXPECT_NEAR(sp.x, vp.x * 1600, 1e-2f) << p;
        EXPECT_NEAR(sp.y, vp.y * 900, 1e-2f) << p;
        Ray ray = cam->ScreenPointToRay(sp);
        // The ray starts at the near plane rather than at the camera, so the direction is measured
        // from its own origin. A cosine of 0.9999 allows about 0.8 degrees.
        Vec3 toPoint = (p - ray.origin).normalized();
        EXPECT_GT(Vec3::Dot(toPoint, ray.direction), 0.9999f) << p;
    }
}

TEST(Camera, ViewportCornersFollowFieldOfViewAndAspect) {
    RenderFixture f;
    f.render().SetScreenSize(200, 100);
    Camera* cam = MakeCamera();
    cam->fieldOfView = 90;                                  // half height = distance
    // Half of 90 degrees has a tangent of 1, so at distance 5 the view reaches 5 up and, at aspect
    // 200 / 100 = 2, 10 to the side. That puts {10, -5, 5} in the lower right corner, viewport {1,
    // 0}.
    struct Case { Vec3 world; Vec3 viewport; } cases[] = {
        {{0, 0, 5}, {0.5f, 0.5f, 5}},
        {{0, 5, 5}, {0.5f, 1, 5}},
        {{10, -5, 5}, {1, 0, 5}},                           // twice as wide as high
        {{-10, 5, 5}, {0, 1, 5}},
    };
    for (auto c : cases) EXPECT_TRUE(Near(cam->WorldToViewportPoint(c.world), c.viewport)) << c.world;
    Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
    EXPECT_TRUE(Near(centre.direction, {0, 0, 1}));
    EXPECT_NEAR(centre.origin.z, cam->nearClipPlane, 1e-4f);

    cam->orthographic = true;
    // This is half the height of the view, so it reaches 2 up and 4 to the side at whatever depth.
    // Rays run parallel, and the one at the left edge starts at x = -4.
    cam->orthographicSize = 2;
    EXPECT_TRUE(Near(cam->WorldToViewportPoint({4, 2, 7}), {1, 1, 7}));
    Ray side = cam->ViewportPointToRay({0, 0.5f, 0});
    EXPECT_TRUE(Near(side.direction, {0, 0, 1}));
    EXPECT_NEAR(side.origin.x, -4, 1e-4f);
}

TEST(Camera, LayersMaskAndPerLayerCullDistances) {
    RenderFixture f;
    Camera* cam = MakeCamera();
    cam->farClipPlane = 1000;
    cam->cullingMask = ~(1 << 5);
    // A distance of 0 sets no limit of its own, which leaves the far plane: layer 0 is still drawn
    // at 900.
    cam->layerCullDistances.assign(32, 0);
    cam->layerCullDistances[8] = 50;
    // The mask has 32 bits, for layers 0 to 31, so layer 32 is not drawn even in plain view.
    struct Case { int layer; Vec3 at; bool spherical; bool drawn; } cases[] = {
        {0, {0, 0, 900}, false, true},
        {0, {0, 0, 1100}, false, false},                    // beyond the far plane
        {0, {0, 0, -5}, false, false},                      // behind
        {5, {0, 0, 10}, false, false},                      // masked out
        {8, {0, 0, 49}, false, true},
        {8, {0, 0, 51}, false, false},
        {8, {40, 0, 40}, false, true},                      // 40 along the view
        {8, {40, 0, 40}, true, false},                      // 56.6 away
        {32, {0, 0, 10}, false, false},
    };
    for (auto c : cases) {
        cam->layerCullSpherical = c.spherical;
        EXPECT_EQ(cam->WouldDraw(c.layer, c.at), c.drawn) << "layer " << c.layer << " at " << c.at;
    }
}

// The camera drawn last is the deepest screen camera; of equal depths, the one
// that joined last. Depths and switches change between frames.
TEST(Camera, TheLastDrawnIsTheDeepestScreenCameraAndTheLastJoinedOfEquals) {
    struct Cam { const char* name; float depth; bool toTexture; bool enabled; };
    // A camera that draws into a texture or is switched off is passed over, however deep: B at 5
    // into a texture leaves C last, and B at 4 switched off leaves A.
    struct Case { std::vector<Cam> cams; const char* last; } cases[] = {
        {{{"A", 0, false, true}}, "A"},
        {{{"A", 2, false, true}, {"B", 1, false, true}, {"C", -1, false, true}}, "A"},
        {{{"A", 1, false, true}, {"B", 1, false, true}, {"C", 0, false, true}}, "B"},
        {{{"A", 1, false, true}, {"B", 1, false, true}, {"C", 1, false, true}}, "C"},
        {{{"A", 0, false, true}, {"B", 5, true, true}, {"C", 0, false, true}}, "C"},
        {{{"A", 3, false, true}, {"B", 4, false, false}, {"C", 2, false, true}}, "A"},
        {{{"A", 0, true, true}}, nullptr},
    };
    RenderFixture f;
    f.render().renderTextures().Add("Shot", std::make_shared<RenderTexture>(64, 64));
    for (const Case& c : cases) {
        std::vector<Camera*> made;
        for (const Cam& want : c.cams) {
            Camera* cam = MakeCamera(want.name);
            cam->depth = want.depth;
            // The target is given by name and found among the render textures, where "Shot" was
            // added above.
            if (want.toTexture) cam->targetTexture = "Shot";
            cam->SetEnabled(want.enabled);
            made.push_back(cam);
        }
        f.engine.RunFrames(1);
        Camera* last = f.render().currentCamera();
        EXPECT_EQ(last ? last->gameObject().name : "none", c.last ? c.last : "none");
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i]->drawCount(), c.cams[i].enabled ? 1 : 0) << c.cams[i].name;
        // The first camera made deepest, then switched off: the order is made again each frame.
        made[0]->depth = 100;
        f.engine.RunFrames(1);
        // Depth 100 puts the first camera last if it draws to the screen. If it draws into a
        // texture, the answer of the frame before stands.
        EXPECT_EQ(f.render().currentCamera(), made[0]->enabled() && !c.cams[0].toTexture ? made[0] : last);
        made[0]->SetEnabled(false);
        f.engine.RunFrames(1);
        Camera* without = f.render().currentCamera();
        EXPECT_NE(without, made[0]);
        // The cases share one fixture, so cameras left over from this one would compete in the
        // next.
        for (Camera* cam : made) Object::DestroyImmediate(&cam->gameObject());
        f.engine.RunFrames(1);
    }
}

TEST(Camera, DisabledCameraDrawsOnlyWhenAskedIntoItsTarget) {
    RenderFixture f;
    auto target = std::make_shared<RenderTexture>(256, 128);
    f.render().renderTextures().Add("Garage/CarShot", target);
    Camera* shot = MakeCamera("Shot");
    shot->targetTexture = "Garage/CarShot";
    shot->SetEnabled(false);
    Camera* live = MakeCamera("Live");

    f.engine.RunFrames(3);
    EXPECT_EQ(shot->drawCount(), 0);
    EXPECT_EQ(live->drawCount(), 3);
    EXPECT_FALSE(target->IsCreated());

    shot->Render();
    // One request is used up by one draw: a count or version of 2 after these two frames would
    // mean it had been served again.
    f.engine.RunFrames(2);
    EXPECT_EQ(shot->drawCount(), 1);                        // once per request
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(target->version(), 1u);
    // Size and aspect come from the target, 256 / 128 = 2, and not from the screen.
    EXPECT_EQ(shot->pixelWidth(), 256);
    EXPECT_FLOAT_EQ(shot->aspect(), 2);
    EXPECT_EQ(live->pixelWidth(), f.render().screenWidth());
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera) {
    RenderFixture f;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeCamera("Other");
    Camera* main = MakeCamera("Main Camera");
    main->gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), main);
    main->SetEnabled(false);
    // The other camera is enabled but has no tag, so it does not step in.
    EXPECT_EQ(Camera::main(), nullptr);
    (void)other;
}

TEST(Camera, ContentCameraKeepsItsCullDistances) {
    RenderFixture f;
    SceneManager::LoadScene("Garage");
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
    // The list may be shorter than the 32 layers; nine entries are enough to reach layer 8.
    ASSERT_EQ(cam->layerCullDistances.size(), 9u);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[8], 50);
    // z = 45 is 55 away from the camera, past the limit of 50, while z = 35 is 45 away.
    EXPECT_FALSE(cam->WouldDraw(8, {0, 1, 45}));            // the camera sits at z = -10
    EXPECT_TRUE(cam->WouldDraw(8, {0, 1, 35}));
}

TEST(LayerCulling, DefaultAndLayerDistancesReachTheCameraOnUpdate) {
    RenderFixture f;
    Camera* cam = MakeCamera("Main Camera");
    // Kept inactive while the component is set up, so that it copies its distances on activation,
    // once they have been filled in.
    cam->gameObject().SetActive(false);
    auto* culling = cam->gameObject().AddComponent<LayerCulling>();
    culling->defaultCullDistance = 1600;
    culling->layerDistances = {0, 0, 0, 0, 0, 0, 0, 0, 120, -5};
    cam->gameObject().SetActive(true);
    // Ten distances were given, yet the camera gets an entry for each of the 32 layers. Layer 0
    // has a 0 there and takes the default of 1600.
    ASSERT_EQ(cam->layerCullDistances.size(), 32u);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[0], 1600);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[8], 120);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[9], 1600);     // a negative distance takes the default

    // Low quality: a shorter view, shown once the culling is told.
    cam->farClipPlane = 300;
    culling->defaultCullDistance = 300;
    // Changing the field alone does not reach the camera; the old 1600 stays until UpdateCulling
    // copies it.
    EXPECT_FLOAT_EQ(cam->layerCullDistances[0], 1600);
    culling->UpdateCulling();
    EXPECT_FLOAT_EQ(cam->layerCullDistances[0], 300);
    EXPECT_FLOAT_EQ(cam->layerCullDistances[8], 120);

    LogCapture log;
    // The object is active, so the component starts as it is added and reports the missing camera
    // without a frame being run.
    GameObject::Create("NoCamera")->AddComponent<LayerCulling>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no camera"));
}

TEST(Camera, ImageEffectsFromContentSwitchOnAndOff) {
    RenderFixture f;
    SceneManager::LoadScene("Garage");
    GameObject* go = GameObject::Find("Main Camera");
    auto* lookup = go->GetComponent<ColorLookupEffect>();
    auto* bloom = go->GetComponent<BloomEffect>();
    ASSERT_NE(lookup, nullptr);
    ASSERT_NE(bloom, nullptr);
    // An effect the scene does not list is absent altogether, unlike bloom, which is there but
    // switched off.
    EXPECT_EQ(go->GetComponent<AmbientOcclusionEffect>(), nullptr);
    EXPECT_FALSE(bloom->enabled());
    ASSERT_NE(lookup->GetLookupTexture(), nullptr);
    EXPECT_EQ(lookup->GetLookupTexture()->name, "Checker");
    lookup->SetEnabled(false);                               // what quality level 0 does
    EXPECT_FALSE(lookup->isActiveAndEnabled());
    EXPECT_EQ(Camera::main()->depthTextureMode, DepthTextureMode::Depth);
}

}  // namespace
}  // namespace engine::test
