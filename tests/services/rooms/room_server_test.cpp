/*
 * Tests the room server through real connections, with the server and the players all run on the
 * test's thread. RoomsFixture keeps both: Connect returns a welcomed player, a test sends messages
 * on its connection, and Await pumps until a given number of replies of one type has come in.
 * Those numbers count from the start of a player's connection, so a later wait has to include what
 * earlier steps brought. Two tests go beneath this with a bare ENet peer to send damaged packets,
 * and the last one checks the packet encoding without any server.
 */
#include "services/rooms/room_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services/rooms/room_client.h"
#include "tests/services/rooms/room_player.h"

#include <enet/enet.h>

namespace {

using namespace services::rooms;
using room_test::Player;

// The server is declared before the players, so the connections are destroyed while it still
// exists.
struct RoomsFixture : ::testing::Test {
    RoomServer server{RoomServerConfig{}};
    // Held by pointer, so the references that Connect returns stay good as more players join.
    std::vector<std::unique_ptr<Player>> players;

    // Runs the server on this thread until `done` holds (bounded: a broken server fails, not hangs).
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 3000; ++i) {
            server.Poll(1);
            // Drains everyone and not only the player being waited for, so a test can afterwards
            // check that another player received nothing.
            for (auto& p : players) p->Drain();
            if (done()) return true;
        }
        return false;
    }
    // The user is sent as the session token, so connecting twice with the same user gives the same
    // player. EXPECT is used because ASSERT can't leave a function that returns a value.
    Player& Connect(const std::string& user, const std::string& version = "1.0") {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.connection.Connect("127.0.0.1", server.port(), Hello{version, user, "Driver_" + user});
        EXPECT_TRUE(Pump([&] { return p.Last<Welcome>() != nullptr; })) << user << " was never welcomed";
        return p;
    }
    // `count` is the total received since the player connected: 2 waits for the second of its
    // kind, not for two more. The newest is returned, or null if none came, so callers assert it
    // before use. The pointer is good until the player receives more.
    template <class T>
    const T* Await(Player& p, int count = 1) {
        EXPECT_TRUE(Pump([&] { return p.Count<T>() >= count; }));
        return p.Last<T>();
    }
    static RoomOptions Options(const std::string& track, int max, int playerTtl = 60000) {
        RoomOptions o;
        o.maxPlayers = max;
        o.playerTtlMs = playerTtl;
        o.emptyRoomTtlMs = 180000;
        // Objects stay in the room when their maker leaves; the tests on late joiners and
        // returning players rest on this.
        o.cleanupCacheOnLeave = false;
        // The track is both a property and a lobby property, so it is listed in the lobby and can
        // be matched by a random join.
        o.properties = {{"track", track}};
        o.lobbyProperties = {"track"};
        return o;
    }
};

TEST_F(RoomsFixture, PlayersOfAnotherVersionNeverMeet) {
    Player& a = Connect("a");
    a.connection.Send(CreateRoom{"1234", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(a));
    Player& old = Connect("b", "0.9");
    old.connection.Send(JoinRoom{"1234", false});
    const JoinFailed* failed = Await<JoinFailed>(old);
    ASSERT_TRUE(failed);
    // The same answer as for a room that doesn't exist, so the other version learns nothing about
    // it.
    EXPECT_EQ(failed->code, kGameDoesNotExist);
    old.connection.Send(JoinLobby{});
    const RoomList* oldList = Await<RoomList>(old);
    ASSERT_TRUE(oldList);
    EXPECT_TRUE(oldList->rooms.empty());
    // The counterpart: a player of the room's own version does see it, so the empty list above is
    // due to the version and not to a missing room.
    Player& same = Connect("c");
    same.connection.Send(JoinLobby{});
    const RoomList* list = Await<RoomList>(same);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rooms.size(), 1u);
    EXPECT_EQ(list->rooms[0].name, "1234");
    EXPECT_EQ(std::get<std::string>(list->rooms[0].properties.at("track")), "burnoutcity");
}

