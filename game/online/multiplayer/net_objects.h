#pragma once
// Networked objects over a room: NetObjects turns the room's object messages
// into game objects (created from templates by name, destroyed, handed to a
// new owner), delivers remote calls by name to the object's handlers with the
// sender the server stamped, and sends and reads the observed streams of the
// objects at the room's serialization rate. One per Network; the game's is
// Current(), tests bind their own to a Network of their own.
//
// Scene views are authored in a scene with a fixed id (1..kMaxSceneViewId)
// and exist on every device without the room making them; they are held by
// the room, which is to say by its master client, until their holder hands
// them to a player (TransferOwnership), and go back to the room when that
// player leaves.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/subsystem.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "services/rooms/network.h"

class NetObjects;

// The owner side writes a sample, every other side reads it.
class NetObserved {
public:
    virtual ~NetObserved() = default;
    virtual std::string WriteState() = 0;
    virtual void ReadState(std::string_view bytes) = 0;
};

class NetView final : public engine::Behaviour {
public:
    using Handler = std::function<void(std::int32_t sender, const std::vector<services::rooms::Value>& arguments)>;

    int viewID = 0;
    std::int32_t ownerActor = 0;
    std::int32_t creatorActor = 0;
    std::string prefab;

    static constexpr std::size_t kMaxEarlyCalls = 16;
    static constexpr int kYoungUpdates = 2;  // frames in which a new view's components name their handlers

    void Awake() override;   // a scene view joins the game's room layer unless bound to one already
    void Update() override;  // delivers the calls that came before their handlers
    void OnDestroy() override;

    bool IsSceneView() const { return services::rooms::IsSceneViewId(viewID); }
    // A scene view's holder hands it to `actor` (0: back to the room); every
    // device learns it from the room. Nothing is sent when this device does
    // not hold the view: the holder's own request carries the hand-over.
    void TransferOwnership(std::int32_t actor);

    // Owned by this device (false outside a room).
    bool IsMine() const;
    // The owner is in the room's player list.
    bool HasOwner() const;
    NetObjects* objects() const { return objects_; }

    void RPC(const std::string& method, services::rooms::Target target, std::vector<services::rooms::Value> arguments,
             std::int32_t targetActor = 0);
    // Replaces any handler of that name.
    void On(const std::string& method, Handler handler) { handlers_[method] = std::move(handler); }
    // Streamed in the order observed, on every side alike; each part of a sample is at most 255 bytes.
    void Observe(NetObserved* observed);
    // A component going before its object drops what it gave the view.
    void Forget(NetObserved* observed);
    void Off(const std::string& method) { handlers_.erase(method); }

private:
    friend class NetObjects;
    NetObjects* objects_ = nullptr;  // cleared by NetObjects before it goes
    std::string WriteSample();
    bool ReadSample(std::string_view bytes);
    // A call for a method no handler takes yet; a copy made this frame meets the
    // calls that came with it before its components start and name their handlers.
    void Called(std::int32_t sender, const std::string& method, const std::vector<services::rooms::Value>& arguments);
    std::vector<NetObserved*> observed_;
    std::map<std::string, Handler> handlers_;
    struct EarlyCall {
        std::int32_t sender;
        std::string method;
        std::vector<services::rooms::Value> arguments;
    };
    void DropEarliest();
    std::deque<EarlyCall> early_;  // in arrival order, at most kMaxEarlyCalls
    int updates_ = 0;              // counted up to kYoungUpdates
};

class NetObjects final : public engine::Subsystem, public services::rooms::NetworkCallbacks {
public:
    explicit NetObjects(services::rooms::Network& network);
    ~NetObjects() override;
    static NetObjects& Current();

    services::rooms::Network& network() { return network_; }
    const services::rooms::Network& network() const { return network_; }

    // Asks the room to create `prefab` (a template name under Resources) for
    // every player; the local copy arrives with the room's answer. False when not in a room.
    bool Instantiate(const std::string& prefab, engine::Vec3 position, engine::Quat rotation);
    // Owner or master client only (the server checks it as well).
    bool Destroy(const NetView& view);
    // Every view this layer made, in view-id order; scene views are not among them.
    std::vector<NetView*> Views() const;
    std::vector<NetView*> SceneViews() const;
    // Made or scene view.
    NetView* Find(int viewID) const;
    // A view of the scene takes part in the room under its authored id; false
    // (and an error) for an id outside the scene's range or one already taken.
    bool AddSceneView(NetView& view);
    // Called with every object this layer creates, before its first frame.
    std::function<void(engine::GameObject&)> onCreated;

    // Streams: each owned observed view sends one sample per 1/serializationRate seconds.
    void AfterUpdate() override;
    void SendStreams(float elapsedSeconds);
    void OnObjectMessage(const services::rooms::Message& message) override;
    void OnLeftRoom() override { DropAll(); }
    void OnDisconnected(const std::string&) override { DropAll(); }
    void OnJoinedRoom() override { RefreshSceneOwners(); }
    void OnMasterClientSwitched(const services::rooms::NetworkPlayer&) override { RefreshSceneOwners(); }
    std::uint64_t bytesStreamed() const { return bytesStreamed_; }

private:
    friend class NetView;
    void Created(const services::rooms::ObjectInfo& info);
    void DropAll();
    void Forget(const NetView& view);
    // A scene view's owner is its holder, or the master client while the room holds it.
    void RefreshSceneOwners();
    std::int32_t SceneOwner(int viewID) const;

    services::rooms::Network& network_;
    std::map<int, engine::Ref<NetView>> views_;
    std::map<int, engine::Ref<NetView>> sceneViews_;
    std::map<int, std::int32_t> sceneHolders_;  // as the room last told; kept for views the scene has yet to build
    float streamClock_ = 0;
    std::uint64_t bytesStreamed_ = 0;
};
