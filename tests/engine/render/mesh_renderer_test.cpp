/*
 * Drives mesh renderers and filters on real game objects and checks which materials and meshes
 * they hold and what reaches the render list. A renderer starts from asset paths; asking for its
 * own material makes a copy that replaces the shared one in its slot, and instantiated objects go
 * on sharing whatever the slots hold by then. The later tests run a frame or load a scene and then
 * collect render items. Each test builds its own RenderFixture before it creates any object.
 */
#include "engine/render/mesh_renderer.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "tests/engine/render/render_fixture.h"

namespace engine::test {
namespace {

// Plain pointers to one object and its two components, kept together so a test can reach each
// without a lookup. Nothing is freed through them; objects are removed with Destroy or
// DestroyImmediate.
struct Car {
    GameObject* go;
    MeshFilter* filter;
    MeshRenderer* renderer;
};

Car MakeCar(const char* name = "Car") {
    GameObject* go = GameObject::Create(name);
    auto* filter = go->AddComponent<MeshFilter>();
    // Mesh and material are given as asset paths, not as loaded objects, so a test can clear the
    // mesh or name a missing material simply by changing the string or list.
    filter->sharedMesh = "Primitives/Cube";
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->sharedMaterials = {"Materials/CarPaintGeneric"};
    return {go, filter, renderer};
}

TEST(MeshRenderer, MaterialIsACopyOnFirstUseNamedAsAnInstance) {
    RenderFixture f;
    Car a = MakeCar("A"), b = MakeCar("B");
    // Read from the second car, so the first one's GetMaterial below is its first use. Both cars
    // name the same asset path, so this is also the material the copy is made from.
    auto shared = b.renderer->GetSharedMaterial();
    auto own = a.renderer->GetMaterial();
    EXPECT_EQ(own->name, "CarPaintGeneric (Instance)");
    EXPECT_NE(own, shared);
    EXPECT_EQ(a.renderer->GetMaterial(), own);             // the same copy again
    EXPECT_EQ(a.renderer->GetSharedMaterial(), own);       // and it took the slot
    // Painting the copy must not reach the asset: it stays red, and so does the other car that
    // still uses it.
    own->SetMainColor(Color::blue);
    EXPECT_TRUE(shared->color() == Color::red);
    EXPECT_TRUE(b.renderer->GetSharedMaterial()->color() == Color::red);
}

TEST(MeshRenderer, SharedMaterialsByNameAndReplacement) {
    RenderFixture f;
    Car car = MakeCar();
    auto paint = car.renderer->GetSharedMaterial();
    auto copy = Material::Instantiate(*paint);
    EXPECT_EQ(copy->name, "CarPaintGeneric(Clone)");
    // The list is a copy, so changing its entries does nothing to the renderer until
    // SetSharedMaterials hands it back. Slots may be null, hence the test before reading a name.
    auto mats = car.renderer->GetSharedMaterials();
    for (auto& m : mats)
        if (m && m->name.find("CarPaintGeneric") != std::string::npos) m = copy;
    car.renderer->SetSharedMaterials(mats);
    EXPECT_EQ(car.renderer->GetSharedMaterial(), copy);
}

TEST(MeshRenderer, InstantiateSharesTheSameMaterialsAndMesh) {
    RenderFixture f;
    Car car = MakeCar();
    // Both private copies are made before the object is cloned, so the clone has run-time objects
    // to share that no asset path could load again.
    auto own = car.renderer->GetMaterial();
    auto mesh = car.filter->GetMesh();                     // the car's own mesh copy
    EXPECT_EQ(mesh->name, "Cube Instance");
    GameObject* clone = Instantiate(car.go);
    auto* r = clone->GetComponent<MeshRenderer>();
    EXPECT_EQ(r->GetSharedMaterial(), own);
    EXPECT_EQ(clone->GetComponent<MeshFilter>()->GetSharedMesh(), mesh);
    // Asking the copy for its own material copies again.
    EXPECT_NE(r->GetMaterial(), own);
}

TEST(MeshRenderer, RunTimeAssetsStayWithTheirRenderersAndCopies) {
    RenderFixture f;
    Car car = MakeCar();
    // The returned pointer is dropped at once, as are those of the mesh and render texture below.
    // Only the components can keep these objects alive through the frame that follows.
    car.renderer->GetMaterial()->SetMainColor(Color::blue); // nobody else keeps the copy
    car.filter->GetMesh()->RecalculateBounds();
    auto camera = GameObject::Create("Shot")->AddComponent<Camera>();
    camera->SetTargetTexture(std::make_shared<RenderTexture>(64, 32));
    f.engine.RunFrame();
    ASSERT_NE(car.renderer->GetSharedMaterial(), nullptr);
    EXPECT_TRUE(car.renderer->GetSharedMaterial()->color() == Color::blue);
    ASSERT_NE(car.filter->GetSharedMesh(), nullptr);
    EXPECT_EQ(car.filter->GetSharedMesh()->name, "Cube Instance");
    ASSERT_NE(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(camera->pixelWidth(), 64);

    GameObject* clone = Instantiate(car.go);
    // With the original gone, the clone must hold the material and mesh by itself; references that
    // lived only in the first car's components would now read null.
    Object::DestroyImmediate(car.go);
    auto* r = clone->GetComponent<MeshRenderer>();
    ASSERT_NE(r->GetSharedMaterial(), nullptr);
    EXPECT_TRUE(r->GetSharedMaterial()->color() == Color::blue);
    EXPECT_NE(clone->GetComponent<MeshFilter>()->GetSharedMesh(), nullptr);
}

// Five cars are made and four are ruled out, each for a different reason: renderer off, object
// inactive, no mesh path, object destroyed. One item must remain.
TEST(MeshRenderer, FrameListHoldsEnabledRenderersOnActiveObjects) {
    RenderFixture f;
    Car shown = MakeCar("Shown");
    shown.go->transform().SetPosition({3, 0, 0});
    Car disabled = MakeCar("Disabled");
    disabled.renderer->SetEnabled(false);
    Car hidden = MakeCar("Hidden");
    hidden.go->SetActive(false);
    Car noMesh = MakeCar("NoMesh");
    noMesh.filter->sharedMesh.clear();
    Car gone = MakeCar("Gone");
    Object::Destroy(gone.go);
    // The frame runs before collecting so that the object passed to Destroy is gone by then.
    f.engine.RunFrame();

    auto items = f.render().CollectRenderItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].source, shown.renderer);
    EXPECT_TRUE(items[0].localToWorld.GetPosition() == Vec3(3, 0, 0));
    ASSERT_EQ(items[0].materials.size(), 1u);
    EXPECT_EQ(items[0].materials[0]->name, "CarPaintGeneric");

