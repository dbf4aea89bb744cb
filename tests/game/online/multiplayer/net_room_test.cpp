// Two players in one room on a loopback room server, in one engine: each side
// has its own Network, its own networked-object layer and its own room
// controller, so the owner's car and the other player's copy of it sit in the
// same scene and can be compared directly.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>

#include "engine/audio/engine_sound_player.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/local_car.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/online/multiplayer/net_car_protocol.h"
#include "game/online/multiplayer/net_car_sync.h"
#include "game/online/multiplayer/net_objects.h"
#include "game/online/multiplayer/net_room_controller.h"
#include "game/online/multiplayer/net_transform_sync.h"
#include "game/online/multiplayer/player_details_panel.h"
#include "game/online/multiplayer/player_label.h"
#include "game/online/multiplayer/player_list_button.h"
#include "game/online/multiplayer/score_screen.h"
#include "engine/core/resources.h"
#include "engine/text/number_format.h"
#include "engine/prefs/prefs.h"
#include "engine/render/text_mesh.h"
#include "services/rooms/room_server.h"
#include "tests/game/online/multiplayer/room_engine_settings.h"

namespace {

using namespace services::rooms;

// The second and third texts and the fourth float keep the selection's defaults; the lists in this
// file do not need them.
OwnedCarSelection Part(std::string category, std::string sub, std::string str, float f1 = 0, float f2 = 0, float f3 = 0) {
    OwnedCarSelection e;
    e.Category = std::move(category);
    e.SubCategory = std::move(sub);
    e.strOption1 = std::move(str);
    e.flOption1 = f1;
    e.flOption2 = f2;
    e.flOption3 = f3;
    return e;
}

// Members are destroyed in reverse order, so both sides go before the server they talk to and the
// engine goes last. Alice is side a and creates the room, which makes her the master; several
// tests depend on that.
struct TwoPlayers : ::testing::Test {
    engine::Engine engine{RoomEngineSettings()};
    RoomServer server{RoomServerConfig{}};
    // The object layer is built on the network, so it is declared after it and is destroyed first.
    // The controller belongs to a game object of the engine and is held through a Ref, because a
    // scene change in a test can destroy it before the fixture ends.
    struct Side {
        Network network;
        std::unique_ptr<NetObjects> objects;
        engine::Ref<NetRoomController> rc;
        engine::Text* chat = nullptr;
    };
    Side a, b;

    // The steps wait for each other: both sides connect, Alice creates the room, and Bob joins
    // once she is in it. The last wait is for Alice's side to count two players, so a test starts
    // with both sides knowing of each other.
    void SetUp() override {
        for (auto [side, name] : {std::pair{&a, "Alice_1"}, std::pair{&b, "Bob_22"}}) {
            side->network.settings.port = server.port();
            side->network.gameVersion = "1.0";
            side->network.nickName = name;
            side->network.automaticallySyncScene = false;
            side->objects = std::make_unique<NetObjects>(side->network);
            engine::GameObject* go = engine::GameObject::Create(std::string("Room_") + name);
            side->rc = go->AddComponent<NetRoomController>();
            side->rc->Bind(*side->objects);
            side->chat = engine::GameObject::Create("Chat")->AddComponent<engine::Text>();
            side->rc->MPChatText = side->chat;
            ASSERT_TRUE(side->network.ConnectUsingSettings());
        }
        ASSERT_TRUE(Pump([&] { return a.network.isConnected() && b.network.isConnected(); }));
        RoomOptions o;
        o.maxPlayers = 16;
        // A player whose connection drops stays in the room as inactive for 60 seconds. The
        // reconnect test needs this to find its old place again.
        o.playerTtlMs = 60000;
        // A leaver's objects stay in the room, so it falls to the master to clear them. The test
        // of a player who left for good relies on this.
        o.cleanupCacheOnLeave = false;
        ASSERT_TRUE(a.network.CreateRoom("ABCD", o));
        ASSERT_TRUE(Pump([&] { return a.network.inRoom(); }));
        ASSERT_TRUE(b.network.JoinRoom("ABCD"));
        ASSERT_TRUE(Pump([&] { return b.network.inRoom() && a.network.currentRoom()->players.size() == 2; }));
    }
    void TearDown() override {
        // The controllers go with the engine's objects; they must not outlive their layer.
        for (Side* s : {&a, &b})
            if (NetRoomController* rc = s->rc.Get()) engine::Object::DestroyImmediate(&rc->gameObject());
    }

    // One step for everything. The server moves messages first, both networks then take in what
    // has come, the shared engine runs once, and the streams go out last so that they carry this
    // frame's poses. What is sent at the end waits for a later poll. Calling engine.RunFrame or
    // RunFor alone moves the scene on without polling the server, which tests use to keep real
    // traffic out.
    void Frame() {
        server.Poll(1);
        a.network.BeginFrame();
        b.network.BeginFrame();
        engine.RunFrame();
        a.objects->SendStreams(engine.fixedFrameTime());
        b.objects->SendStreams(engine.fixedFrameTime());
    }
    // Runs a frame before the first check, so at least one frame passes even if the condition
    // already holds. The limit turns a wait that would never end into a false result, which the
    // callers assert on.
    bool Pump(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (done()) return true;
        }
        return false;
    }
    // Finds the first car on a side by ownership, which is enough while a side has at most one own
    // car and one copy. It gives null until the car exists, so it can serve directly as a wait
    // condition.
    static NetCarSync* CarOf(Side& side, bool owned) {
        for (NetView* v : side.objects->Views())
            if (v->IsMine() == owned)
                if (auto* sync = v->gameObject().GetComponent<NetCarSync>()) return sync;
        return nullptr;
    }
    // Alice's car, built with a list, and Bob's copy of it.
    std::pair<NetCarSync*, NetCarSync*> AliceCar(const std::vector<OwnedCarSelection>& list, const std::string& plate) {
        a.rc->spawnPoints.push_back(&engine::GameObject::Create("Spawn")->transform());
        a.rc->spawnPoints.back()->SetPosition({0, 1, 0});
        a.rc->CreateMultiplayerCar("Brawler");
        NetCarSync* mine = nullptr;
        NetCarSync* copy = nullptr;
        // A fatal assertion cannot be used in a function that returns a value, so a failed wait is
        // recorded here and a pair of nulls is returned; the tests assert on both pointers before
        // using them.
        EXPECT_TRUE(Pump([&] { return (mine = CarOf(a, true)) && (copy = CarOf(b, false)); }));
        if (!mine || !copy) return {nullptr, nullptr};
        auto* assembler = mine->gameObject().GetComponent<CarCustomisation>();
        mine->gameObject().GetComponent<CarDetails>()->CarLabel = plate;
        assembler->StartManual();
        // The list is applied after Bob's copy exists, so the copy has to learn its parts from
        // later calls. No frame runs after this line: the returned copy is not assembled yet, and
        // a test that needs its parts must pump until its CarInformation has the size of the list.
        assembler->ApplyCustomisations(list);
        return {mine, copy};
    }
};

