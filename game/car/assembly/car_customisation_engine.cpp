// Engine fitting, power, reliability, value and the engine sounds.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/part_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/effects/engine_effects.h"
#include "game/car/judge/player_status.h"

namespace {

// Fits an engine under the holder and derives the car's power, reliability, value and sounds from
// it. SetEngineType runs the full sequence: place the engine, show its default parts, swap in
// those from the parts list, then compute figures and collect effects. A part counts only while
// its object is active, so visibility must be settled before anything is calculated. The stock
// sounds are set while the default parts are shown, and the chosen sound sets replace them at the
// end. The car yard path stops after the default parts and touches neither sounds nor figures.
const std::string kEngineFolder = "Engines/Engine_";
const std::string kSoundSetFolder = "SoundSets/";

// With play false the clip is only loaded into the source and nothing is started here; the
// blow-off sound is set this way. A missing source is skipped.
void SetClip(engine::AudioSource* source, const std::string& clip, bool play) {
    if (!source) return;
    source->clip = clip;
    if (play) source->Play();
}

// Compares by object, so two placeholders that share one particle system yield a single entry.
void AddOnce(std::vector<engine::Ref<engine::ParticleSystem>>& list, engine::ParticleSystem* system) {
    if (!system) return;
    for (const auto& r : list)
        if (r.Get() == system) return;
    list.push_back(system);
}

}  // namespace

// Swaps the engine under the holder. The name must be in EngineCollection and also load as a
// resource; otherwise the old engine is gone and fittedEngine_ stays null, which makes the later
// fitting steps return early.
void CarCustomisation::PlaceEngine(std::string_view engineName, bool resetRotation) {
    if (!EngineHolder) return;
    std::vector<engine::GameObject*> old;
    // Only children with PartDetails are engines; anything else under the holder stays. They are
    // gathered first because destroying one changes the child list.
    for (engine::Transform* child : EngineHolder->children())
        if (child->gameObject().GetComponent<PartDetails>()) old.push_back(&child->gameObject());
    // Removal has to be immediate: the power and reliability sums scan this holder later in the
    // same call and would still count an engine that lingered until the end of the frame.
    for (engine::GameObject* go : old) engine::Object::DestroyImmediate(go);
    fittedEngine_.Reset();
    for (const auto& entry : EngineCollection) {
        if (!entry || entry->gameObject().name != engineName) continue;
        engine::GameObject* source = engine::Resources::Load(kEngineFolder + std::string(engineName));
        if (!source) continue;
        engine::GameObject* copy = engine::Instantiate(source, EngineHolder.Get());
        if (!copy) continue;
        copy->transform().SetLocalPosition({0, 0, 0});
        if (resetRotation) copy->transform().SetLocalRotation(engine::Quat::identity);
        copy->SetActive(true);
        fittedEngine_ = copy;
    }
}

// Hides each direct child of the engine, then shows those marked as default for the car's
// induction type. On a "Turbo" car a part with only EngineDefault set stays hidden. Without car
// details the type is empty, so no part is shown.
void CarCustomisation::ShowDefaultEngineParts(bool withSounds) {
    engine::GameObject* engineRoot = fittedEngine_.Get();
    if (!engineRoot) return;
    const CarDetails* details = Details();
    const std::string induction = details ? details->EngineInductionType : std::string();
    const PartDetails* root = engineRoot->GetComponent<PartDetails>();
    // A null controller doubles as the "no sounds" switch for the rest of the method.
    VehicleController* vc = withSounds ? Controller() : nullptr;
    std::vector<engine::Transform*> parts(engineRoot->transform().children().begin(),
                                          engineRoot->transform().children().end());
    for (engine::Transform* t : parts) {
        engine::GameObject& part = t->gameObject();
        if (withSounds)
            for (engine::MeshRenderer* r : part.GetComponentsInChildren<engine::MeshRenderer>(true)) r->receiveShadows = false;
        part.SetActive(false);
        const PartDetails* d = part.GetComponent<PartDetails>();
        if (!d) continue;
        if (d->EngineDefault == 1 && induction == "NA") {
            part.SetActive(true);
        } else if (d->EngineDefaultBlown == 1 && induction == "Blown") {
            part.SetActive(true);
            if (vc && root) SetClip(vc->SuperchargerSound.Get(), root->EngineBlowerSound, true);
        } else if (d->EngineDefaultTurbo == 1 && induction == "Turbo") {
            part.SetActive(true);
            if (vc && root) {
                SetClip(vc->TurboSound.Get(), root->EngineTurboSound, true);
                SetClip(vc->BOVSound.Get(), root->EngineBovSound, false);
            }
        }
    }
    if (!vc) return;
    if (auto* sound = engineRoot->GetComponent<engine::EngineSoundPlayer>()) {
        vc->SoundController = sound;
        sound->maxRPMLimit = kEngineMaxRPM;
    }
    if (root) SetClip(vc->engineSound.Get(), root->EngineSound, true);
}

