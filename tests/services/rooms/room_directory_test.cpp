/*
 * Joins one account service to one or more room servers and checks what passes between them: whose
 * account a token stands for, and which rooms the servers know of each other. SetUp starts the
 * service and gives two accounts a session, while the room servers run when Pump polls them. Tests
 * reach the servers through Network, which moves to another server when a room is there, or
 * through a raw Player, which shows the single messages. Pump polls only the servers, so the
 * clients' own step is handed to it as `each`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/engine.h"
#include "services/account/account_server.h"
#include "services/rooms/network.h"
#include "services/rooms/room_client.h"
#include "services/rooms/room_server.h"
#include "tests/services/rooms/room_player.h"

namespace {

using namespace services::rooms;
using room_test::Player;
using services::account::AccountServer;
using services::account::AccountServerConfig;

// Given to the account service and, by default, to each room server; one test passes another key
// on purpose.
constexpr const char* kKey = "room-servers-only";

// An account service with two accounts and a session each, and room servers
// that name it: the smallest deployment of more than one room server.
struct DirectoryFixture : ::testing::Test {
    // The lambda builds the configuration in place, because the service is constructed with the
    // fixture. The database lives in memory, so no test finds the accounts of another.
    AccountServer accounts{[] {
        AccountServerConfig c;
        c.database = ":memory:";
        c.roomServerKey = kKey;
        return c;
    }()};
    std::string aliceId, bobId;
    // Declared after accounts, so the room servers are destroyed first, while the service they
    // name still exists.
    std::vector<std::unique_ptr<RoomServer>> servers;

    void SetUp() override {
        accounts.Start();
        // Taken from the service's own clock, so the sessions are still good throughout a test.
        const std::int64_t later = accounts.Now() + 3600;
        aliceId = accounts.store().CreateAccount("device-alice", accounts.Now()).playFabId;
        bobId = accounts.store().CreateAccount("device-bob", accounts.Now()).playFabId;
        // The store is given a digest of the ticket, while the player presents the ticket itself.
        accounts.store().AddSession(services::account::TokenDigest("ticket-alice"), aliceId, later);
        accounts.store().AddSession(services::account::TokenDigest("ticket-bob"), bobId, later);
    }
    // The returned reference stays good when more servers are added, because the vector holds
    // pointers. The service must have been started before its url() is taken, which SetUp sees to.
    RoomServer& AddServer(const std::string& name, const std::string& key = kKey) {
        RoomServerConfig c;
        c.accountService = accounts.url();
        c.accountServiceKey = key;
        c.serverName = name;
        // Short, so that news of a room reaches the other servers within the rounds Pump allows.
        c.directoryEveryMs = 50;
        servers.push_back(std::make_unique<RoomServer>(c));
        return *servers.back();
    }
    // Bounded: a directory that never fills fails the test rather than hanging it.
    bool Pump(const std::function<bool()>& done, const std::function<void()>& each = {}) {
        for (int i = 0; i < 4000; ++i) {
            // All servers get a turn in each round, then the clients, and the condition is checked
            // last, so it sees what this round brought.
            for (auto& s : servers) s->Poll(1);
            if (each) each();
            if (done()) return true;
        }
        return false;
    }
    static RoomOptions Hosted(const std::string& track, bool visible = true) {
        RoomOptions o;
        o.maxPlayers = 8;
        o.isVisible = visible;
        o.playerTtlMs = 60000;
        o.emptyRoomTtlMs = 0;  // gone once empty, so its listing goes too
        o.properties = {{"track", track}};
        o.lobbyProperties = {"track"};
        return o;
    }
};

TEST_F(DirectoryFixture, TheUserIdIsTheAccountOfTheSessionAndNothingElse) {
    RoomServer& server = AddServer("one");
    struct Case { std::string token, expected; } cases[] = {
        {"ticket-alice", aliceId},
        {"ticket-bob", bobId},
        {"made-up", ""},
        {"", ""},
        {aliceId, ""},  // another's account ID as the token is still nobody
        {"\xff\xfe not a text", ""},
    };
    for (const Case& c : cases) {
        Player player;
        // The nickname is the same in every row, so only the token can account for different user
        // IDs.
        player.connection.Connect("127.0.0.1", server.port(), Hello{"1.0", c.token, "Driver_1"});
        // Waits for either answer, so a wrong one fails in the checks below and not by running out
        // of rounds.
        ASSERT_TRUE(Pump([&] { return player.Last<Welcome>() || player.Last<Refused>(); }, [&] { player.Drain(); }))
            << "no answer for " << c.token;
        if (c.expected.empty()) {
            EXPECT_FALSE(player.Last<Welcome>()) << c.token;
            EXPECT_EQ(player.Last<Refused>()->code, kNotAllowed) << c.token;
        } else {
            ASSERT_TRUE(player.Last<Welcome>()) << c.token;
            EXPECT_EQ(player.Last<Welcome>()->userId, c.expected) << c.token;
        }
    }
}

TEST_F(DirectoryFixture, ARoomServerWithoutTheKeyWelcomesNobody) {
    RoomServer& server = AddServer("stranger", "not-the-key");
    Player player;
    // The ticket is a real one; the server's own key is what differs. A server that can't have the
    // ticket confirmed must refuse the player, not name it by itself.
    player.connection.Connect("127.0.0.1", server.port(), Hello{"1.0", "ticket-alice", "Driver_1"});
    ASSERT_TRUE(Pump([&] { return player.Last<Welcome>() || player.Last<Refused>(); }, [&] { player.Drain(); }));
    EXPECT_TRUE(player.Last<Refused>());
}

TEST_F(DirectoryFixture, TwoServersListAndJoinEachOthersRooms) {
    RoomServer& first = AddServer("first");
    RoomServer& second = AddServer("second");
    engine::Engine engine;
    Network host, guest;
    // The host starts on the first server and the guest on the second, so whatever they share has
    // to cross between the two.
    for (auto [network, token, server] : {std::tuple{&host, "ticket-alice", &first}, std::tuple{&guest, "ticket-bob", &second}}) {
        network->settings.port = server->port();
        network->settings.token = token;
        network->gameVersion = "1.0";
        // The token is a plain C string here; making the other side a std::string compares the
        // text and not the pointers.
        network->nickName = token == std::string("ticket-alice") ? "Alice_1" : "Bob_22";
        network->automaticallySyncScene = false;
        ASSERT_TRUE(network->ConnectUsingSettings());
    }
    // Without this step neither client would send or receive while the servers are polled.
    auto frames = [&] {
        host.BeginFrame();
        guest.BeginFrame();
    };
    ASSERT_TRUE(Pump([&] { return host.isConnected() && guest.isConnected(); }, frames));
    ASSERT_TRUE(host.CreateRoom("1234", Hosted("burnoutcity")));
    ASSERT_TRUE(Pump([&] { return host.inRoom(); }, frames));

    // The second server's lobby lists the first's room, with its track.
    struct Lobby final : NetworkCallbacks {
        // Folds each update into a running picture: a removed room is erased, any other is added
        // or overwritten.
        std::map<std::string, RoomInfo> rooms;
        void OnRoomListUpdate(const std::vector<RoomInfo>& list) override {
            for (const RoomInfo& r : list) {
                if (r.removed) rooms.erase(r.name);
                else rooms[r.name] = r;
            }
        }
    } lobby;
    // Added before joining, so the first list isn't missed.
    guest.AddCallbackTarget(&lobby);
    ASSERT_TRUE(guest.JoinLobby());
    // The count comes first because operator[] would insert an empty room under a name that isn't
    // there yet.
    ASSERT_TRUE(Pump([&] { return lobby.rooms.count("1234") && lobby.rooms["1234"].playerCount == 1; }, frames))
        << "the room of the first server never reached the second's lobby";
    EXPECT_EQ(std::get<std::string>(lobby.rooms["1234"].properties.at("track")), "burnoutcity");

    // A name the other server holds cannot be made here.
    Player raw;
    // A raw connection, because Network would follow the RoomElsewhere answer where this test
    // wants to read it.
    raw.connection.Connect("127.0.0.1", second.port(), Hello{"1.0", "ticket-bob", "Bob_raw"});
    ASSERT_TRUE(Pump([&] { return raw.Last<Welcome>(); }, [&] { raw.Drain(); }));
    raw.connection.Send(CreateRoom{"1234", Hosted("suburbs")});
    ASSERT_TRUE(Pump([&] { return raw.Last<JoinFailed>(); }, [&] { raw.Drain(); }));
    // The second server runs no such room itself; it refuses because it knows of the first one's.
    EXPECT_EQ(raw.Last<JoinFailed>()->code, kGameIdAlreadyExists);
    // A random join of the track is sent on to the server that runs the room.
    raw.connection.Send(JoinRandom{{{"track", std::string("burnoutcity")}}, 8});
    ASSERT_TRUE(Pump([&] { return raw.Last<RoomElsewhere>(); }, [&] { raw.Drain(); }));
    EXPECT_EQ(raw.Last<RoomElsewhere>()->name, "1234");
    EXPECT_EQ(raw.Last<RoomElsewhere>()->port, first.port());
    raw.connection.Send(JoinRandom{{{"track", std::string("raceway")}}, 8});
    // The failed create above already left a JoinFailed, so the wait asks for the new code as well
    // and not just for the type.
    ASSERT_TRUE(Pump([&] { return raw.Last<JoinFailed>() && raw.Last<JoinFailed>()->code == kNoRandomMatchFound; },
                     [&] { raw.Drain(); }));

    // Joined by name from the second server, the player meets the host on the first.
    guest.LeaveLobby();
    ASSERT_TRUE(guest.JoinRoom("1234"));
    ASSERT_TRUE(Pump([&] { return guest.inRoom(); }, frames)) << "the join never moved to the first server";
    // The move rewrites the client's own settings, which shows where it ended up.
    EXPECT_EQ(guest.settings.port, first.port());
    // The host and the guest; the raw player only asked and never entered.
    ASSERT_EQ(guest.currentRoom()->players.size(), 2u);
    EXPECT_EQ(guest.currentRoom()->players.begin()->second.userId, aliceId);
    EXPECT_EQ(guest.localPlayer()->userId, bobId);

    // A room gone from its server leaves the other lobbies too.
    ASSERT_TRUE(host.LeaveRoom(false));
    ASSERT_TRUE(guest.LeaveRoom(false));
    Player watcher;
    watcher.connection.Connect("127.0.0.1", second.port(), Hello{"1.0", "ticket-alice", "Alice_w"});
    // The frames go on for the host and guest too, so that their leave requests are carried out.
    ASSERT_TRUE(Pump([&] { return watcher.Last<Welcome>(); }, [&] { watcher.Drain(); frames(); }));
    watcher.connection.Send(JoinLobby{});
    ASSERT_TRUE(Pump(
        [&] {
            const RoomList* list = watcher.Last<RoomList>();
            // A removal arrives as an entry marked removed, so the room's absence from a list
            // would prove nothing.
            return list && std::any_of(list->rooms.begin(), list->rooms.end(),
                                       [](const RoomInfo& r) { return r.name == "1234" && r.removed; });
        },
        [&] { watcher.Drain(); frames(); }))
        << "the emptied room stayed listed";
}

}  // namespace
