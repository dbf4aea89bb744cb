#pragma once
// NetCarSync: the car across a room. The device that created a car owns it and
// simulates it; every other device holds a copy that does not simulate, is
// built from the owner's parts list, and moves its wheels, smoke, sparks and
// engine note from the owner's stream. Outside a room the car is `offline`.
// Every call and sample from a peer is checked before it touches the car, and
// acted on only when its sender owns the car's view.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "game/online/multiplayer/net_car_protocol.h"
#include "game/online/multiplayer/net_objects.h"

namespace engine {
class Rigidbody;
class Transform;
}
class CarCustomisation;
class NetRoomController;
class PlayerLabel;
class VehicleController;
class WheelSkidmarks;

class NetCarSync final : public engine::Behaviour, public NetObserved {
public:
    template <class T> using Ref = engine::Ref<T>;

    std::vector<Ref<engine::Behaviour>> localScripts;   // enabled only on the owned car
    std::vector<Ref<engine::GameObject>> localObjects;  // active only on the owned car
    std::array<Ref<engine::Transform>, 4> wheels;       // FL, FR, RL, RR
    std::array<Ref<WheelSkidmarks>, 4> wheelSkidmarks;
    Ref<engine::Rigidbody> r;
    std::vector<engine::Quat> wheelRotations;
    std::vector<engine::Vec3> wheelPositions;
    std::vector<float> smokeOutput;
    std::vector<float> sparkOutput;
    float rpm = 0;
    Ref<VehicleController> carController;
    Ref<CarCustomisation> CarCustom;
    bool CarCustomSent = false;
    bool offline = false;
    Ref<engine::GameObject> playerLabelTemplate;  // the "Online/PlayerLabel" template when not given
    Ref<PlayerLabel> playerLabel;                  // a copy's name label
    bool tyreSlapSent = false;
    Ref<NetRoomController> rc;

    // A requester is answered at most once in this many seconds (real time).
    static constexpr float kRequestInterval = 5;

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void SetTyreSlapSentStatus(bool status) { tyreSlapSent = status; }
    void SubmitMultiplayerScore(const std::string& ScoreZone, float Score);
    void SubmitPlayerID();

    // In a room, and this device drives the car.
    bool IsOwned() const;
    NetView* view() const;

    // NetObserved: the owner's sample, and a copy's reading of one.
    std::string WriteState() override;
    void ReadState(std::string_view bytes) override;

    // Calls refused since creation (malformed, or from a player who does not own the car).
    int refusedCalls() const { return refused_; }

private:
    void SetUp(NetView& view);
    void CreateLabel(NetView& view);
    engine::Routine RebuildCompassLater();
    std::string OwnerName();
    // What a copy showed, or an owner drove, written to the log when the car goes.
    void NoteFrame();
    void DestroyIfOrphaned(NetView& view);
    void SendPartsList(services::rooms::Target target, std::int32_t actor);
    bool FromOwner(std::int32_t sender);
    void OnRequestCusomisation(std::int32_t sender);
    void DoCustomisation(std::int32_t sender, const std::vector<services::rooms::Value>& a);
    void SendCarLabel(std::int32_t sender, const std::vector<services::rooms::Value>& a);
    void UpdateTyreSlap(std::int32_t sender, const std::vector<services::rooms::Value>& a);
    void ChatMessage(std::int32_t sender, const std::vector<services::rooms::Value>& a);

    net_car::PartsListReceiver received_;
    std::map<std::int32_t, float> answered_;
    std::string ownerName_;  // requester -> real time of the last answer
    int refused_ = 0;
    static constexpr float kJump = 20;  // metres in one frame
    struct Travel {
        bool owned = false;  // as the car was set up
        int frames = 0, jumps = 0;
        float distance = 0, longestStep = 0, peakSmoke = 0, peakRpm = 0;
        std::optional<engine::Vec3> last;
    } travel_;
};