TEST_F(RoomsFixture, LocalPlayNamesAPlayerByADigestOfItsTokenNeverTheTokenItself) {
    // The first two connections are open together under one token; being the same player doesn't
    // make the server turn the second away.
    Player& first = Connect("ticket_one");
    Player& again = Connect("ticket_one");
    Player& other = Connect("ticket_two");
    const std::string id = first.Last<Welcome>()->userId;
    // Searching backwards from position 0 can match only at the start, so this asks whether the ID
    // begins with "local-".
    EXPECT_EQ(id.rfind("local-", 0), 0u) << id;
    EXPECT_EQ(id.find("ticket_one"), std::string::npos) << id;
    EXPECT_EQ(again.Last<Welcome>()->userId, id) << "the same token is the same player";
    EXPECT_NE(other.Last<Welcome>()->userId, id);
}

TEST_F(RoomsFixture, RandomJoinMatchesTheTrackAndTheExactMaximum) {
    Player& host6 = Connect("h6");
    host6.connection.Send(CreateRoom{"six", Options("suburbs", 6)});
    Player& host8 = Connect("h8");
    host8.connection.Send(CreateRoom{"", Options("suburbs", 8)});
    Player& other = Connect("ho");
    other.connection.Send(CreateRoom{"", Options("raceway", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(host6) && Await<JoinedRoom>(host8) && Await<JoinedRoom>(other));
    // Read from the reply and copied, because the reply lies in a vector that moves as more
    // messages arrive.
    const std::string eightName = host8.Last<JoinedRoom>()->name;

    Player& seeker = Connect("s");
    // Of the three rooms, the first agrees in the track only and the third in the maximum only, so
    // just the second fits both.
    seeker.connection.Send(JoinRandom{{{"track", std::string("suburbs")}}, 8});
    const JoinedRoom* joined = Await<JoinedRoom>(seeker);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->name, eightName) << "only a room made for exactly 8 matches";
    // The host and the seeker.
    EXPECT_EQ(joined->players.size(), 2u);

    Player& nobody = Connect("n");
    nobody.connection.Send(JoinRandom{{{"track", std::string("heatfest")}}, 8});
    const JoinFailed* failed = Await<JoinFailed>(nobody);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, kNoRandomMatchFound);
}

TEST_F(RoomsFixture, ALostPlayerRejoinsWithinItsTimeToLiveAndGetsItsObjectsBack) {
    Player& host = Connect("host");
    host.connection.Send(CreateRoom{"5555", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(host));
    Player* g = &Connect("guest");
    g->connection.Send(JoinRoom{"5555", false});
    const JoinedRoom* first = Await<JoinedRoom>(*g);
    ASSERT_TRUE(first);
    // Copied now; it is compared with the numbers in later messages, when `first` may no longer be
    // valid.
    const int actor = first->actorNumber;
    g->connection.Send(Instantiate{"Cars/Brawler", {1, 0, 2}, {}, {}});
    const ObjectCreated* car = Await<ObjectCreated>(host);
    ASSERT_TRUE(car);
    // The request names no owner; the server enters the actor number of the sender.
    EXPECT_EQ(car->object.owner, actor);

    g->connection.Disconnect();  // the phone loses its connection
    const PlayerLeft* left = Await<PlayerLeft>(host);
    ASSERT_TRUE(left);
    // Inactive means the place is kept: the room gives a lost player 60000 ms to come back.
    EXPECT_TRUE(left->inactive);
    const OwnerChanged* toMaster = Await<OwnerChanged>(host);
    ASSERT_TRUE(toMaster);
    EXPECT_EQ(toMaster->owner, host.Last<JoinedRoom>()->actorNumber) << "the master looks after the car meanwhile";

    // A new connection with the same token, which is how the server knows the returning player.
    Player& back = Connect("guest");
    // The flag is false for a plain join. It is refused because the player still has a place in
    // the room, and the answer tells the client to rejoin instead.
    back.connection.Send(JoinRoom{"5555", false});
    const JoinFailed* inactive = Await<JoinFailed>(back);
    ASSERT_TRUE(inactive);
    EXPECT_EQ(inactive->code, kJoinFailedFoundInactiveJoiner);
    // Sent on the same connection, so the refused join must have left it usable.
    back.connection.Send(JoinRoom{"5555", true});
    const JoinedRoom* again = Await<JoinedRoom>(back);
    ASSERT_TRUE(again);
    // The old actor number comes back with the place, so what the room filed under it still fits.
    EXPECT_EQ(again->actorNumber, actor);
    ASSERT_EQ(again->objects.size(), 1u);
    EXPECT_EQ(again->objects[0].owner, actor) << "the rejoiner owns its car again";
    // The second owner change the host sees: the first gave the car to the master, this one
    // returns it.
    const OwnerChanged* handedBack = Await<OwnerChanged>(host, 2);
    ASSERT_TRUE(handedBack);
    EXPECT_EQ(handedBack->owner, actor);
}

TEST_F(RoomsFixture, AnInactivePlacePastItsTimeToLiveIsGone) {
    Player& host = Connect("host");
    host.connection.Send(CreateRoom{"7777", Options("burnoutcity", 8, 60000)});
    ASSERT_TRUE(Await<JoinedRoom>(host));
    Player& g = Connect("guest");
    g.connection.Send(JoinRoom{"7777", false});
    ASSERT_TRUE(Await<JoinedRoom>(g));
    // True leaves but keeps the place, as a lost connection does, while this connection stays open
    // for the later attempt.
    g.connection.Send(LeaveRoom{true});
    ASSERT_TRUE(Await<LeftRoom>(g));
    // One second past the 60000 ms of the place. The server's clock is moved, so the test doesn't
    // have to wait a minute.
    server.AdvanceClock(std::chrono::milliseconds(61000));
    // The first PlayerLeft announced the inactive place; the second says that it is gone for good.
    const PlayerLeft* gone = Await<PlayerLeft>(host, 2);
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->inactive);
    // Asks for the old place, which has run out, so there is nobody to rejoin as.
    g.connection.Send(JoinRoom{"7777", true});
    const JoinFailed* failed = Await<JoinFailed>(g);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, kJoinFailedWithRejoinerNotFound);
}

