// Free roam on the Practice Arena: the set-up's placement, the controller's
// pickups and paid finish, the arena's pieces, and the way through a door into
// a menu scene and back.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/projected_decal.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/random/random.h"
#include "engine/ui/image.h"
#include "game/camera/camera_follow.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/trailer_controller.h"
#include "game/car/effects/car_pieces.h"
#include "engine/core/resources.h"
#include "game/events/free_roam_pieces.h"
#include "game/events/free_roam_room.h"
#include "game/menus/loading_screen.h"
#include "game/menus/player_status_ui.h"
#include "tests/game/events/free_roam_fixture.h"

namespace {

constexpr float kIntro = 2.5f;        // seconds until the car drives
constexpr float kArmed = 5.5f;        // seconds until the exit and doors act

// Gives the part of the car that the trigger pieces react to. The tests hand it straight to
// OnTriggerEnter, which fixes the moment of contact without driving there. Neither lookup is
// checked, so the car must exist and have a child named Collider1.
engine::Collider& BodyOf(engine::GameObject& car) {
    return *car.transform().Find("Collider1")->gameObject().GetComponent<engine::Collider>();
}

// A touched pickup stays in the scene for a while after the contact, with active already false.
// Skipping those, and objects already asked to be destroyed, keeps a taken pickup and its
// replacement from being counted together.
int PlacedPickups() {
    int n = 0;
    for (PickupObject* p : engine::FindObjectsOfType<PickupObject>())
        if (p->active && !p->gameObject().destroyRequested()) ++n;
    return n;
}

}  // namespace

