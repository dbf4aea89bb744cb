// What a mirrored car costs: bytes on the wire at the send rate, the reading
// of one sample, and the frames of a room whose cars are mirrored.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "game/online/multiplayer/net_car_protocol.h"
#include "game/online/multiplayer/net_car_sync.h"
#include "game/online/multiplayer/net_objects.h"
#include "game/online/multiplayer/net_room_controller.h"
#include "game/online/multiplayer/net_transform_sync.h"
#include "services/rooms/room_server.h"

namespace {

using namespace services::rooms;

net_car::CarStreamState Moving(int frame) {
    net_car::CarStreamState s;
    for (int i = 0; i < 4; ++i) {
        s.wheelRotations.push_back(engine::Quat::Euler(7.0f * frame + 30.0f * i, i < 2 ? 10.0f : 0.0f, 0));
        s.wheelPositions.push_back({i % 2 ? 0.8f : -0.8f, -0.1f, i < 2 ? 1.3f : -1.3f});
    }
    s.smokeOutput = {0, 0, 250, 240};
    s.sparkOutput = {0, 12};
    s.rpm = 6400;
    return s;
}

void BM_CarSampleEncodeDecode(benchmark::State& state) {
    int frame = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string sample = net_car::EncodeStream(Moving(frame++));
        bytes = sample.size();
        benchmark::DoNotOptimize(net_car::DecodeStream(sample));
    }
    // The car's part only; the room test measures the whole forwarded message.
    state.counters["car_part_bytes"] = static_cast<double>(bytes);
    state.counters["car_part_bytes_per_s_at_10"] = static_cast<double>(bytes * 10);
}
BENCHMARK(BM_CarSampleEncodeDecode);

engine::EngineSettings RoomSettings() {
    engine::EngineSettings settings;
    settings.contentDirectory = GAME_CONTENT_DIR;
    settings.fixedFrameTime = 1.0f / 60;
    return settings;
}

// Alice and Bob in one room on loopback, Alice owning `cars` cars that Bob mirrors.
struct TwoPlayerRoom {
    engine::Engine engine{RoomSettings()};
    RoomServer server{RoomServerConfig{}};
    Network a, b;
    std::unique_ptr<NetObjects> oa, ob;
    NetRoomController* rcA = nullptr;
    NetRoomController* rcB = nullptr;

    ~TwoPlayerRoom() {
        if (rcA) engine::Object::DestroyImmediate(&rcA->gameObject());
        if (rcB) engine::Object::DestroyImmediate(&rcB->gameObject());
    }

    void Frame() {
        server.Poll(0);
        a.BeginFrame();
        b.BeginFrame();
        engine.RunFrame();
        oa->SendStreams(engine.fixedFrameTime());
        ob->SendStreams(engine.fixedFrameTime());
    }

    template <class Done>
    bool Pump(Done done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            server.Poll(1);
            Frame();
        }
        return done();
    }

    // False, with the reason given to the benchmark, when the room or the cars did not come up.
    bool Open(benchmark::State& state, int cars) {
        for (auto [n, name] : {std::pair{&a, "Alice_1"}, std::pair{&b, "Bob_22"}}) {
            n->settings.port = server.port();
            n->gameVersion = "1.0";
            n->nickName = name;
            n->automaticallySyncScene = false;
            n->ConnectUsingSettings();
        }
        oa = std::make_unique<NetObjects>(a);
        ob = std::make_unique<NetObjects>(b);
        rcA = engine::GameObject::Create("RoomA")->AddComponent<NetRoomController>();
        rcB = engine::GameObject::Create("RoomB")->AddComponent<NetRoomController>();
        rcA->Bind(*oa);
        rcB->Bind(*ob);
        RoomOptions o;
        o.maxPlayers = 16;
        o.cleanupCacheOnLeave = false;
        if (!Pump([&] { return a.isConnected() && b.isConnected(); }) || !a.CreateRoom("ABCD", o) ||
            !Pump([&] { return a.inRoom(); }) || !b.JoinRoom("ABCD") || !Pump([&] { return b.inRoom(); })) {
            state.SkipWithError("the room did not come up");
            return false;
        }
        for (int i = 0; i < cars; ++i) oa->Instantiate("Cars/Brawler", {6.0f * i, 1, 0}, engine::Quat::identity);
        if (!Pump([&] {
                return static_cast<int>(ob->Views().size()) == cars && static_cast<int>(oa->Views().size()) == cars;
            })) {
            state.SkipWithError("the cars did not arrive");
            return false;
        }
        return true;
    }
};

// The time is one whole frame of both sides (the owners' physics included);
// compare the counts to see what each mirrored car adds.
void BM_RoomFrameWithMirroredCars(benchmark::State& state) {
    TwoPlayerRoom room;
    const int cars = static_cast<int>(state.range(0));
    if (!room.Open(state, cars)) return;
    const std::uint64_t before = room.oa->bytesStreamed();
    int frames = 0;
    for (auto _ : state) {
        room.Frame();
        ++frames;
    }
    state.counters["stream_bytes_per_car_per_s"] =
        cars ? static_cast<double>(room.oa->bytesStreamed() - before) / cars / (frames * room.engine.fixedFrameTime())
             : 0;
}
BENCHMARK(BM_RoomFrameWithMirroredCars)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// What the remote cars alone cost a receiving device: Bob's copies of `cars`
// cars, fed their owner's samples at the send rate of 10 (every sixth frame at
// 60 frames a second), with the owner's side gone from the scene. Items are
// remote cars times frames: the time per item is one remote car's share of a frame.
void BM_RemoteCarsFrame(benchmark::State& state) {
    TwoPlayerRoom room;
    const int cars = static_cast<int>(state.range(0));
    if (!room.Open(state, cars)) return;
    // Only the copies stay in the scene; the room still holds the cars.
    for (NetView* v : room.oa->Views()) engine::Object::DestroyImmediate(&v->gameObject());
    const std::int32_t owner = room.a.localPlayer()->actorNumber;
    engine::GameObject* pose = engine::GameObject::Create("Pose");
    auto* poseWriter = pose->AddComponent<NetTransformSync>();
    int frame = 0;
    for (auto _ : state) {
        if (frame % 6 == 0) {
            pose->transform().SetPosition({0.5f * static_cast<float>(frame % 600), 0.3f, 0});
            const std::string posePart = poseWriter->WriteState();
            const std::string carPart = net_car::EncodeStream(Moving(frame));
            const std::string sample = std::string(1, char(posePart.size())) + posePart +
                                       std::string(1, char(carPart.size())) + carPart;
            for (NetView* v : room.ob->Views()) room.ob->OnObjectMessage(StreamReceived{v->viewID, owner, sample});
        }
        room.engine.RunFrame();
        ++frame;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(frame) * cars);
}
BENCHMARK(BM_RemoteCarsFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