// A sample as a car's view sends it: the body's pose, then the car's own part.
std::string Sample(NetCarSync& owner, const std::string& carPart) {
    // Each of the two parts is preceded by its length in a single byte, so neither may be longer
    // than 255 bytes. Taking the pose from the real car lets a test damage the car's part while
    // the pose stays valid.
    std::string pose = owner.gameObject().GetComponent<NetTransformSync>()->WriteState();
    return std::string(1, char(pose.size())) + pose + std::string(1, char(carPart.size())) + carPart;
}

// The four entries use different fields: three floats for a colour, a text for a part and for a
// wheel, and one float for a size. Tests take a CarInformation of this length as the sign that the
// copy has its whole list.
const std::vector<OwnedCarSelection> kList = {
    Part("PrimaryColor", "MainColor", "", 0.9f, 0.1f, 0.1f),
    Part("BodyPart", "Spoiler", "SpoilerWing"),
    Part("SelectedWheels", "Rear", "FiveSpoke"),
    Part("TyreSize", "SizeRear", "", 1.5f),
};

TEST_F(TwoPlayers, TheCopyIsAssembledWithTheOwnersPartsAndPlate) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    EXPECT_TRUE(mine->IsOwned());
    EXPECT_FALSE(copy->IsOwned());
    EXPECT_TRUE(copy->gameObject().GetComponent<VehicleController>()->remoteCar);
    EXPECT_FALSE(mine->gameObject().GetComponent<VehicleController>()->remoteCar);
    auto* copyAssembler = copy->gameObject().GetComponent<CarCustomisation>();
    // The list arrives entry by entry over the room, but the copy's CarInformation is compared
    // only when it is complete. Order counts too, since the loop below compares the entries index
    // by index.
    ASSERT_TRUE(Pump([&] { return copyAssembler->CarInformation.size() == kList.size(); }));
    const auto& sent = mine->gameObject().GetComponent<CarCustomisation>()->CarInformation;
    ASSERT_EQ(copyAssembler->CarInformation.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(copyAssembler->CarInformation[i].Category, sent[i].Category) << i;
        EXPECT_EQ(copyAssembler->CarInformation[i].strOption1, sent[i].strOption1) << i;
        EXPECT_FLOAT_EQ(copyAssembler->CarInformation[i].flOption1, sent[i].flOption1) << i;
    }
    // Equal parts alone would not show that some calls were turned away on the way; the count of
    // refusals does.
    EXPECT_EQ(copy->refusedCalls(), 0);
}

TEST_F(TwoPlayers, CallsThatComeWithANewCopyWaitForItsHandlers) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    // Frees the view id on Bob's side, so that the same car can be announced to him again.
    engine::Object::DestroyImmediate(&copy->gameObject());
    // A joiner meets the car and the owner's calls in one batch, before the
    // copy's components have started: an unknown call, then a line of chat.
    const int viewId = a.objects->Views().front()->viewID;
    const int owner = mine->view()->ownerActor;
    // All three messages go straight into Bob's layer with no frame between them, so the new
    // object has not run when the calls arrive. The calls have to be kept until it has, and the
    // unknown one in front must not hold up the chat line behind it.
    b.objects->OnObjectMessage(ObjectCreated{{viewId, owner, mine->view()->creatorActor, "Cars/Brawler", {0, 1, 0}, {}, {}}});
    b.objects->OnObjectMessage(MethodCalled{viewId, "NoSuchMethod", owner, {}});
    b.objects->OnObjectMessage(MethodCalled{viewId, "ChatMessage", owner, {std::string("Alice_1"), std::string("Hi")}});
    ASSERT_TRUE(Pump([&] { return !b.chat->text.empty(); })) << "the line that came with the car was lost";
    EXPECT_EQ(b.chat->text, "Alice_1: Hi\n");
    // Past its first frames the copy takes calls at once, and still none it has no handler for.
    b.objects->OnObjectMessage(MethodCalled{viewId, "NoSuchMethod", owner, {}});
    b.objects->OnObjectMessage(MethodCalled{viewId, "ChatMessage", owner, {std::string("Alice_1"), std::string("Again")}});
    // Checked without running a frame, so the call was carried out as it was received. The newest
    // line stands on top.
    EXPECT_EQ(b.chat->text, "Alice_1: Again\nAlice_1: Hi\n");
}

