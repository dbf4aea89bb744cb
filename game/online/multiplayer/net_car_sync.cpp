/*
 * Runs a car's side of a room on both ends. Start hands over to SetUp, which decides between owner
 * and copy, registers the pose smoother and this component as stream parts, and installs the call
 * handlers. On the owner, WriteState sends the parts list once it is ready and packs wheels,
 * smoke, sparks and rpm into a sample. On a copy, ReadState keeps such a sample as targets and
 * Update eases the car towards them. Wheel data keeps the order FL, FR, RL, RR in both directions,
 * and OnDestroy takes back what SetUp registered with the view.
 */
#include "game/online/multiplayer/net_car_sync.h"

#include <algorithm>
#include <cstdio>

#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/particle_system.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/skidmarks.h"
#include "game/events/scene_controller_practice.h"
#include "game/online/multiplayer/compass.h"
#include "game/online/multiplayer/net_room_controller.h"
#include "game/online/multiplayer/net_transform_sync.h"
#include "game/online/multiplayer/player_label.h"
#include "game/profile/my_game_data.h"

using services::rooms::Target;
using services::rooms::Value;

namespace {

// An empty reference is skipped, so callers can pass a car's emitters without checking which of
// them exist.
void SetRate(const engine::Ref<engine::ParticleSystem>& ps, float rate) {
    if (engine::ParticleSystem* p = ps.Get()) p->rateOverTime = rate;
}

}  // namespace

NetView* NetCarSync::view() const { return gameObject().GetComponent<NetView>(); }

// False outside a room as well, because IsMine needs a room's local player to compare with.
bool NetCarSync::IsOwned() const {
    NetView* v = view();
    return v && v->IsMine();
}

// The compass rebuild is started before the room check, so it also runs for a car outside a room.
// Such a car never reaches SetUp: it gets no handlers, no label and no stream part.
void NetCarSync::Start() {
    StartCoroutine(RebuildCompassLater());
    NetView* v = view();
    if (!v || !v->objects() || !v->objects()->network().inRoom()) return;
    SetUp(*v);
}

engine::Routine NetCarSync::RebuildCompassLater() {
    co_await engine::WaitForSeconds(5);  // scaled: the markers of every car that starts meanwhile come in one rebuild
    if (Compass* compass = engine::FindObjectOfType<Compass>()) compass->UpdateTrackingObjects();
}

// Looks the name up afresh while the room still lists the owner, and otherwise returns the last
// name found, which is empty if there never was one.
std::string NetCarSync::OwnerName() {
    NetView* v = view();
    const services::rooms::NetworkRoom* room = v && v->objects() ? v->objects()->network().currentRoom() : nullptr;
    if (room)
        if (auto p = room->players.find(v->ownerActor); p != room->players.end()) ownerName_ = p->second.nickName;
    // Kept for the line written when the car goes, which may be after the room.
    return ownerName_;
}

// The label becomes a child of the car and so follows it. If no template can be had, the copy goes
// without one.
void NetCarSync::CreateLabel(NetView& v) {
    const engine::GameObject* source = playerLabelTemplate.Get();
    if (!source) source = engine::Resources::Load("Online/PlayerLabel");
    if (!source) return;
    engine::GameObject* label = engine::Instantiate(source, &transform());
    label->SetActive(true);
    playerLabel = label->GetComponent<PlayerLabel>();
    PlayerLabel* l = playerLabel.Get();
    // Without an owner in the room there is no name to show, so the label keeps what its template
    // gave it.
    if (!l || !v.HasOwner()) return;
    // The name was chosen by another player, so it goes through the same cleaning as chat text.
    l->playerName = NetRoomController::CleanChatText(OwnerName());
    // Hidden even while names are switched on: the names switch shows the labels that exist when pressed.
    l->visible = false;
}

