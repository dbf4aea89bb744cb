/*
 * Hitches and drops one trailer across a room by sending remote calls that each device checks and
 * then applies itself. Awake gives the trailer controller its link to the room and registers the
 * handlers; SendConnect and SendDisconnect only send, and the state changes when the call arrives,
 * on the sender's device too. A device that starts without the trailer asks for its status and
 * gets an ordinary connect call as the answer. The connect handler sets carNetView, the disconnect
 * handler clears it and the status answer reads it. Update follows the room state and measures the
 * running hitch for the log.
 */
#include "game/online/multiplayer/net_trailer_sync.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/physics/rigidbody.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/car_pieces.h"
#include "game/online/multiplayer/net_transform_sync.h"

using services::rooms::Target;
using services::rooms::Value;

NetObjects* NetTrailerSync::objects() const {
    NetView* v = netView.Get();
    return v ? v->objects() : nullptr;
}

// A missing view, or one not yet tied to its objects layer, counts as being outside a room.
bool NetTrailerSync::InRoom() const {
    NetObjects* o = objects();
    return o && o->network().inRoom();
}

std::int32_t NetTrailerSync::LocalActor() const {
    NetObjects* o = objects();
    const services::rooms::NetworkPlayer* me = o ? o->network().localPlayer() : nullptr;
    return me ? me->actorNumber : 0;
}

std::string NetTrailerSync::NameOf(std::int32_t actor) const {
    NetObjects* o = objects();
    const services::rooms::NetworkRoom* room = o ? o->network().currentRoom() : nullptr;
    if (room)
        if (auto p = room->players.find(actor); p != room->players.end()) return p->second.nickName;
    // Reached for actor 0, which stands for the room itself, and for a number the room no longer
    // lists, such as a player who has left: actor 7 becomes "player 7".
    return actor == 0 ? std::string("the room") : "player " + std::to_string(actor);
}

void NetTrailerSync::Awake() {
    if (!trailer) trailer = GetComponent<TrailerController>();
    if (!netView) netView = GetComponent<NetView>();
    if (!transformSync) transformSync = GetComponent<NetTransformSync>();
    NetView* v = netView.Get();
    // The view's own Awake may come after this one.
    if (v && !v->objects() && v->IsSceneView()) NetObjects::Current().AddSceneView(*v);
    // From here on the controller can reach SendConnect and SendDisconnect; OnDestroy must take
    // the link back, as it points at this object.
    if (TrailerController* t = trailer.Get()) t->SetRoomLink(this);
    if (NetTransformSync* s = transformSync.Get(); s && !InRoom()) s->SetEnabled(false);
    if (!v) return;
    // The pose goes first in each sample, on every side alike.
    if (NetTransformSync* s = transformSync.Get()) v->Observe(s);
    v->Observe(this);
    // These names must match the ones used in the RPC calls and in OnDestroy's Off loop. The
    // handlers capture this, so they must not outlive the component.
    v->On("RPCConnectTrailer", [this](std::int32_t s, const std::vector<Value>& a) { RPCConnectTrailer(s, a); });
    v->On("OnRequestStatus", [this](std::int32_t s, const std::vector<Value>&) { OnRequestStatus(s); });
    v->On("RPCDisconnectTrailer", [this](std::int32_t s, const std::vector<Value>&) { RPCDisconnectTrailer(s); });
}

void NetTrailerSync::Start() {
    NetView* v = netView.Get();
    if (!v || !InRoom() || v->IsMine()) return;
    // A copy until its holder says otherwise.
    engine::Rigidbody* body = trailer ? trailer->rigidbody.Get() : nullptr;
    if (!body) body = GetComponent<engine::Rigidbody>();
    // Kinematic, so that local physics does not fight the pose the smoothing writes.
    if (body) body->isKinematic = true;
    v->RPC("OnRequestStatus", Target::All, {});
}

