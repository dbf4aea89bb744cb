/*
 * Keeps the objects of a room in step between devices. NetObjects maps view ids to views, turns
 * room messages into creation, removal, ownership changes, method calls and samples, and after
 * each update streams the views this device owns. A NetView gathers the samples of its observed
 * components, splits incoming ones among them, and runs or queues calls by method name. Requests
 * such as Instantiate, Destroy and TransferOwnership change nothing locally; the change happens
 * when the room's message comes back through OnObjectMessage.
 */
#include "game/online/multiplayer/net_objects.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

using namespace services::rooms;

// False without a room manager or a local player. For a scene view the owner number is worked out
// by SceneOwner, so an unheld one belongs to the master client's device.
bool NetView::IsMine() const {
    if (!objects_) return false;
    const NetworkPlayer* me = objects_->network().localPlayer();
    return me && me->actorNumber == ownerActor;
}

// An owner number of 0 means nobody. A number whose player has left also counts as no owner,
// because the room's player list decides.
bool NetView::HasOwner() const {
    if (!objects_ || ownerActor == 0) return false;
    const NetworkRoom* room = objects_->network().currentRoom();
    return room && room->players.count(ownerActor) != 0;
}

// Only views with a scene id register themselves. Objects made by the room are registered in
// NetObjects::Created, which gives them their id first.
void NetView::Awake() {
    if (!objects_ && IsSceneView()) NetObjects::Current().AddSceneView(*this);
}

void NetView::TransferOwnership(std::int32_t actor) {
    // Also to itself: a view the room holds becomes the player's, and stays with it past a change of master.
    if (!objects_ || !IsSceneView() || !IsMine()) return;
    // ownerActor is left as it is here; it changes when the room reports OwnerChanged.
    objects_->network().SendObjectMessage(services::rooms::TransferOwnership{viewID, actor});
}

// Outside a room the call is dropped without a message, so callers need no check of their own.
void NetView::RPC(const std::string& method, Target target, std::vector<Value> arguments, std::int32_t targetActor) {
    if (!objects_ || !objects_->network().inRoom()) return;
    if (arguments.size() > kMaxArguments) {
        engine::Log::Error("NetView: \"" + method + "\" has more arguments than a call carries; not sent");
        return;
    }
    objects_->network().SendObjectMessage(CallMethod{viewID, method, target, targetActor, std::move(arguments)});
}

// The order of these calls is the order of the parts in a sample, so both ends must observe the
// same components in the same order. Adding one twice has no effect.
void NetView::Observe(NetObserved* observed) {
    if (observed && std::find(observed_.begin(), observed_.end(), observed) == observed_.end()) observed_.push_back(observed);
}

void NetView::Forget(NetObserved* observed) { std::erase(observed_, observed); }

// Each part is written as one length byte followed by its bytes. Parts of 28 and 60 bytes give 1 +
// 28 + 1 + 60 = 90.
std::string NetView::WriteSample() {
    std::string out;
    for (NetObserved* o : observed_) {
        std::string part = o->WriteState();
        // The length has to fit one byte. One oversized part cancels the whole sample, since
        // leaving it out would shift the parts behind it on the receiver; SendStreams skips the
        // empty result.
        if (part.size() > 255) {
            engine::Log::Error("NetView: a streamed part of view " + std::to_string(viewID) + " is too long; not sent");
            return {};
        }
        out.push_back(static_cast<char>(part.size()));
        out += part;
    }
    return out;
}

bool NetView::ReadSample(std::string_view bytes) {
    // Split first, then hand out: a sample that does not split exactly into
    // one part per observed component moves none of them.
    std::vector<std::string_view> parts;
    while (!bytes.empty() && parts.size() < observed_.size()) {
        // Read as unsigned, because a length of 200 in a signed char would come out as -56.
        const std::size_t n = static_cast<unsigned char>(bytes[0]);
        // A length that reaches past the end rejects the sample before any component has seen it.
        if (bytes.size() < 1 + n) return false;
        parts.push_back(bytes.substr(1, n));
        bytes.remove_prefix(1 + n);
    }
    // Bytes left over mean more parts than observers here, and too few parts mean fewer.
    if (!bytes.empty() || parts.size() != observed_.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) observed_[i]->ReadState(parts[i]);
    return true;
}