// Runs once from Start, inside a room. The common part comes first; then the owned car is handed
// to the arena and returns early, while a copy is silenced and asks its owner for the parts.
void NetCarSync::SetUp(NetView& v) {
    const bool owned = v.IsMine();
    // Called for its side effect: the name is stored now, while the owner is likely still listed.
    OwnerName();
    travel_.owned = owned;
    VehicleController* car = gameObject().GetComponent<VehicleController>();
    r = gameObject().GetComponent<engine::Rigidbody>();
    // A copy's pose comes from the stream. A body left to gravity and forces would pull against it
    // between samples.
    if (engine::Rigidbody* body = r.Get(); body && !owned) {
        body->isKinematic = true;
        body->useGravity = false;
    }
    for (auto& s : localScripts)
        if (engine::Behaviour* b = s.Get()) b->SetEnabled(owned);
    for (auto& o : localObjects)
        if (engine::GameObject* go = o.Get()) go->SetActive(owned);
    carController = car;
    CarCustom = gameObject().GetComponent<CarCustomisation>();
    if (!owned) CreateLabel(v);
    if (car) {
        const engine::Ref<engine::Transform>* trans[] = {&car->wheelTrans_FL, &car->wheelTrans_FR, &car->wheelTrans_RL,
                                                         &car->wheelTrans_RR};
        // The transform that turns is the parent of the stock rim, so what is fixed to the wheel
        // beside the rim turns with it. A missing wheel leaves a null entry, which WriteState and
        // Update both allow for.
        for (int i = 0; i < 4; ++i) {
            engine::Transform* t = trans[i]->Get();
            engine::Transform* steel = t ? t->Find("StockSteel") : nullptr;
            // A wheel without the stock rim still turns as a whole.
            wheels[i] = steel && steel->parent() ? steel->parent() : t;
        }
        for (int i = 0; i < 4; ++i)
            if (engine::WheelPhysics* w = car->wheels[i].Get()) wheelSkidmarks[i] = w->gameObject().GetComponent<WheelSkidmarks>();
        car->remoteCar = !owned;
    }

    for (NetRoomController* c : engine::FindObjectsOfType<NetRoomController>(true))
        if (c->objects() == v.objects()) rc = c;

    // The body's pose goes first in each sample, on every side alike.
    NetTransformSync* smoothing = gameObject().GetComponent<NetTransformSync>();
    // Both ends must observe the same number of parts, or NetView::ReadSample rejects the whole
    // sample. That is why the smoother is added where the car lacks one.
    if (!smoothing) smoothing = gameObject().AddComponent<NetTransformSync>();
    v.Observe(smoothing);
    v.Observe(this);
    // These handlers capture this component, so OnDestroy has to remove each name again. Calls
    // that came in before this point were held by the view and are delivered, in order, from its
    // Update.
    v.On("OnRequestCusomisation", [this](std::int32_t s, const std::vector<Value>&) { OnRequestCusomisation(s); });
    v.On("DoCustomisation", [this](std::int32_t s, const std::vector<Value>& a) { DoCustomisation(s, a); });
    v.On("SendCarLabel", [this](std::int32_t s, const std::vector<Value>& a) { SendCarLabel(s, a); });
    v.On("UpdateTyreSlap", [this](std::int32_t s, const std::vector<Value>& a) { UpdateTyreSlap(s, a); });
    v.On("ChatMessage", [this](std::int32_t s, const std::vector<Value>& a) { ChatMessage(s, a); });

    if (owned) {
        engine::Log::Info("MP: driving the room's car " + gameObject().name + " (view " + std::to_string(v.viewID) + ")");
        // The owned car's view becomes the room controller's primary one; copies leave that field
        // alone.
        if (NetRoomController* c = rc.Get()) c->primaryNetView = &v;
        // The room made this car after the arena's set-up ran (a new car, or
        // the car given back on a rejoin): the set-up takes it over now.
        if (SceneControllerPractice* practice = engine::FindObjectOfType<SceneControllerPractice>(); practice && !practice->LoadedCar) {
            practice->LoadedCar = &gameObject();
            practice->StartAgain();
            // The smoother is reset after StartAgain, so it starts from the pose the car has once
            // the arena has taken it over, not from samples taken before.
            smoothing->Clear();
            smoothing->ResetLocalTime();
            smoothing->Teleport(transform().position(), transform().rotation());
        }
        SubmitPlayerID();
        return;
    }
    if (car) {
        // A copy's emitters start silent. Smoke and rear sparks get their rates from the stream
        // later; dirt and fire are not streamed, so nothing here raises them again.
        for (auto* ps : {&car->wheelSmoke_FL, &car->wheelSmoke_FR, &car->wheelSmoke_RL, &car->wheelSmoke_RR,
                         &car->wheelSparks_FL, &car->wheelSparks_FR, &car->wheelSparks_RL, &car->wheelSparks_RR,
                         &car->wheelDirt_RL, &car->wheelDirt_RR, &car->wheelFire_RL, &car->wheelFire_RR})
            SetRate(*ps, 0);
        // The wheels of a copy are placed from streamed positions and rotations, so their own
        // physics is switched off.
        for (auto& w : car->wheels)
            if (engine::WheelPhysics* p = w.Get()) p->SetEnabled(false);
    }
    // From here on a copy's rear skid marks follow doNetworkSkidmark, which Update sets from the
    // smoke rates.
    for (auto& s : wheelSkidmarks)
        if (WheelSkidmarks* m = s.Get()) m->networkSkids = true;
    // Goes to everyone, but OnRequestCusomisation answers only on the owner's device. An owner
    // that is not ready yet ignores it, and its parts list reaches this copy later through the
    // broadcast in WriteState.
    v.RPC("OnRequestCusomisation", Target::All, {});
    DestroyIfOrphaned(v);
}