TEST_F(RoomsFixture, TheMasterMovesOnAndLateJoinersGetTheCache) {
    Player& a = Connect("a");
    a.connection.Send(CreateRoom{"1111", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(a));
    Player& b = Connect("b");
    b.connection.Send(JoinRoom{"1111", false});
    ASSERT_TRUE(Await<JoinedRoom>(b));
    // The 7 is the object's own data, looked for again in what the late joiner gets.
    a.connection.Send(Instantiate{"Cars/KestrelGT", {}, {}, {std::int32_t(7)}});
    ASSERT_TRUE(Await<ObjectCreated>(b));
    a.connection.Send(LoadScene{"20 Event - Practice Arena"});
    // Once the other player has both the object and the scene, the server has handled them, so the
    // leave can't overtake them.
    ASSERT_TRUE(Await<SceneLoad>(b));
    a.connection.Send(LeaveRoom{false});
    const MasterChanged* master = Await<MasterChanged>(b);
    ASSERT_TRUE(master);
    // Only one player is left, so the role can go nowhere else.
    EXPECT_EQ(master->actorNumber, b.Last<JoinedRoom>()->actorNumber);

    Player& late = Connect("late");
    // Joins after the maker has gone, so the scene and the object can come only from what the room
    // kept. Both are part of the JoinedRoom reply itself.
    late.connection.Send(JoinRoom{"1111", false});
    const JoinedRoom* joined = Await<JoinedRoom>(late);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->scene, "20 Event - Practice Arena");
    ASSERT_EQ(joined->objects.size(), 1u) << "kept past its maker's leave, as the room asked";
    EXPECT_EQ(joined->objects[0].prefab, "Cars/KestrelGT");
    EXPECT_EQ(std::get<std::int32_t>(joined->objects[0].data.at(0)), 7);
}

