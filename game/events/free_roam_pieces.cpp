/*
 * Reacts to cars touching trigger zones and to button presses in a free-roam arena. Start methods
 * look up controllers and components, and the handlers test those Refs before use, so a missing
 * object skips its effect. Leaving runs through GameStatusPractice: a door zone opens
 * StreetCruisePanel, whose OpenScene records the target and then calls FinishTriggered, as the
 * exit zone does directly. Finds and track purchases are written to MyGameData and checked again
 * in Start, which sets how the piece first appears. The trailer buttons poll the car every frame
 * instead of waiting for a trigger.
 */
#include "game/events/free_roam_pieces.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/text_mesh.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/driving/local_car.h"
#include "game/car/driving/trailer_controller.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/car_cleaning.h"
#include "game/car/effects/car_pieces.h"
#include "game/car/judge/player_status.h"
#include "game/events/free_roam_room.h"
#include "game/events/game_status_practice.h"
#include "game/events/scene_controller_practice.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

void Play(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.Get()) s->Play();
}

void ShowObject(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

// Arms a zone after its delay (scaled time); a zone left by any collider is
// armed at once. `enabled` is a field of the behaviour that runs the sequence,
// so it lives as long as the sequence does.
engine::Routine ArmAfter(bool& enabled, float seconds) {
    // The wait does not look at the flag, so a zone armed early by an exit is simply set to true a
    // second time.
    co_await engine::WaitForSeconds(seconds);
    enabled = true;
}

}  // namespace

// ---- pickups ----

void PickupObject::Start() {
    RaceControllerObject = engine::GameObject::Find("RaceControllerPractice");
    if (engine::GameObject* holder = RaceControllerObject.Get()) RaceController = holder->GetComponent<GameStatusPractice>();
    particles = GetComponentInChildren<engine::ParticleSystem>();
    triggerSound = GetComponent<engine::AudioSource>();
}

// A fixed step for each frame, not scaled by elapsed time: 72 frames of 5 degrees make one full
// turn at any frame rate.
void PickupObject::Update() { transform().Rotate(engine::Vec3::up, kSpinPerFrame); }

void PickupObject::OnTriggerEnter(engine::Collider& other) {
    // Each of the car's colliders touches it; only the first contact acts.
    if (!active || !local_car::IsLocalCar(other)) return;
    // Without a controller nothing is credited and no sound plays, but the pickup is still used up
    // below.
    if (GameStatusPractice* race = RaceController.Get()) {
        race->PickedUpItem(parent.Get());
        Play(triggerSound);
    }
    // The object outlives the touch because its destruction is delayed. Clearing the flag keeps
    // further contacts in that time from crediting it again, while the zero rate stops new
    // particles and lets those already in the air finish.
    active = false;
    if (engine::ParticleSystem* p = particles.Get()) p->rateOverTime = 0;
    engine::Object::Destroy(&gameObject(), 2);
}

// ---- collectables ----

void CollectableObject::Start() {
    hitCollider = GetComponent<engine::SphereCollider>();
    text = GetComponentInChildren<engine::TextMesh>(true);
    // The label stays hidden until the moment of the find. A part found on an earlier visit starts
    // open but without its label.
    if (engine::TextMesh* t = text.Get()) t->gameObject().SetActive(false);
    ShowObject(closedObject, true);
    ShowObject(openObject, false);
    const MyGameData* profile = MyGameData::control.Get();
    // Already in the inventory: show it open and switch its collider off, so it cannot be found
    // twice. With no profile loaded it starts closed.
    if (profile && profile->GetInventoryCount("FoundPart", objectCode) > 0) {
        ShowOpen();
        if (engine::SphereCollider* c = hitCollider.Get()) c->SetEnabled(false);
    }
    triggerSound = GetComponent<engine::AudioSource>();
}

void CollectableObject::ShowOpen() {
    ShowObject(openObject, true);
    ShowObject(closedObject, false);
}

void CollectableObject::Update() {
    engine::TextMesh* t = text.Get();
    engine::Camera* camera = engine::Camera::main();
    if (!t || !camera) return;
    // Points from the camera to the label, so the label's forward axis faces away from the viewer
    // and its text is not mirrored. A camera at z 0 and a label at z 10 give a look of +10 along
    // z.
    const engine::Vec3 look = t->transform().position() - camera->transform().position();
    // A direction of almost no length has no usable rotation. The limit is on the squared length,
    // so 1e-6 means a distance of 0.001.
    if (look.sqrMagnitude() > 1e-6f) t->transform().SetRotation(engine::Quat::LookRotation(look));
}