// Cleans up after a creator who has left. Nothing happens while the creator is still in the room
// or somebody present owns the car.
void NetCarSync::DestroyIfOrphaned(NetView& v) {
    const services::rooms::NetworkRoom* room = v.objects()->network().currentRoom();
    if (!room || room->players.count(v.creatorActor) || v.HasOwner()) return;
    // Only the owner or the master may destroy; the server refuses the rest.
    const std::int32_t creator = v.creatorActor;
    NetObjects& objects = *v.objects();
    // Takes every object of the departed creator, not just this car. Views returns a separate list
    // and Destroy only sends a request, so the loop is not disturbed by removals.
    for (NetView* other : objects.Views())
        if (other->creatorActor == creator) objects.Destroy(*other);
}

// Moves a copy towards the last sample. The owned car returns early because its own simulation
// already moves the wheels.
void NetCarSync::Update() {
    NetView* v = view();
    if (!v || !v->objects() || !v->objects()->network().inRoom()) {
        offline = true;
        return;
    }
    if (v->IsMine()) return;
    // The share of the remaining gap closed this frame. At 60 frames a second it is about 0.0167 *
    // 6.5 = 0.11; from roughly 0.154 s per frame upwards it reaches 1, and the clamp keeps a long
    // frame from overshooting the target.
    const float t = std::clamp(engine::Time::deltaTime() * 6.5f, 0.0f, 1.0f);
    // The list is empty until a first good sample arrives, and the size check leaves the wheels in
    // their built pose until then.
    if (wheelRotations.size() == wheels.size())
        for (std::size_t i = 0; i < wheels.size(); ++i)
            if (engine::Transform* w = wheels[i].Get())
                w->SetLocalRotation(engine::Quat::Lerp(w->localRotation(), wheelRotations[i], t));
    if (wheelPositions.size() == wheels.size())
        for (std::size_t i = 0; i < wheels.size(); ++i)
            if (engine::Transform* w = wheels[i].Get())
                w->SetLocalPosition(engine::Vec3::Lerp(w->localPosition(), wheelPositions[i], t));
    VehicleController* car = carController.Get();
    if (!car) return;
    if (smokeOutput.size() == 4) {
        SetRate(car->wheelSmoke_FL, smokeOutput[0]);
        SetRate(car->wheelSmoke_FR, smokeOutput[1]);
        SetRate(car->wheelSmoke_RL, smokeOutput[2]);
        SetRate(car->wheelSmoke_RR, smokeOutput[3]);
        // A rear wheel leaves marks while it smokes at more than one particle per second. Front
        // wheels get their smoke rate but no marks from here.
        if (WheelSkidmarks* m = wheelSkidmarks[2].Get()) m->doNetworkSkidmark = smokeOutput[2] > 1;
        if (WheelSkidmarks* m = wheelSkidmarks[3].Get()) m->doNetworkSkidmark = smokeOutput[3] > 1;
    }
    if (sparkOutput.size() == 2) {
        SetRate(car->wheelSparks_RL, sparkOutput[0]);
        SetRate(car->wheelSparks_RR, sparkOutput[1]);
    }
    if (engine::EngineSoundPlayer* sound = car->SoundController.Get()) sound->engineCurrentRPM = rpm;
}

