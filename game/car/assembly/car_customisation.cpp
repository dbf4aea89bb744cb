// The assembler's state, its preparation, and the parts list applied entry by entry.

#include "game/car/assembly/car_customisation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/math/color_utility.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/number_plate.h"
#include "game/car/assembly/part_details.h"
#include "game/car/assembly/proc_cylinder_taper.h"
#include "game/car/driving/vehicle_controller.h"

ENGINE_REGISTER_COMPONENT(CarCustomisation) {
    using C = CarCustomisation;
    type.Field<&C::MaterialCarPaintGeneric>("MaterialCarPaintGeneric")
        .Field<&C::MaterialEngineBay>("MaterialEngineBay")
        .Field<&C::MaterialWheelsFront>("MaterialWheelsFront")
        .Field<&C::MaterialWheelsRear>("MaterialWheelsRear")
        .Field<&C::MaterialEngine>("MaterialEngine")
        .Field<&C::MaterialTyres>("MaterialTyres")
        .Field<&C::MaterialLivery>("MaterialLivery")
        .Field<&C::MaterialLights>("MaterialLights")
        .Field<&C::liveryList>("liveryList")
        .Field<&C::TyreFL>("TyreFL")
        .Field<&C::TyreFR>("TyreFR")
        .Field<&C::TyreRL>("TyreRL")
        .Field<&C::TyreRR>("TyreRR")
        .Field<&C::CarMesh>("CarMesh")
        .Field<&C::WheelsCollectionGO>("WheelsCollectionGO")
        .Field<&C::WheelsCollection>("WheelsCollection")
        .Field<&C::EngineCollectionGO>("EngineCollectionGO")
        .Field<&C::EngineCollection>("EngineCollection")
        .Field<&C::EngineMaterialsArray>("EngineMaterialsArray")
        .Field<&C::EngineHolder>("EngineHolder")
        .Field<&C::EngineTypeSelected>("EngineTypeSelected")
        .Field<&C::WheelDiamFront>("WheelDiamFront")
        .Field<&C::WheelDiamRear>("WheelDiamRear")
        .Field<&C::TyreDiamFront>("TyreDiamFront")
        .Field<&C::TyreDiamRear>("TyreDiamRear")
        .Field<&C::LoadedTyreDiamFront>("LoadedTyreDiamFront")
        .Field<&C::LoadedTyreWidthFront>("LoadedTyreWidthFront")
        .Field<&C::LoadedTyreDiamRear>("LoadedTyreDiamRear")
        .Field<&C::LoadedTyreWidthRear>("LoadedTyreWidthRear")
        .Field<&C::CustomisationReady>("CustomisationReady")
        .Field<&C::TyreFireEnabled>("TyreFireEnabled")
        .Field<&C::TuningPowerAdjustment>("TuningPowerAdjustment")
        .Field<&C::TuningReliabilityAdjustment>("TuningReliabilityAdjustment")
        .Field<&C::ToggleRoofsPartCleared>("ToggleRoofsPartCleared")
        .Field<&C::PlateText>("PlateText")
        .Field<&C::gearboxReliability>("gearboxReliability")
        .Field<&C::engineSoundSet>("engineSoundSet")
        .Field<&C::inductionSoundCollection>("inductionSoundCollection")
        .Field<&C::engineSoundInduction>("engineSoundInduction")
        .Field<&C::roofAnchor>("roofAnchor")
        .Field<&C::ProWheelsFL>("ProWheelsFL")
        .Field<&C::ProWheelsFR>("ProWheelsFR")
        .Field<&C::ProWheelsRL>("ProWheelsRL")
        .Field<&C::ProWheelsRR>("ProWheelsRR")
        .Method<&C::StartManual>("StartManual")
        .Method<&C::SetEngineType>("SetEngineType")
        .Method<&C::SetNumberPlates>("SetNumberPlates");
}