TEST_F(TwoPlayers, ALateCopyAsksAndGetsTheListAndPlateOnce) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    auto* copyAssembler = copy->gameObject().GetComponent<CarCustomisation>();
    ASSERT_TRUE(Pump([&] { return copyAssembler->CarInformation.size() == kList.size(); }));
    // A copy made after the broadcast (a late joiner's) has only its own
    // request to go on; made once the first copy's answer is out of the interval.
    engine.RunFor(NetCarSync::kRequestInterval + 0.5f);
    engine::Object::DestroyImmediate(&copy->gameObject());
    // The new copy gets the view id, owner and creator of the car that Alice still has. Its
    // request therefore reaches her real car, and the answer comes back to this copy.
    b.objects->OnObjectMessage(ObjectCreated{{a.objects->Views().front()->viewID, mine->view()->ownerActor,
                                              mine->view()->creatorActor, "Cars/Brawler", {0, 1, 0}, {}, {}}});
    NetCarSync* late = nullptr;
    ASSERT_TRUE(Pump([&] { return (late = CarOf(b, false)) != nullptr; }));
    auto* lateAssembler = late->gameObject().GetComponent<CarCustomisation>();
    auto* lateDetails = late->gameObject().GetComponent<CarDetails>();
    // The parts and the plate are waited for together, since either may arrive first.
    ASSERT_TRUE(Pump([&] { return lateAssembler->CarInformation.size() == kList.size() && lateDetails->CarLabel == "ALICE1"; }));
    // Asking again at once is not answered: a peer cannot make the owner resend in a loop.
    const int before = mine->refusedCalls();
    // The call is found by this exact name, spelling included. It follows the answered request
    // within kRequestInterval, so the owner counts it as refused instead of sending the list
    // again.
    late->view()->RPC("OnRequestCusomisation", Target::All, {});
    ASSERT_TRUE(Pump([&] { return mine->refusedCalls() > before; }));
}

TEST_F(TwoPlayers, TheCopysWheelsFollowTheOwnersStreamSmoothly) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    ASSERT_TRUE(mine->wheels[0] && copy->wheels[0]);
    // The owner's car held still; the copy's wheels end where the owner's are.
    mine->gameObject().GetComponent<engine::Rigidbody>()->isKinematic = true;
    // Gives the copy time to settle on the resting wheels, so that the single sample below is the
    // one thing that moves them.
    for (int i = 0; i < 120; ++i) Frame();
    for (int w = 0; w < 4; ++w) {
        EXPECT_LT(engine::Quat::Angle(copy->wheels[w]->localRotation(), mine->wheels[w]->localRotation()), 1.0f) << w;
        EXPECT_LT(engine::Vec3::Distance(copy->wheels[w]->localPosition(), mine->wheels[w]->localPosition()), 0.01f) << w;
    }
    // A sample that turns a wheel is eased into over frames, not jumped to.
    net_car::CarStreamState s;
    s.wheelRotations.assign(4, engine::Quat::Euler(0, 25, 0));
    // The positions are the copy's own, so the sample changes the rotation alone.
    for (int w = 0; w < 4; ++w) s.wheelPositions.push_back(copy->wheels[w]->localPosition());
    s.smokeOutput = {0, 0, 300, 0};
    s.sparkOutput = {0, 0};
    s.rpm = 5200;
    const engine::Quat before = copy->wheels[0]->localRotation();
    // Put directly into Bob's layer and followed by engine.RunFrame instead of Frame. The server
    // is not polled, so no real sample from Alice can replace this one before the checks.
    b.objects->OnObjectMessage(StreamReceived{copy->view()->viewID, copy->view()->ownerActor, Sample(*mine, net_car::EncodeStream(s))});
    engine.RunFrame();
    const float gap = engine::Quat::Angle(copy->wheels[0]->localRotation(), s.wheelRotations[0]);
    // The two bounds together describe easing: more than 0.5 left means the wheel did not jump to
    // its target, and less than the starting angle means it did move towards it.
    EXPECT_GT(gap, 0.5f);
    EXPECT_LT(gap, engine::Quat::Angle(before, s.wheelRotations[0]));
    // The rpm is not eased; it has the sent value after one frame, and so do the smoke rate and
    // the engine sound.
    EXPECT_FLOAT_EQ(copy->rpm, 5200);
    auto* car = copy->gameObject().GetComponent<VehicleController>();
    ASSERT_TRUE(car->wheelSmoke_RL);
    // The third smoke value belongs to the rear left wheel: smokeOutput[2] was 300.
    EXPECT_FLOAT_EQ(car->wheelSmoke_RL->rateOverTime, 300);
    ASSERT_TRUE(car->SoundController);
    EXPECT_FLOAT_EQ(car->SoundController->engineCurrentRPM, 5200);
    // The same sample from a player who does not own the car moves nothing.
    s.rpm = 100;
    // The sample is valid in itself; the sender's actor number, one above the owner's, is the
    // reason it must be ignored.
    b.objects->OnObjectMessage(StreamReceived{copy->view()->viewID, copy->view()->ownerActor + 1, Sample(*mine, net_car::EncodeStream(s))});
    EXPECT_FLOAT_EQ(copy->rpm, 5200);
}