void NetCarSync::LateUpdate() {
    // After every component's frame: what the copy shows and plays now.
    NetView* v = view();
    if (v && v->objects() && v->objects()->network().inRoom()) NoteFrame();
}

// Adds one frame to the totals that OnDestroy logs. The first frame only records a position, since
// there is nothing to measure from yet.
void NetCarSync::NoteFrame() {
    const engine::Vec3 at = transform().position();
    if (travel_.last) {
        const float step = (at - *travel_.last).magnitude();
        // A put-back to a spawn spot is a jump, not driving.
        if (step > kJump) {
            ++travel_.jumps;
        } else {
            travel_.distance += step;
            travel_.longestStep = std::max(travel_.longestStep, step);
        }
    }
    // Updated after a jump too, so the next step is measured from the landing spot and the jump is
    // not counted twice.
    travel_.last = at;
    ++travel_.frames;
    for (float s : smokeOutput) travel_.peakSmoke = std::max(travel_.peakSmoke, s);
    // A copy's engine note is what its sound plays, not the number it was sent.
    const VehicleController* car = carController.Get();
    const engine::EngineSoundPlayer* sound = car && !travel_.owned ? car->SoundController.Get() : nullptr;
    // The owned car falls back to rpm, which WriteState fills from its controller.
    travel_.peakRpm = std::max(travel_.peakRpm, sound ? sound->engineCurrentRPM : rpm);
}

void NetCarSync::OnDestroy() {
    // A car that spent no frame in a room has nothing to report.
    if (travel_.frames > 0) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "%s %.1f m in %d frames, longest frame step %.2f m, %d jumps, peak smoke %.0f, peak rpm %.0f",
                      travel_.owned ? "drove" : "followed", travel_.distance, travel_.frames, travel_.longestStep,
                      travel_.jumps, travel_.peakSmoke, travel_.peakRpm);
        engine::Log::Info("NetCarSync: " + OwnerName() + "'s " + gameObject().name + " " + line);
    }
    // The view may outlive this component by a moment; its handlers point here.
    if (NetView* v = view()) {
        v->Forget(this);
        for (const char* m : {"OnRequestCusomisation", "DoCustomisation", "SendCarLabel", "UpdateTyreSlap", "ChatMessage"})
            v->Off(m);
    }
}

