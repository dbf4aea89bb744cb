// Tyre-slap decals on the flanks and the contact counters the judge scores.

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/projected_decal.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/pad_use_script.h"
#include "game/car/judge/player_status.h"

namespace {

// In this scene the car is shown on a turntable with only its own level's pair
// visible, so the start-up projection skips the hidden ones.
constexpr const char* kWarehouseScene = "06 - Car Warehouse";
constexpr float kSceneSettleSeconds = 2;       // contacts of cars dropping into place don't count
constexpr float kHardContactSpeed = 2;         // m/s of relative speed
constexpr float kCloseCallSpeed = 5;           // m/s
constexpr float kCloseCallWindow = 1;          // seconds without a hard contact
constexpr float kCameraShakeSeconds = 0.5f;

bool NameHas(const engine::ProjectedDecal& decal, const char* part) {
    return decal.gameObject().name.find(part) != std::string::npos;
}

// The rail camera lives in another library and may be absent from a build, so it
// is reached by its registered name; a camera without it is left alone.
void ShakeRailCamera(engine::Camera& camera) {
    engine::Component* rail = camera.gameObject().GetComponent("RailMove");
    if (!rail) return;
    const engine::TypeInfo* type = engine::TypeInfo::Of(*rail);
    const engine::FieldInfo* field = type ? type->FindField("shakeDuration") : nullptr;
    if (!field || field->type->kind != engine::FieldKind::Float) return;
    *static_cast<float*>(field->address(*rail)) = kCameraShakeSeconds;
}

}  // namespace

void VehicleController::PrepareTyreSlap() {
    // Hidden decals are not collected; only the pair shown between calls comes
    // back, appended behind the first entries, so positions keep their levels.
    for (engine::ProjectedDecal* decal : gameObject().GetComponentsInChildren<engine::ProjectedDecal>(false)) {
        if (NameHas(*decal, "TyreSlapRight")) TyreSlapRight.emplace_back(decal);
        if (NameHas(*decal, "TyreSlapLeft")) TyreSlapLeft.emplace_back(decal);
        decal->gameObject().SetActive(false);
    }
    TyreSlapVisibility();
    StartCoroutine(RebuildTyreSlap(false, CurrentSceneName == kWarehouseScene));
}

bool VehicleController::TyreSlapUnchanged() const {
    const TyreSlapShown& shown = tyreSlapShown_;
    if (shown.version == 0 || shown.version != engine::detail::HierarchyVersion() || shown.level != TyreSlapLevel ||
        shown.decals.size() != TyreSlapLeft.size() + TyreSlapRight.size())
        return false;
    auto at = shown.decals.begin();
    for (const auto* list : {&TyreSlapLeft, &TyreSlapRight})
        for (const Ref<engine::ProjectedDecal>& ref : *list)
            if (ref.handle() != *at++) return false;
    return true;
}

void VehicleController::TyreSlapVisibility() {
    if (TyreSlapUnchanged()) return;
    // The pair to show is chosen first and every other decal hidden, rather than
    // hiding all and showing the pair again: this runs every frame, and a decal
    // toggled off and on would leave and rejoin the renderer each time.
    const engine::ProjectedDecal* left = nullptr;
    const engine::ProjectedDecal* right = nullptr;
    if (!TyreSlapLeft.empty() && !TyreSlapRight.empty() && TyreSlapLevel >= 1) {
        const auto index = static_cast<std::size_t>(TyreSlapLevel - 1);
        if (index < TyreSlapLeft.size() && index < TyreSlapRight.size() && TyreSlapLeft[index] &&
            TyreSlapRight[index]) {
            left = TyreSlapLeft[index].Get();
            right = TyreSlapRight[index].Get();
        }
    }
    for (const auto* list : {&TyreSlapLeft, &TyreSlapRight})
        for (const Ref<engine::ProjectedDecal>& ref : *list)
            if (engine::ProjectedDecal* decal = ref.Get()) decal->gameObject().SetActive(decal == left || decal == right);
    TyreSlapShown& shown = tyreSlapShown_;
    shown.level = TyreSlapLevel;
    shown.decals.clear();
    for (const auto* list : {&TyreSlapLeft, &TyreSlapRight})
        for (const Ref<engine::ProjectedDecal>& ref : *list) shown.decals.push_back(ref.handle());
    shown.version = engine::detail::HierarchyVersion();
}

void VehicleController::ApplyTyreSlap(bool hide, bool onlyactive) {
    StartCoroutine(RebuildTyreSlap(hide, onlyactive));
}

engine::Routine VehicleController::RebuildTyreSlap(bool hide, bool onlyactive) {
    // Copies: a caller may append to the lists while the sequence runs.
    std::vector<Ref<engine::ProjectedDecal>> decals = TyreSlapLeft;
    decals.insert(decals.end(), TyreSlapRight.begin(), TyreSlapRight.end());
    for (const Ref<engine::ProjectedDecal>& ref : decals) {
        if (engine::ProjectedDecal* decal = ref.Get()) {
            if (!onlyactive || decal->gameObject().activeSelf()) decal->Rebuild();
            if (hide) decal->gameObject().SetActive(false);
        }
        co_await engine::WaitForNextFrame{};
    }
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) {
    if (collision.contactCount() == 0 || engine::Time::timeSinceLevelLoad() <= kSceneSettleSeconds) return;
    if (collision.gameObject && collision.gameObject->CompareTag("TyreCollision")) return;
    if (collision.relativeVelocity.magnitude() <= kHardContactSpeed) return;
    const engine::Collision::Contact& first = collision.GetContact(0);
    const engine::Transform* parent = transform().parent();
    if (parent && first.thisCollider && &first.thisCollider->gameObject() == &parent->gameObject()) return;

    ++HitCount;
    if (engine::AudioSource* crash = HardCrash.Get()) crash->Play();
    if (engine::ParticleSystem* particles = CollisionParticles.Get()) {
        particles->playOnAwake = true;
        engine::GameObject* copy = engine::Instantiate(&particles->gameObject(), first.point,
                                                       engine::Quat::FromToRotation(engine::Vec3::up, first.normal));
        // The engine's particle systems don't remove their objects when done, so a
        // one-shot copy is scheduled away once its last particle has died.
        if (copy && !particles->loop)
            engine::Object::Destroy(copy, particles->duration + particles->startLifetime);
    }
    if (engine::Camera* camera = engine::Camera::current()) ShakeRailCamera(*camera);
}

void VehicleController::OnTriggerEnter(engine::Collider& other) {
    if (carRigidbody && other.CompareTag("CloseCallTrigger") &&
        carRigidbody->velocity().magnitude() > kCloseCallSpeed && CloseCallInProgress == 0)
        StartCoroutine(CheckHitStatus());

    PlayerStatus* judge = m_PlayerStatus.Get();
    if (judge && other.CompareTag("PadUseTrigger") && judge->TipInComplete == 1) {
        if (const PadUseScript* pad = other.GetComponent<PadUseScript>()) PadUseCounter += pad->Multiplier;
        other.gameObject().SetActive(false);
    }
}

engine::Routine VehicleController::CheckHitStatus() {
    HitCountStart = HitCount;
    CloseCallInProgress = 1;
    // A check stopped with the car's object must not block every later one.
    struct EndCheck {
        int& inProgress;
        ~EndCheck() { inProgress = 0; }
    } endCheck{CloseCallInProgress};
    co_await engine::WaitForSeconds(kCloseCallWindow);  // scaled: a paused game holds the check open
    if (HitCountStart >= HitCount) ++CloseCallCount;
}