TEST_F(RoomsFixture, NobodyWritesWhatIsAnothersAndSendersAreStampedByTheServer) {
    Player& a = Connect("a");
    a.connection.Send(CreateRoom{"2222", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(a));
    const int aActor = a.Last<JoinedRoom>()->actorNumber;  // copied: a pointer into received moves as it grows
    Player& b = Connect("b");
    b.connection.Send(JoinRoom{"2222", false});
    ASSERT_TRUE(Await<JoinedRoom>(b));
    const int bActor = b.Last<JoinedRoom>()->actorNumber;
    a.connection.Send(Instantiate{"Cars/Brawler", {}, {}, {}});
    const ObjectCreated* car = Await<ObjectCreated>(b);
    ASSERT_TRUE(car);
    const int view = car->object.viewId;

    // Names another player as the one to change; the server must refuse instead of applying it to
    // either of them.
    b.connection.Send(SetPlayerProperties{aActor, {{"PlayerHP", std::int32_t(0)}}});
    const OperationFailed* refused = Await<OperationFailed>(b);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, kNotAllowed);
    b.connection.Send(DestroyObject{view});
    // Waits for two, since the refused properties were the first failure.
    ASSERT_TRUE(Await<OperationFailed>(b, 2));
    // Unlike the two requests before it, a forged stream brings no failure back.
    b.connection.Send(StreamSample{view, "forged pose"});
    // Calls are allowed on an object of another player. What is protected is the sender, which the
    // server fills in.
    b.connection.Send(CallMethod{view, "ChatMessage", Target::All, 0, {std::string("hello")}});
    const MethodCalled* call = Await<MethodCalled>(a);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->sender, bActor);
    EXPECT_EQ(call->method, "ChatMessage");
    EXPECT_EQ(a.Count<StreamReceived>(), 0) << "a stream of an object the sender does not own is dropped";
    EXPECT_EQ(a.Count<ObjectDestroyed>(), 0);

    // The counterparts of the refusals: a player's own properties and the stream of an owned
    // object do go through.
    b.connection.Send(SetPlayerProperties{bActor, {{"PlayerHP", std::int32_t(90)}}});
    const PlayerPropertiesChanged* changed = Await<PlayerPropertiesChanged>(a);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->actorNumber, bActor);
    a.connection.Send(StreamSample{view, std::string(5 * 4, '\1')});
    const StreamReceived* stream = Await<StreamReceived>(b);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->sender, aActor);
}