// Called by NetView::WriteSample when a sample is due, which makes it the place where one-off
// calls go out as well. It touches the car's state only by copying it into the streamed fields.
std::string NetCarSync::WriteState() {
    NetView* v = view();
    CarCustomisation* custom = CarCustom.Get();
    // The parts list goes to everyone once, at the first sample after assembly has finished. The
    // flag is set before sending, so later samples skip this block; players who join afterwards
    // ask for the list themselves.
    if (v && custom && custom->CustomisationReady == 1 && !CarCustomSent) {
        CarCustomSent = true;
        SendPartsList(Target::All, 0);
        CarDetails* details = gameObject().GetComponent<CarDetails>();
        engine::Log::Info("NetCarSync: sent the parts list of " + gameObject().name + ": " +
                          std::to_string(custom->CarInformation.size()) + " parts, list " +
                          net_car::ListDigest(custom->CarInformation) + ", plate \"" +
                          (details ? details->CarLabel : std::string()) + "\"");
    }
    net_car::CarStreamState s;
    for (auto& w : wheels) {
        engine::Transform* t = w.Get();
        // A missing wheel still writes an entry, identity and origin, so that the lists keep four
        // entries and index 2 means the rear left on both ends.
        s.wheelRotations.push_back(t ? t->localRotation() : engine::Quat::identity);
        s.wheelPositions.push_back(t ? t->localPosition() : engine::Vec3{});
    }
    if (VehicleController* car = carController.Get()) {
        auto rate = [](const engine::Ref<engine::ParticleSystem>& ps) {
            engine::ParticleSystem* p = ps.Get();
            return p ? p->rateOverTime : 0.0f;
        };
        // The index order here is the one Update reads back: four smoke rates from front left to
        // rear right, then two rear spark rates. Without a controller both lists stay empty and
        // rpm stays 0.
        s.smokeOutput = {rate(car->wheelSmoke_FL), rate(car->wheelSmoke_FR), rate(car->wheelSmoke_RL),
                         rate(car->wheelSmoke_RR)};
        s.sparkOutput = {rate(car->wheelSparks_RL), rate(car->wheelSparks_RR)};
        s.rpm = car->engineRPM;
    }
    // Kept on the owner too, because NoteFrame takes its peaks from these fields on either side.
    wheelRotations = s.wheelRotations;
    wheelPositions = s.wheelPositions;
    smokeOutput = s.smokeOutput;
    sparkOutput = s.sparkOutput;
    rpm = s.rpm;
    std::string bytes = net_car::EncodeStream(s);
    // The tyre-slap level goes out once, then again after SetTyreSlapSentStatus(false), at the
    // next sample. Without a controller the level sent is 0.
    if (!tyreSlapSent && v) {
        VehicleController* car = carController.Get();
        v->RPC("UpdateTyreSlap", Target::All, {std::int32_t(car ? car->TyreSlapLevel : 0)});
        tyreSlapSent = true;
    }
    return bytes;
}

// Only stores targets; the visible movement happens in Update. A sample that does not decode is
// counted and dropped whole, so the car keeps easing towards the previous one.
void NetCarSync::ReadState(std::string_view bytes) {
    std::optional<net_car::CarStreamState> s = net_car::DecodeStream(bytes);
    if (!s) {
        ++refused_;
        engine::Log::Warning("NetCarSync: a stream sample of " + std::to_string(bytes.size()) + " bytes did not read");
        return;
    }
    // A list that did not pass its checks leaves that part where it was.
    if (!s->wheelRotations.empty()) wheelRotations = std::move(s->wheelRotations);
    if (!s->wheelPositions.empty()) wheelPositions = std::move(s->wheelPositions);
    if (!s->smokeOutput.empty()) smokeOutput = std::move(s->smokeOutput);
    if (!s->sparkOutput.empty()) sparkOutput = std::move(s->sparkOutput);
    rpm = s->rpm;
}

// Sends one call per entry. The actor matters for Target::Player; the broadcast passes 0. An empty
// list sends nothing.
void NetCarSync::SendPartsList(Target target, std::int32_t actor) {
    NetView* v = view();
    CarCustomisation* custom = CarCustom.Get();
    if (!v || !custom) return;
    const auto& list = custom->CarInformation;
    // The length travels with each entry and the receiver refuses one above the limit, so it is
    // cut before the loop. A list of 70 goes out as length 64 with indexes 0 to 63, which the
    // receiver can complete.
    const int length = static_cast<int>(std::min<std::size_t>(list.size(), net_car::kMaxPartsListLength));
    if (static_cast<std::size_t>(length) < list.size())
        engine::Log::Warning("NetCarSync: the parts list is longer than a peer accepts; sending its first entries");
    for (int i = 0; i < length; ++i)
        v->RPC("DoCustomisation", target, net_car::PartEntryArguments(length, i, list[static_cast<std::size_t>(i)]), actor);
}

