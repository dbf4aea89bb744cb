#pragma once
// NetTrailerSync: a trailer of the arena across a room. The trailer's view is
// a scene view, held by the room until a car hitches it; the hitch and the
// drop go to every device as remote calls, each device runs the trailer's own
// connect or disconnect steps, and the view is handed to the towing player,
// whose device simulates the trailer while every other device holds a
// kinematic copy that the transform smoothing moves. A device that meets the
// trailer unowned asks its holder where it is hitched ("OnRequestStatus").
//
// Every call is checked against its sender: a hitch is taken only from the
// towing player naming itself and its own car, a drop only from the trailer's
// holder or the player who tows it. Outside a room the trailer hitches
// offline and the smoothing is off.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "game/car/driving/trailer_controller.h"
#include "game/online/multiplayer/net_objects.h"

class NetTransformSync;

class NetTrailerSync final : public engine::Behaviour, public TrailerRoomLink, public NetObserved {
public:
    template <class T> using Ref = engine::Ref<T>;

    Ref<NetView> netView;                  // the trailer's own scene view
    Ref<NetView> carNetView;               // the view of the car that tows it; empty when free
    Ref<NetTransformSync> transformSync;   // carries the trailer's pose in a room
    Ref<TrailerController> trailer;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // TrailerRoomLink.
    bool InRoom() const override;
    bool SendConnect(VehicleController& car) override;
    void SendDisconnect() override;

    // The pose travels in the smoothing's part of the sample; the trailer's own part is empty.
    std::string WriteState() override { return {}; }
    void ReadState(std::string_view) override {}

    // Calls dropped since creation (malformed, or from a player with no say over the trailer).
    int refusedCalls() const { return refused_; }

private:
    NetObjects* objects() const;
    std::int32_t LocalActor() const;
    std::string NameOf(std::int32_t actor) const;
    void Refuse(const std::string& why);
    void OnRequestStatus(std::int32_t sender);
    void RPCConnectTrailer(std::int32_t sender, const std::vector<services::rooms::Value>& a);
    void RPCDisconnectTrailer(std::int32_t sender);
    void NoteHitch();
    void EndHitchNote(const char* how);

    static constexpr int kSettleFrames = 60;
    int refused_ = 0;
    std::int32_t lastOwner_ = -1;
    // What this device saw of the current hitch, written to the log when it ends.
    struct Hitch {
        bool active = false;
        std::string tower;
        int frames = 0;
        float distance = 0, widestGap = 0;
        engine::Vec3 last;
    } hitch_;
};
