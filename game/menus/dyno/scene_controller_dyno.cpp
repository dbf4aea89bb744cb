/*
 * Builds the player's selected car in the dyno and lets the scene's controls run it, tune it and
 * change its sounds. Awake makes the torque curves, then Start lists the cars, builds the selected
 * one and sets the controls from it. StartPowerRun arms a run that FixedUpdate advances each
 * physics step, with UpdateGraphs plotting until the rev limit is passed. The tuning and sound
 * handlers edit LoadedCarInformation, a working copy of the car's parts list, and StoreList passes
 * it to the profile after each edit.
 */
#include "game/menus/dyno/scene_controller_dyno.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/physics/wheel_physics.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/line_graph.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/parts_list.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/dyno/induction_sound_button.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

#define DYNO_FIELD(name) .Field<&M::name>(#name)
#define DYNO_METHOD(name) .Method<&M::name>(#name)

ENGINE_REGISTER_COMPONENT(SceneControllerDyno) {
    using M = SceneControllerDyno;
    // The three key lists are registered without their Keys suffix; the curves themselves are not
    // registered and are filled when Awake converts the lists.
    type DYNO_FIELD(CarCollection) DYNO_FIELD(SceneCamera) DYNO_FIELD(engineTuningActive) DYNO_FIELD(NavigateSound)
        DYNO_FIELD(hitmax) .Field<&M::BlownTorqueCurveKeys>("BlownTorqueCurve") .Field<&M::NATorqueCurveKeys>("NATorqueCurve")
        .Field<&M::TurboTorqueCurveKeys>("TurboTorqueCurve")
        DYNO_FIELD(PowerCurve) DYNO_FIELD(TorqueCurve) DYNO_FIELD(PowerLabel) DYNO_FIELD(TglCustomTune)
        DYNO_FIELD(SliderIgnitionTiming) DYNO_FIELD(SliderAFR) DYNO_FIELD(PanelNotification)
        DYNO_FIELD(SliderDiffRatio) DYNO_FIELD(SliderStability) DYNO_FIELD(txtDiffRatio) DYNO_FIELD(rpmSteps)
        DYNO_FIELD(EngineSoundsCollection) DYNO_FIELD(txtEngineSoundDescription) DYNO_FIELD(btnEngineSoundEquip)
        DYNO_FIELD(pnlEngineSound) DYNO_FIELD(btnInductionSound) DYNO_FIELD(pnlInductionSoundTurbo)
        DYNO_FIELD(pnlInductionSoundSupercharger) DYNO_FIELD(imgInductionSoundTurbo)
        DYNO_FIELD(imgInductionSoundSupercharger) DYNO_FIELD(pnlInductionSoundTurboHolder)
        DYNO_FIELD(pnlInductionSoundSuperchargerHolder) DYNO_FIELD(templateInductionSoundButton)
        DYNO_FIELD(btnInductionSoundTurboApply) DYNO_FIELD(btnInductionSoundSuperchargerApply)
        DYNO_METHOD(StartPowerRun) DYNO_METHOD(ToggleTuning) DYNO_METHOD(AdjustTiming) DYNO_METHOD(AdjustAFR)
        DYNO_METHOD(AdjustDiffRatio) DYNO_METHOD(AdjustStability) DYNO_METHOD(NextSoundSet)
        DYNO_METHOD(PrevSoundSet) DYNO_METHOD(ApplySoundSet) DYNO_METHOD(ApplyInductionSound)
        DYNO_METHOD(ShowInductionSoundTuning) DYNO_METHOD(HideInductionSoundTuning) DYNO_METHOD(ShowTuningInfo)
        DYNO_METHOD(HideTuningInfo) DYNO_METHOD(LoadCustomisation);
}