TEST_F(TwoPlayers, TheCopysBodyFollowsTheOwnersPoseAndIgnoresABadOne) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    for (int i = 0; i < 60; ++i) Frame();
    auto* ownerBody = mine->gameObject().GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(ownerBody);
    ownerBody->isKinematic = true;  // held where the test puts it
    const engine::Vec3 there{12, 1, 4};
    mine->transform().SetPosition(there);
    // Two frames are enough to see how the copy sets off, but not to arrive. The target is about
    // 12.6 units from the spawn point, so more than 1 unit should still be left when early is
    // measured.
    Frame();
    Frame();
    const float early = engine::Vec3::Distance(copy->transform().position(), there);
    ASSERT_TRUE(Pump([&] { return engine::Vec3::Distance(copy->transform().position(), there) < 0.05f; }, 240));
    EXPECT_GT(early, 1.0f) << "the copy eases over, it does not jump";
    // A pose that is not a number leaves the copy where it is.
    auto* smoothing = copy->gameObject().GetComponent<NetTransformSync>();
    const int refused = smoothing->refusedSamples();
    // A pose takes 20 bytes: three floats for the position, then four rotation components of two
    // bytes each. The rotation is made valid, so the NaN in x is the one fault.
    std::string pose(20, '\0');
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(pose.data(), &nan, 4);
    // The low byte comes first, so 0xff and 0x7f read as 32767, the largest signed 16-bit value,
    // which stands for 1. With the other components at zero this is no rotation at all.
    pose[18] = char(0xff);
    pose[19] = char(0x7f);  // w = 1
    // An empty car state still encodes to a well-formed sample, so the refusal counted below can
    // only come from the pose.
    const std::string car = net_car::EncodeStream({});
    b.objects->OnObjectMessage(StreamReceived{copy->view()->viewID, copy->view()->ownerActor,
                                              std::string(1, char(20)) + pose + std::string(1, char(car.size())) + car});
    // Exactly one more than before, read before any frame runs: the sample is judged when it is
    // received.
    EXPECT_EQ(smoothing->refusedSamples(), refused + 1);
    engine.RunFrame();
    EXPECT_LT(engine::Vec3::Distance(copy->transform().position(), there), 0.05f);
}

// Both cars are in one scene here, so a trigger meets both of them, and the car has to be
// recognised from nothing but the collider that touched it.
TEST_F(TwoPlayers, TriggersTakeOnlyTheOwnedCarAsTheLocalCar) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    auto* ownCollider = mine->gameObject().GetComponentInChildren<engine::Collider>(true);
    auto* copyCollider = copy->gameObject().GetComponentInChildren<engine::Collider>(true);
    ASSERT_TRUE(ownCollider && copyCollider);
    EXPECT_TRUE(local_car::IsLocalCar(*ownCollider));
    EXPECT_FALSE(local_car::IsLocalCar(*copyCollider));
    // And the two pass through each other, while still standing on the ground.
    EXPECT_EQ(ownCollider->gameObject().layer, NetRoomController::kVehicleLayer);
    EXPECT_EQ(copyCollider->gameObject().layer, NetRoomController::kVehicleLayer);
    // Passing through is settled by layer and not by pairs of cars: both cars share the vehicle
    // layer, and that layer ignores itself. Layer 0 must stay solid for it, or the cars would fall
    // through the ground.
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(NetRoomController::kVehicleLayer, NetRoomController::kVehicleLayer));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(NetRoomController::kVehicleLayer, 0));
}

TEST_F(TwoPlayers, AMirroredCarCostsUnderAKilobyteASecond) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    for (int i = 0; i < 30; ++i) Frame();
    // The whole room message of one sample, as the server forwards it, ten a second.
    const std::string sample = Sample(*mine, mine->WriteState());
    // Measures the encoded message itself, where the protocol test allows a fixed number of bytes
    // for the header. At ten samples a second the limit leaves 102 bytes for the message, since
    // 103 * 10 is 1030.
    const std::size_t message = Encode(StreamReceived{mine->view()->viewID, mine->view()->ownerActor, sample}).size();
    EXPECT_LE(message * a.network.serializationRate, 1024u) << message << " bytes a sample";
    std::printf("mirrored car: %zu bytes a sample, %zu bytes a second at %d samples a second\n", message,
                message * a.network.serializationRate, a.network.serializationRate);
}

TEST_F(TwoPlayers, ChatShowsOnlyWhatTheCarsOwnerSent) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    // Alice's controller needs a moment to take her car as its primary view, so the test waits for
    // that before she speaks.
    ASSERT_TRUE(Pump([&] { return a.rc->primaryNetView.Get() == mine->view(); }));
    // Bob speaks on Alice's car and claims to be her: nobody shows it.
    const int before = copy->refusedCalls() + mine->refusedCalls();
    // The name is an argument that the sender can fill in freely. What counts is the actor number
    // the room attaches to the call, and here that is Bob's.
    copy->view()->RPC("ChatMessage", Target::All, {std::string("Alice_1"), std::string("I quit")});
    // The call goes to both sides and each refuses it once, so the sum rises by 2. Waiting for
    // that also proves the call has arrived before the empty chat texts are checked.
    ASSERT_TRUE(Pump([&] { return copy->refusedCalls() + mine->refusedCalls() >= before + 2; }));
    EXPECT_EQ(a.chat->text, "");
    EXPECT_EQ(b.chat->text, "");
    // Alice's quick chat reaches both, under the name the room knows her by.
    a.rc->SendChatMessage(0);
    // The number passed to SendChatMessage picks the line: 0 gives "Nice Ride!" here, and further
    // down 1 gives "Follow Me", 4 gives "OK" and 6 sends what is typed in the input field.
    ASSERT_TRUE(Pump([&] { return !b.chat->text.empty() && !a.chat->text.empty(); }));
    EXPECT_EQ(b.chat->text, "Alice_1: Nice Ride!\n");
    EXPECT_EQ(a.chat->text, "Alice_1: Nice Ride!\n");
}

