// The one car spawn procedure and display wiring that every event set-up
// calls, on the game's own content: the choice of template, the sources a
// template comes from, and the display rows each kind of scene leaves out.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "event_fixture.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/events/car_spawn_procedure.h"

namespace {

// A template list of one authored template under a fresh collection.
struct Templates {
    // Parent of every template made here; CollectTemplates reads the list back from its children,
    // so the tests use the same gathering step as the code they check.
    engine::GameObject* collection = engine::GameObject::Create("SpareCollection");
    std::vector<engine::Ref<CarDetails>> list;
    // With fromResources false each entry is a new object holding little more than a CarDetails
    // with its name, enough to be matched by name but not to be assembled. With it true the entry
    // is a full copy of the car loaded from Cars/<name>.
    explicit Templates(std::initializer_list<const char*> names, bool fromResources = false) {
        for (const char* name : names) {
            engine::GameObject* go =
                fromResources ? engine::Instantiate(engine::Resources::Load(std::string("Cars/") + name))
                              : engine::GameObject::Create(name);
            if (!fromResources) go->AddComponent<CarDetails>()->CarName = name;
            go->transform().SetParent(&collection->transform(), false);
            // Templates sit inactive in the collection, so collecting them must not pass over
            // inactive children.
            go->SetActive(false);
        }
        // Gathered once after the loop, so the list holds every name in the order given; an object
        // added to the collection later would not appear in it.
        list = car_spawn::CollectTemplates(collection);
    }
};

TEST(CarSpawn, TheFirstOwnedCarWithTheSelectedIdIsTheOneSpawned) {
    EventFixture f;
    MyGameData& profile = *f.profile;
    OwnedCar other;
    other.CarName = "Wisp";
    other.CarID = "car-2";
    OwnedCar later = other;
    later.CarID = "car-1";  // a second car carrying the selected ID
    // With one Wisp in front under car-2 and another at the back under car-1, taking the first car
    // of the list or the last match would both give Wisp. Only the first match on the ID gives
    // Brawler.
    profile.OwnedCars.insert(profile.OwnedCars.begin(), other);
    profile.OwnedCars.push_back(later);
    const std::optional<car_spawn::CarToSpawn> car = car_spawn::SelectedOwnedCar(profile);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->CarName, "Brawler");
    EXPECT_EQ(car->CarID, "car-1");
    // An ID that no owned car carries gives an empty optional, not a fallback to some other car.
    profile.SelectedCarID = "nobody";
    EXPECT_FALSE(car_spawn::SelectedOwnedCar(profile));
}

TEST(CarSpawn, CollectsInactiveTemplatesInOrder) {
    EventFixture f;
    Templates t({"Wisp", "Brawler", "KestrelGT"});
    ASSERT_EQ(t.list.size(), 3u);
    EXPECT_EQ(t.list[0]->CarName, "Wisp");
    EXPECT_EQ(t.list[2]->CarName, "KestrelGT");
    EXPECT_TRUE(car_spawn::CollectTemplates(nullptr).empty());
}