void CollectableObject::OnTriggerEnter(engine::Collider& other) {
    if (!local_car::IsLocalCar(other)) return;
    MyGameData* profile = MyGameData::control.Get();
    // Returning before anything changes leaves the piece closed and its collider on, so a later
    // touch can still count.
    if (!profile) {
        engine::Log::Warning("No player profile: the find of \"" + objectCode + "\" cannot be kept");
        return;
    }
    // Sets the count to 1 instead of adding to it, so a second contact cannot raise it. This is
    // the same entry that Start reads.
    profile->SetInventoryCount("FoundPart", objectCode, 1);
    profile->Save();
    Play(triggerSound);
    ShowOpen();
    if (engine::SphereCollider* c = hitCollider.Get()) c->SetEnabled(false);
    if (engine::TextMesh* t = text.Get()) {
        t->gameObject().SetActive(true);
        t->text = unlockDisplayText;
    }
}

// ---- tyre shop and car wash ----

void TyreShop::Start() { sceneController = engine::FindObjectOfType<SceneControllerPractice>(); }

void TyreShop::OnTriggerEnter(engine::Collider& other) {
    if (local_car::IsLocalCar(other)) ResetTyres();
}

void TyreShop::ResetTyres() {
    SceneControllerPractice* scene = sceneController.Get();
    // Any missing link, be it the scene controller, its loaded car or the car's PlayerStatus, ends
    // in a null judge and no change.
    engine::GameObject* car = scene ? scene->LoadedCar.Get() : nullptr;
    PlayerStatus* judge = car ? car->GetComponent<PlayerStatus>() : nullptr;
    if (!judge) return;
    judge->RestoreFrontTyres();
    judge->RestoreTyres();
}

void CarWash::Start() { sceneController = engine::FindObjectOfType<SceneControllerPractice>(); }

void CarWash::OnTriggerEnter(engine::Collider& other) {
    if (local_car::IsLocalCar(other)) CleanCar();
    // The spray plays for whatever collider enters, while the cleaning above is kept to the local
    // car.
    if (engine::ParticleSystem* spray = particles.Get()) spray->Play();
}

bool CarWash::CleanCar() {
    // Always the scene's own car, which is the local one.
    SceneControllerPractice* scene = sceneController.Get();
    engine::GameObject* car = scene ? scene->LoadedCar.Get() : nullptr;
    // Also false when car_cleaning::CleanCar itself returns false. The trigger handler ignores the
    // result.
    return car && car_cleaning::CleanCar(*car);
}

// ---- zones ----

void TriggerExitPractice::Start() { StartCoroutine(ArmAfter(Enabled, kArmDelay)); }

void TriggerExitPractice::OnTriggerEnter(engine::Collider& other) {
    // The car body's collider, and only the local car's: a passing car in a
    // room must not end this player's visit.
    if (!Enabled || other.gameObject().name != "Collider1" || !local_car::IsLocalCar(other)) return;
    if (GameStatusPractice* race = RaceController.Get()) race->FinishTriggered();
}

// Arms the zone whichever collider leaves, even before the delay has run out. None of the zone's
// methods disarms it again.
void TriggerExitPractice::OnTriggerExit(engine::Collider&) { Enabled = true; }

void TriggerOfftrack::OnTriggerEnter(engine::Collider& other) {
    // Applies to whichever car CarOf finds, with no IsLocalCar test here. A collider for which it
    // finds none is ignored.
    if (VehicleController* car = local_car::CarOf(other)) car->Offtrack = 1;
}

void TriggerOfftrack::OnTriggerExit(engine::Collider& other) {
    if (VehicleController* car = local_car::CarOf(other)) car->Offtrack = 0;
}

void StreetCruiseLoadScene::Start() { StartCoroutine(ArmAfter(Enabled, TriggerExitPractice::kArmDelay)); }

void StreetCruiseLoadScene::OnTriggerEnter(engine::Collider& other) {
    if (!Enabled || !local_car::IsLocalCar(other)) return;
    engine::GameObject* holder = PanelEnterScene.Get();
    // The zone only asks; the scene is left later, if the player confirms through OpenScene.
    StreetCruisePanel* panel = holder ? holder->GetComponent<StreetCruisePanel>() : nullptr;
    if (!panel) {
        engine::Log::Warning("The door to \"" + SceneToLoad + "\" has no panel to open");
        return;
    }
    panel->OpenPanel(SceneToLoad, SceneToLoadMessage);
}

void StreetCruiseLoadScene::OnTriggerExit(engine::Collider&) { Enabled = true; }

// ---- the door panel ----

void StreetCruisePanel::Awake() {
    gameManager = engine::FindObjectOfType<GameStatusPractice>(true);
    gameObject().SetActive(false);
}