TEST_F(TwoPlayers, MalformedCallsAndSamplesLeaveTheCopyAsItWas) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    auto* copyAssembler = copy->gameObject().GetComponent<CarCustomisation>();
    ASSERT_TRUE(Pump([&] { return copyAssembler->CarInformation.size() == kList.size(); }));
    // The copy must have taken in a real sample first; otherwise the check for four wheels at the
    // end could not tell kept values from ones that never came.
    ASSERT_TRUE(Pump([&] { return copy->wheelRotations.size() == 4; }));
    // A copy of the list, not a reference, so it still holds the old parts if a refused call were
    // to change the car.
    const auto parts = copyAssembler->CarInformation;
    const int actor = mine->view()->ownerActor;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Sent as from the owner, straight into the copy's layer: what a hostile owner's device could send.
    std::vector<Value> huge = {std::int32_t(1 << 30), std::int32_t(0), std::string("BodyPart"), std::string("S"),
                               std::string("X"), std::string(), std::string(), 0.0f, 0.0f, 0.0f, 0.0f};
    // Right in its count, types, length and index; the NaN size is all that is wrong with it.
    std::vector<Value> nanSize = {std::int32_t(1), std::int32_t(0), std::string("WheelSize"), std::string("SizeRear"),
                                  std::string(), std::string(), std::string(), nan, 0.0f, 0.0f, 0.0f};
    const int viewId = copy->view()->viewID;
    const int before = copy->refusedCalls();
    b.objects->OnObjectMessage(MethodCalled{viewId, "DoCustomisation", actor, huge});
    b.objects->OnObjectMessage(MethodCalled{viewId, "DoCustomisation", actor, nanSize});
    b.objects->OnObjectMessage(MethodCalled{viewId, "UpdateTyreSlap", actor, {std::string("four")}});
    b.objects->OnObjectMessage(StreamReceived{viewId, actor, Sample(*mine, "garbage")});
    // A well-formed one-entry list, but from a player who does not own the car.
    std::vector<Value> forged = {std::int32_t(1), std::int32_t(0), std::string("BodyPart"), std::string("Spoiler"),
                                 std::string("SpoilerWing"), std::string(), std::string(), 0.0f, 0.0f, 0.0f, 0.0f};
    b.objects->OnObjectMessage(MethodCalled{viewId, "DoCustomisation", b.network.localPlayer()->actorNumber, forged});
    // One refusal each for the huge length, the NaN size, the unreadable car part and the wrong
    // sender. No frame has run since the first of them, so nothing else can have added to the
    // count.
    EXPECT_EQ(copy->refusedCalls(), before + 4);  // the tyre-slap call with a text is dropped quietly
    EXPECT_EQ(copyAssembler->CarInformation, parts);
    EXPECT_EQ(copy->wheelRotations.size(), 4u);
    // A level out of range from the owner shows the nearest level.
    b.objects->OnObjectMessage(MethodCalled{viewId, "UpdateTyreSlap", actor, {std::int32_t(7)}});
    // Unlike a call with a wrong type, a number outside the range is used after clamping: 7 is
    // shown as 4.
    EXPECT_EQ(copy->gameObject().GetComponent<VehicleController>()->TyreSlapLevel, 4);
    // And the room goes on.
    a.rc->SendChatMessage(4);
    ASSERT_TRUE(Pump([&] { return b.chat->text == "Alice_1: OK\n"; }));
}

TEST_F(TwoPlayers, AHostileSenderStopsAtItsOwnCarAndTheOtherCarsKeepPlaying) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    // Bob's own car, mirrored on Alice's side beside her own.
    b.rc->CreateMultiplayerCar("Brawler");
    // From here each side has two cars, one of its own and one copy. CarOf still tells them apart,
    // because it goes by ownership.
    NetCarSync* bobs = nullptr;
    NetCarSync* bobsCopy = nullptr;
    ASSERT_TRUE(Pump([&] { return (bobs = CarOf(b, true)) && (bobsCopy = CarOf(a, false)); }));
    auto* copyAssembler = copy->gameObject().GetComponent<CarCustomisation>();
    ASSERT_TRUE(Pump([&] { return copyAssembler->CarInformation.size() == kList.size() && copy->wheelRotations.size() == 4; }));
    const auto parts = copyAssembler->CarInformation;
    // Alice's car held still (there is no ground here), so that where her copy
    // should be does not depend on how long the room took to build it.
    mine->gameObject().GetComponent<engine::Rigidbody>()->isKinematic = true;
    ASSERT_TRUE(Pump([&] { return engine::Vec3::Distance(copy->transform().position(), mine->transform().position()) < 0.1f; }));
    const engine::Vec3 copyAt = copy->transform().position();

    // Alice's device turns hostile: everything below reaches Bob as sent by the car's owner.
    engine::LogCapture log;
    const int actor = mine->view()->ownerActor;
    const int viewId = copy->view()->viewID;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string nanPose(20, '\0');
    // The position takes the first three floats of the pose, and all three are made NaN. The
    // rotation behind them stays at zero.
    for (int i = 0; i < 3; ++i) std::memcpy(nanPose.data() + 4 * i, &nan, 4);
    net_car::CarStreamState nanWheels;
    nanWheels.wheelRotations.assign(4, engine::Quat{nan, 0, 0, 1});
    nanWheels.rpm = nan;
    const std::string nanCar = net_car::EncodeStream(nanWheels);
    // Three different faults: a length no list could have, an entry cut off after its third value,
    // and a category that climbs out of its folder.
    const std::vector<std::vector<Value>> calls = {
        {std::int32_t(std::numeric_limits<std::int32_t>::max()), std::int32_t(0), std::string("BodyPart"),
         std::string("Spoiler"), std::string("SpoilerWing"), std::string(), std::string(), 0.0f, 0.0f, 0.0f, 0.0f},
        {std::int32_t(2), std::int32_t(1), std::string("BodyPart")},                    // short
        {std::int32_t(1), std::int32_t(0), std::string("Resources/../../save"), std::string("S"), std::string(),
         std::string(), std::string(), 0.0f, 0.0f, 0.0f, 0.0f},                             // a path out
    };
    // A frame runs in each round, so Alice's real samples keep arriving between the bad ones. That
    // is what the checks below are about: the bad traffic must not spoil the good.
    for (int round = 0; round < 30; ++round) {
        for (const auto& c : calls) b.objects->OnObjectMessage(MethodCalled{viewId, "DoCustomisation", actor, c});
        b.objects->OnObjectMessage(StreamReceived{viewId, actor,
                                                  std::string(1, char(nanPose.size())) + nanPose +
                                                      std::string(1, char(nanCar.size())) + nanCar});
        // Read by the layout in Sample, the first length byte claims 255 bytes and the second
        // claims 255 more, but after 1 + 255 + 1 bytes only 43 of the 300 are left.
        b.objects->OnObjectMessage(StreamReceived{viewId, actor, std::string(300, '\xff')});
        Frame();
    }
    // Three refused calls in each of 30 rounds make 90 warnings. It is a lower bound, because
    // refused samples may add warnings of their own.
    EXPECT_GE(log.Count(engine::LogLevel::Warning), 30 * 3) << "every refusal is logged";
    EXPECT_EQ(copyAssembler->CarInformation, parts) << "the copy keeps the car it was built as";
    // A NaN that got into the position would stay there, as easing from NaN gives NaN again. The
    // finite check comes first because comparisons with NaN say nothing useful about distance.
    const engine::Vec3 p = copy->transform().position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_LT(engine::Vec3::Distance(p, copyAt), 5.0f);
    for (auto& w : copy->wheels) {
        const engine::Quat q = w->localRotation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
    }
    EXPECT_TRUE(std::isfinite(copy->rpm));

    // Bob's car on Alice's side still follows Bob, and Alice's copy on Bob's side still follows Alice.
    for (NetCarSync* owner : {bobs, mine}) {
        // Both owners are held still at their new places, about 6.7 units from the old ones. A car
        // that kept falling would give its copy a moving target, and the 0.05 limit might not be
        // met.
        auto* body = owner->gameObject().GetComponent<engine::Rigidbody>();
        body->isKinematic = true;
        owner->transform().SetPosition(owner->transform().position() + engine::Vec3{6, 0, 3});
    }
    ASSERT_TRUE(Pump([&] {
        return engine::Vec3::Distance(bobsCopy->transform().position(), bobs->transform().position()) < 0.05f &&
               engine::Vec3::Distance(copy->transform().position(), mine->transform().position()) < 0.05f;
    }, 240));
}

