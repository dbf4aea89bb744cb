/*
 * Connects two Network clients to a RoomServer in the same process and checks which callbacks
 * reach each of them, and when. A test asks for something, pumps until a Recorder has seen the
 * expected call, and then compares the client's own picture of the room. Pump moves both ends on
 * the test's thread: it polls the server, then begins a frame on each client. SetUp leaves both
 * sides connected, so "connected" is already in each record when a test begins.
 */
#include "services/rooms/network.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "services/rooms/room_server.h"

namespace {

using namespace services::rooms;

// Records the callbacks of one player's Network, in order.
struct Recorder final : NetworkCallbacks {
    // Callbacks are flattened to text with their code or name appended, so one string comparison
    // checks both the kind and the detail.
    std::vector<std::string> calls;
    // The latest update alone, replaced each time and not merged with earlier ones.
    std::vector<RoomInfo> lastList;
    void OnConnectedToMaster() override { calls.push_back("connected"); }
    void OnDisconnected(const std::string&) override { calls.push_back("disconnected"); }
    void OnJoinedLobby() override { calls.push_back("lobby"); }
    void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override {
        calls.push_back("rooms");
        lastList = rooms;
    }
    void OnCreatedRoom() override { calls.push_back("created"); }
    void OnCreateRoomFailed(std::int32_t code, const std::string&) override { calls.push_back("create failed " + std::to_string(code)); }
    void OnJoinedRoom() override { calls.push_back("joined"); }
    void OnJoinRoomFailed(std::int32_t code, const std::string&) override { calls.push_back("join failed " + std::to_string(code)); }
    void OnJoinRandomFailed(std::int32_t code, const std::string&) override { calls.push_back("random failed " + std::to_string(code)); }
    void OnLeftRoom() override { calls.push_back("left"); }
    void OnPlayerEnteredRoom(const NetworkPlayer& p) override { calls.push_back("entered " + p.nickName); }
    void OnPlayerLeftRoom(const NetworkPlayer& p) override { calls.push_back("player left " + p.nickName); }
    void OnMasterClientSwitched(const NetworkPlayer& p) override { calls.push_back("master " + p.nickName); }
    void OnRoomSceneLoadFailed(const std::string& scene, const std::string&) override {
        calls.push_back("scene failed " + scene);
    }
    void OnRoomPropertiesUpdate(const Properties& changed) override {
        // One entry per changed key, without its value; a test reads the value from currentRoom().
        for (auto& [k, v] : changed) calls.push_back("room property " + k);
    }
    // Searches the whole history, which is never cleared, so it can't tell a second occurrence
    // from the first. Tests that wait for one more callback look at calls.size() instead.
    bool Saw(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

struct NetworkFixture : ::testing::Test {
    engine::Engine engine;
    RoomServer server{RoomServerConfig{}};
    struct Side {
        Network network;
        Recorder recorder;
    };
    Side a, b;

    void SetUp() override {
        for (auto [side, name] : {std::pair{&a, "Alice_1"}, std::pair{&b, "Bob_22"}}) {
            // The server is asked for its port, so the test needs no fixed number.
            side->network.settings.port = server.port();
            side->network.gameVersion = "1.0";
            side->network.nickName = name;
            // Off so that the scene of a room is not followed; the scene test turns it on again
            // for its own client.
            side->network.automaticallySyncScene = false;
            // Added before connecting, so that the "connected" callback can't be missed.
            side->network.AddCallbackTarget(&side->recorder);
            // True says only that the attempt has begun; the Pump below waits for both sides to be
            // connected.
            ASSERT_TRUE(side->network.ConnectUsingSettings());
        }
        ASSERT_TRUE(Pump([&] { return a.recorder.Saw("connected") && b.recorder.Saw("connected"); }));
    }
    // Runs at least one full round even if done() holds from the start, because the condition is
    // checked after the frames. After 3000 rounds it returns false, so the test fails instead of
    // hanging.
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            server.Poll(1);
            a.network.BeginFrame();
            b.network.BeginFrame();
            if (done()) return true;
        }
        return false;
    }
    static RoomOptions Hosted(int max) {
        RoomOptions o;
        o.maxPlayers = max;
        o.playerTtlMs = 60000;
        o.emptyRoomTtlMs = 180000;
        o.cleanupCacheOnLeave = false;
        o.properties = {{"track", std::string("burnoutcity")}};
        // Names the property that a lobby is shown; the others would stay inside the room.
        o.lobbyProperties = {"track"};
        return o;
    }
};

TEST_F(NetworkFixture, ALobbyListsAHostedRoomAndAJoinerMeetsItsHost) {
    ASSERT_TRUE(a.network.JoinLobby());
    ASSERT_TRUE(Pump([&] { return a.recorder.Saw("lobby"); }));
    ASSERT_TRUE(b.network.CreateRoom("1234", Hosted(6)));
    // Waits for both sides, because the host's callbacks and the lobby's list reach different
    // clients and may come in different rounds.
    ASSERT_TRUE(Pump([&] { return b.recorder.Saw("joined") && !a.recorder.lastList.empty(); }));
    EXPECT_TRUE(b.recorder.Saw("created"));
    EXPECT_TRUE(b.network.isMasterClient());
    EXPECT_EQ(a.recorder.lastList[0].name, "1234");
    EXPECT_EQ(a.recorder.lastList[0].maxPlayers, 6);

    ASSERT_TRUE(a.network.JoinRoom("1234"));
    ASSERT_TRUE(Pump([&] { return a.recorder.Saw("joined") && b.recorder.Saw("entered Alice_1"); }));
    EXPECT_EQ(a.network.currentRoom()->players.size(), 2u);
    EXPECT_FALSE(a.network.isMasterClient());
    EXPECT_EQ(a.network.localPlayer()->nickName, "Alice_1");

    // The host leaves, so the one remaining player must see the departure and become the master.
    b.network.LeaveRoom(false);
    ASSERT_TRUE(Pump([&] { return a.recorder.Saw("master Alice_1") && b.recorder.Saw("left"); }));
    EXPECT_TRUE(a.recorder.Saw("player left Bob_22"));
    EXPECT_TRUE(a.network.isMasterClient());
    EXPECT_TRUE(b.recorder.Saw("left"));
}

TEST_F(NetworkFixture, FailuresReachTheCallbackOfWhatWasAsked) {
    ASSERT_TRUE(b.network.CreateRoom("1234", Hosted(8)));
    ASSERT_TRUE(Pump([&] { return b.recorder.Saw("joined"); }));
    ASSERT_TRUE(a.network.CreateRoom("1234", Hosted(8)));
    // "connected" is the first entry and each failed request adds one, so the three waits look for
    // more than 1, 2 and 3 calls.
    ASSERT_TRUE(Pump([&] { return a.recorder.calls.size() > 1; }));
    EXPECT_EQ(a.recorder.calls.back(), "create failed " + std::to_string(kGameIdAlreadyExists));
    // The only room is on "burnoutcity", so no room can match this track.
    ASSERT_TRUE(a.network.JoinRandomRoom({{"track", std::string("raceway")}}, 8));
    ASSERT_TRUE(Pump([&] { return a.recorder.calls.size() > 2; }));
    EXPECT_EQ(a.recorder.calls.back(), "random failed " + std::to_string(kNoRandomMatchFound));
    ASSERT_TRUE(a.network.JoinRoom("9999"));
    ASSERT_TRUE(Pump([&] { return a.recorder.calls.size() > 3; }));
    EXPECT_EQ(a.recorder.calls.back(), "join failed " + std::to_string(kGameDoesNotExist));
    EXPECT_FALSE(a.network.LoadLevel("x")) << "only the master client loads levels";
}

TEST_F(NetworkFixture, ARoomSceneThatDoesNotLoadIsReportedAndTheQueueRunsAgain) {
    a.network.automaticallySyncScene = true;
    ASSERT_TRUE(a.network.CreateRoom("1234", Hosted(8)));
    ASSERT_TRUE(Pump([&] { return a.recorder.Saw("joined"); }));
    // True means the request was taken; that the scene doesn't exist comes back later as a
    // callback.
    ASSERT_TRUE(a.network.LoadLevel("No Such Scene"));
    ASSERT_TRUE(Pump([&] {
        // Loading moves with the engine's frames, which Pump doesn't run by itself.
        engine.RunFrame();
        return a.recorder.Saw("scene failed No Such Scene");
    }));
    // A failed load must not leave the queue paused, or the player would stay in the room without
    // hearing from it.
    EXPECT_TRUE(a.network.isMessageQueueRunning());
    EXPECT_TRUE(a.network.inRoom());
}

TEST_F(NetworkFixture, MessagesWaitWhileTheQueueIsPaused) {
    ASSERT_TRUE(b.network.CreateRoom("1234", Hosted(8)));
    ASSERT_TRUE(Pump([&] { return b.recorder.Saw("joined"); }));
    ASSERT_TRUE(a.network.JoinRoom("1234"));
    ASSERT_TRUE(Pump([&] { return a.recorder.Saw("joined"); }));
    a.network.SetMessageQueueRunning(false);
    b.network.SetRoomProperties({{"PaintBPrice", std::int32_t(5)}});
    // Once the sender sees its own change, the server has handled it, so what the other side lacks
    // is held back and not merely unsent.
    ASSERT_TRUE(Pump([&] { return b.recorder.Saw("room property PaintBPrice"); }));
    // The condition holds at once, so each call runs exactly one round: 50 more chances for the
    // message to slip through.
    for (int i = 0; i < 50; ++i) Pump([] { return true; });
    EXPECT_FALSE(a.recorder.Saw("room property PaintBPrice")) << "held while a scene loads";
    // Resuming must deliver the held message, not drop it.
    a.network.SetMessageQueueRunning(true);
    ASSERT_TRUE(Pump([&] { return a.recorder.Saw("room property PaintBPrice"); }));
    EXPECT_EQ(std::get<std::int32_t>(a.network.currentRoom()->options.properties.at("PaintBPrice")), 5);
}

}  // namespace