// Works on the parts that ShowDefaultEngineParts left visible, so it must run after it. Hiding
// matches a part's category, showing matches its object name. Two passes are needed because, in
// one, a later entry of the same category would hide a part that an earlier entry had just shown.
void CarCustomisation::FitEngineParts() {
    engine::GameObject* engineRoot = fittedEngine_.Get();
    if (!engineRoot) return;
    std::vector<engine::Transform*> parts(engineRoot->transform().children().begin(),
                                          engineRoot->transform().children().end());
    // Hide every slot that the list fills, then show the named parts: "None" keeps the default.
    for (const OwnedCarSelection& e : CarInformation) {
        if (e.Category != "EnginePart" || e.strOption1 == "None") continue;
        for (engine::Transform* t : parts)
            if (const PartDetails* d = t->gameObject().GetComponent<PartDetails>(); d && d->EnginePartCategory == e.SubCategory)
                t->gameObject().SetActive(false);
    }
    for (const OwnedCarSelection& e : CarInformation) {
        if (e.Category != "EnginePart") continue;
        for (engine::Transform* t : parts)
            if (t->gameObject().name == e.strOption1) t->gameObject().SetActive(true);
    }
}

// Hands the controller the flap and the flame systems of the visible parts, so it must follow
// FitEngineParts. Engine and exhaust flames go to separate lists, and the exhausts are searched
// across the whole car rather than under the holder.
void CarCustomisation::CollectEngineEffects() {
    VehicleController* vc = Controller();
    if (!vc || !EngineHolder) return;
    engine::GameObject& holder = EngineHolder->gameObject();
    // Only fitted parts count: a hidden part's flap or flames would act for a part the car does not have.
    if (fittedEngine_) vc->engineFlaps = holder.GetComponentInChildren<FlapRotateSimple>(false);
    // Rebuilt from what exists now, so a removed engine leaves no entries behind.
    vc->exhaustBurstEngine.clear();
    for (EngineParticlePlaceholder* p : holder.GetComponentsInChildren<EngineParticlePlaceholder>(false)) {
        if (p->disableInbuilt) vc->disableInbuiltBackfire = true;
        AddOnce(vc->exhaustBurstEngine, p->createdParticles.Get());
    }
    vc->exhaustBurstCar.clear();
    for (Exhaust* exhaust : gameObject().GetComponentsInChildren<Exhaust>(false)) {
        if (!exhaust->createdParticles) continue;
        vc->disableInbuiltBackfire = true;
        AddOnce(vc->exhaustBurstCar, exhaust->createdParticles.Get());
    }
}

// MaterialEngine names the previous copy after the first fitting, so each new copy starts from the
// engine's current look. The local source pointer keeps that previous copy alive until the method
// returns, although engine_ has already let go of it.
void CarCustomisation::CloneEngineMaterial() {
    auto& table = engine::RenderSystem::Get().materials();
    std::shared_ptr<engine::Material> source = table.Find(MaterialEngine);
    if (!source) return;
    engine_ = engine::Material::Instantiate(*source);
    MaterialEngine = table.KeyOf(engine_);
    if (!EngineHolder) return;
    // Includes hidden parts, so that one shown later already carries this car's material. Only
    // slots whose material name contains "ToonGeneric" are redirected; the others keep theirs.
    for (engine::MeshRenderer* r : EngineHolder->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true))
        for (std::string& key : r->sharedMaterials)
            if (auto m = table.Find(key); m && m->name.find("ToonGeneric") != std::string::npos) key = MaterialEngine;
}

void CarCustomisation::RequireEngineHolder() const {
    // Without a holder there is nowhere to fit an engine; carrying on would
    // report a ready car with no power.
    if (!EngineHolder)
        throw CarAssemblyError("the car \"" + gameObject().name + "\" has no engine holder \"CarMesh/Engine\"");
}

void CarCustomisation::SetEngineType() {
    RequireEngineHolder();
    // Placement, defaults and list parts come first because both calculations below read only
    // active parts.
    PlaceEngine(EngineTypeSelected, true);
    ShowDefaultEngineParts(true);
    FitEngineParts();
    const float power = CalculateCarPower();
    if (VehicleController* vc = Controller()) vc->engineTorque = power * 4;
    const float reliability = CalculateCarReliability();
    if (auto* judge = GetComponent<PlayerStatus>()) judge->engineTempModifier = reliability;
    CollectEngineEffects();
    CloneEngineMaterial();
    // These come last because ShowDefaultEngineParts has just set the engine's own clips, which a
    // chosen set must overwrite.
    SetEngineSoundSet(engineSoundSet);
    SetEngineSoundInduction(engineSoundInduction);
}

// Display only: the copy keeps the rotation it was loaded with, and without a holder the call does
// nothing instead of throwing.
void CarCustomisation::SetEngineTypeCarYard(std::string_view EngineName) {
    PlaceEngine(EngineName, false);
    ShowDefaultEngineParts(false);
}