TEST_F(TwoPlayers, ZoneScoresKeepTheBest) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    // Reads the score as one side's room sees it. No score yet is -1, so the first case, a
    // submitted 0, passes only when the 0 has really been stored.
    auto score = [&](const NetworkRoom* room) -> float {
        const auto& props = room->players.at(mine->view()->ownerActor).customProperties;
        auto it = props.find("Zone1");
        return it == props.end() ? -1 : std::get<float>(it->second);
    };
    // The sequence covers a first score, a better one, a worse one, an equal one and a better one
    // again. 800 after 1200 leaves 1200, and 1500 then replaces it.
    struct Case { float submitted, best; } cases[] = {{0, 0}, {1200, 1200}, {800, 1200}, {1200, 1200}, {1500, 1500}};
    for (auto [submitted, best] : cases) {
        mine->SubmitMultiplayerScore("Zone1", submitted);
        // Both sides have to agree, since the score is kept as a property of the player in the
        // room and not in the car.
        ASSERT_TRUE(Pump([&] { return score(b.network.currentRoom()) == best && score(a.network.currentRoom()) == best; }, 120))
            << "after " << submitted << " the best is " << score(b.network.currentRoom());
    }
    EXPECT_EQ(b.rc->GetScoresDisplay("Zone1"), "Alice_1: 1500\n");
    // Players without a score in a zone get no line. Bob is in the room but is absent from the
    // Zone1 text, and Zone2, where nobody scored, gives an empty text.
    EXPECT_EQ(b.rc->GetScoresDisplay("Zone2"), "");
}

TEST_F(TwoPlayers, ACopyCarriesItsOwnersNameHiddenUntilNamesAreSwitchedOn) {
    engine::Prefs::Current().SetInt("PlayerLabelsVisible", 1);  // names were on before the car came
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    EXPECT_FALSE(mine->playerLabel) << "the player's own car has no label";
    PlayerLabel* label = copy->playerLabel.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->transform().parent(), &copy->transform());
    EXPECT_EQ(label->playerName, "Alice_1");
    Frame();
    // The stored setting is 1 from before, yet a new label starts hidden: the saved value does not
    // show names by itself.
    EXPECT_FALSE(label->visible);
    EXPECT_EQ(label->tmesh->text, "");
    // The setting starts at 1, so the first toggle turns names off, the second on and the third
    // off again. The label has to follow on the next frame each time.
    for (bool shown : {false, true, false}) {
        b.rc->TogglePlayerNames();
        Frame();
        EXPECT_EQ(engine::Prefs::Current().GetInt("PlayerLabelsVisible", -1), shown ? 1 : 0);
        EXPECT_EQ(label->tmesh->text, shown ? "Alice_1" : "") << shown;
    }
}