namespace {

void Show(const engine::Ref<engine::GameObject>& go, bool value) {
    if (engine::GameObject* g = go.Get()) g->SetActive(value);
}

template <class T>
void Show(const engine::Ref<T>& component, bool value) {
    if (T* c = component.Get()) c->gameObject().SetActive(value);
}

template <class T>
void Usable(const engine::Ref<T>& control, bool value) {
    if (T* c = control.Get()) c->interactable = value;
}

// Set without notification because the slider handlers, such as AdjustAFR, write to the parts
// list; showing a value must not store it.
void SetSlider(const engine::Ref<engine::Slider>& slider, float value) {
    if (engine::Slider* s = slider.Get()) s->SetValueWithoutNotify(value);
}

// "0.0": one decimal, rounded half away from zero.
std::string OneDecimal(float v) {
    // Rounding happens once, on whole tenths, so a carry reaches the integer part: 3.96 gives 40
    // tenths and "4.0". The sign comes from the tenths, so -0.3 keeps its minus although its whole
    // part is 0, and -0.04 gives "0.0".
    const long tenths = std::lround(static_cast<double>(v) * 10.0);
    const long whole = std::labs(tenths) / 10, frac = std::labs(tenths) % 10;
    return std::string(tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(frac);
}

// "#": a whole number, zero as an empty text.
std::string WholeOrEmpty(float v) {
    if (!std::isfinite(v)) return "";
    const long n = std::lround(static_cast<double>(v));
    return n == 0 ? std::string() : std::to_string(n);
}

}  // namespace

// ---------------------------------------------------------------------------
// Scene start.

void SceneControllerDyno::Awake() {
    auto build = [](engine::AnimationCurve& curve, const std::vector<engine::Vec4>& keys) {
        // An empty key list leaves its curve as it was.
        if (keys.empty()) return;
        std::vector<engine::Keyframe> frames;
        frames.reserve(keys.size());
        for (const engine::Vec4& k : keys) frames.emplace_back(k.x, k.y, k.z, k.w);
        curve.SetKeys(std::move(frames));
    };
    build(BlownTorqueCurve, BlownTorqueCurveKeys);
    build(NATorqueCurve, NATorqueCurveKeys);
    build(TurboTorqueCurve, TurboTorqueCurveKeys);
}

void SceneControllerDyno::Start() {
    // CarList has to be filled before BuildLoadedCar, which matches the owned car's name against
    // it. The listed cars are then switched off because the dyno shows a fresh copy, not one of
    // these.
    CarList.clear();
    if (engine::GameObject* collection = CarCollection.Get())
        for (CarDetails* details : collection->GetComponentsInChildren<CarDetails>(true)) CarList.emplace_back(details);
    for (const Ref<CarDetails>& details : CarList)
        if (details) details->gameObject().SetActive(false);

    MyGameData* profile = MyGameData::control.Get();
    if (profile) {
        // A failed build is logged and Start carries on, so the controls are still set up; without
        // a car the two pointers below are null and the tune shows as off.
        try {
            BuildLoadedCar(*profile);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("The dyno car could not be built: ") + e.what());
        }
    }

    const CarDetails* details = LoadedCarDetails();
    const VehicleController* vc = LoadedCarController.Get();
    // Controls are set without their handlers: a visit shows what is stored and writes nothing.
    const bool tuned = details && details->TuningIgnitionTiming != 0;
    // Zero timing is the mark for no manual tune, the value ToggleTuning writes when switched off;
    // the AFR is not consulted.
    if (engine::Toggle* t = TglCustomTune.Get()) t->SetIsOnWithoutNotify(tuned);
    if (tuned) {
        SetSlider(SliderAFR, static_cast<float>(details->TuningAFR));
        SetSlider(SliderIgnitionTiming, static_cast<float>(details->TuningIgnitionTiming));
    }
    if (vc) {
        // The car's ratio includes the offset, so that comes off first: a finalGearRatio of 5.0 is
        // a stored 3.5, and (3.5 - 2.7) / 0.2 puts the slider at 4. The label shows the stored
        // 3.5.
        SetSlider(SliderDiffRatio, DiffRatioSliderValue(vc->finalGearRatio - kCarDiffOffset));
        SetSlider(SliderStability, vc->carStability);
        if (engine::Text* t = txtDiffRatio.Get()) t->text = OneDecimal(vc->finalGearRatio - kCarDiffOffset);
    }
    for (const SliderRef& s : {SliderIgnitionTiming, SliderAFR, SliderDiffRatio, SliderStability}) Usable(s, tuned);