void NetTrailerSync::Update() {
    const bool inRoom = InRoom();
    if (NetTransformSync* s = transformSync.Get(); s && s->enabled() != inRoom) s->SetEnabled(inRoom);
    NetView* v = netView.Get();
    if (!inRoom || !v) return;
    // lastOwner_ starts at -1, so a trailer still held by the room (actor 0) is logged once as
    // well.
    if (v->ownerActor != lastOwner_) {
        lastOwner_ = v->ownerActor;
        engine::Log::Info("NetTrailerSync: " + gameObject().name + " held by " + NameOf(lastOwner_));
    }
    if (hitch_.active) NoteHitch();
}

void NetTrailerSync::OnDestroy() {
    EndHitchNote("gone");
    if (TrailerController* t = trailer.Get()) t->SetRoomLink(nullptr);
    if (NetView* v = netView.Get()) {
        if (NetTransformSync* s = transformSync.Get()) v->Forget(s);
        v->Forget(this);
        for (const char* m : {"RPCConnectTrailer", "OnRequestStatus", "RPCDisconnectTrailer"}) v->Off(m);
    }
}

bool NetTrailerSync::SendConnect(VehicleController& car) {
    NetView* v = netView.Get();
    NetView* carView = car.gameObject().GetComponent<NetView>();
    // Without a view on the car there is no id the other devices could find it by, so nothing is
    // sent.
    if (!v || !carView) return false;
    // Every device, this one included, hitches when the call comes back from the room.
    v->RPC("RPCConnectTrailer", Target::All, {LocalActor(), std::int32_t(carView->viewID)});
    return true;
}

void NetTrailerSync::SendDisconnect() {
    if (NetView* v = netView.Get()) v->RPC("RPCDisconnectTrailer", Target::All, {});
}

void NetTrailerSync::Refuse(const std::string& why) {
    ++refused_;
    engine::Log::Warning("NetTrailerSync: " + why + "; dropped");
}

void NetTrailerSync::OnRequestStatus(std::int32_t sender) {
    (void)sender;  // anyone may ask; the answer goes to every other player
    NetView* v = netView.Get();
    NetView* car = carNetView.Get();
    // Only the holder answers, and only while a towing car is known; a free trailer gives no reply
    // and the asker keeps its kinematic copy. The reply names the holder and its car, so it passes
    // the same checks as a first hitch.
    if (!v || !v->IsMine() || !car) return;
    v->RPC("RPCConnectTrailer", Target::Others, {LocalActor(), std::int32_t(car->viewID)});
}

void NetTrailerSync::RPCConnectTrailer(std::int32_t sender, const std::vector<Value>& a) {
    TrailerController* t = trailer.Get();
    NetObjects* o = objects();
    NetView* v = netView.Get();
    if (!t || !o || !v) return;
    // The size is tested before the elements are touched, and the types before std::get, which
    // throws on a wrong one.
    if (a.size() != 2 || !std::holds_alternative<std::int32_t>(a[0]) || !std::holds_alternative<std::int32_t>(a[1]))
        return Refuse("a hitch of the wrong shape from " + NameOf(sender));
    const std::int32_t actor = std::get<std::int32_t>(a[0]);
    const std::int32_t carViewId = std::get<std::int32_t>(a[1]);
    // A player hitches for itself only, and only to the car it drives.
    if (actor != sender) return Refuse(NameOf(sender) + " asked to hitch for " + NameOf(actor));
    // An id from the scene range is treated as not found, so a scene object is never taken for a
    // player's car.
    NetView* car = services::rooms::IsSceneViewId(carViewId) ? nullptr : o->Find(carViewId);
    VehicleController* vehicle = car ? car->gameObject().GetComponent<VehicleController>() : nullptr;
    if (!vehicle) {
        engine::Log::Info("NetTrailerSync: no car under view " + std::to_string(carViewId) + " to hitch to");
        return;
    }
    // For example, actor 3 sending {3, id} passes the sender check above, but is refused here if
    // the view under that id belongs to actor 2.
    if (car->ownerActor != actor) return Refuse(NameOf(sender) + " asked to hitch to a car " + NameOf(car->ownerActor) + " drives");
    // True only on the towing player's own device; the others connect the trailer as a copy.
    const bool mine = sender == LocalActor();
    // When the controller declines, nothing below runs: the car is not recorded and ownership
    // stays where it was.
    if (!t->Connect(*vehicle, mine, std::to_string(sender))) return;
    carNetView = car;
    // Samples from before the hitch would pull the trailer back to where it stood.
    if (NetTransformSync* s = transformSync.Get()) s->Clear();
    v->TransferOwnership(actor);
    hitch_ = {};
    hitch_.active = true;
    hitch_.tower = NameOf(actor);
    // Starts the distance from the present position; a zero vector here would add the trailer's
    // whole offset from the origin to the first frame.
    hitch_.last = transform().position();
    engine::Log::Info("NetTrailerSync: " + gameObject().name + " hitched to " + hitch_.tower + "'s car (view " +
                      std::to_string(carViewId) + ")");
}