// Follows scene view 1 through its holders. Owner 0 means the room holds it, and then the master
// streams it and may hand it on. A named holder alone may stream it or pass it further, until a
// leave, a lost connection or a new scene returns it to the room. The numbers given to Await count
// the owner changes each player has seen so far.
TEST_F(RoomsFixture, SceneViewsAreTheRoomsUntilTheirHolderHandsThemOnAndComeBackWhenItGoes) {
    Player& a = Connect("a");
    a.connection.Send(CreateRoom{"2323", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(a));
    const int aActor = a.Last<JoinedRoom>()->actorNumber;
    Player& b = Connect("b");
    b.connection.Send(JoinRoom{"2323", false});
    ASSERT_TRUE(Await<JoinedRoom>(b));
    const int bActor = b.Last<JoinedRoom>()->actorNumber;
    a.connection.Send(Instantiate{"Cars/Brawler", {}, {}, {}});
    ASSERT_TRUE(Await<ObjectCreated>(b));
    const int carView = b.Last<ObjectCreated>()->object.viewId;

    // Held by the room: only the master streams it, anyone may call on it.
    b.connection.Send(StreamSample{1, "b's pose"});
    a.connection.Send(StreamSample{1, "a's pose"});
    const StreamReceived* fromMaster = Await<StreamReceived>(b);
    ASSERT_TRUE(fromMaster);
    EXPECT_EQ(fromMaster->bytes, "a's pose");
    // Calling needs no hold on the view, though streaming does.
    b.connection.Send(CallMethod{1, "OnRequestStatus", Target::All, 0, {}});
    ASSERT_TRUE(Await<MethodCalled>(a));
    EXPECT_EQ(a.Count<StreamReceived>(), 0) << "a player the room does not trust with the view streams nothing";

    // Hand-overs that are not the holder's, or not to a player here, or not of a scene view.
    struct Case { const char* what; int viewId, owner; bool byB; std::int32_t code; };
    // The first row is sent by a player without the view; the others come from the master, who may
    // hand on but names a wrong target or a wrong view. The last lies one past the highest scene
    // view.
    const Case refused[] = {{"taken by a non-holder", 1, bActor, true, kNotAllowed},
                            {"to a player not in the room", 1, 99, false, kInvalidOperation},
                            {"of a player's car", carView, bActor, false, kInvalidOperation},
                            {"of view 0", 0, bActor, false, kInvalidOperation},
                            {"past the scene's ids", kMaxSceneViewId + 1, bActor, false, kInvalidOperation}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Player& by = c.byB ? b : a;
        // Failures pile up over the rows, so each row waits for one more than its sender already
        // had.
        const int before = by.Count<OperationFailed>();
        by.connection.Send(TransferOwnership{c.viewId, c.owner});
        const OperationFailed* failed = Await<OperationFailed>(by, before + 1);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->code, c.code);
    }
    // Neither player was told of a new owner, so the refusals changed nothing.
    EXPECT_EQ(a.Count<OwnerChanged>() + b.Count<OwnerChanged>(), 0);

    a.connection.Send(TransferOwnership{1, bActor});
    const OwnerChanged* toB = Await<OwnerChanged>(a);
    ASSERT_TRUE(toB && Await<OwnerChanged>(b));
    EXPECT_EQ(toB->viewId, 1);
    EXPECT_EQ(toB->owner, bActor);
    a.connection.Send(StreamSample{1, "a's stale pose"});
    b.connection.Send(StreamSample{1, "b's pose"});
    const StreamReceived* fromB = Await<StreamReceived>(a);
    ASSERT_TRUE(fromB);
    EXPECT_EQ(fromB->bytes, "b's pose");
    // The one stream is "a's pose" from the start of the test.
    EXPECT_EQ(b.Count<StreamReceived>(), 1) << "the master no longer streams what it handed on";
    // The master already has failures from the table above, so the wait has to start from their
    // number.
    const int aFailures = a.Count<OperationFailed>();
    a.connection.Send(TransferOwnership{1, aActor});
    ASSERT_TRUE(Await<OperationFailed>(a, aFailures + 1)) << "the master cannot take it back";

    // A late joiner learns who holds it; the holder's leave gives it back to the room.
    Player& c = Connect("c");
    c.connection.Send(JoinRoom{"2323", false});
    // The hand-over took place before this player joined, so the server has to tell it separately.
    const OwnerChanged* learned = Await<OwnerChanged>(c);
    ASSERT_TRUE(learned);
    EXPECT_EQ(learned->viewId, 1);
    EXPECT_EQ(learned->owner, bActor);
    ASSERT_EQ(c.Count<JoinedRoom>(), 1) << "after the room itself";
    b.connection.Send(LeaveRoom{false});
    // Its second owner change: the first was the news on joining.
    const OwnerChanged* back = Await<OwnerChanged>(c, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner, 0);
    const int cActor = c.Last<JoinedRoom>()->actorNumber;
    // With the view back at the room, the master may hand it on again, which was refused while
    // another player held it.
    a.connection.Send(TransferOwnership{1, cActor});
    ASSERT_TRUE(Await<OwnerChanged>(c, 3));
    EXPECT_EQ(c.Last<OwnerChanged>()->owner, cActor) << "held by the room, the master hands it on";

    // A lost connection hands it back too, and a new scene starts with every view the room's.
    c.connection.Send(TransferOwnership{2, cActor});
    ASSERT_TRUE(Await<OperationFailed>(c)) << "view 2 is the master's";
    a.connection.Send(LoadScene{"25 Freeroam - Docklands"});
    ASSERT_TRUE(Await<SceneLoad>(c));
    // Compares positions in the record, because the order is the point: the scene load is the
    // newest message and the owner change must stand right before it.
    const std::size_t last = c.received.size() - 1;
    ASSERT_GE(last, 1u);
    const auto* reset = std::get_if<OwnerChanged>(&c.received[last - 1]);
    ASSERT_TRUE(reset) << "the hand-back comes before the scene";
    EXPECT_EQ(reset->viewId, 1);
    EXPECT_EQ(reset->owner, 0);
    // The new scene took the view from this player, so it is handed over again before the
    // connection is dropped.
    a.connection.Send(TransferOwnership{1, cActor});
    ASSERT_TRUE(Await<OwnerChanged>(c, 5));
    c.connection.Disconnect();
    // The master has seen six changes by now: to b, back, to c, back for the new scene, to c
    // again, and back after the lost connection.
    const OwnerChanged* lost = Await<OwnerChanged>(a, 6);
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->owner, 0);
}