    // With no profile the level counts as 1, which locks tuning; level 4 is locked too and level 5
    // is open. engineTuningActive carries the result to ToggleTuning, ApplySoundSet and
    // ApplyInductionSound.
    const int level = profile ? profile->GetCarLevel() : 1;
    if (level < kTuningLevel) {
        if (engine::Toggle* t = TglCustomTune.Get()) {
            t->interactable = false;
            if (auto* g = t->GetComponent<engine::Image>()) g->color = engine::Color{0.5f, 0.5f, 0.5f, 1};
        }
        engineTuningActive = false;
        Usable(btnInductionSound, false);
    }

    Show(PanelNotification, false);
    Show(pnlInductionSoundTurbo, false);
    Show(pnlInductionSoundSupercharger, false);
    // Hidden first because SetupInductionSounds below shows it again for a car that qualifies;
    // swapping the two would leave it hidden.
    Show(btnInductionSound, false);
    if (engine::GameObject* panel = PanelNotification.Get())
        if (engine::Transform* t = panel->transform().Find("txtNotificationText"))
            if (auto* text = t->gameObject().GetComponent<engine::Text>()) NotificationText = text;

    if (details) SetupInductionSounds(*details);

    // Only sets linked to this car's engine code are offered, and with fewer than two there is
    // nothing to step through, so the panel goes. The equip button stays disabled until
    // ShowSoundSet has put a set on display.
    EngineSoundList.clear();
    if (const SoundSetCollection* sets = EngineSoundsCollection.Get())
        for (const Ref<SoundSetObject>& set : sets->soundSets)
            if (set && details && set->linkedEngineCode == details->EngineType) EngineSoundList.push_back(set);
    if (EngineSoundList.size() <= 1) Show(pnlEngineSound, false);
    Usable(btnEngineSoundEquip, false);
    if (engine::Text* t = txtEngineSoundDescription.Get()) t->text = "ADJUST ENGINE SOUND";
    selectedSoundSetID = 0;
    Usable(btnInductionSoundTurboApply, false);
    Usable(btnInductionSoundSuperchargerApply, false);

    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("screen_view", {{"screen_name", "dyno_screen"}});
}

void SceneControllerDyno::BuildLoadedCar(MyGameData& profile) {
    for (std::size_t i = 0; i < profile.OwnedCars.size(); ++i) {
        const OwnedCar& owned = profile.OwnedCars[i];
        if (owned.CarID != profile.SelectedCarID) continue;
        // The list and index are taken before the template is looked for, so both stay set if the
        // build below fails. LoadedCarIndex is a position in OwnedCars, and StoreList relies on it
        // still pointing at the same car.
        LoadedCarInformation = owned.PartsList;
        LoadedCarIndex = static_cast<int>(i);
        for (const Ref<CarDetails>& listed : CarList) {
            // The owned name must also be among the scene's listed cars; without a match no car is
            // built and no error is raised.
            if (!listed || listed->CarName != owned.CarName.str()) continue;
            if (engine::GameObject* old = LoadedCar.Get()) engine::Object::Destroy(old);
            engine::GameObject* source = engine::Resources::Load("Cars/" + owned.CarName);
            if (!source) throw std::runtime_error("no car template \"Cars/" + owned.CarName + "\"");
            engine::GameObject* car = engine::Instantiate(source);
            auto* assembler = car->GetComponent<CarCustomisation>();
            auto* details = car->GetComponent<CarDetails>();
            if (!assembler || !details) {
                // LoadedCar is not set yet, so the unusable copy has to be destroyed here or it
                // would stay in the scene with nothing referring to it.
                engine::Object::Destroy(car);
                throw std::runtime_error("\"Cars/" + owned.CarName + "\" is not a car template");
            }
            LoadedCar = car;
            assembler->StartManual();
            details->CarID = owned.CarID;
            details->CarLevelPoints = owned.CarLevelPoints;
            details->CarLabel = owned.CarLabel;
            profile.CurrentCarLevelPoints = owned.CarLevelPoints;
            car->SetActive(true);
            assembler->ApplyCustomisations(LoadedCarInformation);
            // Set last: if an earlier step of the first build throws, the controller stays empty
            // and StartPowerRun refuses to run.
            LoadedCarController = car->GetComponent<VehicleController>();
        }
    }
}