TEST_F(TwoPlayers, PlayerListRowsOpenTheDetailsOfTheirPlayer) {
    auto* list = engine::GameObject::Create("PlayerList")->AddComponent<engine::Text>();
    b.rc->MPPlayerList = list;
    b.rc->playerListButton = engine::Resources::Load("Online/PlayerListRow");
    engine::GameObject* panelObject = engine::GameObject::Create("Details");
    auto* panel = panelObject->AddComponent<PlayerDetailsPanel>();
    panel->playernicknametext = engine::GameObject::Create("Nick")->AddComponent<engine::Text>();
    panel->playerhptext = engine::GameObject::Create("HP")->AddComponent<engine::Text>();
    b.rc->MPPlayerDetailsPanel = panel;
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    mine->SubmitPlayerID();  // the power of the car as assembled
    const float hp = mine->gameObject().GetComponent<CarCustomisation>()->CalculateCarPower();
    ASSERT_GT(hp, 0);
    auto rows = [&] { return list->gameObject().GetComponentsInChildren<PlayerListButton>(); };
    ASSERT_TRUE(Pump([&] {
        // Asks for a rebuild on every pass, because a row shows the power known when it was built
        // and Alice's figure may reach Bob's side some frames later. The rows read on the next
        // line are still those of an earlier rebuild.
        b.rc->updateplayerlist = true;
        auto r = rows();
        return r.size() == 2 && r[0]->playerhp == hp;
    }));
    auto r = rows();
    EXPECT_EQ(r[0]->playernickname, "Alice_1");
    EXPECT_EQ(r[1]->playernickname, "Bob_22");
    EXPECT_EQ(r[0]->playerName->text, "Alice_1");
    b.rc->updateplayerlist = true;
    Frame();
    Frame();
    EXPECT_EQ(rows().size(), 2u) << "a rebuild replaces the rows";
    // Fetched again, because the rebuild above replaced the rows and the pointers in r may no
    // longer be valid.
    PlayerListButton* alice = rows()[0];
    alice->multiplayerController = b.rc.Get();  // both sides' controllers share this scene
    // Presses the row through its button's own event, so the link from button to row to panel is
    // tested along with the panel's texts.
    alice->gameObject().GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_EQ(panel->playernicknametext->text, "Alice_1");
    EXPECT_EQ(panel->playerhptext->text, engine::FormatNumber(hp, "#"));
}

TEST_F(TwoPlayers, ScoreBoardsFollowTheRoomsBestScores) {
    auto* board = engine::GameObject::Create("Board")->AddComponent<ScoreScreen>();
    board->textHolder = board->gameObject().AddComponent<engine::TextMesh>();
    board->linkedZone = "DonutZone";
    b.rc->scoreScreens = {board};
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    board->rc = b.rc.Get();  // both sides' controllers share this scene; the board is Bob's
    board->RefreshScores();
    // With no scores the board still shows its heading.
    EXPECT_EQ(board->textHolder->text, "Score Board\n");
    mine->SubmitMultiplayerScore("DonutZone", 1500);
    ASSERT_TRUE(Pump([&] { return board->textHolder->text == "Score Board\nAlice_1: 1500\n"; }, 120)) << board->textHolder->text;
    mine->SubmitMultiplayerScore("OtherZone", 900);
    // Nothing visible marks the arrival of the other zone's score, so the test gives it 20 frames
    // to come through before it checks that the board is unchanged.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(board->textHolder->text, "Score Board\nAlice_1: 1500\n") << "another zone's score is not on this board";
}

TEST_F(TwoPlayers, TheMasterClearsTheCarsOfAPlayerWhoLeftForGood) {
    b.rc->CreateMultiplayerCar("Brawler");
    const std::int32_t bob = b.network.localPlayer()->actorNumber;
    // Looks for the creator and not the owner, because the car passes to the master when Bob
    // leaves while its creator stays the same.
    auto bobsCar = [&]() -> NetView* {
        for (NetView* v : a.objects->Views())
            if (v->creatorActor == bob) return v;
        return nullptr;
    };
    ASSERT_TRUE(Pump([&] { return bobsCar() != nullptr; }));
    // Bob's controller would take his side to the main menu, and the shared scene with it.
    b.network.RemoveCallbackTarget(b.rc.Get());
    // False means leaving for good: Bob is removed at once and is not kept as inactive for the 60
    // seconds set in SetUp, so Alice's count can fall to 1.
    b.network.LeaveRoom(false);
    ASSERT_TRUE(Pump([&] { return a.network.currentRoom()->players.size() == 1; }));
    // The room hands the car to the master and keeps it until the settling time has passed.
    ASSERT_NE(bobsCar(), nullptr);
    EXPECT_TRUE(bobsCar()->IsMine());
    // The wait is longer than the settling time, which has to run out before the master destroys
    // the car. The check above shows that the car did not go sooner.
    ASSERT_TRUE(Pump([&] { return bobsCar() == nullptr; }, 60 * 7));
    EXPECT_TRUE(a.rc->CheckOnline());
    EXPECT_FALSE(b.rc->CheckOnline());
}

TEST_F(TwoPlayers, TheRoomShowsItsCodeAndItsPlayersWithTheMasterMarked) {
    a.rc->MPRoomText = engine::GameObject::Create("RoomText")->AddComponent<engine::Text>();
    a.rc->MPPlayerList = engine::GameObject::Create("PlayerList")->AddComponent<engine::Text>();
    b.rc->MPPlayerList = engine::GameObject::Create("PlayerList")->AddComponent<engine::Text>();
    // The list is rebuilt on request: the controller acts on this flag in its next frame, so one
    // frame is enough for both sides.
    a.rc->updateplayerlist = b.rc->updateplayerlist = true;
    Frame();
    EXPECT_EQ(a.rc->MPRoomText->text, "ROOM: ABCD");
    EXPECT_EQ(a.rc->MPPlayerList->text, "<color=green>Alice_1</color>\nBob_22\n");
    // The green name marks the room's master and not the local player, so Bob sees the same text
    // as Alice.
    EXPECT_EQ(b.rc->MPPlayerList->text, a.rc->MPPlayerList->text);
}