// The gate for calls that change a copy. It is false on the owner's own device even for the
// owner's calls, so the owned car is not rebuilt from its own messages.
bool NetCarSync::FromOwner(std::int32_t sender) {
    NetView* v = view();
    if (v && !v->IsMine() && sender == v->ownerActor) return true;
    ++refused_;
    return false;
}

void NetCarSync::OnRequestCusomisation(std::int32_t sender) {
    NetView* v = view();
    CarCustomisation* custom = CarCustom.Get();
    // Other copies receive the request too and stay silent here; the answer must come from the one
    // device that has the real list.
    if (!v || !v->IsMine() || !custom || custom->CustomisationReady != 1) return;
    // One answer per requester per interval: a peer asking in a loop must not
    // turn this device into an amplifier of whole parts lists.
    const float now = engine::Time::unscaledTime();
    auto it = answered_.find(sender);
    // With an interval of 5 seconds, a requester answered at 10.0 is refused at 14.9 and answered
    // again at 15.0. A refusal does not move the stored time, so asking repeatedly does not
    // lengthen the wait.
    if (it != answered_.end() && now - it->second < kRequestInterval) {
        ++refused_;
        return;
    }
    answered_[sender] = now;
    // Sent to the requester alone, since the other copies need no second build. The plate text
    // goes after the parts.
    SendPartsList(Target::Player, sender);
    CarDetails* details = gameObject().GetComponent<CarDetails>();
    v->RPC("SendCarLabel", Target::Player, {details ? details->CarLabel : std::string()}, sender);
}

// Handles one entry of the list. The car is rebuilt only by the call that completes it, so a
// partly received list changes no parts.
void NetCarSync::DoCustomisation(std::int32_t sender, const std::vector<Value>& a) {
    if (!FromOwner(sender)) return;
    std::string error;
    std::optional<net_car::PartEntry> entry = net_car::ReadPartEntry(a, error);
    if (!entry) {
        ++refused_;
        engine::Log::Warning("NetCarSync: refused a parts-list entry: " + error);
        return;
    }
    std::optional<std::vector<OwnedCarSelection>> list = received_.Receive(*entry);
    // Parts change the body's shape and height: the pose buffer starts afresh.
    if (NetTransformSync* smoothing = gameObject().GetComponent<NetTransformSync>()) {
        smoothing->Clear();
        smoothing->ResetLocalTime();
    }
    if (list) {
        CarCustom = gameObject().GetComponent<CarCustomisation>();
        if (CarCustomisation* custom = CarCustom.Get()) {
            // The manual start comes before the selections are applied, and tyre slap is prepared
            // after both, when the new parts are on the car.
            custom->StartManual();
            if (!list->empty()) custom->ApplyCustomisations(*list);
            engine::Log::Info("NetCarSync: " + OwnerName() + "'s " + gameObject().name + " assembled: " +
                              std::to_string(custom->CarInformation.size()) + " parts, list " +
                              net_car::ListDigest(custom->CarInformation));
        }
        if (VehicleController* car = carController.Get()) car->PrepareTyreSlap();
    } else if (entry->index + 1 == entry->length) {
        engine::Log::Warning("NetCarSync: the parts list ended with entries missing; the car stays as it was");
    }
}

