// A trailer across a room on a loopback room server, in one engine: each
// player has its own Network, networked-object layer and room controller, and
// its own copy of the arena's trailer bound to its layer under the same scene
// view id, so what each device makes of the hitch can be compared directly.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "game/car/driving/trailer_controller.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/online/multiplayer/net_car_sync.h"
#include "game/online/multiplayer/net_objects.h"
#include "game/online/multiplayer/net_room_controller.h"
#include "game/online/multiplayer/net_trailer_sync.h"
#include "game/online/multiplayer/net_transform_sync.h"
#include "services/rooms/room_server.h"
#include "tests/game/online/multiplayer/room_engine_settings.h"

namespace {

using namespace services::rooms;

// Each player's copy of the arena's trailer carries this id in that player's own layer, so a call
// sent on one copy's view lands on the matching copy elsewhere. The second trailer, in the test
// that needs one, takes the next id, 2.
constexpr int kTrailerView = 1;

// One player's whole device. The network is declared first because the object layer is built on
// it, and members are destroyed in reverse order. The accessors for hitch, body and view
// dereference the trailer unchecked, so a side must have been given one before they are called.
struct Side {
    Network network;
    std::unique_ptr<NetObjects> objects;
    engine::Ref<NetRoomController> rc;
    engine::Ref<NetTrailerSync> trailer;
    // Gives 0 while there is no local player, so a comparison with an owner number means something
    // only once the side has joined.
    std::int32_t actor() const { return network.localPlayer() ? network.localPlayer()->actorNumber : 0; }
    TrailerController& hitch() const { return *trailer->trailer; }
    engine::Rigidbody& body() const { return *trailer->gameObject().GetComponent<engine::Rigidbody>(); }
    NetView& view() const { return *trailer->netView; }
};

// The arena's trailer as the scene authors it, bound to one player's layer.
NetTrailerSync* MakeTrailer(NetObjects& objects, int viewId, engine::Vec3 at) {
    engine::GameObject* go = engine::GameObject::Create("Trailer");
    // The object stays inactive until every component is on it and the view has its id and is
    // registered, so that activation at the end finds the set complete.
    go->SetActive(false);
    go->transform().SetPosition(at);
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->mass = 250;
    // A trailer starts kinematic, held in place. The tests expect it to be simulated only on the
    // device whose car tows it.
    body->isKinematic = true;
    go->AddComponent<engine::SpringJoint>();
    go->AddComponent<TrailerController>();
    auto* view = go->AddComponent<NetView>();
    view->viewID = viewId;
    EXPECT_TRUE(objects.AddSceneView(*view));
    go->AddComponent<NetTransformSync>();
    auto* sync = go->AddComponent<NetTrailerSync>();
    go->SetActive(true);
    return sync;
}

// Members are destroyed in reverse order, so the players' networks and layers go before the server
// they talk to, and the engine that owns the game objects goes last.
struct TrailerRoom : ::testing::Test {
    engine::Engine engine{RoomEngineSettings()};
    RoomServer server{RoomServerConfig{}};
    Side bob, alice, carol;  // bob makes the room and is its master client