void SceneControllerDyno::SetupInductionSounds(const CarDetails& details) {
    if (details.CarType != "Wrecker") return;
    struct Kind {
        const char* type;
        Ref<engine::Image> shown, hidden;
        GameObjectRef holder;
    };
    // Each row ties an induction type to the image to show, the image to hide and the holder for
    // its buttons. The types differ, so at most one row applies, and a car with neither gets no
    // buttons.
    const Kind kinds[] = {
        {"Turbo", imgInductionSoundTurbo, imgInductionSoundSupercharger, pnlInductionSoundTurboHolder},
        {"Blown", imgInductionSoundSupercharger, imgInductionSoundTurbo, pnlInductionSoundSuperchargerHolder},
    };
    const CarCustomisation* assembler = Assembler();
    for (const Kind& k : kinds) {
        if (details.EngineInductionType != k.type) continue;
        Show(btnInductionSound, true);
        Show(k.shown, true);
        Show(k.hidden, false);
        const InductionSoundCollection* sounds = assembler ? assembler->inductionSoundCollection.Get() : nullptr;
        engine::GameObject* holder = k.holder.Get();
        engine::GameObject* templ = templateInductionSoundButton.Get();
        if (!sounds || !holder || !templ) return;
        for (const Ref<InductionSound>& sound : sounds->availableSounds) {
            if (!sound || sound->InductionTypeSound != k.type) continue;
            engine::GameObject* copy = engine::Instantiate(templ, &holder->transform());
            copy->transform().SetLocalScale({1, 1, 1});
            copy->SetActive(true);
            if (auto* b = copy->GetComponent<InductionSoundButton>()) {
                b->scencontroller = this;
                b->Setup(sound->Description, sound->idleClip);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Power run.

void SceneControllerDyno::StartPowerRun() {
    VehicleController* vc = LoadedCarController.Get();
    CarCustomisation* assembler = Assembler();
    if (!vc || !assembler) {
        engine::Log::Warning("The dyno has no car to run");
        return;
    }
    vc->CarEnabled = true;
    vc->startThrottle = true;
    vc->currentGear = 1;
    CurrentCarPower = MaxCarPower = 0;
    // Old plots are flattened so that a point the new run does not reach cannot keep the last
    // run's value.
    for (const Ref<engine::LineGraph>& graph : {PowerCurve, TorqueCurve})
        if (engine::LineGraph* g = graph.Get())
            for (int i = 0; i < static_cast<int>(g->Points.size()); ++i) g->SetY(i, 0);
    // The rollers carry the driven wheels: no grip, both spinning on one shared grip.
    engine::WheelPhysics* rl = vc->wheelCollider_RL.Get();
    engine::WheelPhysics* rr = vc->wheelCollider_RR.Get();
    if (rl && rr && rl->forwardGrip) {
        rl->forwardGrip->slipCoefficient = 0;
        rr->forwardGrip = rl->forwardGrip;
    }
    // Taken once per run to scale the horsepower readout. The torque that drives the car is
    // separate: it starts at 1 and FixedUpdate raises it.
    ActualEngineTorque = assembler->CalculateCarPower();
    vc->engineTorque = 1;
    hitmax = 0;
    const CarDetails* details = LoadedCarDetails();
    const std::string induction = details ? details->EngineInductionType : "";
    CurrentTorqueCurve = induction == "NA" ? NATorqueCurve : induction == "Blown" ? BlownTorqueCurve : TurboTorqueCurve;
    const MyGameData* profile = MyGameData::control.Get();
    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("part_powerrun", {{"car_name", details ? details->CarName : ""},
                                                         {"car_power", WholeOrEmpty(ActualEngineTorque)}});
    if (PowerLabel) PowerLabel->text = " HP";
}

void SceneControllerDyno::FixedUpdate() {
    VehicleController* vc = LoadedCarController.Get();
    if (!vc) return;
    vc->LockoutController = true;
    // From the 1 set in StartPowerRun, 100 steps of climbing give 301.
    if (hitmax == 0) vc->engineTorque += 3;
    const float limit = vc->maxRPM - 500;
    // With maxRPM 7000 the climb ends once the engine is above 6500. Testing hitmax as well makes
    // the end stick: plotting does not resume when the revs fall back, and StartPowerRun is what
    // sets hitmax to 0 again.
    if (hitmax != 1 && vc->engineRPM <= limit) {
        if (vc->startThrottle) UpdateGraphs();
        return;
    }
    hitmax = 1;
    vc->startThrottle = false;
    vc->engineTorque -= 2;
}

void SceneControllerDyno::UpdateGraphs() {
    const VehicleController* vc = LoadedCarController.Get();
    const CarCustomisation* assembler = Assembler();
    if (!vc || !assembler) return;
    const float limit = vc->maxRPM - 500;
    // Guards the divisions by limit; written as a negation so that NaN is turned away too.
    if (!(limit > 0)) return;
    const float B = std::trunc(assembler->TuningPowerAdjustment * 200);
    // Picks the highest step the engine has reached, which relies on rpmSteps rising: with steps
    // 1000, 2000, 3000 and the engine at 2600, k is 1. Below the first step k stays -1 and no
    // point is set, though the readout still updates.
    int k = -1;
    for (int i = 0; i < std::min<int>(kGraphPoints, static_cast<int>(rpmSteps.size())); ++i)
        if (vc->engineRPM >= static_cast<float>(rpmSteps[i])) k = i;
    if (k >= 0) {
        // The curve is read at the step's own rpm, not the engine's, so a point keeps its height
        // while the engine moves within that step. With B = 300, c = 0.8 and rpm = 2626, torque is
        // 0.8 * 245 = 196 and power is 0.8 * 300 * 0.5 = 120.
        const float rpm = static_cast<float>(rpmSteps[static_cast<std::size_t>(k)]);
        const float c = CurrentTorqueCurve.Evaluate(rpm / limit);
        if (engine::LineGraph* g = TorqueCurve.Get(); g && k < static_cast<int>(g->Points.size())) g->SetY(k, c * (B - 55));
        if (engine::LineGraph* g = PowerCurve.Get(); g && k < static_cast<int>(g->Points.size()))
            g->SetY(k, c * B * rpm / 5252);
    }
    // The readout uses the live rpm and the power taken at the start of the run, so it moves
    // between graph points. The label shows the peak so far and does not drop as the curve falls.
    CurrentCarPower = CurrentTorqueCurve.Evaluate(vc->engineRPM / limit) * ActualEngineTorque;
    MaxCarPower = std::max(MaxCarPower, CurrentCarPower);
    if (engine::Text* t = PowerLabel.Get()) t->text = WholeOrEmpty(MaxCarPower) + " HP";
    if (engine::LineGraph* g = PowerCurve.Get()) g->Redraw();
    if (engine::LineGraph* g = TorqueCurve.Get()) g->Redraw();
}

// ---------------------------------------------------------------------------
// Manual tuning.

void SceneControllerDyno::ToggleTuning(bool chk) {
    CarDetails* details = LoadedCarDetails();
    // The toggle is locked below the level gate; a call that gets past it changes nothing.
    if (!details || !engineTuningActive) return;
    if (chk) {
        // The car, the sliders and the stored entries all start the tune from one point.
        details->TuningAFR = kTuneStartAFR;
        details->TuningIgnitionTiming = kTuneStartTiming;
        SetSlider(SliderAFR, kTuneStartAFR);
        SetSlider(SliderIgnitionTiming, kTuneStartTiming);
        WriteFloat("Timing", kTuneStartTiming);
        WriteFloat("AFR", kTuneStartAFR);
    } else {
        details->TuningAFR = 0;
        details->TuningIgnitionTiming = 0;
        WriteFloat("Timing", 0);
        WriteFloat("AFR", 0);
    }
    // From here both directions do the same: final drive and stability return to neutral whether
    // tuning goes on or off. The neutral 3.5 is stored as it is and shown at slider position (3.5
    // - 2.7) / 0.2 = 4.
    for (const SliderRef& s : {SliderIgnitionTiming, SliderAFR, SliderDiffRatio, SliderStability}) Usable(s, chk);
    // The slider stands for the ratio it stores: the neutral ratio's position, not the ratio itself.
    SetSlider(SliderDiffRatio, DiffRatioSliderValue(kNeutralDiffRatio));
    SetSlider(SliderStability, kNeutralStability);
    if (engine::Text* t = txtDiffRatio.Get()) t->text = OneDecimal(kNeutralDiffRatio);
    WriteFloat("DiffRatio", kNeutralDiffRatio);
    WriteFloat("Stability", kNeutralStability);
}

void SceneControllerDyno::AdjustTiming(float Value) {
    CarDetails* details = LoadedCarDetails();
    if (!details || !std::isfinite(Value)) return;
    // The car takes the whole part while the list keeps the slider's value: 27.8 gives 27 on the
    // car and 27.8 stored. The finite check matters because converting NaN or infinity to int is
    // undefined.
    details->TuningIgnitionTiming = static_cast<int>(Value);
    WriteFloat("Timing", Value);
}

void SceneControllerDyno::AdjustAFR(float Value) {
    CarDetails* details = LoadedCarDetails();
    if (!details || !std::isfinite(Value)) return;
    details->TuningAFR = static_cast<int>(Value);
    WriteFloat("AFR", Value);
}

void SceneControllerDyno::AdjustDiffRatio(float Value) {
    if (!std::isfinite(Value)) return;
    // Slider position 4 becomes 4 * 0.2 + 2.7 = 3.5. Only the list changes; the loaded car's
    // finalGearRatio is not touched here.
    const float ratio = StoredDiffRatio(Value);
    WriteFloat("DiffRatio", ratio);
    if (engine::Text* t = txtDiffRatio.Get()) t->text = OneDecimal(ratio);
}

void SceneControllerDyno::AdjustStability(float Value) {
    if (!std::isfinite(Value)) return;
    WriteFloat("Stability", Value);
}

// ---------------------------------------------------------------------------
// Engine and induction sounds.

void SceneControllerDyno::NextSoundSet() {
    if (EngineSoundList.empty()) return;
    const int n = static_cast<int>(EngineSoundList.size());
    // Clamping pulls a stale index into range, then the step wraps: with three sets, 2 goes on to
    // 0.
    selectedSoundSetID = (std::clamp(selectedSoundSetID, 0, n - 1) + 1) % n;
    ShowSoundSet();
}

void SceneControllerDyno::PrevSoundSet() {
    if (EngineSoundList.empty()) return;
    const int n = static_cast<int>(EngineSoundList.size());
    // Adding n - 1 steps back without going negative, since -1 % 3 is -1 in C++: with three sets,
    // 0 gives (0 + 2) % 3 = 2.
    selectedSoundSetID = (std::clamp(selectedSoundSetID, 0, n - 1) + n - 1) % n;
    ShowSoundSet();
}

void SceneControllerDyno::ShowSoundSet() {
    // Callers must have checked that the list is not empty and put the index in range.
    const SoundSetObject* set = EngineSoundList[static_cast<std::size_t>(selectedSoundSetID)].Get();
    Usable(btnEngineSoundEquip, true);
    if (!set) return;
    if (engine::Text* t = txtEngineSoundDescription.Get()) t->text = set->description;
    // The set goes to the car at once as a preview; ApplySoundSet is what writes it to the list,
    // so leaving without it stores no change.
    if (CarCustomisation* assembler = Assembler()) assembler->SetEngineSoundSet(set->resourceName);
}

void SceneControllerDyno::ApplySoundSet() {
    // Stepping through the sets is open at any level; storing one is not, and the notice says why.
    if (!engineTuningActive) {
        ShowNotice(kLevelNotice);
        return;
    }
    if (EngineSoundList.empty()) return;
    const int n = static_cast<int>(EngineSoundList.size());
    const SoundSetObject* set = EngineSoundList[static_cast<std::size_t>(std::clamp(selectedSoundSetID, 0, n - 1))].Get();
    if (!set) return;
    Usable(btnEngineSoundEquip, false);
    WriteString("EngineSound", "SoundSet", set->resourceName);
}

void SceneControllerDyno::ApplyInductionSound() {
    // Below the level gate the list cannot be opened; a call that gets past it stores nothing.
    if (!engineTuningActive || InductionSoundTypeSelected.empty()) return;
    // The stored value is the Description of the clicked button. Unlike with engine sound sets,
    // the click only played a clip, so the car has to be given the choice here.
    WriteString("EngineSound", "Induction", InductionSoundTypeSelected);
    if (CarCustomisation* assembler = Assembler()) assembler->SetEngineSoundInduction(InductionSoundTypeSelected);
    Usable(btnInductionSoundTurboApply, false);
    Usable(btnInductionSoundSuperchargerApply, false);
}

void SceneControllerDyno::ShowInductionSoundTuning() {
    const CarDetails* details = LoadedCarDetails();
    if (!details) return;
    if (details->EngineInductionType == "Turbo") Show(pnlInductionSoundTurbo, true);
    else if (details->EngineInductionType == "Blown") Show(pnlInductionSoundSupercharger, true);
}

void SceneControllerDyno::HideInductionSoundTuning() {
    Show(pnlInductionSoundTurbo, false);
    Show(pnlInductionSoundSupercharger, false);
}

// ---------------------------------------------------------------------------
// Other controls.

void SceneControllerDyno::ShowNotice(const char* message) {
    if (engine::GameObject* panel = PanelNotification.Get()) {
        // Only a RectTransform has this size; with another transform the panel still opens at the
        // size it has.
        if (auto* rt = dynamic_cast<engine::RectTransform*>(&panel->transform())) rt->SetSizeDelta({800, 500});
        panel->SetActive(true);
    }
    if (engine::Text* t = NotificationText.Get()) t->text = message;
}

void SceneControllerDyno::ShowTuningInfo() { ShowNotice(kTuningInfo); }

void SceneControllerDyno::HideTuningInfo() { Show(PanelNotification, false); }

void SceneControllerDyno::LoadCustomisation() {
    if (engine::AudioSource* s = NavigateSound.Get()) s->Play();
    // No save is needed on leaving: WriteFloat and WriteString call StoreList after each change.
    engine::SceneManager::LoadScene(kWorkshopScene);
}

// ---------------------------------------------------------------------------
// Parts list.

CarCustomisation* SceneControllerDyno::Assembler() const {
    engine::GameObject* car = LoadedCar.Get();
    return car ? car->GetComponent<CarCustomisation>() : nullptr;
}

CarDetails* SceneControllerDyno::LoadedCarDetails() const {
    engine::GameObject* car = LoadedCar.Get();
    return car ? car->GetComponent<CarDetails>() : nullptr;
}

void SceneControllerDyno::WriteFloat(const std::string& SubCategory, float value) {
    // The working list changes before the store, so a value StoreList could not save stays in
    // LoadedCarInformation and goes out with the next store that succeeds.
    parts_list::WriteFloat(LoadedCarInformation, "Tuning", SubCategory, value);
    StoreList();
}

void SceneControllerDyno::WriteString(const std::string& Category, const std::string& SubCategory,
                                      const std::string& value) {
    parts_list::WriteString(LoadedCarInformation, Category, SubCategory, value, 0);
    StoreList();
}

void SceneControllerDyno::StoreList() {
    MyGameData* profile = MyGameData::control.Get();
    // The index is -1 until an owned car has matched SelectedCarID. The range test has to precede
    // the cast below, since a negative index would turn into a huge unsigned one.
    if (!profile || LoadedCarIndex < 0 || LoadedCarIndex >= static_cast<int>(profile->OwnedCars.size())) {
        engine::Log::Warning("The dyno has no car to write the parts list of; nothing was stored");
        return;
    }
    parts_list::Store(*profile, profile->OwnedCars[static_cast<std::size_t>(LoadedCarIndex)], LoadedCarInformation);
}
