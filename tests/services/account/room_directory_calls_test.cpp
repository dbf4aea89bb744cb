/*
 * Posts room listings to an account server on loopback and checks who may publish, what is refused
 * and how long a listing lasts. Post sends a body with the room-server key and returns the status
 * with the parsed reply; Room, WithTrack and Listing build the bodies, and Listed reads the
 * directory back as name@server strings. A test publishes, then compares Listed with what should
 * have been stored, moving the server's clock when it needs a listing to expire.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "services/account/account_server.h"

namespace {

using nlohmann::json;

// The calls room servers make: the room-server key authorises them, and every
// listing is bounded before it is stored.
struct RoomDirectoryCalls : ::testing::Test {
    std::unique_ptr<services::account::AccountServer> server;

    void SetUp() override {
        services::account::AccountServerConfig c;
        // SQLite keeps such a database in memory, so each test starts with an empty directory and
        // leaves no file.
        c.database = ":memory:";
        c.roomServerKey = "key-of-the-room-servers";
        c.roomListingSeconds = 10;
        server = std::make_unique<services::account::AccountServer>(c);
        server->Start();
    }
    // An empty key leaves the header out. No connection gives status 0, and a reply that is not
    // JSON becomes a discarded value instead of an exception, so the status can still be checked.
    std::pair<int, json> Post(const std::string& path, const json& body, const std::string& key = "key-of-the-room-servers") {
        httplib::Client client("127.0.0.1", server->port());
        httplib::Headers headers;
        if (!key.empty()) headers.emplace("X-RoomServerKey", key);
        auto res = client.Post(path, headers, body.dump(), "application/json");
        if (!res) return {0, json()};
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    // An acceptable room by default, so a test can spoil one field and know what caused the
    // refusal.
    static json Room(const std::string& name, int players = 1) {
        return {{"Version", "1.0"}, {"Name", name}, {"PlayerCount", players}, {"MaxPlayers", 8}, {"IsOpen", true},
                {"IsVisible", true}, {"Properties", {{"track", "burnoutcity"}}}};
    }
    static json WithTrack(json track) {
        json room = Room("a");
        room["Properties"]["track"] = std::move(track);
        return room;
    }
    // Takes the rooms as plain json so that a test can also pass something that is not a list.
    static json Listing(const std::string& server, json rooms) {
        return {{"Server", server}, {"Address", "127.0.0.1:5055"}, {"Rooms", std::move(rooms)}};
    }
    // Keeps the order of the reply, which the comparisons depend on. The version asked for is the
    // one Room fills in.
    std::vector<std::string> Listed() {
        auto [status, answer] = Post("/Rooms/ListRooms", {{"Version", "1.0"}});
        EXPECT_EQ(status, 200);
        std::vector<std::string> names;
        for (const json& r : answer["data"]["Rooms"]) names.push_back(r["Name"].get<std::string>() + "@" + r["Server"].get<std::string>());
        return names;
    }
};

TEST_F(RoomDirectoryCalls, OnlyTheRoomServersKeyIsLetIn) {
    for (const std::string path : {"/Rooms/VerifySession", "/Rooms/PublishRooms", "/Rooms/ListRooms"}) {
        EXPECT_EQ(Post(path, json::object(), "").first, 401) << path;
        // The right key less its last letter.
        EXPECT_EQ(Post(path, json::object(), "key-of-the-room-server").first, 401) << path;
    }
    // The key is right here, so this 401 is about the player's ticket and not about the caller.
    auto [status, answer] = Post("/Rooms/VerifySession", {{"SessionTicket", "nobody's"}});
    EXPECT_EQ(status, 401);
    const std::string id = server->store().CreateAccount("device", server->Now()).playFabId;
    // The store is given the ticket's digest while the request carries the plain ticket, so the
    // server must digest what it receives before looking it up.
    server->store().AddSession(services::account::TokenDigest("a-ticket"), id, server->Now() + 60);
    std::tie(status, answer) = Post("/Rooms/VerifySession", {{"SessionTicket", "a-ticket"}});
    ASSERT_EQ(status, 200);
    EXPECT_EQ(answer["data"]["PlayFabId"], id);
}

TEST_F(RoomDirectoryCalls, BadListingsAreRefusedWhole) {
    // Each numeric case sits just past a bound: 1025 rooms, a server name of 65 characters, a room
    // name of 129, 256 players or -1, and a property text of 257.
    json tooMany = json::array();
    for (int i = 0; i < 1025; ++i) tooMany.push_back(Room("r" + std::to_string(i)));
    // Room already has a track property, so the 17 added here make 18.
    json manyProperties = Room("p");
    for (int i = 0; i < 17; ++i) manyProperties["Properties"]["k" + std::to_string(i)] = i;
    const json cases[] = {
        Listing("", json::array({Room("a")})),
        Listing(std::string(65, 's'), json::array({Room("a")})),
        Listing("one", json::array({Room(std::string(129, 'n'))})),
        Listing("one", json::array({Room("a", 256)})),
        Listing("one", json::array({Room("a", -1)})),
        Listing("one", json::array({json{{"Version", "1.0"}, {"Name", "a"}}})),
        Listing("one", json::array({manyProperties})),
        Listing("one", json::array({WithTrack(json::array())})),
        Listing("one", json::array({WithTrack(std::string(257, 't'))})),
        Listing("one", tooMany),
        Listing("one", "not a list"),
    };
    for (const json& c : cases) EXPECT_EQ(Post("/Rooms/PublishRooms", c).first, 400) << c.dump().substr(0, 160);
    // Nothing was stored from any refused listing, not even the rooms in it that were fine by
    // themselves.
    EXPECT_TRUE(Listed().empty());
}

TEST_F(RoomDirectoryCalls, ANameStaysWithTheFirstServerAndListingsExpire) {
    ASSERT_EQ(Post("/Rooms/PublishRooms", Listing("one", json::array({Room("1234"), Room("5678")}))).first, 200);
    // A name held by another server does not fail the whole call: 1234 comes back under Refused
    // while 9999 is stored.
    auto [status, answer] = Post("/Rooms/PublishRooms", Listing("two", json::array({Room("1234"), Room("9999")})));
    ASSERT_EQ(status, 200);
    EXPECT_EQ(answer["data"]["Refused"], json::array({"1234"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"1234@one", "5678@one", "9999@two"}));
    // A new listing replaces the server's last one.
    ASSERT_EQ(Post("/Rooms/PublishRooms", Listing("one", json::array({Room("5678")}))).first, 200);
    // Server one no longer lists 1234, so it is gone. Server two does not inherit it from its
    // earlier refused attempt.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"5678@one", "9999@two"}));
    // A server that stops publishing drops out once its listing's time is up.
    server->SetClockOffset(11);
    EXPECT_TRUE(Listed().empty());
}

}  // namespace