// A call can arrive before the component that handles it has registered. During the view's first
// updates it is queued instead of refused, and Update delivers it later.
void NetView::Called(std::int32_t sender, const std::string& method, const std::vector<Value>& arguments) {
    auto h = handlers_.find(method);
    const bool young = updates_ < kYoungUpdates;
    // Behind an earlier call that waits, a call waits too: the sender's order holds.
    if ((h == handlers_.end() && young) || !early_.empty()) {
        // The queue has a fixed limit. When it is full the oldest call makes room for the newest.
        if (early_.size() == kMaxEarlyCalls) DropEarliest();
        early_.push_back({sender, method, arguments});
        return;
    }
    if (h == handlers_.end()) {
        engine::Log::Warning("NetObjects: view " + std::to_string(viewID) + " has no \"" + method + "\"");
        return;
    }
    Handler call = h->second;  // the handler may replace itself
    call(sender, arguments);
}

void NetView::DropEarliest() {
    engine::Log::Warning("NetObjects: view " + std::to_string(viewID) + " has no \"" + early_.front().method + "\"");
    early_.pop_front();
}

void NetView::Update() {
    // Counting stops at the limit, so the number cannot overflow however long the view lives.
    if (updates_ < kYoungUpdates) ++updates_;
    // Works strictly from the front: a call without a handler holds back those behind it while the
    // view is young, and is dropped once it is not.
    while (!early_.empty()) {
        auto h = handlers_.find(early_.front().method);
        if (h == handlers_.end()) {
            // Past its first frames a view has every handler it will have.
            if (updates_ < kYoungUpdates) return;
            DropEarliest();
            continue;
        }
        // Taken off the queue before the handler runs, so the queue is already consistent if the
        // handler leads to further calls on this view.
        EarlyCall next = std::move(early_.front());
        early_.pop_front();
        Handler call = h->second;
        call(next.sender, next.arguments);
    }
}

// The pointer is already null when DropAll or an ObjectDestroyed message removed the view, and
// then there is no entry left to take out.
void NetView::OnDestroy() {
    if (objects_) objects_->Forget(*this);
    objects_ = nullptr;
}

NetObjects::NetObjects(Network& network) : network_(network) { network_.AddCallbackTarget(this); }

NetObjects::~NetObjects() {
    network_.RemoveCallbackTarget(this);
    // Views can outlive this object. Clearing their pointers keeps their OnDestroy from calling
    // into it.
    for (auto* map : {&views_, &sceneViews_})
        for (auto& [id, ref] : *map)
            if (NetView* v = ref.Get()) v->objects_ = nullptr;
}

NetObjects& NetObjects::Current() {
    engine::Engine& e = engine::Engine::Current();
    if (NetObjects* found = e.FindSubsystem<NetObjects>()) return *found;
    // After the network, so that a frame's messages are in before its streams go.
    return e.AddSubsystem<NetObjects>(10, Network::Current());
}

// True means the request was sent, not that the object exists. It appears when Created handles the
// room's answer.
bool NetObjects::Instantiate(const std::string& prefab, engine::Vec3 position, engine::Quat rotation) {
    if (!network_.inRoom()) return false;
    return network_.SendObjectMessage(services::rooms::Instantiate{prefab, {position.x, position.y, position.z},
                                                                   {rotation.x, rotation.y, rotation.z, rotation.w}, {}});
}

bool NetObjects::Destroy(const NetView& view) {
    if (!network_.inRoom()) return false;
    return network_.SendObjectMessage(DestroyObject{view.viewID});
}

// Returns a separate list of the views still alive, so callers may add or remove views while they
// go through it.
std::vector<NetView*> NetObjects::Views() const {
    std::vector<NetView*> out;
    for (const auto& [id, ref] : views_)
        if (NetView* v = ref.Get()) out.push_back(v);
    return out;
}

std::vector<NetView*> NetObjects::SceneViews() const {
    std::vector<NetView*> out;
    for (const auto& [id, ref] : sceneViews_)
        if (NetView* v = ref.Get()) out.push_back(v);
    return out;
}

