// 64 rooms of 16 players on one room server over loopback: every player makes
// a car in its room, streams its pose at the send rate (unreliable) and sends a
// numbered remote call to the others once a second (reliable). The server runs
// on one thread of its own. Reports the server thread's CPU per room, the bytes
// the server sends and receives per player per second (ENet's count at the
// players' end, both ways), and the reliable calls
// lost or out of order (expected 0).

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "services/rooms/room_server.h"

namespace {

using namespace services::rooms;
using Clock = std::chrono::steady_clock;

constexpr int kSendRate = 10;          // pose samples a second, as the lobby sets it
constexpr std::size_t kSampleBytes = 48;

// The clock counts the calling thread only, so the server's CPU has to be read from inside the
// server thread.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A player moves from Connecting through Welcomed, Joining and Joined to Made; a failed join takes
// it back to Welcomed. Once the threads start, only its share's client thread touches it, until
// the main thread has joined that thread and reads the totals.
struct SimPlayer {
    ENetPeer* peer = nullptr;
    int index = 0, room = 0;
    enum class Stage { Connecting, Welcomed, Joining, Joined, Made } stage = Stage::Connecting;
    std::int32_t actor = 0, viewId = 0;
    std::int32_t sent = 0;                      // reliable calls sent
    std::map<std::int32_t, std::int32_t> last;  // sender -> last call number received
    std::int64_t received = 0, outOfOrder = 0;
};

// Reliable messages go on channel 0 and unreliable ones on channel 1, so a pose sample never waits
// behind a resent call. ENet copies the bytes into the packet, so the local string may go.
void Send(ENetPeer* peer, const Message& m, bool reliable) {
    std::string bytes = Encode(m);
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // ENet owns the packet once it is queued. When the send fails it still belongs to the caller
    // and would leak without the destroy.
    if (enet_peer_send(peer, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
}

RoomOptions LoadRoom(int maxPlayers) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.playerTtlMs = 60000;
    o.emptyRoomTtlMs = 0;
    o.properties = {{"track", std::string("burnoutcity")}};
    o.lobbyProperties = {"track"};
    return o;
}

// One client thread's share of the players, all on one ENet host.
struct ClientShare {
    // An ENet host is not safe to use from several threads. The main thread creates it and
    // connects the players before the client thread starts, and destroys it after the join; in
    // between only the client thread uses it.
    ENetHost* host = nullptr;
    std::vector<SimPlayer> players;
    // The main thread polls this and heard while the client thread is still running, so both are
    // atomic. The byte totals below are plain because they are read after the join.
    std::atomic<int> ready{0};
    std::atomic<std::int64_t> heard{0};  // reliable calls received by this share's players
    std::atomic<int> dropped{0};         // players the server disconnected
    std::uint64_t bytesAtStart = 0, bytesAtEnd = 0;  // the host's traffic when the streaming began and ended

    // Moves a player on by what the server answers and checks the numbers of the calls it hears.
    // It runs on the share's client thread.
    void Handle(SimPlayer& p, const Message& m) {
        if (std::holds_alternative<Welcome>(m)) {
            p.stage = SimPlayer::Stage::Welcomed;
        } else if (auto* joined = std::get_if<JoinedRoom>(&m)) {
            p.actor = joined->actorNumber;
            p.stage = SimPlayer::Stage::Joined;
            Send(p.peer, Instantiate{"Cars/Load", {}, {}, {}}, true);
        } else if (auto* failed = std::get_if<JoinFailed>(&m)) {
            (void)failed;
            p.stage = SimPlayer::Stage::Welcomed;  // the room is not made yet: ask again
        } else if (auto* created = std::get_if<ObjectCreated>(&m)) {
            // Only the player's own object counts, and only the first one, so a player raises
            // ready at most once however many cars are announced to it.
            if (created->object.owner == p.actor && p.viewId == 0) {
                p.viewId = created->object.viewId;
                p.stage = SimPlayer::Stage::Made;
                ++ready;
            }
        } else if (auto* call = std::get_if<MethodCalled>(&m)) {
            if (call->arguments.size() != 1) return;
            const std::int32_t* n = std::get_if<std::int32_t>(&call->arguments[0]);
            if (!n) return;
            // A new sender starts at 0 here and numbers its calls from 1, so the first call is
            // already checked. After 1, 2, 4 one call is out of order; last is then 4, so a
            // following 5 is in order and the gap is counted once.
            std::int32_t& last = p.last[call->sender];
            if (*n != last + 1) ++p.outOfOrder;
            last = *n;
            ++p.received;
            ++heard;
        }
    }
};

// One pass sets up the rooms, streams for the given seconds, waits for late calls, stops the
// threads and only then adds up. 64 rooms of 16 make 1024 players, 256 on each of the four client
// threads.
void BM_RoomsStreamingAtTheSendRate(benchmark::State& state) {
    const int rooms = int(state.range(0));
    const int perRoom = int(state.range(1));
    const int seconds = int(state.range(2));
    const int total = rooms * perRoom;
    constexpr int kShares = 4;

    for (auto _ : state) {
        RoomServerConfig config;
        config.maxClients = total + 16;
        RoomServer server(config);
        std::atomic<bool> serving{true};
        // Asks the server thread to note its CPU time, which the main thread cannot read for it.
        std::atomic<bool> measuring{false};
        double cpuAtStart = 0, cpu = 0;
        std::thread serverThread([&] {
            bool counted = false;
            while (serving) {
                server.Poll(1);
                // Taken once, after the first poll that follows the request, so the CPU spent on
                // connecting and filling the rooms is left out.
                if (measuring && !counted) {
                    cpuAtStart = ThreadCpuSeconds();
                    counted = true;
                }
            }
            cpu = ThreadCpuSeconds() - cpuAtStart;
        });

        std::vector<std::unique_ptr<ClientShare>> shares;
        for (int s = 0; s < kShares; ++s) {
            auto share = std::make_unique<ClientShare>();
            // The remainder goes to the first shares, as i % kShares deals the players out below:
            // 10 players make shares of 3, 3, 2 and 2. A host with fewer peers than players would
            // refuse the last connections.
            const int count = total / kShares + (s < total % kShares ? 1 : 0);
            // No address makes a client-only host; the two channels are those Send uses, and the
            // zeros leave the bandwidth unlimited.
            share->host = enet_host_create(nullptr, std::size_t(count), 2, 0, 0);
            shares.push_back(std::move(share));
        }
        for (int i = 0; i < total; ++i) {
            ClientShare& share = *shares[std::size_t(i % kShares)];
            ENetAddress address{};
            enet_address_set_host_ip(&address, "127.0.0.1");
            address.port = enet_uint16(server.port());
            SimPlayer p;
            p.index = i;
            // Players 0 to 15 are in room 0 and player 17 is in room 1. As the shares take every
            // fourth player, a room of 16 is spread over all four client threads.
            p.room = i / perRoom;
            // This only starts the handshake, which goes on when the client thread services the
            // host.
            p.peer = enet_host_connect(share.host, &address, 2, 0);
            share.players.push_back(p);
        }

        std::atomic<bool> streaming{false}, stop{false};
        std::vector<std::thread> clients;
        for (auto& sharePtr : shares) {
            clients.emplace_back([&, share = sharePtr.get()] {
                // The map points into the players vector, which must not grow from here on. It is
                // complete by now, because the threads start after the loop that fills it.
                std::map<ENetPeer*, SimPlayer*> byPeer;
                for (SimPlayer& p : share->players) byPeer[p.peer] = &p;
                Clock::time_point nextSample = Clock::now(), nextCall = Clock::now();
                const std::string sample(kSampleBytes, 'p');
                bool wasStreaming = false;
                while (!stop) {
                    // The flag is noticed by the thread that owns the host, so the traffic totals
                    // are read without a race. The check comes before the sending in each pass, so
                    // the first samples fall after bytesAtStart.
                    if (streaming != wasStreaming) {
                        wasStreaming = streaming;
                        (wasStreaming ? share->bytesAtStart : share->bytesAtEnd) =
                            share->host->totalSentData + share->host->totalReceivedData;
                    }
                    ENetEvent e;
                    // Waits up to a millisecond for an event, which keeps an idle client thread
                    // from spinning, and goes on until none is left.
                    while (enet_host_service(share->host, &e, 1) > 0) {
                        // The count comes first because operator[] alone would add an empty entry
                        // for an unknown peer.
                        SimPlayer* p = byPeer.count(e.peer) ? byPeer[e.peer] : nullptr;
                        if (e.type == ENET_EVENT_TYPE_CONNECT && p) {
                            Send(p->peer, Hello{"load", "user" + std::to_string(p->index), "Player_" + std::to_string(p->index)}, true);
                        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                            ++share->dropped;
                        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                            std::optional<Message> m = Decode(std::string_view(
                                reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength));
                            // A received packet belongs to the receiver, so it is freed for each
                            // receive, also when it did not decode or its peer is unknown.
                            enet_packet_destroy(e.packet);
                            if (m && p) share->Handle(*p, *m);
                        }
                    }
                    for (SimPlayer& p : share->players) {
                        if (p.stage != SimPlayer::Stage::Welcomed) continue;
                        // The first of each room makes it; the others join once it is there.
                        const std::string name = "room" + std::to_string(p.room);
                        if (p.index % perRoom == 0) Send(p.peer, CreateRoom{name, LoadRoom(perRoom)}, true);
                        else Send(p.peer, JoinRoom{name, false}, true);
                        // Leaving Welcomed keeps one request on its way at a time. A JoinFailed
                        // sets Welcomed again, and the next pass repeats the request.
                        p.stage = SimPlayer::Stage::Joining;
                    }
                    const Clock::time_point now = Clock::now();
                    if (streaming && now >= nextSample) {
                        nextSample += std::chrono::milliseconds(1000 / kSendRate);
                        // A player whose car was never confirmed has no view id and sends neither
                        // samples nor calls.
                        for (SimPlayer& p : share->players)
                            if (p.viewId) Send(p.peer, StreamSample{p.viewId, sample}, false);
                    }
                    if (streaming && now >= nextCall) {
                        nextCall += std::chrono::seconds(1);
                        // The number is raised before the send and starts at 1, as Handle expects.
                        // A call that ENet refuses is still counted in sent, so it shows up as
                        // lost.
                        for (SimPlayer& p : share->players)
                            if (p.viewId)
                                Send(p.peer, CallMethod{p.viewId, "Ping", Target::Others, 0, {std::int32_t(++p.sent)}}, true);
                    }
                    // Puts what this pass queued on the wire now, not at the next service call.
                    enet_host_flush(share->host);
                }
            });
        }

        auto allReady = [&] {
            int n = 0;
            for (auto& s : shares) n += s->ready;
            return n;
        };
        // Set-up may take a minute at most. After that the run goes on with the players that are
        // ready, and the shortfall is reported as an error at the end.
        const Clock::time_point setUpBy = Clock::now() + std::chrono::seconds(60);
        while (allReady() < total && Clock::now() < setUpBy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int made = allReady();

        // Raised before streaming, so the CPU reading is requested before the load begins.
        measuring = true;
        streaming = true;
        const Clock::time_point begin = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        streaming = false;
        // The rates use the measured time, since the sleep may last longer than asked.
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        // The reliable calls still on their way arrive before anything is counted:
        // the count must stand still for two seconds (at most 30 s in all): on a
        // busy machine the server or the players may run behind for a while.
        std::int64_t heard = -1;
        // Heard starts at -1, which no total can equal, so the first look never counts as still.
        // Totals of 0, 500, 500 and 500 set still to 0, 0, 1 and 2, and the wait ends after four
        // seconds.
        for (int waited = 0, still = 0; waited < 30 && still < 2; ++waited) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            std::int64_t now = 0;
            for (auto& s : shares) now += s->heard;
            still = now == heard ? still + 1 : 0;
            heard = now;
        }
        // The clients stop while the server still polls, and the server follows. The joins also
        // make the plain fields of the players, the byte totals and cpu readable here, as their
        // threads have finished writing.
        stop = true;
        for (auto& t : clients) t.join();
        serving = false;
        serverThread.join();

        // Each call goes to the others of the room; one that never came is lost.
        std::int64_t sent = 0, expected = 0, received = 0, outOfOrder = 0;
        for (auto& s : shares)
            for (SimPlayer& p : s->players) {
                sent += p.sent;
                // In a room of 16 a call should reach 15 players, so a player that sent 10 calls
                // adds 150 expected receipts.
                expected += std::int64_t(p.sent) * (perRoom - 1);
                received += p.received;
                outOfOrder += p.outOfOrder;
            }
        // A call delivered twice would hide a lost one in this difference, but its repeated number
        // is counted as out of order.
        const std::int64_t lost = expected - received;
        std::uint64_t clientBytes = 0;
        for (auto& s : shares) clientBytes += s->bytesAtEnd - s->bytesAtStart;
        // The hosts are raw pointers that no destructor frees. Destroying one also frees its
        // peers, so no player's peer may be used after this.
        for (auto& s : shares) enet_host_destroy(s->host);

        state.counters["players_ready"] = made;
        state.counters["server_cpu_percent_of_a_core"] = 100 * cpu / wall;
        state.counters["server_cpu_percent_per_room"] = 100 * cpu / wall / rooms;
        // Both directions together: 102,400,000 bytes for 1024 players in 10 s give 10,000.
        state.counters["bytes_per_player_per_s"] = double(clientBytes) / total / wall;
        state.counters["reliable_calls"] = double(sent);
        state.counters["reliable_lost"] = double(lost);
        state.counters["reliable_out_of_order"] = double(outOfOrder);
        int dropped = 0;
        for (auto& s : shares) dropped += s->dropped;
        state.counters["players_dropped"] = dropped;
        std::fprintf(stderr, "%d players ready, %d dropped; server %.1f%% of a core; %.0f bytes per player per second; "
                     "%lld of %lld reliable calls lost, %lld out of order\n", made, dropped, 100 * cpu / wall,
                     double(clientBytes) / total / wall, (long long)lost, (long long)expected, (long long)outOfOrder);
        // A pass with missing players or bad calls is marked as an error, so its figures are not
        // taken for a full load. Dropped players are reported but do not fail the run by
        // themselves.
        if (made < total || lost != 0 || outOfOrder != 0)
            state.SkipWithError((std::to_string(made) + " of " + std::to_string(total) + " players ready, " +
                                 std::to_string(lost) + " reliable calls lost, " + std::to_string(outOfOrder) +
                                 " out of order").c_str());
    }
}

// The arguments are rooms, players per room and seconds of streaming. Real time is used because
// the main thread mostly sleeps while the others work.
BENCHMARK(BM_RoomsStreamingAtTheSendRate)
    ->Args({64, 16, 10})
    ->Args({64, 16, 60})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
