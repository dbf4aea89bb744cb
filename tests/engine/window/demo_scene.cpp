/*
 * Fills the current engine with a fixed scene and hands back, through DemoScene, the objects and
 * screen rectangles a test needs to drive it. Materials are registered under string keys first,
 * and the renderers and the smoke then refer to them by those keys. The car's parts and the plate
 * hang under one object, so its turn carries them along. The interface comes last: the screen size
 * is set, the canvas is fitted to it, and the widgets are placed from the same rectangles the
 * caller receives. Clicks on the button are counted in the caller's DemoScene.
 */
#include "tests/engine/window/demo_scene.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine::test {
namespace {

// The key under which the material is added must match the string given to Part or to the particle
// system, as that string is their only link to it.
std::shared_ptr<Material> MakeMaterial(const std::string& key, const std::string& shader, Color c) {
    auto m = std::make_shared<Material>(shader);
    m->name = key;
    m->SetMainColor(c);
    RenderSystem::Get().materials().Add(key, m);
    return m;
}

// Makes one mesh object. The parent is set before the local position, scale and angles, so these
// are read in the parent's space; without a parent they are world values.
GameObject* Part(const std::string& name, PrimitiveType type, const std::string& material, Vec3 position, Vec3 scale,
                 Vec3 euler = {}, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform().SetParent(parent, false);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalScale(scale);
    go->transform().SetLocalEulerAngles(euler);
    go->AddComponent<MeshFilter>()->SetSharedMesh(CreatePrimitiveMesh(type));
    go->AddComponent<MeshRenderer>()->sharedMaterials = {material};
    return go;
}

}  // namespace