void StreetCruisePanel::OpenPanel(const std::string& SceneName, const std::string& MessageText) {
    gameObject().SetActive(true);
    const GameStatusPractice* race = gameManager.Get();
    // In an online room the door's own message gives way to the question about leaving
    // multiplayer. Without a controller, Online is asked about a null room.
    if (engine::Text* box = msgTextBox.Get())
        box->text = free_roam::Online(race ? race->room() : nullptr) ? std::string("Leave Multiplayer?") : MessageText;
    // Kept for OpenScene, which takes no argument. Opening the panel from another door replaces
    // it.
    SceneToLoad = SceneName;
}

void StreetCruisePanel::CloseSelf() { gameObject().SetActive(false); }

void StreetCruisePanel::OpenScene() {
    engine::Prefs& prefs = engine::Prefs::Current();
    // All three entries are written before FinishTriggered, so the target and the way back are
    // already stored when the visit ends.
    prefs.SetString("NavigationType", "StreetCruise");
    prefs.SetString("StreetCruiseTriggeredScene", SceneToLoad);
    prefs.SetString("StreetCruiseReturnScene", std::string(engine::SceneManager::GetActiveScene().name()));
    gameObject().SetActive(false);
    GameStatusPractice* race = gameManager.Get();
    if (!race) {
        engine::Log::Warning("The door panel has no free-roam controller; the door stays shut");
        return;
    }
    // Must come before FinishTriggered, which is not passed the target scene.
    race->onExitScene = SceneToLoad;
    race->FinishTriggered();
}

// ---- dyno sign ----

void DynoFreeroam::OnTriggerEnter(engine::Collider& other) {
    // Any collider below a CarCustomisation updates the sign, not just the local car's. Other
    // colliders leave the last reading in place.
    auto* assembler = other.gameObject().GetComponentInParent<CarCustomisation>(true);
    engine::TextMesh* sign = dynoText.Get();
    if (!assembler || !sign) return;
    sign->text = engine::FormatNumber(assembler->CalculateCarPower(), "####") + "HP";
}

// ---- locked track ----

void TrackUnlock::Start() {
    // Hides the panel if the track is already owned. The texts are filled either way.
    Unlocked();
    if (engine::Text* t = EventNameText.Get()) t->text = EventName;
    if (engine::Text* t = CashText.Get()) t->text = std::to_string(CashCost);
}

void TrackUnlock::Unlocked() {
    const MyGameData* profile = MyGameData::control.Get();
    if (!profile) return;
    const std::string code = "track|" + TrackItemName;
    // Parent and ObjectName must both equal the full code, matching UpdateArrayAfterPurchase,
    // which passes one string for both. For a TrackItemName of "Docks" that is "track|Docks".
    const bool owned = std::any_of(profile->OwnedItems.begin(), profile->OwnedItems.end(),
                                   [&](const OwnedPart& p) { return p.Parent == code && p.ObjectName == code; });
    if (owned) gameObject().SetActive(false);
}

void TrackUnlock::DoPurchaseCash() {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile) return;
    // Coins equal to the cost are enough: 500 coins buy a track that costs 500. The refusal
    // returns before anything is spent or recorded.
    if (profile->coins < CashCost) {
        engine::Platform::Current().dialogs().Show(
            {.title = "Info",
             .message = "You don't have enough Cash",
             .buttons = {{.label = "Ok", .onPress = [] { engine::Log::Debug("Okay button pressed"); }}}});
        return;
    }
    profile->SpendCash(CashCost);
    if (profile->firebaseinit)
        services::Analytics().LogEvent("spend_hc", {{"source", "track"}, {"amount", std::to_string(CashCost)}});
    // Recorded after the spending and before Save, so the one save covers both the payment and the
    // ownership. Moving Save up would leave the track out of it.
    UpdateArrayAfterPurchase("track|" + TrackItemName);
    profile->Save();
    gameObject().SetActive(false);
}

void TrackUnlock::UpdateArrayAfterPurchase(const std::string& type) {
    if (MyGameData* profile = MyGameData::control.Get()) profile->SetInventoryCount(type, type, 1);
}

// ---- trailer buttons ----

void TrailerButtonBase::Start() {
    gameStatus = engine::FindObjectOfType<GameStatusPractice>(true);
    icon = GetComponent<engine::Image>();
    button = GetComponent<engine::Button>();
    text = GetComponentInChildren<engine::Text>(true);
    features = GetComponentInParent<CarFeaturesButton>(true);
    Status = true;  // withdrawn at once, so that every part starts hidden
    Offer(false);
}