// Static parts add up, and percentage parts add their distance from 100 instead of compounding.
// Static 300 and 50 with percentages 110 and 105 give 350 * 115 / 100 = 402.5. The tuning factor
// is applied last. The call also marks the car ready when it has a holder.
float CarCustomisation::CalculateCarPower() {
    TuningPowerAdjustment = 1;
    std::int64_t staticPower = 0, percentage = 0;
    int idealAFR = 0, idealTiming = 0;
    if (EngineHolder)
        for (const PartDetails* d : EngineHolder->gameObject().GetComponentsInChildren<PartDetails>(false)) {
            if (d->EnginePartPowerType == "Static") staticPower += d->EnginePartPower;
            else if (d->EnginePartPowerType == "Percentage") percentage += std::int64_t(d->EnginePartPower) - 100;
            if (d->PartType == "Engine") {
                idealAFR = d->IdealAFR;
                idealTiming = d->IdealIgnitionTiming;
            }
        }
    // An AFR of 0 means no tune, and the factor stays 1. A perfect tune gives 1.1; one AFR step
    // and five timing steps off give 1.1 - 0.06 = 1.04. From 110 steps off, the factor is 0.
    if (const CarDetails* details = Details(); details && details->TuningAFR != 0) {
        // Widened to 64 bits before subtracting, so extreme stored values cannot overflow an int.
        const std::int64_t deviation = std::llabs(std::int64_t(details->TuningAFR) - idealAFR) +
                                       std::llabs(std::int64_t(details->TuningIgnitionTiming) - idealTiming);
        // A tune far enough off would turn the power negative; it stalls at none instead.
        TuningPowerAdjustment = std::max(0.0f, 1.1f - static_cast<float>(deviation) / 100.0f);
    }
    if (EngineHolder) CustomisationReady = 1;
    float power = static_cast<float>(staticPower) * static_cast<float>(percentage + 100);
    power = power / 100.0f;
    return power * TuningPowerAdjustment;
}

float CarCustomisation::CalculateCarReliability() {
    float sum = 0;
    if (EngineHolder)
        for (const PartDetails* d : EngineHolder->gameObject().GetComponentsInChildren<PartDetails>(false)) {
            sum += d->EngineReliability;
            if (d->AllowTyreFire == 1) TyreFireEnabled = 1;
        }
    // The gearbox figure may be negative: parts totalling 80 with a 5-speed box give 75. The clamp
    // keeps the result between 0 and 1000.
    sum += gearboxReliability;
    return std::clamp(sum, 0.0f, 1000.0f);
}

// Half the car's price plus the value of each entry in the parts list last applied. A price of
// 20000 with entries of 500 and 1200 gives 11700.
float CarCustomisation::CalculateCarValue() const {
    const CarDetails* details = Details();
    float value = static_cast<float>(details ? details->Price / 2 : 0);
    // A damaged entry from another device or the cloud adds nothing rather than spoiling the sum.
    for (const OwnedCarSelection& e : CarInformation)
        if (std::isfinite(e.value)) value += e.value;
    return value;
}

// "Stock" leaves the fitted engine's own clips. The player and the sound set must both be found
// before the first clip is written, so a failed lookup never leaves a mixture.
void CarCustomisation::SetEngineSoundSet(std::string_view resourceName) {
    if (resourceName == "Stock") return;
    engine::GameObject* loaded = engine::Resources::FindTemplate(kSoundSetFolder + std::string(resourceName));
    if (!loaded) return;
    auto* player = gameObject().GetComponentInChildren<engine::EngineSoundPlayer>(true);
    const SoundSet* set = loaded->GetComponent<SoundSet>();
    if (!player || !set) return;
    player->idleClip = set->idleClip;
    player->lowOnClip = set->lowOnClip;
    player->medOnClip = set->medOnClip;
    player->highOnClip = set->highOnClip;
    player->maxRPMClip = set->maxRPMClip;
    // Off and on again, so that every layer restarts with its new clip.
    player->SetEnabled(false);
    player->SetEnabled(true);
}

void CarCustomisation::SetEngineSoundInduction(std::string_view resourceName) {
    if (resourceName == "Stock" || !inductionSoundCollection) return;
    auto* player = gameObject().GetComponentInChildren<engine::EngineSoundPlayer>(false);
    // The player has to sit on an object with PartDetails, as an engine's root does; a player
    // elsewhere on the car ends the call.
    if (!player || !player->GetComponent<PartDetails>()) return;
    const CarDetails* details = Details();
    VehicleController* vc = Controller();
    if (!details || !vc) return;
    for (const auto& sound : inductionSoundCollection->availableSounds) {
        // Both the induction type and the description must match, so a sound chosen for a turbo is
        // not used once the car is supercharged.
        if (!sound || sound->InductionTypeSound != details->EngineInductionType || sound->Description != resourceName)
            continue;
        if (details->EngineInductionType == "Blown") SetClip(vc->SuperchargerSound.Get(), sound->idleClip, true);
        else if (details->EngineInductionType == "Turbo") SetClip(vc->BOVSound.Get(), sound->idleClip, false);
    }
}