void NetCarSync::SendCarLabel(std::int32_t sender, const std::vector<Value>& a) {
    if (!FromOwner(sender)) return;
    // Exactly one text is accepted. A wrong count, another type or a label that CleanLabel rejects
    // all end in the same refusal below.
    const std::string* text = a.size() == 1 ? std::get_if<std::string>(&a[0]) : nullptr;
    std::optional<std::string> label = text ? net_car::CleanLabel(*text) : std::nullopt;
    if (!label) {
        ++refused_;
        return;
    }
    // The text is stored before the plates are set, so that SetNumberPlates runs with the new
    // label in place.
    if (CarDetails* details = gameObject().GetComponent<CarDetails>()) details->CarLabel = *label;
    if (CarCustomisation* custom = CarCustom.Get()) custom->SetNumberPlates();
    engine::Log::Info("NetCarSync: " + OwnerName() + "'s " + gameObject().name + " plate \"" + *label + "\"");
}

void NetCarSync::UpdateTyreSlap(std::int32_t sender, const std::vector<Value>& a) {
    if (!FromOwner(sender)) return;
    const std::int32_t* level = a.size() == 1 ? std::get_if<std::int32_t>(&a[0]) : nullptr;
    VehicleController* car = carController.Get();
    if (!level || !car) return;
    // The level is clamped first because it comes from another device; the visibility call then
    // runs on a value in range.
    car->TyreSlapLevel = net_car::ClampTyreSlap(*level);
    car->TyreSlapVisibility();
}

// Does not use FromOwner, which is false on the owner's device: a player's own line has to show
// there as well. The text is the second argument, and the first is not used.
void NetCarSync::ChatMessage(std::int32_t sender, const std::vector<Value>& a) {
    NetView* v = view();
    // A line shows on the sender's own car only, under the name the room knows it by.
    if (!v || sender != v->ownerActor) {
        ++refused_;
        return;
    }
    const std::string* text = a.size() == 2 ? std::get_if<std::string>(&a[1]) : nullptr;
    const services::rooms::NetworkRoom* room = v->objects() ? v->objects()->network().currentRoom() : nullptr;
    if (!text || !room) return;
    auto p = room->players.find(sender);
    if (p == room->players.end()) return;
    if (NetRoomController* c = rc.Get()) c->UpdateChat(p->second.nickName, *text);
}

// Publishes a score under its zone's name when it beats the one already published. With 1200
// stored, another 1200 is not sent and 1201 is.
void NetCarSync::SubmitMultiplayerScore(const std::string& ScoreZone, float Score) {
    NetView* v = view();
    // A NaN compares false with everything, so it would pass the best-score test below and replace
    // a real score; it is stopped here. IsMine also guarantees that objects() is not null further
    // down.
    if (!v || !v->IsMine() || !std::isfinite(Score)) return;
    const services::rooms::NetworkPlayer* me = v->objects()->network().localPlayer();
    if (!me) return;
    auto it = me->customProperties.find(ScoreZone);
    // A stored value of another type does not count as a best score and is replaced.
    if (it != me->customProperties.end())
        if (const float* best = std::get_if<float>(&it->second); best && Score <= *best) return;
    v->objects()->network().SetLocalPlayerProperties({{ScoreZone, Score}});
}

// Publishes the profile id and the car's power as player properties. A missing profile or
// customisation leaves out its key instead of sending a blank value.
void NetCarSync::SubmitPlayerID() {
    NetView* v = view();
    if (!v || !v->IsMine()) return;
    services::rooms::Properties p;
    if (MyGameData* profile = MyGameData::control.Get()) p["PlayFabID"] = profile->PlayFabID;
    if (CarCustomisation* custom = CarCustom.Get()) p["PlayerHP"] = custom->CalculateCarPower();
    if (!p.empty()) v->objects()->network().SetLocalPlayerProperties(p);
}

// The fields are filled from authored data under these names. The method is registered so that it
// can be called by name to have the tyre-slap level sent again.
ENGINE_REGISTER_COMPONENT(NetCarSync) {
    using N = NetCarSync;
    type.Field<&N::localScripts>("localScripts")
        .Field<&N::localObjects>("localObjects")
        .Field<&N::playerLabelTemplate>("playerLabelTemplate")
        .Method<&N::SetTyreSlapSentStatus>("SetTyreSlapSentStatus");
}