// Hides the button by switching off its parts, not its own game object, so Update keeps running
// and can offer it again later.
void TrailerButtonBase::Offer(bool offered) {
    if (engine::Image* i = icon.Get()) i->SetEnabled(offered);
    if (engine::Button* b = button.Get()) b->interactable = offered;
    if (engine::Text* t = text.Get()) t->gameObject().SetActive(offered);
    // The list changes only when the state does. Start sets Status to true first so that its
    // Offer(false) gets past this test and also removes an entry the panel may already hold.
    if (offered == Status) return;
    Status = offered;
    CarFeaturesButton* panel = features.Get();
    if (!panel) return;
    auto& offers = panel->buttons;
    const engine::Ref<engine::GameObject> self(&gameObject());
    auto found = std::find(offers.begin(), offers.end(), self);
    // The search keeps this button in the list at most once and makes removing an absent one
    // harmless.
    if (offered && found == offers.end()) offers.push_back(self);
    if (!offered && found != offers.end()) offers.erase(found);
}

void TrailerButtonBase::Update() {
    GameStatusPractice* race = gameStatus.Get();
    if (!race) return;
    // Read again every frame, so the button follows the controller when its car changes. With no
    // car the last state stays.
    primaryVehicle = race->CarController;
    const VehicleController* car = primaryVehicle.Get();
    if (!car) return;
    // The attach button follows a trailer within reach, the detach button one already hooked up,
    // so each watches its own field of the car.
    const bool available = attach_ ? static_cast<bool>(car->availableTrailer) : static_cast<bool>(car->connectedTrailer);
    if (available != Status) Offer(available);
}

void TrailerButtonBase::OnClick() {
    VehicleController* car = primaryVehicle.Get();
    if (!car) return;
    if (attach_) {
        // Looked up again at the click, since the trailer may have gone since the last Update. In
        // that case the panel stays open.
        TrailerController* trailer = car->availableTrailer.Get();
        if (!trailer) return;
        trailer->AttachTrailer(*car);
    } else {
        car->DisconnectTrailer();
    }
    if (CarFeaturesButton* panel = features.Get()) panel->HidePanel();
}

// ---- reflection ----

ENGINE_REGISTER_COMPONENT(PickupObject) {
    type.Field<&PickupObject::active>("active").Field<&PickupObject::parent>("parent");
}

ENGINE_REGISTER_COMPONENT(CollectableObject) {
    using C = CollectableObject;
    type.Field<&C::objectCode>("objectCode")
        .Field<&C::unlockDisplayText>("unlockDisplayText")
        .Field<&C::closedObject>("closedObject")
        .Field<&C::openObject>("openObject");
}

ENGINE_REGISTER_COMPONENT(TyreShop) { type.Method<&TyreShop::ResetTyres>("ResetTyres"); }

ENGINE_REGISTER_COMPONENT(CarWash) { type.Field<&CarWash::particles>("particles"); }

ENGINE_REGISTER_COMPONENT(TriggerExitPractice) {
    type.Field<&TriggerExitPractice::Enabled>("Enabled").Field<&TriggerExitPractice::RaceController>("RaceController");
}

// Nothing to list: the zone keeps no state of its own and writes straight to the car.
ENGINE_REGISTER_COMPONENT(TriggerOfftrack) {}

ENGINE_REGISTER_COMPONENT(StreetCruiseLoadScene) {
    using S = StreetCruiseLoadScene;
    type.Field<&S::Enabled>("Enabled")
        .Field<&S::SceneToLoad>("SceneToLoad")
        .Field<&S::SceneToLoadMessage>("SceneToLoadMessage")
        .Field<&S::PanelEnterScene>("PanelEnterScene");
}

ENGINE_REGISTER_COMPONENT(StreetCruisePanel) {
    // SceneToLoad is left out, as OpenPanel sets it for each door.
    type.Field<&StreetCruisePanel::msgTextBox>("msgTextBox")
        .Method<&StreetCruisePanel::CloseSelf>("CloseSelf")
        .Method<&StreetCruisePanel::OpenScene>("OpenScene");
}

ENGINE_REGISTER_COMPONENT(DynoFreeroam) {
    type.Field<&DynoFreeroam::hitBox>("hitBox").Field<&DynoFreeroam::dynoText>("dynoText");
}

ENGINE_REGISTER_COMPONENT(TrackUnlock) {
    using T = TrackUnlock;
    type.Field<&T::TrackItemName>("TrackItemName")
        .Field<&T::EventName>("EventName")
        .Field<&T::CashCost>("CashCost")
        .Field<&T::CashText>("CashText")
        .Field<&T::EventNameText>("EventNameText")
        .Field<&T::CashButton>("CashButton")
        .Method<&T::DoPurchaseCash>("DoPurchaseCash");
}

// OnClick is shared through the base class; the constructor's attach flag decides whether it hooks
// up or releases a trailer.
ENGINE_REGISTER_COMPONENT(TrailerButton) { type.Method<&TrailerButton::OnClick>("OnClick"); }

ENGINE_REGISTER_COMPONENT(TrailerButtonAttach) { type.Method<&TrailerButtonAttach::OnClick>("OnClick"); }