void NetTrailerSync::RPCDisconnectTrailer(std::int32_t sender) {
    TrailerController* t = trailer.Get();
    NetView* v = netView.Get();
    if (!t || !v) return;
    NetView* car = carNetView.Get();
    const bool holder = sender == v->ownerActor;
    // Either role is enough. Once the car's view is gone only the holder can still drop the
    // trailer.
    const bool tower = car && car->ownerActor == sender;
    if (!holder && !tower) return Refuse(NameOf(sender) + " neither holds nor tows " + gameObject().name);
    // Closed before the drop, so that the log line ends in "dropped" and Update stops measuring.
    EndHitchNote("dropped");
    t->Disconnect();
    // Left set, this would make OnRequestStatus report a hitch that has ended.
    carNetView = {};
}

void NetTrailerSync::NoteHitch() {
    TrailerController* t = trailer.Get();
    VehicleController* car = t ? t->connectedVehicle.Get() : nullptr;
    if (!car) return EndHitchNote("lost its car");
    const engine::Vec3 here = transform().position();
    // Adds up the steps between frames, so a bend counts at its driven length, not as a straight
    // line.
    hitch_.distance += (here - hitch_.last).magnitude();
    hitch_.last = here;
    // Raised before the test below: with kSettleFrames at 60, the gap is first measured on the
    // 61st frame. A shorter hitch logs a widest gap of 0.00.
    ++hitch_.frames;
    // The trailer's origin is its hitch: how far a copy sits from the copy of the car's tow point,
    // once both have come over from where this device last knew them.
    if (TowPoint* tow = car->towPoint.Get(); tow && hitch_.frames > kSettleFrames)
        hitch_.widestGap = std::max(hitch_.widestGap, (here - tow->transform().position()).magnitude());
}

void NetTrailerSync::EndHitchNote(const char* how) {
    // Makes a second call harmless: after a drop, OnDestroy's "gone" logs nothing.
    if (!hitch_.active) return;
    hitch_.active = false;
    const bool owned = netView && netView->IsMine();
    char figures[128];
    std::snprintf(figures, sizeof figures, "%.1f m in %d frames, widest gap %.2f m", hitch_.distance, hitch_.frames,
                  hitch_.widestGap);
    engine::Log::Info("NetTrailerSync: " + gameObject().name + (owned ? " towed behind " : " followed ") + hitch_.tower +
                      "'s car " + figures + ", " + how);
}

ENGINE_REGISTER_COMPONENT(NetTrailerSync) {
    using N = NetTrailerSync;
    type.Field<&N::netView>("netView")
        .Field<&N::carNetView>("carNetView")
        .Field<&N::transformSync>("transformSync")
        .Field<&N::trailer>("trailer");
}