// The id alone decides which map is searched. Null covers both an unknown id and a view that has
// since been destroyed.
NetView* NetObjects::Find(int viewID) const {
    const auto& map = IsSceneViewId(viewID) ? sceneViews_ : views_;
    auto it = map.find(viewID);
    return it == map.end() ? nullptr : it->second.Get();
}

bool NetObjects::AddSceneView(NetView& view) {
    if (!view.IsSceneView()) {
        engine::Log::Error("NetObjects: " + std::to_string(view.viewID) + " is not a scene view's id");
        return false;
    }
    // The first view under an id keeps it. Adding the same view again passes and refreshes its
    // owner.
    if (NetView* there = Find(view.viewID); there && there != &view) {
        engine::Log::Warning("NetObjects: scene view " + std::to_string(view.viewID) + " is taken by " +
                             there->gameObject().name + "; " + view.gameObject().name + " stays out of the room");
        return false;
    }
    // A view belongs to one manager at a time, so it leaves the previous one before it is entered
    // here.
    if (view.objects_ && view.objects_ != this) view.objects_->Forget(view);
    view.objects_ = this;
    view.creatorActor = 0;
    view.ownerActor = SceneOwner(view.viewID);
    sceneViews_[view.viewID] = &view;
    return true;
}

void NetObjects::Forget(const NetView& view) {
    auto& map = view.IsSceneView() ? sceneViews_ : views_;
    // Only the entry of this very view: a copy refused under a taken id leaves the holder's.
    if (auto it = map.find(view.viewID); it != map.end() && it->second.Get() == &view) map.erase(it);
}

// A recorded holder wins; otherwise the master client owns the view. If the master is 1 and player
// 3 holds the view, the result is 3, and it returns to the current master once that record is
// erased.
std::int32_t NetObjects::SceneOwner(int viewID) const {
    const NetworkRoom* room = network_.currentRoom();
    if (!room) return 0;
    auto it = sceneHolders_.find(viewID);
    return it == sceneHolders_.end() ? room->masterClientId : it->second;
}

void NetObjects::RefreshSceneOwners() {
    // Records of holders belong to one room. Outside it they are cleared, and each scene view's
    // owner becomes 0.
    if (!network_.inRoom()) sceneHolders_.clear();
    for (NetView* v : SceneViews()) v->ownerActor = SceneOwner(v->viewID);
}

// Unscaled time keeps the sending rate steady while game time is slowed or paused.
void NetObjects::AfterUpdate() { SendStreams(engine::Time::unscaledDeltaTime()); }

void NetObjects::SendStreams(float elapsedSeconds) {
    if (!network_.inRoom() || network_.serializationRate <= 0) return;
    streamClock_ += elapsedSeconds;
    const float interval = 1.0f / static_cast<float>(network_.serializationRate);
    if (streamClock_ < interval) return;
    // One sample per interval however long the frame: a stall sends no burst.
    streamClock_ = std::fmod(streamClock_, interval);
    std::vector<NetView*> streamed = Views();
    for (NetView* v : SceneViews()) streamed.push_back(v);
    for (NetView* v : streamed) {
        if (v->observed_.empty() || !v->IsMine()) continue;
        std::string bytes = v->WriteSample();
        if (bytes.empty()) continue;
        if (bytes.size() > kMaxStreamBytes) {
            engine::Log::Error("NetObjects: the sample of view " + std::to_string(v->viewID) + " is too long; not sent");
            continue;
        }
        bytesStreamed_ += bytes.size();
        network_.SendObjectMessage(StreamSample{v->viewID, std::move(bytes)}, false);
    }
}