TEST(CarSpawn, BuildsFromEitherSourceWithTheGivenIdentity) {
    // The two sources are paired with opposite kinds of list. For Resources the list entry is a
    // bare record, so the parts can only come from the loaded car; for ListTemplate the entry
    // itself has to be complete, as it is what gets copied.
    struct Case { car_spawn::TemplateSource source; bool resourceTemplates; const char* what; } cases[] = {
        {car_spawn::TemplateSource::Resources, false, "loaded by name from the resources"},
        {car_spawn::TemplateSource::ListTemplate, true, "the scene's own template copied"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so the profile's level points written by the first spawn
        // cannot satisfy the check in the second.
        EventFixture f;
        Templates t({"Wisp"}, c.resourceTemplates);
        const car_spawn::CarToSpawn wisp{.CarName = "Wisp", .CarID = "w-9", .CarLabel = "W 9", .PartsList = {},
                                         .CarLevelPoints = 777};
        engine::GameObject* car =
            car_spawn::Spawn(t.list, wisp, {.source = c.source, .applyCubeMap = false, .cubeMap = {}}, f.profile);
        ASSERT_NE(car, nullptr) << c.what;
        // The list entries are inactive, so the spawned car has to be switched on by Spawn itself.
        EXPECT_TRUE(car->activeSelf()) << c.what;
        const CarDetails* details = car->GetComponent<CarDetails>();
        EXPECT_EQ(details->CarID, "w-9") << c.what;
        EXPECT_EQ(details->CarLabel, "W 9") << c.what;
        EXPECT_EQ(details->CarLevelPoints, 777) << c.what;
        EXPECT_EQ(f.profile->CurrentCarLevelPoints, 777) << c.what;
        // No frame is run after Spawn, so the assembly must be complete by the time it returns.
        EXPECT_EQ(car->GetComponent<CarCustomisation>()->CustomisationReady, 1) << c.what;
    }
}

car_spawn::CarToSpawn Named(const char* name) {
    car_spawn::CarToSpawn car;
    car.CarName = name;
    return car;
}

TEST(CarSpawn, NoTemplateOfTheNameSpawnsNothingAndABrokenTemplateIsAnError) {
    EventFixture f;
    Templates t({"Wisp"});
    const car_spawn::SpawnDef def{.source = car_spawn::TemplateSource::ListTemplate, .applyCubeMap = false, .cubeMap = {}};
    // A name absent from the list is an ordinary outcome, reported as null; the throws below are
    // for names that are in the list but cannot be built.
    EXPECT_EQ(car_spawn::Spawn(t.list, Named("Brawler"), def, f.profile), nullptr);
    // The authored template is a bare catalogue record: nothing to assemble.
    EXPECT_THROW(car_spawn::Spawn(t.list, Named("Wisp"), def, f.profile), std::runtime_error);
    Templates unknown({"NoSuchCar"});
    EXPECT_THROW(car_spawn::Spawn(unknown.list, Named("NoSuchCar"), {}, f.profile), std::runtime_error);
}

TEST(CarSpawn, EachKindOfSceneWiresItsRows) {
    struct Case {
        const char* kind;
        std::span<const std::string_view> skipped;
        // Rows expected to be wired out of the 20: a kind that leaves out five ends with 20 - 5 =
        // 15.
        std::size_t wired;
    } cases[] = {
        {"judged event", {}, 20},
        {"challenge", car_spawn::kChallengeSkippedRows, 15},
        {"tutorial", car_spawn::kTutorialSkippedRows, 15},
        {"street cruise", car_spawn::kStreetCruiseSkippedRows, 15},
    };
    // Stops the test before the loop below uses a path's index on the array of 20 flags, which a
    // longer path list would overrun.
    ASSERT_EQ(car_spawn::DisplayRowPaths().size(), 20u);
    for (const Case& c : cases) {
        EventFixture f;
        ASSERT_NE(f.car(), nullptr);
        // Clear what the set-up wired, then wire again with this kind's rows.
        VehicleController& car = *f.car();
        PlayerStatus& judge = *f.judge();
        // All 20 references are emptied, because one left over from the set-up would make a
        // skipped row look wired.
        car.steeringSlider = {}; car.SteerLeft = {}; car.SteerRight = {}; car.AccelSlider = {}; car.AccelButton = {};
        judge.tachometerGear = {}; judge.tachometerDrive = {}; judge.tachometerSpeed = {}; judge.tachometerNeedle = {};
        judge.tachometerLaunchZone = {}; judge.healthStatus = {}; judge.TempNeedle = {}; judge.ScoreText = {};
        judge.ScoreImage = {}; judge.ScoreImageInner = {}; judge.ScoreTextInner = {}; judge.TyreFrontRight = {};
        judge.TyreFrontLeft = {}; judge.TyreRearRight = {}; judge.TyreRearLeft = {};
        car_spawn::WireDisplay(f.Find("CarUI"), car, judge, c.skipped);
        // The flags are matched to DisplayRowPaths by index, so their order has to follow that
        // list; a row added or moved there needs the same change here.
        const bool wired[] = {
            bool(car.steeringSlider), bool(car.SteerLeft), bool(car.SteerRight), bool(car.AccelSlider),
            bool(car.AccelButton), bool(judge.tachometerGear), bool(judge.tachometerDrive),
            bool(judge.tachometerSpeed), bool(judge.tachometerNeedle), bool(judge.tachometerLaunchZone),
            bool(judge.healthStatus), bool(judge.TempNeedle), bool(judge.ScoreText), bool(judge.ScoreImage),
            bool(judge.ScoreImageInner), bool(judge.ScoreTextInner), bool(judge.TyreFrontRight),
            bool(judge.TyreFrontLeft), bool(judge.TyreRearRight), bool(judge.TyreRearLeft)};
        const std::vector<std::string_view> paths = car_spawn::DisplayRowPaths();
        std::size_t count = 0;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool skipped = std::find(c.skipped.begin(), c.skipped.end(), paths[i]) != c.skipped.end();
            EXPECT_EQ(wired[i], !skipped) << c.kind << ": " << paths[i];
            count += wired[i];
        }
        // The total catches what the row check cannot: a skipped path that matches no row would
        // leave its row wired and still pass above, but the count would be 16 instead of 15.
        EXPECT_EQ(count, c.wired) << c.kind;
    }
}

TEST(CarSpawn, AMissingDisplayElementIsLoggedAndLeftEmpty) {
    EventFixture f;
    ASSERT_NE(f.car(), nullptr);
    // Removing the gauge takes its child TempNeedle with it, and at once, since no frame runs
    // before the wiring below.
    engine::Object::DestroyImmediate(&f.Find("CarUI")->transform().Find("RaceUI/TempGauge")->gameObject());
    // Capturing starts after the fixture's own set-up, so the warnings found come from the
    // WireDisplay calls below.
    engine::LogCapture log;
    car_spawn::WireDisplay(f.Find("CarUI"), *f.car(), *f.judge());
    EXPECT_FALSE(f.judge()->TempNeedle);
    EXPECT_TRUE(f.judge()->ScoreText) << "the other rows still wire";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "RaceUI/TempGauge/TempNeedle"));
    // With no display at all the call must still return and leave a warning, not fail.
    car_spawn::WireDisplay(nullptr, *f.car(), *f.judge());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "display is missing"));
}

}  // namespace