TEST_F(RoomsFixture, BadPlayersAndBadPacketsAreTurnedAway) {
    // Made by hand, because Connect expects a welcome and these two players must be refused.
    players.push_back(std::make_unique<Player>());
    Player& badName = *players.back();
    // The name has a space and an exclamation mark, while the token is an ordinary one.
    badName.connection.Connect("127.0.0.1", server.port(), Hello{"1.0", "x", "no spaces!"});
    ASSERT_TRUE(Pump([&] { return badName.Last<Refused>() != nullptr; }));
    players.push_back(std::make_unique<Player>());
    Player& noSession = *players.back();
    noSession.connection.Connect("127.0.0.1", server.port(), Hello{"1.0", "", "Driver_x"});
    ASSERT_TRUE(Pump([&] { return noSession.Last<Refused>() != nullptr; }));

    Player& fine = Connect("fine");
    // The count before the bad packets, so that only those sent below are measured.
    const auto refusedBefore = server.packetsRefused();
    // A raw peer sends what no honest client would: junk, a server's message,
    // a truncated message, trailing bytes and a count with nothing behind it.
    std::string create = Encode(CreateRoom{"3333", Options("burnoutcity", 8)});
    // The last entry's four bytes, lowest first, make a count of 2147483647, which a decoder must
    // refuse before it sets memory aside for it.
    const std::string junk[] = {std::string("\xff\x01\x02", 3), Encode(Welcome{"admin"}),
                                create.substr(0, create.size() - 3), create + "x",
                                std::string(1, char(18)) + std::string("\xff\xff\xff\x7f", 4)};
    ENetHost* raw = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = enet_uint16(server.port());
    ENetPeer* peer = enet_host_connect(raw, &address, 2, 0);
    bool up = false;
    // Both ends of the handshake run on this thread: Pump polls the server, and the condition has
    // to service the raw peer or it would never connect.
    ASSERT_TRUE(Pump([&] {
        ENetEvent e;
        while (enet_host_service(raw, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
        return up;
    }));
    // The greeting goes first on the same reliable channel, and ENet keeps that order, so the bad
    // packets come from a peer that has introduced itself.
    enet_peer_send(peer, 0, enet_packet_create(Encode(Hello{"1.0", "raw", "Raw_peer"}).data(),
                                               Encode(Hello{"1.0", "raw", "Raw_peer"}).size(), ENET_PACKET_FLAG_RELIABLE));
    for (const std::string& bytes : junk)
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    // Queued packets go out now and don't wait for the next service call.
    enet_host_flush(raw);
    EXPECT_TRUE(Pump([&] {
        ENetEvent e;
        // A received packet belongs to the receiver, who must destroy it even when its content
        // doesn't matter.
        while (enet_host_service(raw, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        // Five is the number of entries in junk.
        return server.packetsRefused() >= refusedBefore + 5;
    })) << "every bad packet is counted and dropped";
    EXPECT_EQ(server.roomCount(), 0u) << "no truncated or padded create made a room";
    // Drops the peer without telling the server, as a crashed client would.
    enet_peer_reset(peer);
    enet_host_destroy(raw);

    // Uses the name from the damaged packets, so this also shows that none of them took it.
    fine.connection.Send(CreateRoom{"3333", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(fine)) << "the server keeps serving";
}


TEST_F(RoomsFixture, AFloodOfRandomPacketsLeavesTheRoomPlaying) {
    Player& a = Connect("a");
    a.connection.Send(CreateRoom{"4444", Options("burnoutcity", 8)});
    ASSERT_TRUE(Await<JoinedRoom>(a));
    Player& b = Connect("b");
    b.connection.Send(JoinRoom{"4444", false});
    ASSERT_TRUE(Await<JoinedRoom>(b));

    ENetHost* raw = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = enet_uint16(server.port());
    ENetPeer* peer = enet_host_connect(raw, &address, 2, 0);
    bool up = false;
    ASSERT_TRUE(Pump([&] {
        ENetEvent e;
        while (enet_host_service(raw, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_CONNECT) up = true;
        return up;
    }));
    // Kept in a variable so that its bytes outlast the call that copies them into a packet.
    std::string hello = Encode(Hello{"1.0", "flood", "Flooder"});
    enet_peer_send(peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
    // Mutations of real messages reach deeper into the decoder than pure noise.
    const std::string seeds[] = {Encode(CreateRoom{"4444", Options("x", 8)}), Encode(JoinRoom{"4444", true}),
                                 Encode(CallMethod{1001, "ChatMessage", Target::All, 0, {std::string("hi")}}),
                                 Encode(SetRoomProperties{{{"track", std::string("raceway")}}})};
    // A fixed start gives the same packets on every run, so a failure can be repeated. The
    // generator relies on unsigned arithmetic wrapping around at 64 bits.
    std::uint64_t state = 12345;
    auto next = [&] { return state = state * 6364136223846793005ull + 1442695040888963407ull; };
    int sent = 0;
    int calls = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 100; ++i, ++sent) {
            std::string bytes = seeds[next() % 4];
            // Some packets become 0 to 63 zero bytes instead. The loop below checks for an empty
            // one, since a remainder by size zero is undefined.
            if (next() % 4 == 0) bytes.assign(next() % 64, '\0');
            // Overwrites one to four bytes at chosen places; the rest of the message stays well
            // formed.
            for (int flips = 1 + int(next() % 4); flips > 0 && !bytes.empty(); --flips) bytes[next() % bytes.size()] = char(next());
            // Channel 1 without the reliable flag: these packets may be lost on the way and are
            // not sent again, unlike the greeting on channel 0.
            enet_peer_send(peer, 1, enet_packet_create(bytes.data(), bytes.size(), 0));
        }
        enet_host_flush(raw);
        ENetEvent e;
        while (enet_host_service(raw, &e, 0) > 0)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        // True in rounds 0, 20 and so on up to 180, so ten calls are sent in the middle of the
        // flood.
        if (round % 20 == 0) {
            a.connection.Send(CallMethod{0, "Ping", Target::Others, 0, {std::int32_t(round)}});
            ++calls;
        }
        // One poll per round lets the server work while packets keep coming, and not only after
        // the last one.
        server.Poll(0);
        for (auto& p : players) p->Drain();
    }
    // 200 rounds of 100 packets.
    EXPECT_EQ(sent, 20000);
    // Well below 20000, because unreliable packets may be lost and a changed packet can still be
    // well formed.
    EXPECT_GT(server.packetsRefused(), 5000u) << "the flood reached the server";
    EXPECT_TRUE(Pump([&] { return b.Count<MethodCalled>() >= calls; })) << "every reliable call got through the flood";
    enet_peer_reset(peer);
    enet_host_destroy(raw);
}

TEST(RoomProtocol, EveryMessageReadsBackAndDamageIsRefused) {
    RoomOptions options;
    options.maxPlayers = 8;
    options.properties = {{"track", std::string("raceway")}};
    options.lobbyProperties = {"track"};
    // Filled at every level, with a player, an object and a bool, a float and strings among the
    // values, so that the cuts below fall inside many kinds of field.
    JoinedRoom joined{"1234", 2, 1, options, {{1, "u1", "Driver_1", false, {{"PlayFabID", std::string("P1")}}}},
                      {{1001, 1, 1, "Cars/Brawler", {1, 2, 3}, {0, 0, 0, 1}, {true, 2.5f, std::string("x")}}}, "scene"};
    std::string bytes = Encode(joined);
    auto back = Decode(bytes);
    ASSERT_TRUE(back);
    // Comparing the bytes again checks every field at once, without a comparison for each message
    // type.
    EXPECT_EQ(Encode(*back), bytes);
    // Tries every shorter length, from nothing at all up to one byte missing; the decoder must
    // notice the end wherever it falls.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(Decode(bytes.substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(Decode(bytes + '\0')) << "trailing bytes";
    std::string hugeCount = Encode(RoomList{});
    // Byte 0 is the message type and the next four are the count, lowest byte first, here written
    // over the zero of the empty list.
    hugeCount.replace(1, 4, std::string("\x00\x00\x01\x00", 4));  // 65536 rooms, no bytes behind them
    EXPECT_FALSE(Decode(hugeCount));
    EXPECT_FALSE(Decode(std::string(1, char(200)))) << "unknown type";
    // One byte more than the largest packet allowed.
    EXPECT_FALSE(Decode(std::string(kMaxPacketBytes + 1, '\0')));
}

}  // namespace