    void SetUp() override {
        Join(bob, "Bob_22", true);
        Join(alice, "Alice_1", false);
    }
    // The room controllers are destroyed here, while the layers and networks they were bound to
    // still exist. A side that never joined, as Carol in most tests, has an empty reference and is
    // skipped.
    void TearDown() override {
        for (Side* s : {&bob, &alice, &carol})
            if (NetRoomController* rc = s->rc.Get()) engine::Object::DestroyImmediate(&rc->gameObject());
    }
    // The layer is created and the controller bound before connecting, so both are in place when
    // the room's first messages arrive. It also puts the side among those that Frame() serves,
    // without which the waits below would never see it connect. A failed ASSERT leaves only this
    // helper, and the test carries on.
    void Join(Side& side, const char* name, bool create) {
        side.network.settings.port = server.port();
        side.network.gameVersion = "1.0";
        side.network.nickName = name;
        // The players share one engine, so a scene loaded for one of them would be loaded under
        // all the others.
        side.network.automaticallySyncScene = false;
        side.objects = std::make_unique<NetObjects>(side.network);
        side.rc = engine::GameObject::Create(std::string("Room_") + name)->AddComponent<NetRoomController>();
        side.rc->Bind(*side.objects);
        ASSERT_TRUE(side.network.ConnectUsingSettings());
        ASSERT_TRUE(Pump([&] { return side.network.isConnected(); }));
        RoomOptions o;
        o.maxPlayers = 16;
        o.playerTtlMs = 60000;
        o.cleanupCacheOnLeave = false;
        ASSERT_TRUE(create ? side.network.CreateRoom("TRLR", o) : side.network.JoinRoom("TRLR"));
        ASSERT_TRUE(Pump([&] { return side.network.inRoom(); }));
    }
    // Having an object layer is what counts as taking part, so Carol is left out until Join()
    // creates hers. From then on she is included even before she has a trailer.
    std::vector<Side*> Sides() {
        std::vector<Side*> out;
        for (Side* s : {&bob, &alice, &carol})
            if (s->objects) out.push_back(s);
        return out;
    }
    // One step of the whole setup: the server is polled, each network begins its frame, the game
    // runs, and the streams go out last so that they carry what this frame produced.
    void Frame() {
        server.Poll(1);
        for (Side* s : Sides()) s->network.BeginFrame();
        engine.RunFrame();
        for (Side* s : Sides()) s->objects->SendStreams(engine.fixedFrameTime());
    }
    // Runs a frame before it first asks, so at least one always passes, and returns false when the
    // frames run out. A condition that is never true makes it a plain wait: with 30 it runs
    // exactly 30 frames.
    bool Pump(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    // Sides that already have a trailer keep it. The three frames after that let the new copies
    // start up before a test looks at them.
    void Trailers(engine::Vec3 at = {0, 0.4f, -8}) {
        for (Side* s : Sides())
            if (!s->trailer) s->trailer = MakeTrailer(*s->objects, kTrailerView, at);
        Pump([] { return false; }, 3);
    }
    // The car `owner` drives, as `side` holds it.
    static VehicleController* CarOf(Side& side, const Side& owner) {
        // Owning a view is not enough: a player who tows also owns the trailer's view, which has
        // no vehicle controller, so the search goes on past it. The result is null until that
        // player's car has reached this side.
        for (NetView* v : side.objects->Views())
            if (v->ownerActor == owner.actor())
                if (auto* car = v->gameObject().GetComponent<VehicleController>()) return car;
        return nullptr;
    }
    static int ViewOf(const VehicleController& car) { return car.gameObject().GetComponent<NetView>()->viewID; }
    // The spawn point is added before the car is created, so the controller has it to use. The
    // wait lasts until every side holds a copy, because later steps dereference CarOf() on any of
    // them.
    void CarFor(Side& driver, engine::Vec3 at) {
        driver.rc->spawnPoints.push_back(&engine::GameObject::Create("Spawn")->transform());
        driver.rc->spawnPoints.back()->SetPosition(at);
        driver.rc->CreateMultiplayerCar("Brawler");
        ASSERT_TRUE(Pump([&] {
            for (Side* s : Sides())
                if (!CarOf(*s, driver)) return false;
            return true;
        }));
    }
    // Each side's trailer must be joined to that same side's copy of the tower's car. The second
    // test rules out a false match, where an unhitched trailer and a car not yet arrived are both
    // null and compare equal. Every side needs a trailer by now.
    bool Hitched(const Side& tower) {
        for (Side* s : Sides())
            if (s->hitch().connectedVehicle.Get() != CarOf(*s, tower) || !s->hitch().connectedVehicle) return false;
        return true;
    }
    // Asks each device whom it believes to be the owner, so it turns true only when all of them
    // agree.
    bool HeldBy(const Side& holder) {
        for (Side* s : Sides())
            if (s->view().ownerActor != holder.actor()) return false;
        return true;
    }
};

TEST_F(TrailerRoom, TheHitchReachesEveryDeviceAndTheTrailerGoesToTheTower) {
    CarFor(alice, {0, 1, 0});
    Trailers();
    EXPECT_TRUE(HeldBy(bob)) << "the room's until someone tows it";
    EXPECT_TRUE(bob.view().IsMine());
    EXPECT_FALSE(alice.view().IsMine());
    EXPECT_TRUE(alice.body().isKinematic && bob.body().isKinematic);

    VehicleController* car = CarOf(alice, alice);
    // A true result means only that the request went out. The hitch itself is awaited below,
    // together with the change of owner.
    ASSERT_TRUE(alice.hitch().AttachTrailer(*car));
    EXPECT_EQ(alice.hitch().connectedVehicle.Get(), nullptr) << "hitched when the room's call comes back, not before";
    ASSERT_TRUE(Pump([&] { return Hitched(alice) && HeldBy(alice); }));
    EXPECT_EQ(car->connectedTrailer.Get(), &alice.hitch());
    // The links never cross devices: Bob's copy of Alice's car points to Bob's copy of the
    // trailer.
    EXPECT_EQ(CarOf(bob, alice)->connectedTrailer.Get(), &bob.hitch());
    EXPECT_TRUE(alice.view().IsMine());
    EXPECT_FALSE(alice.body().isKinematic) << "simulated behind the tower's car";
    EXPECT_TRUE(bob.body().isKinematic) << "a copy elsewhere";
    EXPECT_EQ(bob.trailer->carNetView.Get(), CarOf(bob, alice)->gameObject().GetComponent<NetView>());
    EXPECT_TRUE(bob.trailer->transformSync->enabled());

    // The copy follows the tower's trailer, not the master's any more.
    alice.body().isKinematic = true;  // held where the test puts it
    // The offset is 5 units long (4 across, 3 back), far more than the 0.05 allowed below, so a
    // copy that stayed put could not pass.
    const engine::Vec3 there = alice.trailer->transform().position() + engine::Vec3{4, 0, -3};
    alice.trailer->transform().SetPosition(there);
    ASSERT_TRUE(Pump([&] { return engine::Vec3::Distance(bob.trailer->transform().position(), there) < 0.05f; }, 240));

    car->DisconnectTrailer();
    EXPECT_EQ(car->connectedTrailer.Get(), nullptr) << "the tower lets go at once";
    // Only the tower's own car lets go within the call. The trailers on both devices are released
    // some frames later.
    ASSERT_TRUE(Pump([&] { return !alice.hitch().connectedVehicle && !bob.hitch().connectedVehicle; }));
    for (Side* s : Sides()) {
        EXPECT_TRUE(s->body().isKinematic);
        EXPECT_EQ(s->trailer->carNetView.Get(), nullptr);
        EXPECT_EQ(s->trailer->gameObject().GetComponent<engine::SpringJoint>()->connectedBody.Get(), nullptr);
    }
    EXPECT_EQ(CarOf(bob, alice)->connectedTrailer.Get(), nullptr);
    EXPECT_TRUE(HeldBy(alice)) << "the last tower keeps it until another takes it";
    EXPECT_EQ(alice.trailer->refusedCalls() + bob.trailer->refusedCalls(), 0);
}

TEST_F(TrailerRoom, ForgedAndMalformedCallsChangeNothingAnywhere) {
    CarFor(alice, {0, 1, 0});
    CarFor(bob, {8, 1, 0});
    Trailers();
    // View ids are the same on every device, so the numbers read from Bob's copies are the ones
    // Alice's device will look up.
    const std::int32_t aliceCar = ViewOf(*CarOf(bob, alice)), bobCar = ViewOf(*CarOf(bob, bob));
    // Bob's device says what it likes on the trailer's view; the room stamps him as the sender.
    // A hitch to a view with no car is no forgery, only nothing to do: it is not counted as refused.
    struct Case { const char* what; std::vector<Value> arguments; bool refused; } forged[] = {
        {"a hitch for another player", {alice.actor(), aliceCar}, true},
        {"a hitch to a car he does not drive", {bob.actor(), aliceCar}, true},
        {"a hitch to the trailer itself", {bob.actor(), std::int32_t(kTrailerView)}, false},
        {"too few arguments", {bob.actor()}, true},
        {"arguments of the wrong kind", {std::string("Bob_22"), 1.5f}, true},
        {"too many arguments", {bob.actor(), bobCar, bobCar}, true},
    };
    // The counter only grows, so it is read again after each case and the next one is measured
    // from there.
    int refused = alice.trailer->refusedCalls();
    for (const Case& c : forged) {
        SCOPED_TRACE(c.what);
        bob.view().RPC("RPCConnectTrailer", Target::Others, c.arguments);
        // Pump() returns true as soon as Alice's count rises, so a refused case ends early. The
        // case expected not to count must run all 120 frames and come back false.
        EXPECT_EQ(Pump([&] { return alice.trailer->refusedCalls() > refused; }, 120), c.refused);
        refused = alice.trailer->refusedCalls();
        EXPECT_EQ(alice.hitch().connectedVehicle.Get(), nullptr);
        EXPECT_EQ(CarOf(alice, alice)->connectedTrailer.Get(), nullptr);
        EXPECT_TRUE(HeldBy(bob));
    }

    // A proper hitch still goes through after all the forgeries, and sets up the next attempts
    // against a trailer in use.
    ASSERT_TRUE(alice.hitch().AttachTrailer(*CarOf(alice, alice)));
    ASSERT_TRUE(Pump([&] { return Hitched(alice) && HeldBy(alice); }));
    // Neither holder nor tower: Bob cannot drop it, nor take the view.
    bob.view().RPC("RPCDisconnectTrailer", Target::All, {});
    // The view is claimed in two ways: as a raw message straight to the room, and through the
    // view's own method.
    bob.network.SendObjectMessage(TransferOwnership{kTrailerView, bob.actor()});
    bob.view().TransferOwnership(bob.actor());
    // The disconnect went to everyone, Bob included, so both devices must count a refusal. Bob's
    // count was not touched by the earlier calls, which went to the others only.
    ASSERT_TRUE(Pump([&] { return alice.trailer->refusedCalls() > refused && bob.trailer->refusedCalls() > 0; }, 120));
    // The refusals prove only that the disconnect arrived. These frames give the ownership claims
    // time to take effect, if they were going to.
    Pump([] { return false; }, 30);
    EXPECT_TRUE(Hitched(alice));
    EXPECT_TRUE(HeldBy(alice));
}

TEST_F(TrailerRoom, ASecondCarOrASecondTrailerIsRefusedOnEveryDevice) {
    CarFor(alice, {0, 1, 0});
    CarFor(bob, {8, 1, 0});
    Trailers();
    ASSERT_TRUE(alice.hitch().AttachTrailer(*CarOf(alice, alice)));
    ASSERT_TRUE(Pump([&] { return Hitched(alice) && HeldBy(alice); }));

    // The arena's second trailer, on both devices.
    std::map<Side*, NetTrailerSync*> second;
    // The second trailer has its own id and stands 12 units to the side, and each device gets a
    // copy, as with the first.
    for (Side* s : Sides()) second[s] = MakeTrailer(*s->objects, kTrailerView + 1, {12, 0.4f, -8});
    Pump([] { return false; }, 3);

    // Bob's attach to the trailer in use, and Alice's of a second one to her car that tows: both go out
    // and are turned down wherever they land.
    ASSERT_TRUE(bob.hitch().AttachTrailer(*CarOf(bob, bob)));
    ASSERT_TRUE(second[&alice]->trailer->AttachTrailer(*CarOf(alice, alice)));
    // A refusal leaves no change to wait for, so a fixed number of frames passes before the state
    // is checked.
    Pump([] { return false; }, 60);
    EXPECT_TRUE(Hitched(alice));
    EXPECT_TRUE(HeldBy(alice));
    for (Side* s : Sides()) {
        EXPECT_EQ(CarOf(*s, bob)->connectedTrailer.Get(), nullptr);
        EXPECT_EQ(CarOf(*s, alice)->connectedTrailer.Get(), &s->hitch());
        EXPECT_EQ(second[s]->trailer->connectedVehicle.Get(), nullptr);
        EXPECT_EQ(second[s]->netView->ownerActor, bob.actor()) << "still the room's";
        EXPECT_EQ(second[s]->carNetView.Get(), nullptr) << "a refused hitch names no car to late joiners";
    }

    // Free, the second trailer goes to Bob's car.
    ASSERT_TRUE(second[&bob]->trailer->AttachTrailer(*CarOf(bob, bob)));
    ASSERT_TRUE(Pump([&] {
        for (Side* s : Sides())
            if (second[s]->trailer->connectedVehicle.Get() != CarOf(*s, bob)) return false;
        return true;
    }));
    // Simulation follows the tower: Bob's copy becomes dynamic, while Alice's stays kinematic
    // although she tows the other trailer.
    EXPECT_FALSE(second[&bob]->trailer->rigidbody->isKinematic);
    EXPECT_TRUE(second[&alice]->trailer->rigidbody->isKinematic);
}

TEST_F(TrailerRoom, APlayerWhoJoinsAfterTheHitchLearnsItFromTheHolder) {
    CarFor(alice, {0, 1, 0});
    Trailers();
    ASSERT_TRUE(alice.hitch().AttachTrailer(*CarOf(alice, alice)));
    ASSERT_TRUE(Pump([&] { return Hitched(alice) && HeldBy(alice); }));
    const int refusedBefore = alice.trailer->refusedCalls() + bob.trailer->refusedCalls();

    // Carol comes in: her arena's trailer starts unowned and asks where it is hitched.
    Join(carol, "Carol_3", false);
    // Her copy of Alice's car must exist before her trailer asks, so that the answer names a car
    // she can find.
    ASSERT_TRUE(Pump([&] { return CarOf(carol, alice) != nullptr; }));
    carol.trailer = MakeTrailer(*carol.objects, kTrailerView, {0, 0.4f, -8});
    // No frame has run since the trailer was made, so the owner was already known when its view
    // was registered.
    EXPECT_EQ(carol.view().ownerActor, alice.actor()) << "the room told her who holds it as she joined";
    ASSERT_TRUE(Pump([&] { return carol.hitch().connectedVehicle.Get() == CarOf(carol, alice); }));
    EXPECT_TRUE(carol.body().isKinematic);
    EXPECT_EQ(carol.trailer->carNetView.Get(), CarOf(carol, alice)->gameObject().GetComponent<NetView>());
    EXPECT_EQ(CarOf(carol, alice)->connectedTrailer.Get(), &carol.hitch());
    // The answer reached the others too, who had the hitch already and kept it.
    Pump([] { return false; }, 30);
    EXPECT_TRUE(Hitched(alice));
    EXPECT_EQ(alice.trailer->refusedCalls() + bob.trailer->refusedCalls(), refusedBefore);

    // Only the holder answers, and only while the trailer is hitched.
    CarOf(alice, alice)->DisconnectTrailer();
    ASSERT_TRUE(Pump([&] { return !carol.hitch().connectedVehicle && !bob.hitch().connectedVehicle; }));
    // Sent to everyone, the former tower too, who still holds the view but has nothing hitched, so
    // no device may end up with a car.
    carol.trailer->netView->RPC("OnRequestStatus", Target::All, {});
    Pump([] { return false; }, 30);
    for (Side* s : Sides()) EXPECT_EQ(s->hitch().connectedVehicle.Get(), nullptr);
}

TEST_F(TrailerRoom, TheTowersLeaveGivesTheTrailerBackToTheRoom) {
    CarFor(alice, {0, 1, 0});
    Trailers();
    ASSERT_TRUE(alice.hitch().AttachTrailer(*CarOf(alice, alice)));
    ASSERT_TRUE(Pump([&] { return Hitched(alice) && HeldBy(alice); }));
    // Alice's controller would take her side to the main menu, and the shared scene with it.
    alice.network.RemoveCallbackTarget(alice.rc.Get());
    alice.network.LeaveRoom(false);
    // Bob first sees the player count drop to one, and then the trailer's view must become his, as
    // the only player left.
    ASSERT_TRUE(Pump([&] { return bob.network.currentRoom()->players.size() == 1; }));
    ASSERT_TRUE(Pump([&] { return bob.view().IsMine(); }));
    EXPECT_EQ(bob.view().ownerActor, bob.actor());
    EXPECT_EQ(alice.view().ownerActor, 0) << "out of the room, nobody holds the scene's views";
}

TEST_F(TrailerRoom, OutsideARoomTheTrailerHitchesAtOnceAndItsSmoothingIsOff) {
    // This network never connects and belongs to no side, so Frame() runs the engine around it
    // without serving it. Bob and Alice are still in their room, which must make no difference.
    Network offline;
    NetObjects objects(offline);
    NetTrailerSync* sync = MakeTrailer(objects, kTrailerView, {0, 0.4f, -8});
    EXPECT_FALSE(sync->transformSync->enabled());
    EXPECT_FALSE(sync->InRoom());
    // With no room controller in play, the car is instantiated straight from its prefab, and gets
    // two frames to start up before it is used.
    engine::GameObject* car = engine::Instantiate(engine::Resources::Load("Cars/Brawler"));
    car->SetActive(true);
    Pump([] { return false; }, 2);
    auto* vehicle = car->GetComponent<VehicleController>();
    ASSERT_TRUE(sync->trailer->AttachTrailer(*vehicle));
    EXPECT_EQ(vehicle->connectedTrailer.Get(), sync->trailer.Get()) << "no room to wait for";
    EXPECT_FALSE(sync->trailer->rigidbody->isKinematic);
    vehicle->DisconnectTrailer();
    EXPECT_EQ(sync->trailer->connectedVehicle.Get(), nullptr);
    EXPECT_FALSE(sync->transformSync->enabled());
    // The layer and network here are locals that end with the test, while the engine lives on in
    // the fixture. The trailer bound to them has to go first.
    engine::Object::DestroyImmediate(&sync->gameObject());
}

}  // namespace