TEST(FreeRoamRules, FinishTextsForPickupsAndTimers) {
    // The cash is the count times the reward, so 3 pickups at 1500 give $4,500. Seconds are cut
    // and not rounded: 59.99 shows 00:59. Minutes do not roll over into hours: 7265 seconds is 121
    // minutes and 5 seconds, shown as 121:05.
    struct Case { int picked; int reward; float timer; const char* points; const char* cash; const char* time; } cases[] = {
        {0, 1500, 0, "", "$", "00:00"},            // "#" and "$##,###" print no digits for 0
        {1, 1500, 59.99f, "1", "$1,500", "00:59"},
        {3, 1500, 125.7f, "3", "$4,500", "02:05"},
        {12, 1500, 3600, "12", "$18,000", "60:00"},
        {100, 1500, 7265, "100", "$150,000", "121:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picked) + " pickups after " + std::to_string(c.timer) + " s");
        const GameStatusPractice::FinishTexts t = GameStatusPractice::FinishTextsFor(c.picked, c.reward, c.timer);
        EXPECT_EQ(t.points, c.points);
        EXPECT_EQ(t.reward, c.cash);
        EXPECT_EQ(t.time, c.time);
    }
}

TEST(FreeRoamRules, ACollectedPickupComesBackAtAnySpotButTheLast) {
    // Index 0 is not a spot and must not be drawn, and the last index is left out as well, so 6
    // entries leave 1 to 4. With 2 entries index 1 is both the first and the last spot and is
    // still used. Below that the answer is -1.
    struct Case { int entries; std::set<int> spots; } cases[] = {
        {0, {-1}}, {1, {-1}},            // no spots: nothing to place
        {2, {1}},                        // a single spot always
        {3, {1}}, {4, {1, 2}}, {6, {1, 2, 3, 4}},
    };
    engine::Random random;
    // The fixed seed makes the draws repeat from run to run, so a failure can be reproduced.
    random.InitState(7);
    for (const Case& c : cases) {
        SCOPED_TRACE("group of " + std::to_string(c.entries) + " entries");
        // Comparing whole sets checks both directions: no index outside the allowed ones turned
        // up, and each allowed one did. With at most four spots, 400 draws make a missed one
        // practically impossible.
        std::set<int> drawn;
        for (int i = 0; i < 400; ++i) drawn.insert(GameStatusPractice::RespawnIndex(c.entries, random));
        EXPECT_EQ(drawn, c.spots);
    }
}

TEST(FreeRoamSetUp, PlacesTheCarAtTheSpotOfTheSceneItCameFrom) {
    // A stored scene without a spot of its own, such as the city cruise, falls back to the default
    // spot, and so does an empty one. The three menu scenes that have a door in the arena each
    // lead back to their own spot.
    struct Case { const char* stored; const char* spot; } cases[] = {
        {"", "LocationDefault"},
        {"MainMenu", "LocationDefault"},
        {"14 - City Cruise", "LocationDefault"},
        {"05 - Wrecking Yard", "LocationCarYard"},
        {"06 - Car Warehouse", "LocationMyWarehouse"},
        {"08 - Customisation", "LocationMyWorkshop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        FreeRoamSetup setup;
        setup.triggeredScene = c.stored;
        FreeRoamFixture f(setup);
        ASSERT_NE(f.car(), nullptr);
        const engine::Vec3 spot = f.PositionOf(std::string("SpawnSpots/") + c.spot);
        EXPECT_LT((f.car()->transform().position() - spot).magnitude(), 0.01f);
        // The set-up has to remember the same position it used, not just move the car there.
        EXPECT_LT((f.setUp()->PositionToLoad - spot).magnitude(), 0.01f);
        EXPECT_TRUE(f.setUp()->SinglePlayer) << "no room in the arena";
    }
}

TEST(FreeRoamSetUp, WithoutACarToBuildTheArenaStillRunsAndLeavesNoRejoinBehind) {
    // Each case breaks one thing. The last has a valid car and ID, so the rejoin count alone keeps
    // the car from being built.
    struct Case { const char* what; const char* carName; const char* selectedID; int rejoin; } cases[] = {
        {"an unknown car name", "NoSuchCar", "car-1", 0},
        {"no owned car with the selected ID", "Brawler", "someone-else", 0},
        {"a rejoin under way", "Brawler", "car-1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeRoamSetup setup;
        setup.carName = c.carName;
        setup.selectedID = c.selectedID;
        setup.rejoinAttempt = c.rejoin;
        FreeRoamFixture f(setup);
        // Longer than the 2.5 second intro, so a visit that was going to start would have done so
        // before the checks below.
        f.Seconds(3);
        EXPECT_EQ(f.car(), nullptr);
        // The default of -1 tells a missing key from a stored 0: the count must have been written
        // back, not merely be absent.
        EXPECT_EQ(engine::Prefs::Current().GetInt("RejoinAttempt", -1), 0);
        EXPECT_EQ(f.ActiveScene(), kPracticeArena);
        ASSERT_NE(f.race(), nullptr);
        EXPECT_EQ(f.race()->ReadyToGo, 0) << "the visit starts only with a car";
    }
}

TEST(FreeRoamController, TheIntroHoldsTheCarThenTheTyresAndEngineAreKeptFresh) {
    FreeRoamFixture f;
    ASSERT_NE(f.controller(), nullptr);
    EXPECT_FALSE(f.controller()->CarEnabled);
    EXPECT_TRUE(f.Shown("CarUI/TrackIntroPanel"));
    EXPECT_EQ(f.TextAt("CarUI/TrackIntroPanel/txtTrackName"), "Practice Arena");
    f.Seconds(kIntro);
    EXPECT_TRUE(f.controller()->CarEnabled);
    EXPECT_FALSE(f.Shown("CarUI/TrackIntroPanel"));
    EXPECT_TRUE(f.Shown("CarUI/RaceUI"));
    // Both values are spoiled by hand and get a single frame to recover, which shows that they are
    // restored continually during the drive and not just once at the start.
    auto* judge = f.car()->GetComponent<PlayerStatus>();
    judge->tireHealth_RL = 12;
    judge->engineTemperature = 95;
    f.Frames(1);
    EXPECT_EQ(judge->tireHealth_RL, 100);
    EXPECT_NEAR(judge->engineTemperature, 20, 0.1f) << "held at 20, the judge's own frame aside";
    f.race()->EnableTyreHealth = 1;
    judge->tireHealth_RL = 12;
    f.Frames(1);
    // A refreshed tyre would read 100 here. The limit is 13 and not exactly 12 because the judge's
    // own frame may move the health a little.
    EXPECT_LT(judge->tireHealth_RL, 13) << "opted in: the tyres wear";
}

TEST(FreeRoamController, APickupCountsOnceAndAnotherTakesItsPlaceInTheGroup) {
    FreeRoamFixture f;
    f.Seconds(kIntro);
    ASSERT_EQ(PlacedPickups(), 3) << "one pickup per group, at its first spot";
    const engine::Vec3 first = f.PositionOf("Pickups/Group0/Spot0");
    // Contact is left to the physics during the next half second, so this covers the whole way
    // from the trigger to the counter and its text on the screen.
    f.PlaceCar(first - engine::Vec3{0, 0.7f, 0});
    f.Seconds(0.5f);
    EXPECT_EQ(f.race()->PickedUpItems, 1);
    EXPECT_EQ(f.TextAt("CarUI/RaceUI/PickupsDisplay/PickupCount"), "1");
    EXPECT_EQ(PlacedPickups(), 3) << "the group holds a new one";
    // Together with the half second above this outlasts the touched pickup, which goes 2 seconds
    // after the contact. The loop below can then expect exactly one pickup in the group.
    f.Seconds(2);
    EXPECT_EQ(f.race()->PickedUpItems, 1) << "the touched pickup is gone, counted once";
    // The new pickup of group 0 is at one of its spots, never the last.
    const engine::Vec3 last = f.PositionOf("Pickups/Group0/Spot3");
    int inGroup = 0;
    for (PickupObject* p : engine::FindObjectsOfType<PickupObject>()) {
        // The parent reference ties a pickup to its group, so the pickups of the other two groups
        // are passed over here.
        if (p->parent.Get() != &f.FindAny("Pickups/Group0")->transform()) continue;
        ++inGroup;
        // Half a unit of distance is enough to say that the pickup does not stand at the last
        // spot, without relying on exact placement.
        EXPECT_GT((p->transform().position() - last).magnitude(), 0.5f);
    }
    EXPECT_EQ(inGroup, 1);
}

TEST(FreeRoamController, AGroupWithoutSpotsHoldsNoPickupAndBreaksNothing) {
    FreeRoamFixture f;
    engine::GameObject* empty = engine::GameObject::Create("EmptyGroup");
    GameStatusPractice* race = f.race();
    race->PickupsContainer.emplace_back(&empty->transform());
    race->PickupsContainer.emplace_back();  // a group whose object is gone
    // Starts the visit again so that the two added groups go through the placing code too, one
    // with no children and one with an empty reference.
    race->ManualStart();
    f.Frames(2);
    // The pickup is counted before or regardless of whether a replacement can be placed: an empty
    // group and a null one both add to the total, giving 2.
    race->PickedUpItem(&empty->transform());
    race->PickedUpItem(nullptr);
    EXPECT_EQ(race->PickedUpItems, 2);
    // The three groups of the arena and the two added ones make 5. The list keeps a slot for each
    // group, even one that holds no pickup, so that its positions match those of PickupsContainer.
    EXPECT_EQ(race->AllPickups.size(), 5u);
}

namespace {
// Presses the finish twice in one frame, as a double tap would.
class DoubleFinish final : public engine::Behaviour {
public:
    engine::Ref<GameStatusPractice> race;
    // Both calls come from one Update, with no frame passing between them, so the second meets
    // whatever state the first has just left.
    void Update() override {
        if (GameStatusPractice* r = race.Get()) {
            r->FinishLevel();
            r->FinishLevel();
        }
        // Removes this component and not its object, which also carries the controller. Without it
        // the finish would be pressed again in the following frames.
        engine::Object::Destroy(this);
    }
};
}  // namespace

TEST(FreeRoamController, TheFinishPaysThePickupsOnceAndKeepsTheCompletionInTheSave) {
    // Three pickups at 1500 each pay 4500, and the same amount goes to the coins, the rep and the
    // car's level points. A finish without pickups pays nothing and is not recorded as a
    // completion.
    struct Case { int picked; int cash; bool completed; } cases[] = {{0, 0, false}, {3, 4500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.picked) + " pickups");
        FreeRoamFixture f;
        f.Seconds(kIntro);
        // Read before the finish, so the checks measure the gain and do not depend on what the
        // starter profile holds.
        const int cash = f.profile()->coins, rep = f.profile()->rep;
        // Setting the counter directly keeps the payment apart from the driving and the contacts,
        // which have tests of their own.
        f.race()->PickedUpItems = c.picked;
        f.race()->FinishTriggered();
        EXPECT_TRUE(f.Shown("CarUI/FinishPanel"));
        EXPECT_FALSE(f.controller()->CarEnabled);
        f.race()->gameObject().AddComponent<DoubleFinish>()->race = f.race();
        f.Frames(3);
        EXPECT_EQ(f.ActiveScene(), "MainMenuSimple");
        // The finish has changed the scene, so the profile is looked up again instead of using one
        // from the arena.
        MyGameData* profile = f.profile();
        ASSERT_NE(profile, nullptr);
        // Reading the save again makes the checks below speak about what was stored, not about
        // values that were still in memory.
        profile->Load();
        EXPECT_EQ(profile->coins, cash + c.cash);
        EXPECT_EQ(profile->rep, rep + c.cash);
        EXPECT_EQ(profile->OwnedCars.front().CarLevelPoints, c.cash);
        EXPECT_EQ(profile->GetInventoryCount("EventCompleted", std::string(kPracticeArena) + "||") > 0, c.completed);
        EXPECT_EQ(engine::Prefs::Current().GetInt(std::string("Level Completed: ") + kPracticeArena + "||", 0),
                  c.completed ? 1 : 0);
        // One event in both cases: the visit counts even when nothing was picked up, and the
        // second press does not count it again.
        EXPECT_EQ(engine::Prefs::Current().GetInt("Total Events", 0), 1);
        EXPECT_EQ(EventLinksRecorder().Count("cloud saves"), 1);
    }
}

TEST(FreeRoamPieces, TheExitActsOnlyForTheLocalCarsBodyOnceArmed) {
    FreeRoamFixture f;
    auto* exit = f.FindAny("Exit")->GetComponent<TriggerExitPractice>();
    // Given the same name as the car's own body, so the exit cannot pass it on the name alone and
    // has to look for the car behind the collider.
    engine::GameObject* stranger = engine::GameObject::Create("Collider1");
    auto* strangerBody = stranger->AddComponent<engine::BoxCollider>();
    engine::Collider& body = BodyOf(*f.car());
    // The order matters from here on. Each refused contact must leave the panel hidden, because
    // once it is open the later checks could no longer tell who opened it.
    exit->OnTriggerEnter(body);
    EXPECT_FALSE(f.Shown("CarUI/FinishPanel")) << "disarmed for its first seconds";
    f.Seconds(kArmed);
    ASSERT_TRUE(exit->Enabled);
    exit->OnTriggerEnter(*strangerBody);
    EXPECT_FALSE(f.Shown("CarUI/FinishPanel")) << "a collider of no car";
    // The same body is used with just the flag changed, so a refusal here can come from nothing
    // but the car being remote.
    f.controller()->remoteCar = true;
    exit->OnTriggerEnter(body);
    EXPECT_FALSE(f.Shown("CarUI/FinishPanel")) << "another player's car";
    f.controller()->remoteCar = false;
    exit->OnTriggerEnter(body);
    EXPECT_TRUE(f.Shown("CarUI/FinishPanel"));
}

TEST(FreeRoamPieces, TheCarWashCleansTheLocalCarOnly) {
    FreeRoamFixture f;
    auto* wash = f.FindAny("CarWash")->GetComponent<CarWash>();
    VehicleController* car = f.controller();
    const std::string key = "TyreSlapLevel|car-1";
    // Both the stored level and the car's own level are set to 3 again in each pass. The remote
    // car must leave both at 3, the local one must bring both to 0.
    for (bool remote : {true, false}) {
        SCOPED_TRACE(remote ? "remote car" : "local car");
        engine::Prefs::Current().SetInt(key, 3);
        car->TyreSlapLevel = 3;
        car->remoteCar = remote;
        wash->OnTriggerEnter(BodyOf(*f.car()));
        EXPECT_EQ(engine::Prefs::Current().GetInt(key, -1), remote ? 3 : 0);
        EXPECT_EQ(car->TyreSlapLevel, remote ? 3 : 0);
    }
    // Counts the decals that are switched on over both sides of the car. Empty entries in the
    // lists are skipped.
    auto shownMarks = [car] {
        int shown = 0;
        for (const auto* list : {&car->TyreSlapLeft, &car->TyreSlapRight})
            for (const auto& decal : *list)
                if (decal && decal->gameObject().activeSelf()) ++shown;
        return shown;
    };
    // The wash in the loop above left the level at 0, so it is raised again and given two frames
    // for the marks to appear. Without marks beforehand the check after the wash would prove
    // nothing.
    car->TyreSlapLevel = 3;
    f.Frames(2);
    ASSERT_GT(shownMarks(), 0) << "marks before the wash";
    wash->OnTriggerEnter(BodyOf(*f.car()));
    f.Frames(20);   // re-projected and hidden one per frame
    EXPECT_EQ(shownMarks(), 0) << "the washed car shows no tyre slap";
}

TEST(FreeRoamPieces, APickupWithoutAControllerStillVanishesButCountsNothing) {
    FreeRoamFixture f;
    PickupObject* pickup = nullptr;
    // Ends with whichever pickup is listed last; it does not matter which one is used.
    for (PickupObject* p : engine::FindObjectsOfType<PickupObject>()) pickup = p;
    ASSERT_NE(pickup, nullptr);
    f.Frames(1);
    pickup->RaceController = {};
    // A tracked reference turns empty when the object is destroyed, so it can still be asked after
    // the wait. The plain pickup pointer must not be used by then.
    engine::Ref<engine::GameObject> object(&pickup->gameObject());
    pickup->OnTriggerEnter(BodyOf(*f.car()));
    // A second contact during the 2 seconds before the object goes must be harmless as well.
    pickup->OnTriggerEnter(BodyOf(*f.car()));
    EXPECT_FALSE(pickup->active);
    EXPECT_EQ(f.race()->PickedUpItems, 0);
    // The extra 0.2 seconds leave room for the frame in which the delayed removal takes place.
    f.Seconds(2.2f);
    EXPECT_FALSE(object) << "gone 2 seconds after the contact";
}

TEST(FreeRoamPieces, AFoundCollectableStaysOpenInLaterVisits) {
    {
        FreeRoamFixture f;
        auto* collectable = f.FindAny("Collectable")->GetComponent<CollectableObject>();
        EXPECT_TRUE(f.Shown("Collectable/Closed"));
        collectable->OnTriggerEnter(BodyOf(*f.car()));
        EXPECT_TRUE(f.Shown("Collectable/Open"));
        EXPECT_EQ(f.TextAt("Collectable/Text"), "<no text at Collectable/Text>") << "a 3D text, not a UI text";
        MyGameData reread;
        f.profile()->Load();
        EXPECT_EQ(f.profile()->GetInventoryCount("FoundPart", "PracticeArenaBadge"), 1) << "saved at once";
        // A later visit on the same data.
        engine::SceneManager::LoadScene(kPracticeArena);
        // One frame lets the newly loaded pieces start and read the save. The collectable pointer
        // from above belongs to the earlier visit, so the checks look the objects up by path.
        f.Frames(1);
        EXPECT_TRUE(f.Shown("Collectable/Open"));
        EXPECT_FALSE(f.Shown("Collectable/Closed"));
    }
}

TEST(FreeRoamPieces, ATrackUnlocksForExactlyItsPriceAndNotForLess) {
    // The price is 25000. One coin less leaves the money and the lock untouched, while exactly
    // that sum is accepted and leaves 0, so the comparison must include equality.
    struct Case { int coins; bool unlocked; int left; } cases[] = {{24999, false, 24999}, {25000, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        FreeRoamFixture f;
        f.profile()->coins = c.coins;
        auto* unlock = f.FindAny("CarUI/PausePanel/TrackUnlock")->GetComponent<TrackUnlock>();
        unlock->DoPurchaseCash();
        EXPECT_EQ(f.profile()->coins, c.left);
        EXPECT_EQ(f.profile()->GetInventoryCount("track|Docklands", "track|Docklands") > 0, c.unlocked);
        // The offer hides itself once the track is bought and stays on view after a refused
        // purchase.
        EXPECT_EQ(unlock->gameObject().activeSelf(), !c.unlocked);
    }
}

TEST(Trailer, ATowedTrailerFollowsThroughATurnOnTheHitchAndDropsOnRequest) {
    FreeRoamFixture f;
    f.Seconds(kIntro);
    engine::GameObject* trailer = f.FindAny("Trailer");
    auto* towing = trailer->GetComponent<TrailerController>();
    // Nose away from the trailer, the tow point over its draw bar.
    const engine::Vec3 at = trailer->transform().position();
    // Three units ahead of the trailer with heading 0, which puts the rear of the car by the draw
    // bar. The half second that follows lets the trigger zone notice the car.
    f.PlaceCar({at.x, 0.3f, at.z + 3}, 0);
    f.Seconds(0.5f);
    VehicleController* car = f.controller();
    ASSERT_EQ(car->availableTrailer.Get(), towing) << "the draw bar's zone offers the trailer";
    // Hitching goes through the button of the car's panel, so the offer from the zone, the panel
    // and the joint are covered together.
    ASSERT_TRUE(f.Press("CarUI/RaceUI/CarFeatures/Panel/Attach"));
    ASSERT_EQ(car->connectedTrailer.Get(), towing);
    float lastYaw = f.car()->transform().eulerAngles().y, turned = 0;
    f.input.Hold(engine::Key::W);
    float worst = 0;
    // Eight seconds at 60 frames each. The car pulls straight for the first second and steers from
    // frame 60 on, so the trailer is already rolling when the turn begins.
    for (int frame = 0; frame < 60 * 8; ++frame) {
        if (frame == 60) f.input.Hold(engine::Key::D);
        f.Frames(1);
        // The joint's anchor is given in the trailer's own space and has to be turned into a world
        // position before it can be compared with the tow point.
        const engine::Vec3 hitch = trailer->transform().TransformPoint(trailer->GetComponent<engine::SpringJoint>()->anchor);
        const engine::Vec3 tow = car->towPoint->transform().position();
        // The first half second is left out, since the joint is still settling after the hitch and
        // the start.
        if (frame > 30) worst = std::max(worst, (hitch - tow).magnitude());
        const float yaw = f.car()->transform().eulerAngles().y;
        float step = std::fabs(yaw - lastYaw);
        // Takes the shorter way round, since the yaw jumps at 360. Going from 359 to 2 gives a
        // difference of 357, and 360 - 357 makes it the 3 degrees really turned. Summing the steps
        // also lets the total pass a full circle.
        turned += std::min(step, 360 - step);
        lastYaw = yaw;
    }
    f.input.Release(engine::Key::W);
    f.input.Release(engine::Key::D);
    EXPECT_GT(turned, 90) << "the car went round a turn";
    EXPECT_GT((trailer->transform().position() - at).magnitude(), 3) << "and the trailer came along";
    EXPECT_LT(worst, 0.3f) << "without leaving the hitch";
    f.Seconds(1);
    ASSERT_TRUE(f.Press("CarUI/RaceUI/CarFeatures/Panel/Detach"));
    EXPECT_EQ(car->connectedTrailer.Get(), nullptr);
    EXPECT_EQ(towing->connectedVehicle.Get(), nullptr);
    EXPECT_TRUE(trailer->GetComponent<engine::Rigidbody>()->isKinematic) << "left where it stands";
    EXPECT_EQ(trailer->GetComponent<engine::SpringJoint>()->connectedBody.Get(), nullptr);
}

TEST(FreeRoamJourney, FromTheMenuThroughTheWorkshopDoorAndBackToTheFinish) {
    FreeRoamSetup setup;
    setup.scene = "MainMenuSimple";
    FreeRoamFixture f(setup);
    f.Frames(2);
    ASSERT_TRUE(f.Press("Canvas/ScreenSpaceUI/btnStreetCruise"));
    ASSERT_TRUE(f.Press("Canvas/FreeroamPanel/btnPracticeArena"));
    // Loading takes a number of frames that is not fixed, so the wait ends on the scene's arrival,
    // or after 30 frames, when the check below reports it.
    for (int i = 0; i < 30 && f.ActiveScene() != kPracticeArena; ++i) f.Frames(1);
    ASSERT_EQ(f.ActiveScene(), kPracticeArena);
    EXPECT_EQ(engine::Prefs::Current().GetString("NavigationType", ""), "MainMenu");
    f.Frames(1);
    ASSERT_NE(f.car(), nullptr);
    f.Seconds(kArmed);

    // A pickup, then the workshop door.
    f.PlaceCar(f.PositionOf("Pickups/Group1/Spot0") - engine::Vec3{0, 0.7f, 0});
    f.Seconds(0.3f);
    ASSERT_EQ(f.race()->PickedUpItems, 1);
    f.PlaceCar(f.PositionOf("WorkshopDoor") - engine::Vec3{0, 1.2f, 0}, 0);
    f.Seconds(0.3f);
    ASSERT_TRUE(f.Shown("CarUI/EnterScenePanel"));
    EXPECT_EQ(f.TextAt("CarUI/EnterScenePanel/Message"), "Go to the workshop?");
    ASSERT_TRUE(f.Press("CarUI/EnterScenePanel/btnYes"));
    EXPECT_EQ(f.TextAt("CarUI/FinishPanel/txtReward"), "$1,500");
    ASSERT_TRUE(f.Press("CarUI/FinishPanel/btnFinish"));
    f.Frames(1);
    ASSERT_EQ(f.ActiveScene(), "08 - Customisation") << "the door leads to the workshop by name";
    engine::Prefs& prefs = engine::Prefs::Current();
    // These three values carry the way back: that the player came from a drive, through which
    // door, and to which arena to return. The header's back action and the spawn spot further down
    // depend on them.
    EXPECT_EQ(prefs.GetString("NavigationType", ""), "StreetCruise");
    EXPECT_EQ(prefs.GetString("StreetCruiseTriggeredScene", ""), "08 - Customisation");
    EXPECT_EQ(prefs.GetString("StreetCruiseReturnScene", ""), kPracticeArena);
    f.profile()->Load();
    // Taken after the first payment, so the final check sees just the second visit. One more
    // pickup must add 1500, and paying the first one again would show as 3000.
    const int afterDoor = f.profile()->coins;

    // The header's back action returns to the arena, at the workshop door.
    auto* header = engine::FindObjectOfType<PlayerStatusUI>();
    ASSERT_NE(header, nullptr);
    // The same call leads to the main menu when no drive is stored; here it must go back to the
    // arena.
    header->LoadMainMenu();
    for (int i = 0; i < 30 && f.ActiveScene() != kPracticeArena; ++i) f.Frames(1);
    ASSERT_EQ(f.ActiveScene(), kPracticeArena);
    f.Frames(1);
    ASSERT_NE(f.car(), nullptr);
    // A wider margin than in the spawn spot test, as the car has already been through a frame
    // since it was placed.
    EXPECT_LT((f.car()->transform().position() - f.PositionOf("SpawnSpots/LocationMyWorkshop")).magnitude(), 0.5f);

    // Another pickup, then out through the exit: paid and saved.
    f.Seconds(kArmed);
    f.PlaceCar(f.PositionOf("Pickups/Group2/Spot0") - engine::Vec3{0, 0.7f, 0});
    f.Seconds(0.3f);
    f.PlaceCar(f.PositionOf("Exit") - engine::Vec3{0, 1.2f, 0}, 180);
    f.Seconds(0.3f);
    ASSERT_TRUE(f.Shown("CarUI/FinishPanel"));
    ASSERT_TRUE(f.Press("CarUI/FinishPanel/btnFinish"));
    f.Frames(1);
    EXPECT_EQ(f.ActiveScene(), "MainMenuSimple");
    f.profile()->Load();
    EXPECT_EQ(f.profile()->coins, afterDoor + 1500);
}

TEST(FreeRoamJourney, EveryMainMenuWayIntoAMenuSceneClearsAStaleDoor) {
    struct Case { const char* button; const char* scene; } cases[] = {
        {"Canvas/ScreenSpaceUI/btnWarehouse", "06 - Car Warehouse"},
        {"Canvas/ScreenSpaceUI/btnWorkshop", "08 - Customisation"},
        {"Canvas/ScreenSpaceUI/btnWreckers", "05 - Wrecking Yard"},
        {nullptr, "06 - Car Warehouse"},   // the loading screen's own loader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "LoadScene component");
        FreeRoamSetup setup;
        setup.scene = "MainMenuSimple";
        FreeRoamFixture f(setup);
        f.Frames(2);
        // Plants the values a drive leaves behind when it ends at a door, to show that entering
        // from the menu replaces them.
        engine::Prefs::Current().SetString("NavigationType", "StreetCruise");
        engine::Prefs::Current().SetString("StreetCruiseReturnScene", kPracticeArena);
        if (c.button) {
            engine::GameObject* go = f.FindAny(c.button);
            ASSERT_NE(go, nullptr);
            go->GetComponent<engine::Button>()->onClick.Invoke();
        } else {
            engine::GameObject::Create("Loader")->AddComponent<LoadScene>()->LoadNewScene(c.scene);
        }
        for (int i = 0; i < 30 && f.ActiveScene() != c.scene; ++i) f.Frames(1);
        ASSERT_EQ(f.ActiveScene(), c.scene);
        EXPECT_EQ(engine::Prefs::Current().GetString("NavigationType", ""), "MainMenu");
        engine::FindObjectOfType<PlayerStatusUI>()->LoadMainMenu();
        // Waits for the scene to be left, not for a certain one to arrive, so a wrong destination
        // is caught by the check below and not hidden in a timeout.
        for (int i = 0; i < 30 && f.ActiveScene() == c.scene; ++i) f.Frames(1);
        EXPECT_EQ(f.ActiveScene(), "MainMenuSimple") << "back leads to the menu, not the arena";
    }
}

TEST(FreeRoamController, TheTyreWearOptionFlipsAndIsRemembered) {
    FreeRoamFixture f;
    f.Seconds(kIntro);
    f.race()->Pause();
    const char* button = "CarUI/PausePanel/btnTyreWear";
    // The option starts switched off, so three presses go on, off, on. Ending on 1 matters: the
    // new visit below could not tell a remembered 0 from the starting value.
    for (int expected : {1, 0, 1}) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(f.Press(button));
        EXPECT_EQ(f.race()->EnableTyreHealth, expected);
        EXPECT_EQ(engine::Prefs::Current().GetInt("TyreHealthInPractice", -1), expected);
        const engine::Color tint = f.FindAny(button)->GetComponent<engine::Image>()->color;
        EXPECT_EQ(tint, expected ? engine::Color(0, 1, 0, 1) : engine::Color(1, 0, 0, 1));
    }
    f.race()->UnPause();
    engine::SceneManager::LoadScene(kPracticeArena);   // a new visit reads the stored option
    f.Frames(1);
    EXPECT_EQ(f.race()->EnableTyreHealth, 1);
}

TEST(FreeRoamController, PhotoModeOpensFromThePauseAndReturnsToTheViewThatWasShowing) {
    FreeRoamFixture f;
    f.Seconds(kIntro);
    auto* rig = f.race()->CameraControl.Get();
    ASSERT_NE(rig, nullptr);
    // Kept from before the pause, so the check after photo mode compares with the view the player
    // was really driving in.
    const int driving = rig->currentCamera;
    ASSERT_TRUE(f.Press("CarUI/RaceUI/btnPause"));
    ASSERT_TRUE(f.Press("CarUI/PausePanel/btnPhoto"));
    EXPECT_TRUE(rig->PhotoModeFlag);
    EXPECT_TRUE(f.Shown("CarUI/PhotoModePanel"));
    EXPECT_FALSE(f.Shown("CarUI/PausePanel"));
    ASSERT_TRUE(f.Press("CarUI/PhotoModePanel/btnClose"));
    EXPECT_FALSE(rig->PhotoModeFlag);
    EXPECT_EQ(rig->currentCamera, driving);
    // Closing photo mode leads back to the pause and not straight into the drive, which is why
    // Resume still has to be pressed.
    EXPECT_TRUE(f.Shown("CarUI/PausePanel"));
    ASSERT_TRUE(f.Press("CarUI/PausePanel/btnResume"));
    EXPECT_TRUE(f.Shown("CarUI/RaceUI"));
}

namespace {
// The room layer as free roam sees it: joined or not, with the calls it got.
class RecordingRoom final : public engine::Behaviour, public FreeRoamRoom {
public:
    bool joined = false;
    std::vector<std::string> calls;
    bool CheckOnline() const override { return joined; }
    // Notes the call and then builds the real car, so the visit can carry on with a working one.
    // An unknown name gives null.
    engine::GameObject* CreateMultiplayerCar(const std::string& carName) override {
        calls.push_back("create " + carName);
        const engine::GameObject* source = engine::Resources::Load("Cars/" + carName);
        return source ? engine::Instantiate(source) : nullptr;
    }
    // Notes the request without loading anything, which is why the arena is still the active scene
    // after a finish in a room.
    void Disconnect(const std::string& scene) override { calls.push_back("disconnect " + scene); }
    void RejoinScene(const std::string& scene) override { calls.push_back("rejoin " + scene); }
    void DestroyPlayerCar() override { calls.push_back("destroy car"); }
    // A fixed number that the rejoin test can recognise once the set-up has taken it over as its
    // view.
    int FirstOwnedViewID() const override { return 1001; }
};

RecordingRoom* AddRoom(bool joined) {
    // The recording room stands in for the arena's own.
    if (engine::GameObject* authored = engine::GameObject::Find("NetRoom")) engine::Object::DestroyImmediate(authored);
    auto* room = engine::GameObject::Create("NetRoom")->AddComponent<RecordingRoom>();
    room->joined = joined;
    return room;
}
}  // namespace

TEST(FreeRoamRoomSeam, InARoomTheCarComesFromTheRoomAndEveryWayOutGoesThroughIt) {
    for (bool joined : {false, true}) {
        SCOPED_TRACE(joined ? "in a room" : "a room not joined");
        // Declared before the fixture because the hook, which runs while the fixture is being
        // built, stores the room here.
        engine::Ref<RecordingRoom> room;
        FreeRoamSetup setup;
        setup.afterLoad = [&] { room = AddRoom(joined); };
        FreeRoamFixture f(setup);
        ASSERT_TRUE(room);
        ASSERT_NE(f.car(), nullptr);
        EXPECT_EQ(f.setUp()->SinglePlayer, !joined);
        EXPECT_EQ(room->enabled(), joined) << "offline the room is switched off";
        // The conditional avoids reading the front of an empty list. Offline the expected text is
        // empty, so any call at all to the room would fail the check.
        EXPECT_EQ(room->calls.empty() ? "" : room->calls.front(), joined ? "create Brawler" : "");
        f.Seconds(kArmed);
        f.PlaceCar(f.PositionOf("GarageDoor") - engine::Vec3{0, 1.2f, 0}, 0);
        f.Seconds(0.3f);
        ASSERT_TRUE(f.Shown("CarUI/EnterScenePanel"));
        EXPECT_EQ(f.TextAt("CarUI/EnterScenePanel/Message"), joined ? "Leave Multiplayer?" : "Go to your garage?");
        ASSERT_TRUE(f.Press("CarUI/EnterScenePanel/btnYes"));
        ASSERT_TRUE(f.Press("CarUI/FinishPanel/btnFinish"));
        if (joined) {
            EXPECT_EQ(room->calls.back(), "disconnect 06 - Car Warehouse");
            EXPECT_EQ(f.ActiveScene(), kPracticeArena) << "the room decides where the player ends";
        } else {
            EXPECT_EQ(f.ActiveScene(), "06 - Car Warehouse");
        }
    }
}

TEST(FreeRoamRoomSeam, ARejoinedCarHandsItselfOverOnceAndKeepsItsPose) {
    engine::Ref<RecordingRoom> room;
    FreeRoamSetup setup;
    setup.rejoinAttempt = 1;
    setup.afterLoad = [&] { room = AddRoom(true); };
    FreeRoamFixture f(setup);
    ASSERT_EQ(f.car(), nullptr) << "a rejoin spawns no car";
    SceneControllerPractice* s = f.setUp();
    // Plays the part of the room here: the car is built by hand and put into LoadedCar first,
    // because StartAgain works on whatever is stored there.
    engine::GameObject* networked = engine::Instantiate(engine::Resources::Load("Cars/Brawler"));
    s->LoadedCar = networked;
    s->StartAgain();
    // The view was not known before, so this hand-over takes its ID, moves the car to the spawn
    // spot and gives it to the controller. The second one finds the ID unchanged and must do none
    // of the placing again.
    EXPECT_EQ(s->viewID, 1001);
    EXPECT_LT((networked->transform().position() - f.PositionOf("SpawnSpots/LocationDefault")).magnitude(), 0.01f)
        << "a new view starts the visit at the spawn spot";
    EXPECT_EQ(f.race()->CarController.Get(), networked->GetComponent<VehicleController>());
    f.Seconds(kIntro);
    // A second hand-over of the known view keeps the pose of the memo.
    f.PlaceCar({30, 0.3f, 30});
    f.Frames(1);
    // Copied before the call, so the check holds the car against the position noted during the
    // last frame and not against one changed by StartAgain.
    const engine::Vec3 memo = s->multiplayerPosition;
    s->StartAgain();
    EXPECT_LT((networked->transform().position() - memo).magnitude(), 0.01f);
    EXPECT_EQ(f.race()->FinishTriggeredFlag, 1) << "the visit was not restarted";
}

TEST(FreeRoamPieces, TheTyreShopOffTrackZoneAndDynoSignActOnTheCarThatEnters) {
    FreeRoamFixture f;
    engine::Collider& body = BodyOf(*f.car());
    auto* judge = f.car()->GetComponent<PlayerStatus>();
    f.race()->EnableTyreHealth = 1;   // let the healths stay where they are put
    judge->tireHealth_FL = 30;
    judge->tireHealth_RR = 4;
    f.FindAny("TyreShop")->GetComponent<TyreShop>()->OnTriggerEnter(body);
    EXPECT_EQ(judge->tireHealth_FL, 100);
    EXPECT_EQ(judge->tireHealth_RR, 100);

    auto* verge = f.FindAny("Offtrack/Verge0")->GetComponent<TriggerOfftrack>();
    // Unlike the exit and the car wash, this zone must not look at the flag. It is set to remote
    // for both the entry and the exit, then put back for the dyno.
    f.controller()->remoteCar = true;   // any car, local or not
    verge->OnTriggerEnter(body);
    EXPECT_EQ(f.controller()->Offtrack, 1);
    verge->OnTriggerExit(body);
    EXPECT_EQ(f.controller()->Offtrack, 0);
    f.controller()->remoteCar = false;

    auto* dyno = f.FindAny("DynoSign")->GetComponent<DynoFreeroam>();
    dyno->OnTriggerEnter(body);
    const std::string shown = dyno->dynoText->text;
    // The length is checked first because taking 2 from the size of a shorter text would wrap
    // round to a huge position.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 2), "HP");
    // The conversion reads the leading digits and stops at the unit behind them.
    EXPECT_GT(std::stoi(shown), 0) << shown;
}

TEST(Trailer, AHitchIsRefusedWithoutATowPointToACarThatTowsAndForATrailerInUse) {
    FreeRoamFixture f;
    auto* trailer = f.FindAny("Trailer")->GetComponent<TrailerController>();
    VehicleController* car = f.controller();
    engine::GameObject* second = engine::Instantiate(engine::Resources::Load("Cars/Brawler"));
    second->SetActive(true);
    // Set well apart from the spare trailer, so the refusals below come from the calls made here
    // and not from cars and trailers touching.
    second->transform().SetPosition({20, 0.5f, -80});
    f.Frames(1);
    VehicleController* other = second->GetComponent<VehicleController>();
    ASSERT_NE(other, nullptr);
    // Copied before anything is hitched, so the spare starts without a connection taken over from
    // the first trailer.
    engine::GameObject* spare = engine::Instantiate(f.FindAny("Trailer"));
    auto* spareTrailer = spare->GetComponent<TrailerController>();
    spare->transform().SetPosition({-40, 0.4f, -75});
    f.Frames(1);

    // The reference is kept so that the car gets its own tow point back after the refused attempt.
    engine::Ref<TowPoint> tow = car->towPoint;
    car->towPoint = {};
    EXPECT_FALSE(trailer->AttachTrailer(*car)) << "no tow point";
    car->towPoint = tow;
    ASSERT_TRUE(trailer->AttachTrailer(*car));
    EXPECT_FALSE(trailer->AttachTrailer(*other)) << "the trailer is in use";
    // A refusal must also leave the existing hitch as it was, not hand the trailer to the other
    // car.
    EXPECT_EQ(trailer->connectedVehicle.Get(), car);

    // A second trailer for the car that already tows.
    EXPECT_FALSE(spareTrailer->AttachTrailer(*car)) << "the car already tows";

    // Letting go has to clear both ends. The trailer forgets its car, and the car must be free
    // too, or the spare would be refused again.
    car->DisconnectTrailer();
    EXPECT_EQ(trailer->connectedVehicle.Get(), nullptr);
    EXPECT_TRUE(spareTrailer->AttachTrailer(*car)) << "free again, the car takes another";
}

TEST(FreeRoamSetUp, TheViewDistanceFollowsTheQualityLevel) {
    struct Case { int quality; float farClip; } cases[] = {{0, 300}, {1, 1600}, {2, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        FreeRoamSetup setup;
        // The level is stored in the hook, after the scene has loaded but in time for the set-up
        // to read it. Setting it after the fixture is built would be too late.
        setup.afterLoad = [&] { engine::Prefs::Current().SetInt("Quality", c.quality); };
        FreeRoamFixture f(setup);
        auto* camera = f.FindAny("Main Camera")->GetComponent<engine::Camera>();
        EXPECT_EQ(camera->farClipPlane, c.farClip);
    }
}

TEST(FreeRoamSetUp, TheScenerySwapsToTheOutlinedToonShaderAboveTheLowestQuality) {
    struct Case { int quality; const char* shader; } cases[] = {{0, "Toon/Lit"}, {2, "Toon/Lit Outline"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        // Both materials start with the same shader and differ in name alone, so the result shows
        // that the swap goes by the name. They are made anew for each case because the swap
        // changes the material itself.
        auto port = std::make_shared<engine::Material>("Standard");
        port->name = "SimplePort";
        auto other = std::make_shared<engine::Material>("Standard");
        other->name = "Harbour";
        FreeRoamSetup setup;
        setup.afterLoad = [&] {
            engine::Prefs::Current().SetInt("Quality", c.quality);
            for (const auto& m : {port, other}) {
                auto* go = engine::GameObject::Create("Scenery " + m->name);
                go->AddComponent<engine::MeshFilter>();
                // The renderer gets the shared material and not a copy, so a shader changed by the
                // set-up can be seen through the pointers held here.
                go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(m);
            }
        };
        FreeRoamFixture f(setup);
        EXPECT_EQ(port->shader, c.shader);
        EXPECT_EQ(other->shader, "Standard");
    }
}