TEST_F(TwoPlayers, AMutedPlayersLineIsNotShownButStillRestartsTheHideTimer) {
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    ASSERT_TRUE(Pump([&] { return a.rc->primaryNetView.Get() == mine->view(); }));
    // Muting goes by nickname and is set on Bob's side alone; Alice still sees her own line.
    b.rc->IgnoredPlayers = {"Alice_1"};
    a.rc->SendChatMessage(1);
    ASSERT_TRUE(Pump([&] { return a.chat->text == "Alice_1: Follow Me\n"; }));
    // Bob's copy of the line shows nothing to wait on, and his side may get it a
    // moment after Alice's on a busy machine: frames over a little wall time let it in.
    for (int i = 0; i < 30; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(b.chat->text, "");
    EXPECT_TRUE(b.chat->gameObject().activeSelf());
    // Runs the engine without polling the server, so no later line can restart a timer. Both texts
    // were active up to here and must be hidden after 10.5 seconds, Bob's as well, although it
    // showed no new line.
    engine.RunFor(10.5f);
    EXPECT_FALSE(b.chat->gameObject().activeSelf());
    EXPECT_FALSE(a.chat->gameObject().activeSelf());
}

TEST_F(TwoPlayers, AnEmptyTypedLineSendsNothingButLocksTheButtons) {
    auto* button = engine::GameObject::Create("Send")->AddComponent<engine::Button>();
    a.rc->chatButtons = {button};
    a.rc->MPChatInput = engine::GameObject::Create("Input")->AddComponent<engine::InputField>();
    a.rc->SendChatMessage(6);
    EXPECT_FALSE(button->interactable);
    // The lock still holds after half a second and is gone after a full one, so its length lies
    // between the two.
    engine.RunFor(0.5f);
    EXPECT_FALSE(button->interactable);
    engine.RunFor(0.5f);
    EXPECT_TRUE(button->interactable);
    // A typed line is cleaned, cleared from the field and shown to both.
    auto [mine, copy] = AliceCar(kList, "ALICE1");
    ASSERT_TRUE(mine && copy);
    ASSERT_TRUE(Pump([&] { return a.rc->primaryNetView.Get() == mine->view(); }));
    a.rc->MPChatInput->SetText("<b>hi</b>");
    a.rc->SendChatMessage(6);
    // The field is emptied as part of sending, before any frame runs, so a second press would find
    // nothing to send.
    EXPECT_EQ(a.rc->MPChatInput->text(), "");
    ASSERT_TRUE(Pump([&] { return !b.chat->text.empty(); }));
    // The literal is split after \xb9 because the letter b is also a hex digit: written together,
    // the compiler would read \xb9b as one escape that does not fit in a char.
    EXPECT_EQ(b.chat->text, "Alice_1: \xe2\x80\xb9" "b\xe2\x80\xbahi\xe2\x80\xb9/b\xe2\x80\xba\n");
}

TEST_F(TwoPlayers, LeavingGoesThroughDisconnectToTheMainMenuWhateverTheDoor) {
    // Bob's side is taken out of the shared scene first: only Alice leaves.
    b.network.RemoveCallbackTarget(b.rc.Get());
    a.rc->Disconnect("Garage");
    // The requested scene is only remembered here. The main menu is what gets loaded once the
    // connection is gone, whatever name was passed in.
    EXPECT_EQ(a.rc->sceneToLoadOnQuit, "Garage");
    ASSERT_TRUE(Pump([&] { return !a.network.isConnected(); }));
    ASSERT_TRUE(Pump([&] { return engine::SceneManager::GetActiveScene().name() == "MainMenuSimple"; }));
}

TEST_F(TwoPlayers, ATimedOutPlayerTriesOneReconnectAndRejoinsItsRoom) {
    const std::int32_t actor = a.network.localPlayer()->actorNumber;
    // The connection goes; the controller hears it as the server timing the client out.
    a.network.RemoveCallbackTarget(a.rc.Get());
    b.network.RemoveCallbackTarget(b.rc.Get());
    // Both controllers have been taken off their networks, so this disconnect is not reported to
    // them. The test then calls OnDisconnected itself, with the text of a time-out as the reason.
    a.network.Disconnect();
    ASSERT_TRUE(Pump([&] { return a.network.state() == ClientState::Disconnected; }));
    // Waits until the server has noticed the loss and told Bob. Rejoining is possible because
    // Alice's place is still held, marked as inactive.
    ASSERT_TRUE(Pump([&] { return b.network.currentRoom()->players.at(actor).isInactive; }));
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    a.rc->OnDisconnected("the server closed the connection or timed out");
    // The controller needs no callbacks for this: the reconnect starts inside OnDisconnected, and
    // pumping frames carries it through to the room.
    ASSERT_TRUE(Pump([&] { return a.network.inRoom(); }));
    EXPECT_EQ(a.network.currentRoom()->name, "ABCD");
    // The same actor number shows that she came back to her old place and did not join as a new
    // player.
    EXPECT_EQ(a.network.localPlayer()->actorNumber, actor);
    // A few more frames give a scene change the chance to happen, so the comparison below would
    // catch a reconnect that also went to the menu.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), scene);
    // A second time-out is not retried: the player goes to the main menu.
    a.network.Disconnect();
    ASSERT_TRUE(Pump([&] { return a.network.state() == ClientState::Disconnected; }));
    // The same reason text as the first time leads to the menu now, because the one retry has been
    // used up.
    a.rc->OnDisconnected("the server closed the connection or timed out");
    ASSERT_TRUE(Pump([&] { return engine::SceneManager::GetActiveScene().name() == "MainMenuSimple"; }));
}

TEST_F(TwoPlayers, AReconnectNeedsALostConnectionAndARoomToGoBackTo) {
    // Refused straight away, without a wait: there is no lost connection to restore.
    EXPECT_FALSE(a.network.ReconnectAndRejoin());  // still connected
    a.network.RemoveCallbackTarget(a.rc.Get());
    // Leaving for good makes the client forget its room. Without this step, the disconnect below
    // would leave the state in which the previous test reconnects.
    a.network.LeaveRoom(false);
    ASSERT_TRUE(Pump([&] { return !a.network.inRoom(); }));
    a.network.Disconnect();
    ASSERT_TRUE(Pump([&] { return a.network.state() == ClientState::Disconnected; }));
    EXPECT_FALSE(a.network.ReconnectAndRejoin());  // left for good: nothing to rejoin
}

}  // namespace