    // No frame runs in between: the list is built from the current state at each call, so the car
    // appears at once.
    hidden.go->SetActive(true);
    EXPECT_EQ(f.render().CollectRenderItems().size(), 2u);
}

TEST(MeshRenderer, MissingMaterialSlotsReadEmptyAndBoundsFollowTheObject) {
    RenderFixture f;
    Car car = MakeCar();
    // A path that loads nothing does not drop the renderer from the list. Its item keeps the slot
    // with a null material, which whoever draws the items has to allow for.
    car.renderer->sharedMaterials = {"Materials/Missing"};
    car.go->transform().SetPosition({0, 5, 0});
    car.go->transform().SetLocalScale({2, 2, 2});
    auto items = f.render().CollectRenderItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].materials[0], nullptr);
    // The cube is 1 unit wide, so a scale of 2 gives a size of 2, centred on the object's
    // position. No frame is needed for the bounds to follow the transform.
    EXPECT_TRUE(car.renderer->bounds().center == Vec3(0, 5, 0));
    EXPECT_TRUE(car.renderer->bounds().size() == Vec3(2, 2, 2));
}

TEST(MeshRenderer, ContentSceneLoadsRenderComponents) {
    RenderFixture f;
    SceneManager::LoadScene("Garage");
    // The car is looked up straight after LoadScene, with no frame between, so the scene's objects
    // and their components must exist when the call returns.
    GameObject* car = GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    auto* r = car->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->receiveShadows);
    EXPECT_EQ(r->GetSharedMaterial()->name, "CarPaintGeneric");
    EXPECT_EQ(f.render().CollectRenderItems().size(), 1u);
    EXPECT_EQ(f.render().ActiveLights().size(), 1u);
    EXPECT_EQ(f.render().ActiveTexts().size(), 1u);
}

}  // namespace
}  // namespace engine::test