void BuildDemoScene(DemoScene& scene, int width, int height) {
    MakeMaterial("Demo/Ground", "Standard", {0.35f, 0.37f, 0.35f, 1});
    MakeMaterial("Demo/Paint", "Toon", {0.85f, 0.1f, 0.08f, 1});
    MakeMaterial("Demo/Glass", "Standard", {0.2f, 0.3f, 0.4f, 1});
    MakeMaterial("Demo/Tyre", "Standard", {0.05f, 0.05f, 0.05f, 1});
    MakeMaterial("Demo/Smoke", "Particles", {0.9f, 0.9f, 0.9f, 0.5f});

    Part("Ground", PrimitiveType::Plane, "Demo/Ground", {0, 0, 0}, {4, 1, 4});
    GameObject* car = GameObject::Create("Car");
    // Turning the car before its parts are added is harmless, because they are placed by local
    // values and take on the 30 degrees from here.
    car->transform().SetLocalEulerAngles({0, 30, 0});
    Transform* c = &car->transform();
    Part("Body", PrimitiveType::Box, "Demo/Paint", {0, 0.65f, 0}, {1.8f, 0.6f, 4.2f}, {}, c);
    Part("Cabin", PrimitiveType::Box, "Demo/Glass", {0, 1.2f, -0.3f}, {1.5f, 0.55f, 2.0f}, {}, c);
    // The wheels stand 0.95 to either side and 1.35 ahead of and behind the centre. Their height
    // of 0.35 is half the 0.7 scale, which rests a cylinder of unit diameter on the ground at y =
    // 0.
    const Vec3 wheels[] = {{-0.95f, 0.35f, 1.35f}, {0.95f, 0.35f, 1.35f}, {-0.95f, 0.35f, -1.35f}, {0.95f, 0.35f, -1.35f}};
    int i = 0;
    // The 90 degrees about z lay each cylinder on its side, with its axis across the car. The
    // counter names them Wheel0 to Wheel3.
    for (Vec3 w : wheels)
        Part("Wheel" + std::to_string(i++), PrimitiveType::Cylinder, "Demo/Tyre", w, {0.7f, 0.15f, 0.7f}, {0, 0, 90}, c);

    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetLocalEulerAngles({50, -30, 0});
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->intensity = 0.9f;

    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    // From 9 units back and 3 up, a downward tilt of 12 degrees brings the view's centre to about
    // 3 - 9 × tan 12° = 1.1 above the origin, at the height of the car.
    cam->transform().SetLocalPosition({0, 3, -9});
    cam->transform().SetLocalEulerAngles({12, 0, 0});
    cam->AddComponent<Camera>()->fieldOfView = 50;

    GameObject* smoke = GameObject::Create("Smoke");
    // The smoke has no parent, so this position is in world space and does not turn with the car.
    smoke->transform().SetLocalPosition({0, 0.3f, -2.2f});
    smoke->transform().SetLocalEulerAngles({-60, 0, 0});
    auto* ps = smoke->AddComponent<ParticleSystem>();
    ps->material = "Demo/Smoke";
    // 200 particles a second living 2 seconds each settle at about 400 alive, unless the system
    // caps them lower.
    ps->rateOverTime = 200;
    ps->startLifetime = 2;
    ps->startSpeed = 2;
    ps->startSize = 0.8f;
    ps->simulationSpace = ParticleSimulationSpace::World;
    ps->colorOverLifetimeEnabled = true;
    // A fixed seed makes the random choices repeat from run to run, so pictures and timings can be
    // compared.
    ps->randomSeed = 7;
    scene.smoke = ps;

    GameObject* plate = GameObject::Create("Plate");
    plate->transform().SetParent(c, false);
    // The body is 4.2 long, so its rear face lies at z = -2.1; the text sits 0.05 behind it and is
    // not buried in the box.
    plate->transform().SetLocalPosition({0, 0.5f, -2.15f});
    auto* tm = plate->AddComponent<TextMesh>();
    tm->text = "BURN 01";
    tm->alignment = TextAlignment::Center;
    tm->color = Color::yellow;

    // This must come before the canvas is fitted, as FitToScreen is given the size read back from
    // the system.
    UiSystem::Get().SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    GameObject* canvasObject = CreateUiObject("Canvas", nullptr);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->FitToScreen(UiSystem::Get().screenSize());
    scene.buttonRect = {40, 40, 200, 80};
    GameObject* b = CreateUiObject("StartButton", &canvasObject->transform());
    // Placement takes a centre and a size, so the rectangle's corner is moved by half its size: 40
    // + 100 = 140 and 40 + 40 = 80. Both anchors at (0, 0) measure that from the canvas's
    // bottom-left corner.
    static_cast<RectTransform&>(b->transform())
        .SetPlacement({0, 0}, {0, 0}, {scene.buttonRect.x + scene.buttonRect.width / 2, scene.buttonRect.y + scene.buttonRect.height / 2},
                      {scene.buttonRect.width, scene.buttonRect.height});
    b->AddComponent<Image>()->color = {0.1f, 0.6f, 0.95f, 1};
    scene.button = b->AddComponent<Button>();
    scene.button->onClick.AddListener([&scene] { ++scene.clicks; });
    GameObject* label = CreateUiObject("Text", &b->transform());
    auto& lrt = static_cast<RectTransform&>(label->transform());
    // Anchors at opposite corners with no extra size stretch the label over the whole button.
    lrt.SetPlacement({0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* text = label->AddComponent<Text>();
    text->text = "START";
    text->fontSize = 32;
    text->alignment = TextAnchor::MiddleCenter;
    // The label covers the button, so it is taken out of hit testing and presses reach the button
    // itself.
    text->raycastTarget = false;
    text->color = Color::white;

    scene.sliderRect = {300, 40, 200, 24};
    GameObject* track = CreateUiObject("Volume", &canvasObject->transform());
    // The same conversion puts the centre at (400, 52). The track runs from x = 300 to 500, clear
    // of the button, which ends at 240.
    static_cast<RectTransform&>(track->transform())
        .SetPlacement({0, 0}, {0, 0}, {scene.sliderRect.x + scene.sliderRect.width / 2, scene.sliderRect.y + scene.sliderRect.height / 2},
                      {scene.sliderRect.width, scene.sliderRect.height});
    track->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 0.8f};
    scene.slider = track->AddComponent<Slider>();

    GameObject* score = CreateUiObject("Score", &canvasObject->transform());
    // Anchored at the top-right corner, the box ends at -160 + 150 = -10 across and -40 + 30 = -10
    // up, so it keeps a margin of 10 at any screen size.
    static_cast<RectTransform&>(score->transform())
        .SetPlacement({1, 1}, {1, 1}, {-160, -40}, {300, 60});
    auto* st = score->AddComponent<Text>();
    st->text = "<color=#FFD000>SCORE 12,345</color>";
    st->fontSize = 36;
    st->alignment = TextAnchor::MiddleRight;
}

}  // namespace engine::test
