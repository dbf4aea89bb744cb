// Paint, liveries, wheels, tyres, suspension, gearbox and plates.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/color_utility.h"
#include "engine/physics/wheel_physics.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/proc_cylinder_taper.h"
#include "game/car/driving/vehicle_controller.h"

namespace {

// Applies the body-side choices to one car: paint, livery, wheels, tyres, suspension, gearbox and
// plates. Axle names are turned into an Axle first, and an unknown one ends the call before it
// changes anything. Colour and design calls write to the car's own material copies and do nothing
// while the copy is null, while handling calls write to the wheel colliders and the vehicle
// controller. Wheel and tyre sizes arrive in separate calls, so each stores its share in the
// WheelDiam and TyreDiam fields and SetWheelRadii combines them. SetGearbox also leaves a
// reliability figure that the engine code adds in later.
struct Gearbox {
    int speeds;
    std::vector<float> ratios;
    float reliability;
};

// Each row holds one more ratio than it has speeds, so the 4-speed box lists five values. The
// table is built on the first call and shared by all cars, so it must stay const; SetGearbox
// copies a row out of it.
const std::array<Gearbox, 5>& Gearboxes() {
    static const std::array<Gearbox, 5> table{{
        {2, {2.3f, 2.8f, 1.2f}, 10},
        {3, {2.3f, 2.8f, 1.5f, 1.1f}, 5},
        {4, {2.3f, 2.8f, 1.5f, 1.0f, 0.7f}, 0},
        {5, {2.3f, 2.95f, 1.9f, 1.4f, 1.0f, 0.7f}, -5},
        {6, {2.3f, 3.2f, 2.3f, 1.6f, 1.3f, 1.0f, 0.5f}, -10},
    }};
    return table;
}

// A tyre design is a vertical offset into the one tyre texture, so changing design moves the
// texture and swaps neither material nor mesh.
struct TyreDesign {
    std::string_view name;
    float offset;
};
constexpr TyreDesign kTyreDesigns[] = {{"None", 0.75f}, {"Wall", 0.25f}, {"ThickWall", 1.0f}, {"Text", 0.5f}};

// Compares squared distance over all four channels, alpha included. The limit 1e-10 means the
// colours lie within about 0.00001 of each other, which absorbs float rounding that an exact
// comparison would trip over.
bool SameColor(engine::Color a, engine::Color b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

}  // namespace

// Gloss and Matt are fixed presets: they use NewColor for both base colours and ignore the other
// colours and the four numbers. Pearl takes everything from the arguments. Any other type leaves
// the paint as it was.
void CarCustomisation::ApplyColorChange(std::string_view type, engine::Color NewColor, engine::Color NewColor2,
                                        engine::Color NewColor3, float metal, float shine, float coat, float blend) {
    if (!paint_) return;
    engine::Material& m = *paint_;
    if (type == "Gloss" || type == "Matt") {
        const bool gloss = type == "Gloss";
        m.SetFloat("_BaseSmoothness", gloss ? 0.95f : 0.05f);
        m.SetFloat("_BaseMetallic", gloss ? 0.1f : 0.0f);
        m.SetFloat("_SpecularPower", 1);
        m.SetFloat("_Blend", 1);
        m.SetColor("_Color", NewColor);
        m.SetColor("_BaseColor2", NewColor);
        m.SetColor("_SpecularCol", engine::Color::white);
        m.SetInt("_Type", gloss ? 0 : 1);
    } else if (type == "Pearl") {
        if (shine != kUnchanged) m.SetFloat("_BaseSmoothness", shine);
        if (metal != kUnchanged) m.SetFloat("_BaseMetallic", metal);
        if (coat != kUnchanged) m.SetFloat("_SpecularPower", coat);
        if (blend != kUnchanged) m.SetFloat("_Blend", blend);
        // Fully clear black stands for "keep this colour", as kUnchanged does for the numbers. A
        // caller can thus change one pearl layer and pass clear for the other two.
        const engine::Color none = engine::Color::clear;
        if (!SameColor(NewColor, none)) m.SetColor("_Color", NewColor);
        if (!SameColor(NewColor2, none)) m.SetColor("_BaseColor2", NewColor2);
        if (!SameColor(NewColor3, none)) m.SetColor("_SpecularCol", NewColor3);
        m.SetInt("_Type", 2);
    }
}

// Texture and material are looked up separately, and one that is not found leaves its share of the
// look alone. The loop does not stop at a match, so a later livery with the same name is applied
// on top.
void CarCustomisation::ApplyLiveryChange(std::string_view liveryName) {
    if (!livery_) return;
    auto& render = engine::RenderSystem::Get();
    for (const auto& livery : liveryList) {
        if (!livery || livery->liveryName != liveryName) continue;
        if (auto texture = render.textures().Find(livery->texture)) livery_->SetMainTexture(texture);
        if (auto material = render.materials().Find(livery->material)) livery_->CopyPropertiesFromMaterial(*material);
    }
}

// The callback is a plain function pointer, so the lambdas passed in cannot capture; colour and
// chrome travel through as arguments instead. An axle without a material is skipped.
void CarCustomisation::PaintWheel(std::string_view Location,
                                            void (*apply)(engine::Material&, engine::Color, float),
                                            engine::Color c, float chrome) {
    if (auto m = WheelMaterial(Location)) apply(*m, c, chrome);
}

// Paints all three wheel zones, including zone 02, which the lips call sets, and zone 03, which
// the nuts call sets. Call it before those two, or their colours are lost.
void CarCustomisation::ApplyWheelColorChange(std::string_view Location, engine::Color NewColor, float Chrome) {
    PaintWheel(Location, [](engine::Material& m, engine::Color c, float chrome) {
        m.SetMainColor(c);
        m.SetColor("_Wheel_01_Color", c);
        m.SetColor("_Wheel_02_Color", c);
        m.SetColor("_Wheel_03_Color", c);
        m.SetFloat("_Shine", chrome);
        m.SetFloat("_Wheel_01_Gloss", chrome);
        m.SetFloat("_Wheel_02_Gloss", chrome);
        m.SetFloat("_Wheel_03_Gloss", chrome);
    }, NewColor, Chrome);
}

void CarCustomisation::ApplyWheelLipsColorChange(std::string_view Location, engine::Color NewColor, float Chrome) {
    PaintWheel(Location, [](engine::Material& m, engine::Color c, float chrome) {
        m.SetColor("_Wheel_02_Color", c);
        m.SetFloat("_Wheel_02_Gloss", chrome);
    }, NewColor, Chrome);
}

void CarCustomisation::ApplyWheelNutsColorChange(std::string_view Location, engine::Color NewColor, float Chrome) {
    PaintWheel(Location, [](engine::Material& m, engine::Color c, float chrome) {
        m.SetColor("_Wheel_03_Color", c);
        m.SetFloat("_Wheel_03_Gloss", chrome);
    }, NewColor, Chrome);
}

void CarCustomisation::SetProCarWheels(std::string_view location, std::string_view objectname) {
    const Axle axle = AxleOf(location);
    if (axle == Axle::None) return;
    std::vector<engine::Ref<ProCarWheel>>* sets[2] = {axle == Axle::Front ? &ProWheelsFL : &ProWheelsRL,
                                                      axle == Axle::Front ? &ProWheelsFR : &ProWheelsRR};
    for (auto* set : sets) {
        // Hiding the whole set first leaves only wheels with the requested name visible. A name
        // that matches nothing therefore hides them all on this axle.
        for (auto& w : *set)
            if (w) w->gameObject().SetActive(false);
        for (auto& w : *set)
            if (w && w->gameObject().name == objectname) w->gameObject().SetActive(true);
    }
}

// Refills WheelsCollection from the current children, empties the "StockSteel" holder of both
// wheels on the axle, then copies the named design into each. The holders are emptied before the
// name is looked up, so an unknown name leaves them bare.
void CarCustomisation::SetWheel(std::string_view Location, std::string_view WheelName) {
    const Axle axle = AxleOf(Location);
    if (axle == Axle::None) return;
    WheelsCollection.clear();
    if (WheelsCollectionGO)
        for (engine::Transform* child : WheelsCollectionGO->transform().children()) WheelsCollection.push_back(child);
    const int first = axle == Axle::Front ? 0 : 2;
    engine::Transform* holders[2] = {};
    for (int side = 0; side < 2; ++side) {
        engine::Transform* wheel = WheelTransform(first + side);
        holders[side] = wheel ? wheel->Find("StockSteel") : nullptr;
        if (!holders[side]) continue;
        // Destroyed at the end of the frame, as the engine removes objects; detached
        // now so that the new design is the only one under the wheel from here on.
        std::vector<engine::Transform*> old(holders[side]->children().begin(), holders[side]->children().end());
        // Walks a copy of the child list, because SetParent takes the child out of the holder
        // while the loop runs.
        for (engine::Transform* child : old) {
            child->SetParent(nullptr, false);
            child->gameObject().SetActive(false);
            engine::Object::Destroy(&child->gameObject());
        }
    }
    std::shared_ptr<engine::Material> material = WheelMaterial(Location);
    auto& table = engine::RenderSystem::Get().materials();
    for (const auto& design : WheelsCollection) {
        if (!design || design->gameObject().name != WheelName) continue;
        std::vector<engine::Transform*> parts(design->children().begin(), design->children().end());
        for (engine::Transform* part : parts) {
            for (engine::Transform* holder : holders) {
                if (!holder) continue;
                engine::GameObject* copy = engine::Instantiate(&part->gameObject(), holder);
                engine::Transform& t = copy->transform();
                // The copy's local transform is reset so that it sits exactly on the holder and
                // takes its size from the wheel above, which ApplyWheelChange scales.
                t.SetLocalPosition({0, 0, 0});
                t.SetLocalEulerAngles({0, 0, 0});
                t.SetLocalScale({1, 1, 1});
                if (auto* r = copy->GetComponent<engine::MeshRenderer>(); r && material)
                    r->sharedMaterials = {table.KeyOf(material)};
            }
        }
    }
}

void CarCustomisation::ApplySuspension(float Adjustment) {
    if (!CarMesh) return;
    engine::Transform& t = CarMesh->transform();
    engine::Vec3 p = t.localPosition();
    // Sets the height outright rather than adding to it, so repeated calls do not build up.
    t.SetLocalPosition({p.x, Adjustment, p.z});
}

void CarCustomisation::ApplySuspensionTilt(float Adjustment) {
    // The body mesh rests at 90 degrees about x, and the adjustment counts in tenths of a degree:
    // 20 gives 20 / 10 + 90 = 92.
    if (CarMesh) CarMesh->transform().SetLocalEulerAngles({Adjustment / 10 + 90, 0, 0});
}

namespace {

// Returns left then right. Without a controller both are null, and a single collider may be null
// too, so callers test each one.
std::array<engine::WheelPhysics*, 2> AxleWheels(const VehicleController* vc, bool front) {
    if (!vc) return {nullptr, nullptr};
    return front ? std::array{vc->wheelCollider_FL.Get(), vc->wheelCollider_FR.Get()}
                 : std::array{vc->wheelCollider_RL.Get(), vc->wheelCollider_RR.Get()};
}

}  // namespace

void CarCustomisation::ApplySuspensionChange(std::string_view Location, float Offset, float Camber) {
    const Axle axle = AxleOf(Location);
    if (axle == Axle::None) return;
    for (engine::WheelPhysics* wheel : AxleWheels(Controller(), axle == Axle::Front)) {
        if (!wheel) continue;
        if (Camber != kUnchanged) {
            wheel->camberBottom = Camber;
            wheel->camberTop = Camber;
        }
        if (Offset != kUnchanged) wheel->rimOffset = Offset;
    }
}

// Needs both stored sizes of the axle. With a wheel radius of 0.32 and a tyre depth of 0.08, the
// tyre radius is 0.40 and the rim radius 0.32 - 0.06 = 0.26.
void CarCustomisation::SetWheelRadii(Axle axle) {
    const bool front = axle == Axle::Front;
    const float wheelRadius = front ? WheelDiamFront : WheelDiamRear;
    const float tyreDepth = front ? TyreDiamFront : TyreDiamRear;
    for (engine::WheelPhysics* wheel : AxleWheels(Controller(), front)) {
        if (!wheel) continue;
        wheel->tireRadius = wheelRadius + tyreDepth;
        wheel->rimRadius = wheelRadius - kRimInset;
    }
}

void CarCustomisation::ApplyWheelChange(std::string_view Location, float WheelDiameter, float WheelWidth, float Dish) {
    (void)Dish;
    const Axle axle = AxleOf(Location);
    if (axle == Axle::None) return;
    const bool front = axle == Axle::Front;
    engine::Transform* left = WheelTransform(front ? 0 : 2);
    engine::Transform* right = WheelTransform(front ? 1 : 3);
    // Unchanged values are read from the left wheel and then given to both sides, so the axle
    // stays symmetrical. They must be resolved before the radius is computed, or the marker 99
    // would be taken as a size.
    if (left) {
        if (WheelWidth == kUnchanged) WheelWidth = left->localScale().x;
        if (WheelDiameter == kUnchanged) WheelDiameter = left->localScale().y;
    } else if (WheelWidth == kUnchanged || WheelDiameter == kUnchanged) {
        return;  // nothing to keep the unchanged value from
    }
    (front ? WheelDiamFront : WheelDiamRear) = WheelDiameter * kWheelRadiusPerSize;
    for (engine::Transform* t : {left, right})
        if (t) t->SetLocalScale({WheelWidth, WheelDiameter, WheelDiameter});
    // The tyre radius is the wheel radius plus the tyre depth whichever of the two changed last.
    SetWheelRadii(axle);
}

void CarCustomisation::ApplyTyreChange(std::string_view Location, float SideWallHeight, float TyreWidth) {
    const Axle axle = AxleOf(Location);
    if (axle == Axle::None) return;
    const bool front = axle == Axle::Front;
    for (int wheel : {front ? 0 : 2, front ? 1 : 3}) {
        engine::Transform* t = WheelTransform(wheel);
        engine::Transform* tyreObject = t ? t->Find("Tyre") : nullptr;
        ProcCylinderTaper* tyre = tyreObject ? tyreObject->GetComponent<ProcCylinderTaper>() : nullptr;
        if (!tyre) continue;
        tyre->ModifyPoints(SideWallHeight, TyreWidth);
        tyre->ApplyFilter(tyre->BuildMesh());
    }
    (front ? TyreDiamFront : TyreDiamRear) = SideWallHeight * kTyreDepthPerHeight;
    SetWheelRadii(axle);
}

void CarCustomisation::ApplyTyreDesign(std::string_view Design) {
    if (!tyres_) return;
    for (const TyreDesign& d : kTyreDesigns)
        if (d.name == Design) tyres_->SetMainTextureOffset({0, d.offset});
}

void CarCustomisation::ApplyTyreDesignColour(std::string_view Colour) {
    engine::Color c;
    // Lettering whose colour does not parse keeps its colour.
    if (tyres_ && engine::ColorUtility::TryParseHtmlString("#" + std::string(Colour), c)) tyres_->SetMainColor(c);
}

// An unlisted speed count changes nothing. The reliability figure is kept even without a
// controller, and CalculateCarReliability reads it, so choose the gearbox before SetEngineType for
// it to count.
void CarCustomisation::SetGearbox(int Speeds) {
    VehicleController* vc = Controller();
    for (const Gearbox& g : Gearboxes()) {
        if (g.speeds != Speeds) continue;
        if (vc) vc->gearRatios = g.ratios;
        gearboxReliability = g.reliability;
    }
}

void CarCustomisation::SetDiffRatio(float ratio) {
    if (VehicleController* vc = Controller()) vc->finalGearRatio = ratio + 1.5f;
}

void CarCustomisation::SetStability(float value) {
    if (VehicleController* vc = Controller()) vc->carStability = value;
}

void CarCustomisation::SetNumberPlates() {
    const CarDetails* details = Details();
    // A car without details or with an empty label gets the fixed text and keeps its font
    // settings; a real label may vary in length, so it is auto-sized up to 36.
    const bool blank = !details || details->CarLabel.empty();
    for (auto& plate : PlateText) {
        if (!plate) continue;
        plate->alignment = engine::TextAlignment::Center;
        if (blank) {
            plate->text = "BRNOUT";
        } else {
            plate->text = details->CarLabel;
            plate->enableAutoSizing = true;
            plate->fontSizeMax = 36;
        }
    }
}