namespace {

// Body-part groups in the order they are reset, with the sub-category that names each.
struct BodyGroup {
    std::string_view subCategory;
    std::string_view path;
};
constexpr BodyGroup kBodyGroups[] = {
    {"Bonnet", "CarMesh/Parts/Bonnets"},     {"FrontBar", "CarMesh/Parts/FrontBars"},
    {"RearBar", "CarMesh/Parts/RearBars"},   {"Guard", "CarMesh/Parts/Guards"},
    {"Spoiler", "CarMesh/Parts/Spoilers"},   {"Sideskirts", "CarMesh/Parts/Sideskirts"},
    {"Roofs", "CarMesh/Parts/Roofs"},        {"Taillights", "CarMesh/Parts/Taillights"},
    {"Exhausts", "CarMesh/Parts/Exhausts"},
};

// Lists come from other devices and the cloud too: a value that is not a
// number is treated as not given.
bool Finite(float v) { return std::isfinite(v); }

// Truncated toward zero; false when the value has no 32-bit integer.
bool TruncateToInt(float v, int& out) {
    // Converting a float outside the int range is undefined behaviour, so the test comes before
    // the cast. Both bounds are powers of two that a float holds exactly, whereas 2147483647 would
    // round up to 2147483648. 14.7 gives 14 and -3.9 gives -3; on failure out keeps its old value.
    if (!Finite(v) || v <= -2147483648.0f || v >= 2147483648.0f) return false;
    out = static_cast<int>(v);
    return true;
}

bool RgbOf(const OwnedCarSelection& e, engine::Color& out) {
    if (!Finite(e.flOption1) || !Finite(e.flOption2) || !Finite(e.flOption3)) return false;
    out = engine::Color(e.flOption1, e.flOption2, e.flOption3, 1);
    return true;
}

// Gives this car a material of its own, so that painting it does not repaint whatever else uses
// the source. key works both ways: it names the source on entry and the copy on return. An unknown
// key returns null and stays as it was, so users of the copy have to test it.
std::shared_ptr<engine::Material> CloneOf(std::string& key) {
    auto& table = engine::RenderSystem::Get().materials();
    std::shared_ptr<engine::Material> source = table.Find(key);
    if (!source) return nullptr;
    std::shared_ptr<engine::Material> copy = engine::Material::Instantiate(*source);
    key = table.KeyOf(copy);
    return copy;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Erases the seven characters of "(Clone)" and searches again until none is left:
// "Lights(Clone)(Clone)" becomes "Lights". InitCar needs the bare name to compare the copied
// lights material with those on the renderers.
std::string WithoutClone(std::string name) {
    for (auto at = name.find("(Clone)"); at != std::string::npos; at = name.find("(Clone)")) name.erase(at, 7);
    return name;
}

}  // namespace

CarDetails* CarCustomisation::Details() const { return GetComponent<CarDetails>(); }
VehicleController* CarCustomisation::Controller() const { return GetComponent<VehicleController>(); }

// Fixes the wheel numbering, 0 to 3 for FL, FR, RL and RR. The name table in CheckTemplate and the
// two arrays in StartManual follow the same order and must change with it. Another index, or a car
// without a controller, gives null.
engine::Transform* CarCustomisation::WheelTransform(int wheel) const {
    VehicleController* vc = Controller();
    if (!vc) return nullptr;
    switch (wheel) {
        case 0: return vc->wheelTrans_FL.Get();
        case 1: return vc->wheelTrans_FR.Get();
        case 2: return vc->wheelTrans_RL.Get();
        case 3: return vc->wheelTrans_RR.Get();
        default: return nullptr;
    }
}

CarCustomisation::Axle CarCustomisation::AxleOf(std::string_view location) {
    if (location == "Front") return Axle::Front;
    if (location == "Rear") return Axle::Rear;
    return Axle::None;
}

std::shared_ptr<engine::Material> CarCustomisation::WheelMaterial(std::string_view axle) const {
    switch (AxleOf(axle)) {
        case Axle::Front: return wheelsFront_;
        case Axle::Rear: return wheelsRear_;
        default: return nullptr;
    }
}

// Changes nothing and throws CarAssemblyError at the first thing lacking: the controller, a wheel
// or its tyre, then the engine holder. The controller is tested first, because WheelTransform
// returns null without one and the message would blame a wheel instead.
void CarCustomisation::CheckTemplate() const {
    static constexpr const char* kWheelNames[] = {"wheelTrans_FL", "wheelTrans_FR", "wheelTrans_RL", "wheelTrans_RR"};
    const std::string car = "the car template \"" + gameObject().name + "\"";
    if (!Controller()) throw CarAssemblyError(car + " has no driving model, so no wheels");
    for (int wheel = 0; wheel < 4; ++wheel) {
        const engine::Transform* t = WheelTransform(wheel);
        const std::string name = kWheelNames[wheel];
        if (!t) throw CarAssemblyError(car + " has no wheel " + name);
        const engine::Transform* tyre = t->Find("Tyre");
        if (!tyre || !tyre->GetComponent<ProcCylinderTaper>())
            throw CarAssemblyError(car + ": wheel " + name + " has no tyre \"Tyre\"");
    }
    if (!transform().Find("CarMesh/Engine")) throw CarAssemblyError(car + " has no engine holder \"CarMesh/Engine\"");
}

// Prepares a placed template for ApplyCustomisations: it copies the materials, builds the tyres,
// picks a wheel set for each corner and collects the plate texts, wheels and engines. Lists are
// cleared before they are filled, so a second call does not double their entries.
void CarCustomisation::StartManual() {
    // Checked before anything changes: half a preparation would pass for a car.
    CheckTemplate();
    InitCar();
    engine::Ref<ProcCylinderTaper>* tyres[] = {&TyreFL, &TyreFR, &TyreRL, &TyreRR};
    std::vector<engine::Ref<ProCarWheel>>* proSets[] = {&ProWheelsFL, &ProWheelsFR, &ProWheelsRL, &ProWheelsRR};
    for (int wheel = 0; wheel < 4; ++wheel) {
        engine::Transform* t = WheelTransform(wheel);
        engine::Transform* tyre = t ? t->Find("Tyre") : nullptr;
        *tyres[wheel] = tyre ? tyre->GetComponent<ProcCylinderTaper>() : nullptr;
        // The first build captures the tyre's authored profile.
        if (*tyres[wheel]) (*tyres[wheel])->BuildMesh();

        std::vector<engine::Ref<ProCarWheel>>& sets = *proSets[wheel];
        sets.clear();
        if (!t) continue;
        for (ProCarWheel* w : t->gameObject().GetComponentsInChildren<ProCarWheel>(true)) sets.push_back(w);
        // Hiding the whole set list and then showing its first entry leaves one wheel set visible,
        // whatever the template had switched on.
        for (auto& w : sets) w->gameObject().SetActive(false);
        if (!sets.empty()) sets.front()->gameObject().SetActive(true);
    }
    // Only the plates' own texts: other 3D texts on the car (the gear digit) show their own values.
    PlateText.clear();
    for (NumberPlate* plate : gameObject().GetComponentsInChildren<NumberPlate>(true))
        if (engine::TextMesh* text = plate->GetComponentInChildren<engine::TextMesh>(true)) PlateText.push_back(text);
    WheelsCollection.clear();
    if (WheelsCollectionGO)
        for (engine::Transform* child : WheelsCollectionGO->transform().children()) WheelsCollection.push_back(child);
    InitEngineCollection();
    EngineHolder = transform().Find("CarMesh/Engine");
    if (EngineCollectionGO) EngineCollectionGO->SetActive(false);
    engine::GameObject* catalogue = engine::GameObject::Find("GlobalCarResources/EngineMaterials");
    EngineMaterialsArray = catalogue ? catalogue->GetComponent<EngineMaterials>() : nullptr;
    roofAnchor = gameObject().GetComponentInChildren<RoofAnchor>(true);
}

// Clones the car's materials, then points the matching renderer slots at the clones. Slots of one
// kind share one copy, so a single change to paint_ recolours all painted panels. The clones must
// exist before the renderer loop, which hands out their keys.
void CarCustomisation::InitCar() {
    paint_ = CloneOf(MaterialCarPaintGeneric);
    engineBay_ = CloneOf(MaterialEngineBay);
    wheelsFront_ = CloneOf(MaterialWheelsFront);
    wheelsRear_ = CloneOf(MaterialWheelsRear);
    tyres_ = CloneOf(MaterialTyres);
    livery_ = MaterialLivery.empty() ? nullptr : CloneOf(MaterialLivery);
    lights_ = MaterialLights.empty() ? nullptr : CloneOf(MaterialLights);

    auto& table = engine::RenderSystem::Get().materials();
    const CarDetails* details = Details();
    const bool premium = details && details->CarType == "Premium";
    const std::string lightsName = lights_ ? WithoutClone(lights_->name) : std::string();
    for (engine::MeshRenderer* r : gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        engine::Transform* parent = r->transform().parent();
        // Front and rear wheel materials are told apart by the object two levels above the
        // renderer: a grandparent named "WheelFL" contains "WheelF" and gets the front copy.
        // Without a grandparent, holder is empty and neither wheel test matches.
        engine::Transform* grandparent = parent ? parent->parent() : nullptr;
        const std::string_view holder = grandparent ? std::string_view(grandparent->gameObject().name) : "";
        for (std::string& key : r->sharedMaterials) {
            std::shared_ptr<engine::Material> m = table.Find(key);
            if (!m) continue;
            const std::string& name = m->name;
            std::shared_ptr<engine::Material> copy;
            // The first match wins, so the order counts: a name with both "CarPaintGeneric" and
            // "Tyre" becomes paint. Lights must match the full name, which leaves other light
            // materials alone. Wheel centres of a "Premium" car keep their own material.
            if (Contains(name, "CarPaintGeneric")) copy = paint_;
            else if (Contains(name, "EngineBay")) copy = engineBay_;
            else if (Contains(name, "Livery") && livery_) copy = livery_;
            else if (Contains(name, "Tyre")) copy = tyres_;
            else if (Contains(name, "Lights") && lights_ && name == lightsName) copy = lights_;
            else if (Contains(name, "WheelCentre") && !premium && Contains(holder, "WheelF")) copy = wheelsFront_;
            else if (Contains(name, "WheelCentre") && !premium && Contains(holder, "WheelR")) copy = wheelsRear_;
            if (copy) key = table.KeyOf(copy);
        }
    }
    if (details) EngineTypeSelected = details->EngineType;
}

void CarCustomisation::InitEngineCollection() {
    EngineCollection.clear();
    if (EngineCollectionGO)
        for (engine::Transform* child : EngineCollectionGO->transform().children()) EngineCollection.push_back(child);
}

// Only the car paint takes the reflection map. InitCar makes paint_, so StartManual must have run;
// without a paint copy the map is dropped.
void CarCustomisation::ApplyCubeMap(std::shared_ptr<engine::Texture> MyCubeMap) {
    if (paint_) paint_->SetTexture("_Cube", std::move(MyCubeMap));
}

// Turns the prepared car into the listed one: body parts return to their defaults, the entries are
// applied in list order, then tyre slap, engine and plates follow. For a single value such as
// EngineType the last entry counts.
void CarCustomisation::ApplyCustomisations(std::span<const OwnedCarSelection> PartsList) {
    RequireEngineHolder();  // before the list changes the car
    ResetBodyParts();
    // Copied first: the caller's list may be this car's own CarInformation.
    std::vector<OwnedCarSelection> list(PartsList.begin(), PartsList.end());
    CarInformation = std::move(list);
    // Reset for each pass, or the first roof entry of a second pass would leave the default roofs
    // showing.
    ToggleRoofsPartCleared = false;
    for (const OwnedCarSelection& entry : CarInformation) ApplyEntry(entry);
    ApplyTyreSlapLevel();
    // Runs after the loop because an entry anywhere in the list may set EngineTypeSelected;
    // fitting the engine earlier would depend on where that entry stands.
    SetEngineType();
    SetNumberPlates();
}

void CarCustomisation::ResetBodyParts() {
    for (const BodyGroup& group : kBodyGroups) {
        // One try for each group: an exception while resetting the bonnets is reported in a
        // dialog, and the loop still goes on to the front bars and the rest.
        try {
            engine::Transform* path = transform().Find(group.path);
            if (!path) continue;
            for (engine::Transform* child : path->children()) {
                engine::GameObject& part = child->gameObject();
                // Hidden before its details are read, so a part without PartDetails is logged and
                // stays hidden. Parts whose CarPartDefault is 1 are shown again, and a group may
                // have several.
                part.SetActive(false);
                const PartDetails* details = part.GetComponent<PartDetails>();
                if (!details) {
                    engine::Log::Error("Car Part missing PartDetails");
                    continue;
                }
                if (details->CarPartDefault == 1) part.SetActive(true);
            }
        } catch (const std::exception& e) {
            engine::DialogDef dialog;
            dialog.title = "Error";
            dialog.message = std::string(e.what()) + "\n" + typeid(e).name() + "\n" + std::string(group.path) + "/";
            dialog.buttons.push_back({"Ok", [] { engine::Log::Info("Okay button pressed"); }});
            engine::Platform::Current().dialogs().Show(std::move(dialog));
        }
    }
}

// Shows the named item of one group after hiding its siblings. The hiding comes before the search,
// so a name that matches no child leaves the group empty, while an unknown group changes nothing.
// When two roof entries open the list, the first hides the default roofs and shows its own item,
// and the second only adds to it.
void CarCustomisation::ApplyBodyPart(std::string_view group, std::string_view item) {
    const BodyGroup* found = nullptr;
    for (const BodyGroup& g : kBodyGroups)
        if (g.subCategory == group) found = &g;
    if (!found) return;
    engine::Transform* path = transform().Find(found->path);
    // Roof items add up: only the first body-part entry of a pass clears the defaults.
    const bool clear = group != "Roofs" || !ToggleRoofsPartCleared;
    if (path && clear)
        for (engine::Transform* child : path->children()) child->gameObject().SetActive(false);
    // Set by an entry of any known group, not just by roofs: after a bonnet entry, a roof entry no
    // longer clears the roofs.
    ToggleRoofsPartCleared = true;
    if (!path) return;
    for (engine::Transform* child : path->children())
        if (child->gameObject().name == item) {
            child->gameObject().SetActive(true);
            break;
        }
}

// Routes one entry by Category, then by SubCategory, to the method or field that holds the
// setting. Names that match no case are ignored, so lists with unfamiliar entries still load.
// details and vc may be null, and the branches that use them directly test them first.
void CarCustomisation::ApplyEntry(const OwnedCarSelection& e) {
    const std::string& cat = e.Category;
    const std::string& sub = e.SubCategory;
    CarDetails* details = Details();
    VehicleController* vc = Controller();
    int whole = 0;
    if (cat == "Tuning") {
        if (sub == "AFR" && details && TruncateToInt(e.flOption1, whole)) details->TuningAFR = whole;
        else if (sub == "Timing" && details && TruncateToInt(e.flOption1, whole)) details->TuningIgnitionTiming = whole;
        else if (sub == "DiffRatio" && Finite(e.flOption1)) SetDiffRatio(e.flOption1);
        else if (sub == "Stability" && Finite(e.flOption1)) SetStability(e.flOption1);
    } else if (cat == "ProCarWheels") {
        SetProCarWheels(sub, e.strOption1.str());
    } else if (cat == "PrimaryColor") {
        ApplyPaintEntry(e);
    } else if (cat == "ProCarLivery") {
        ApplyLiveryChange(e.strOption1.str());
    } else if (cat == "BodyPart") {
        ApplyBodyPart(sub, e.strOption1.str());
    } else if (cat == "SelectedWheels") {
        SetWheel(sub, e.strOption1.str());
    } else if (cat == "Suspension") {
        // A value that is not a number leaves its target as it is: the entry is skipped.
        if (!Finite(e.flOption1)) return;
        // An entry carries one number, and kUnchanged fills the place of the setting it does not
        // concern, so camber and offset of an axle can arrive separately.
        if (sub == "Height") ApplySuspension(e.flOption1);
        else if (sub == "Tilt") ApplySuspensionTilt(e.flOption1);
        else if (sub == "CamberFront") ApplySuspensionChange("Front", kUnchanged, e.flOption1);
        else if (sub == "CamberRear") ApplySuspensionChange("Rear", kUnchanged, e.flOption1);
        else if (sub == "OffsetFront") ApplySuspensionChange("Front", e.flOption1, kUnchanged);
        else if (sub == "OffsetRear") ApplySuspensionChange("Rear", e.flOption1, kUnchanged);
    } else if (cat == "WheelSize") {
        if (!Finite(e.flOption1)) return;
        if (sub == "SizeFront") ApplyWheelChange("Front", e.flOption1, kUnchanged, kUnchanged);
        else if (sub == "SizeRear") ApplyWheelChange("Rear", e.flOption1, kUnchanged, kUnchanged);
        else if (sub == "WidthFront") ApplyWheelChange("Front", kUnchanged, e.flOption1, kUnchanged);
        else if (sub == "WidthRear") ApplyWheelChange("Rear", kUnchanged, e.flOption1, kUnchanged);
    } else if (cat == "TyreSize") {
        ApplyTyreSizeEntry(sub, e.flOption1);
    } else if (cat == "TyreColour") {
        ApplyTyreSmokeColour(sub, e.strOption1.str());
    } else if (cat == "TyreCompound") {
        using TC = VehicleController::TyreCompound;
        constexpr std::pair<std::string_view, TC> kCompounds[] = {
            {"Economy", TC::Economy}, {"Street", TC::Street}, {"Sport", TC::Sport}, {"Drag", TC::Drag}};
        for (auto [name, compound] : kCompounds)
            if (vc && e.strOption1.str() == name) vc->tyreCompound = compound;
    } else if (cat == "TyreDesign") {
        ApplyTyreDesign(e.strOption1.str());
    } else if (cat == "TyreDesignColour") {
        ApplyTyreDesignColour(e.strOption1.str());
    } else if (cat == "EngineType") {
        EngineTypeSelected = e.strOption1;
        if (details) details->EngineType = e.strOption1;
    } else if (cat == "EngineInductionType") {
        if (details) details->EngineInductionType = e.strOption1;
    } else if (cat == "Gearbox") {
        const std::string& text = e.strOption1;
        int speeds = 0;
        // The whole text has to be a number: "6" parses up to its end, "6 speed" stops after the 6
        // and fails the end test, and an empty or overflowing text sets error.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), speeds);
        // "Stock", and any text that is not a whole number, keep the gearbox fitted.
        if (error == std::errc() && end == text.data() + text.size()) SetGearbox(speeds);
    } else if (cat == "WheelPaint" || cat == "WheelPaintLips" || cat == "WheelPaintNuts") {
        engine::Color c;
        if (!RgbOf(e, c) || !Finite(e.flOption4)) return;
        if (cat == "WheelPaint") ApplyWheelColorChange(sub, c, e.flOption4);
        else if (cat == "WheelPaintLips") ApplyWheelLipsColorChange(sub, c, e.flOption4);
        else ApplyWheelNutsColorChange(sub, c, e.flOption4);
    } else if (cat == "EngineSound") {
        if (sub == "SoundSet") engineSoundSet = e.strOption1;
        else if (sub == "Induction") engineSoundInduction = e.strOption1;
    }
    // "EnginePart" entries are fitted with the engine; anything else is not ours.
}

// For MainColor, flOption4 selects the finish: 0 is gloss, 1 is matt, 2 is pearl. Pearl paint is
// spread over several entries, each passing its own part to ApplyColorChange and filling the other
// places with none or kUnchanged. The colour test comes first for all of them, so an adjustment
// entry needs three finite options even where it uses one.
void CarCustomisation::ApplyPaintEntry(const OwnedCarSelection& e) {
    engine::Color rgb;
    if (!RgbOf(e, rgb)) return;
    const engine::Color none = engine::Color::clear;
    const std::string& sub = e.SubCategory;
    const bool pearl = e.flOption4 == 2;
    if (sub.empty()) {
        ApplyColorChange("Gloss", rgb, rgb, none, kUnchanged, kUnchanged, kUnchanged, kUnchanged);
    } else if (sub == "MainColor") {
        if (e.flOption4 == 0) ApplyColorChange("Gloss", rgb, rgb, none, kUnchanged, kUnchanged, kUnchanged, kUnchanged);
        else if (e.flOption4 == 1) ApplyColorChange("Matt", rgb, rgb, none, kUnchanged, kUnchanged, kUnchanged, kUnchanged);
        else if (pearl) ApplyColorChange("Pearl", rgb, none, none, kUnchanged, kUnchanged, kUnchanged, kUnchanged);
    } else if (!pearl) {
        // A pearl entry must carry 2 in its own flOption4; the finish chosen by the MainColor
        // entry is not consulted.
        return;
    } else if (sub == "PearlSecondColor") {
        if (paint_) paint_->SetColor("_BaseColor2", rgb);
        ApplyColorChange("Pearl", none, rgb, none, kUnchanged, kUnchanged, kUnchanged, kUnchanged);
    } else if (sub == "PearlThirdColor") {
        if (paint_) paint_->SetColor("_SpecularCol", rgb);
        ApplyColorChange("Pearl", none, none, rgb, kUnchanged, kUnchanged, kUnchanged, kUnchanged);
    } else if (sub == "PearlAdjustments") {
        // The colour fields hold plain numbers here, and the first two swap places: options 0.1,
        // 0.2, 0.3 are passed as 0.2, 0.1, 0.3.
        ApplyColorChange("Pearl", none, none, none, e.flOption2, e.flOption1, e.flOption3, kUnchanged);
    } else if (sub == "PearlAdjustments2") {
        ApplyColorChange("Pearl", none, none, none, kUnchanged, kUnchanged, kUnchanged, e.flOption1);
    }
}

// Diameter and width arrive as separate entries in either order, and a tyre is changed once both
// are known for its axle. On a fresh car SizeFront 18 is just stored; WidthFront 225 then calls
// ApplyTyreChange("Front", 18, 225). A later rear entry runs the front test again and repeats that
// call with the same values.
void CarCustomisation::ApplyTyreSizeEntry(std::string_view sub, float value) {
    if (!Finite(value)) return;
    if (sub == "SizeFront") LoadedTyreDiamFront = value;
    else if (sub == "WidthFront") LoadedTyreWidthFront = value;
    else if (sub == "SizeRear") LoadedTyreDiamRear = value;
    else if (sub == "WidthRear") LoadedTyreWidthRear = value;
    else return;
    if (LoadedTyreDiamFront != kUnchanged && LoadedTyreWidthFront != kUnchanged)
        ApplyTyreChange("Front", LoadedTyreDiamFront, LoadedTyreWidthFront);
    if (LoadedTyreDiamRear != kUnchanged && LoadedTyreWidthRear != kUnchanged)
        ApplyTyreChange("Rear", LoadedTyreDiamRear, LoadedTyreWidthRear);
}

// Left and right mean the smoke of the rear wheels, RL and RR; another side, or an unset particle
// system, changes nothing. hex comes without its leading sign, so "FF0000" is parsed as "#FF0000".
void CarCustomisation::ApplyTyreSmokeColour(std::string_view side, std::string_view hex) {
    VehicleController* vc = Controller();
    if (!vc) return;
    engine::ParticleSystem* smoke = side == "Left" ? vc->wheelSmoke_RL.Get() : side == "Right" ? vc->wheelSmoke_RR.Get() : nullptr;
    engine::Color c;
    // A colour that does not parse keeps the smoke as it is.
    if (smoke && engine::ColorUtility::TryParseHtmlString("#" + std::string(hex), c)) smoke->startColor = c;
}

// The level is stored per car, under a key such as "TyreSlapLevel|42", so CarDetails must have its
// CarID before the parts are applied. A missing key reads as 0, and the clamp turns a stored 7
// into 4 and a -1 into 0.
void CarCustomisation::ApplyTyreSlapLevel() {
    VehicleController* vc = Controller();
    const CarDetails* details = Details();
    if (!vc || !details) return;
    int level = engine::Prefs::Current().GetInt("TyreSlapLevel|" + details->CarID, 0);
    vc->TyreSlapLevel = std::clamp(level, 0, 4);
}
