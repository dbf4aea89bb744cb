// The build protocol from the profile's selected car, and the display spawner.

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/engine_sound_player.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_mesh.h"
#include "engine/render/texture.h"
#include "game/car/assembly/car_build.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/car_spawner.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/parts_list.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/engine_effects.h"
#include "tests/game/profile/profile_fixture.h"

namespace {

// The single paint entry has no sub-category, so it is painted as gloss, and its three channels
// differ so that a test can recognise them on the built car. The engine type is the same for any
// name passed in.
OwnedCar Owned(const char* name, const char* id, const char* label, int points) {
    OwnedCar car;
    car.CarName = name;
    car.CarID = id;
    car.CarLabel = label;
    car.CarLevelPoints = points;
    car.EngineType = "V8Big";
    OwnedCarSelection paint;
    paint.Category = "PrimaryColor";
    paint.flOption1 = 0.2f;
    paint.flOption2 = 0.4f;
    paint.flOption3 = 0.6f;
    car.PartsList.push_back(paint);
    return car;
}

TEST(CarBuild, TheSelectedOwnedCarIsBuiltFromItsTemplate) {
    ProfileFixture f;
    // The wanted car comes second, so taking the first entry instead of matching the ID would
    // fail. Its label is empty on purpose, to reach the fallback plate text.
    f.profile().OwnedCars = {Owned("Wisp", "A1", "WISPY", 700), Owned("Brawler", "B2", "", 2600)};
    f.profile().SelectedCarID = "B2";
    engine::GameObject* car = car_build::BuildSelectedCar(f.profile());
    ASSERT_TRUE(car);
    auto* details = car->GetComponent<CarDetails>();
    auto* assembler = car->GetComponent<CarCustomisation>();
    EXPECT_EQ(details->CarName, "Brawler");
    EXPECT_EQ(details->CarID, "B2");
    EXPECT_EQ(details->CarLevelPoints, 2600);
    // Building also writes to the profile: the current level points follow the car that was
    // selected.
    EXPECT_EQ(f.profile().CurrentCarLevelPoints, 2600);
    EXPECT_EQ(assembler->CustomisationReady, 1);
    // With an empty CarLabel the Brawler shows "BRNOUT"; a label of its own, like "WISPY" below,
    // takes its place.
    EXPECT_EQ(assembler->PlateText[0]->text, "BRNOUT");
    EXPECT_FLOAT_EQ(assembler->PaintMaterial()->GetColor("_Color").g, 0.4f);
    // The assembler ends up holding the owned car's whole parts list, equal entry for entry, not
    // just the paint it has applied.
    EXPECT_EQ(assembler->CarInformation, f.profile().OwnedCars[1].PartsList);

    // A second build in the same session must follow the new ID and replace the 2600 points with
    // 700.
    f.profile().SelectedCarID = "A1";
    engine::GameObject* wisp = car_build::BuildSelectedCar(f.profile());
    ASSERT_TRUE(wisp);
    EXPECT_EQ(wisp->GetComponent<CarCustomisation>()->PlateText[1]->text, "WISPY");
    EXPECT_EQ(f.profile().CurrentCarLevelPoints, 700);
}

TEST(CarBuild, TheSceneReflectionMapAndEngineTextureCatalogueReachTheCar) {
    ProfileFixture f;
    // The catalogue is set up in the scene before the build, because it isn't passed in: the build
    // has to come across it there. The reflection map, in contrast, is handed over as an argument.
    auto* holder = engine::GameObject::Create("GlobalCarResources");
    auto* catalogueObject = engine::GameObject::Create("EngineMaterials");
    catalogueObject->transform().SetParent(&holder->transform());
    auto* catalogue = catalogueObject->AddComponent<EngineMaterials>();
    f.profile().OwnedCars = {Owned("Brawler", "B2", "", 0)};
    f.profile().SelectedCarID = "B2";
    // A small blank texture will do, since only its identity is compared.
    auto cube = std::make_shared<engine::Texture2D>(4, 4);
    engine::GameObject* car = car_build::BuildSelectedCar(f.profile(), cube);
    ASSERT_TRUE(car);
    auto* assembler = car->GetComponent<CarCustomisation>();
    EXPECT_EQ(assembler->PaintMaterial()->GetTexture("_Cube"), cube);
    EXPECT_EQ(assembler->EngineMaterialsArray.Get(), catalogue);
}

TEST(CarBuild, AMissingCarOrTemplateBuildsNothing) {
    ProfileFixture f;
    f.profile().OwnedCars = {Owned("NoSuchCar", "X", "", 0)};
    // First no owned car has the ID; then the ID matches but its template doesn't exist. Both must
    // give null.
    f.profile().SelectedCarID = "Y";
    EXPECT_FALSE(car_build::BuildSelectedCar(f.profile()));
    f.profile().SelectedCarID = "X";
    EXPECT_FALSE(car_build::BuildSelectedCar(f.profile()));
    // Put behind "Cars/", this name would lead back to the real Brawler template, so null here
    // means that a car name can't contain path steps.
    f.profile().OwnedCars[0].CarName = "../Cars/Brawler";
    EXPECT_FALSE(car_build::BuildSelectedCar(f.profile()));
}

TEST(CarBuild, WritersStoreTheListOnTheOwnedCarAndSave) {
    ProfileFixture f;
    f.profile().OwnedCars = {Owned("Brawler", "B2", "", 0)};
    OwnedCar& car = f.profile().OwnedCars[0];
    // The edit is made on a copy, and the owned car changes only when Store puts the list back.
    parts_list::List list = car.PartsList;
    parts_list::WriteString(list, "BodyPart", "Bonnet", "BonnetScoop", 750);
    parts_list::Store(f.profile(), car, list);
    // The paint entry from Owned and the new bonnet entry make two; the writer must add without
    // dropping what was there.
    EXPECT_EQ(car.PartsList.size(), 2u);
    ASSERT_TRUE(std::filesystem::exists(f.SavePath()));
    // The values below are read after a restart, so they have to come from the saved file and not
    // from memory.
    MyGameData& reloaded = f.Restart();
    ASSERT_EQ(reloaded.OwnedCars.size(), 1u);
    ASSERT_EQ(reloaded.OwnedCars[0].PartsList.size(), 2u);
    EXPECT_EQ(reloaded.OwnedCars[0].PartsList[1].strOption1, "BonnetScoop");
    EXPECT_EQ(reloaded.OwnedCars[0].PartsList[1].value, 750);
}

TEST(CarSpawner, PlacesASwitchedOffDisplayCar) {
    ProfileFixture f(false);
    for (bool staticCar : {false, true}) {
        auto* spawner = engine::GameObject::Create("Spawner")->AddComponent<CarSpawner>();
        // The name, the static flag and the pose are set before the first frame, as the car is
        // placed while that frame runs.
        spawner->resourceName = "Cars/Brawler";
        spawner->staticCar = staticCar;
        spawner->transform().SetPosition({5, 0, -3});
        spawner->transform().SetRotation(engine::Quat::Euler({0, 90, 0}));
        f.engine().RunFrame();
        engine::GameObject* car = spawner->spawnedCar();
        ASSERT_TRUE(car);
        EXPECT_NEAR(car->transform().position().x, 5, 0.01f);  // the body has had one physics step
        EXPECT_NEAR(car->transform().position().z, -3, 0.01f);
        EXPECT_NEAR(std::abs(engine::Quat::Dot(car->transform().rotation(), engine::Quat::Euler({0, 90, 0}))), 1, 1e-3f);
        EXPECT_EQ(car->GetComponent<CarCustomisation>()->CustomisationReady, 1);
        // The display car is fully built, yet driving, engine sound and engine shake are all off.
        EXPECT_FALSE(car->GetComponent<VehicleController>()->CarEnabled);
        EXPECT_FALSE(car->GetComponentInChildren<engine::EngineSoundPlayer>(true)->enabled());
        EXPECT_FALSE(car->GetComponentInChildren<EngineShake>(true)->enabled());
        // The mask looks at X and Z only, so other constraints on the body don't affect the
        // result. A static car must have both bits set and a normal one neither.
        const int frozen = engine::FreezePositionX | engine::FreezePositionZ;
        EXPECT_EQ(car->GetComponent<engine::Rigidbody>()->constraints & frozen, staticCar ? frozen : 0) << staticCar;
    }
}

}  // namespace