void NetObjects::Created(const ObjectInfo& info) {
    // Scene ids are reserved for views that come with the scene, so a room object under one is not
    // made.
    if (IsSceneViewId(info.viewId)) {
        engine::Log::Warning("NetObjects: the room made an object under scene view " + std::to_string(info.viewId));
        return;
    }
    if (Find(info.viewId)) return;  // a replay of an object already here
    engine::GameObject* source =
        info.prefab.find("..") == std::string::npos ? engine::Resources::Load(info.prefab) : nullptr;
    if (!source) {
        engine::Log::Error("NetObjects: no template \"" + info.prefab + "\" for view " + std::to_string(info.viewId));
        return;
    }
    engine::Quat rotation{info.rotation.x, info.rotation.y, info.rotation.z, info.rotation.w};
    engine::Vec3 position{info.position.x, info.position.y, info.position.z};
    // One bad coordinate resets the whole position to the origin, since a non-finite value would
    // spread through later calculations.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) position = {};
    // The dot product is the squared length, so 0.25 stands for a length of 0.5. A zero rotation
    // cannot be normalised and becomes identity; one of length 0.6 passes and is normalised. NaN
    // needs its own test because it is not less than 0.25.
    if (!std::isfinite(engine::Quat::Dot(rotation, rotation)) || engine::Quat::Dot(rotation, rotation) < 0.25f)
        rotation = engine::Quat::identity;
    engine::GameObject* go = engine::Instantiate(source, position, engine::Quat::Normalize(rotation));
    go->SetActive(true);
    NetView* view = go->GetComponent<NetView>();
    if (!view) view = go->AddComponent<NetView>();
    // Must happen before the id changes, because Forget picks its map and entry by the view's
    // current id.
    if (view->objects_) view->objects_->Forget(*view);  // a template authored with a scene id
    view->viewID = info.viewId;
    view->ownerActor = info.owner;
    view->creatorActor = info.creator;
    view->prefab = info.prefab;
    view->objects_ = this;
    views_[info.viewId] = view;
    // Last, so that the callback finds a view with its id, owner and registration complete.
    if (onCreated) onCreated(*go);
}

void NetObjects::DropAll() {
    // The room's objects leave with the room; the scene change that follows takes them.
    for (NetView* v : Views()) {
        // Cleared before the object is destroyed, so the view's OnDestroy does not reach back into
        // the map being emptied.
        v->objects_ = nullptr;
        engine::Object::Destroy(&v->gameObject());
    }
    views_.clear();
    // The scene's own stay with the scene, held by nobody.
    RefreshSceneOwners();
}

void NetObjects::OnObjectMessage(const Message& message) {
    std::visit([&](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, ObjectCreated>) {
            Created(m.object);
        } else if constexpr (std::is_same_v<T, ObjectDestroyed>) {
            if (NetView* v = Find(m.viewId)) {
                // The entry goes at once, so the id is free for a new object and later messages
                // for it no longer find this view.
                views_.erase(m.viewId);
                v->objects_ = nullptr;
                engine::Object::Destroy(&v->gameObject());
            }
        } else if constexpr (std::is_same_v<T, OwnerChanged>) {
            // The holder is recorded even when the view is not here yet; AddSceneView picks it up
            // when the scene brings it in. An owner of 0 hands the view back to the master client.
            if (IsSceneViewId(m.viewId)) {
                if (m.owner == 0)
                    sceneHolders_.erase(m.viewId);
                else
                    sceneHolders_[m.viewId] = m.owner;
                if (NetView* v = Find(m.viewId)) v->ownerActor = SceneOwner(m.viewId);
            } else if (NetView* v = Find(m.viewId)) {
                v->ownerActor = m.owner;
            }
        } else if constexpr (std::is_same_v<T, MethodCalled>) {
            // A call for an unknown view is dropped without a message.
            if (NetView* v = Find(m.viewId)) v->Called(m.sender, m.method, m.arguments);
        } else if constexpr (std::is_same_v<T, StreamReceived>) {
            NetView* v = Find(m.viewId);
            // Only the owner's samples move a copy; the server checks it too.
            if (!v || v->observed_.empty() || v->IsMine() || m.sender != v->ownerActor) return;
            if (!v->ReadSample(m.bytes))
                engine::Log::Warning("NetObjects: a sample for view " + std::to_string(m.viewId) + " did not split into its parts");
        }
    }, message);
}

// Only the id is authored. Owner and creator are filled in when the view joins a room's manager.
ENGINE_REGISTER_COMPONENT(NetView) {
    type.Field<&NetView::viewID>("viewID");
}
