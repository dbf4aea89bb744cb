/*
 * Runs the workshop scene: it builds the player's selected car, switches between the category
 * menus and records changes to the car in the profile. Start builds the car before it closes the
 * menus, finds the panels' child controls and adjusts the paint prices. ChangeMenus then undoes
 * the highlights and any unbought engine part before it opens the next menu. Purchase takes the
 * money, while the ApplyArraySettings methods edit a copy of the parts list and hand it to
 * StoreCarInformation, which updates the workshop's list and the profile together. The lookup
 * helpers return null when the car, profile or camera is absent, so their callers test the result.
 */
#include "game/menus/workshop/scene_controller_customisation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/camera/camera_move.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/parts_list.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/menus/workshop/part_outline.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

// The text name is made from the member's own identifier, so renaming a member also renames it for
// whatever looks it up by that text.
#define WORKSHOP_FIELD(name) .Field<&M::name>(#name)
#define WORKSHOP_METHOD(name) .Method<&M::name>(#name)

// Members filled at run time, such as CarList, LoadedCar and the engine part changer's labels, are
// not registered here; Start and the methods it calls set them.
ENGINE_REGISTER_COMPONENT(SceneControllerCustomisation) {
    using M = SceneControllerCustomisation;
    type WORKSHOP_FIELD(CarCollection) WORKSHOP_FIELD(SceneCubeMap) WORKSHOP_FIELD(SceneCamera)
        WORKSHOP_FIELD(UILocationRoofs) WORKSHOP_FIELD(UILocationTaillights) WORKSHOP_FIELD(UILocationExhausts)
        WORKSHOP_FIELD(WheelsCollectionTemplate) WORKSHOP_FIELD(EnginesCollectionTemplate)
        WORKSHOP_FIELD(btnParts) WORKSHOP_FIELD(btnPaint) WORKSHOP_FIELD(btnWheels) WORKSHOP_FIELD(btnSuspension)
        WORKSHOP_FIELD(btnWheelType) WORKSHOP_FIELD(btnTyre) WORKSHOP_FIELD(btnSmoke) WORKSHOP_FIELD(btnEngine)
        WORKSHOP_FIELD(btnGearing) WORKSHOP_FIELD(btnPlate) WORKSHOP_FIELD(btnWheelPaint)
        WORKSHOP_FIELD(btnTyreCompound) WORKSHOP_FIELD(btnTyreDesign)
        WORKSHOP_FIELD(btnIntake) WORKSHOP_FIELD(btnPowerSteering) WORKSHOP_FIELD(btnExhaust)
        WORKSHOP_FIELD(btnCamshaft) WORKSHOP_FIELD(btnIgnition) WORKSHOP_FIELD(btnFuelSystem)
        WORKSHOP_FIELD(btnHeads) WORKSHOP_FIELD(btnRotatingAssembly) WORKSHOP_FIELD(btnEngineSwap)
        WORKSHOP_FIELD(btnInductionConversion)
        WORKSHOP_FIELD(ScrollBarImage) WORKSHOP_FIELD(ScrollPointImage) WORKSHOP_FIELD(PartTypeLabel)
        WORKSHOP_FIELD(HueSlider) WORKSHOP_FIELD(SatSlider) WORKSHOP_FIELD(BriSlider)
        WORKSHOP_FIELD(HueSliderMatt) WORKSHOP_FIELD(SatSliderMatt) WORKSHOP_FIELD(BriSliderMatt)
        WORKSHOP_FIELD(HueSliderPearl) WORKSHOP_FIELD(SatSliderPearl) WORKSHOP_FIELD(BriSliderPearl)
        WORKSHOP_FIELD(Hue2SliderPearl) WORKSHOP_FIELD(Sat2SliderPearl) WORKSHOP_FIELD(Bri2SliderPearl)
        WORKSHOP_FIELD(Hue3SliderPearl) WORKSHOP_FIELD(Sat3SliderPearl) WORKSHOP_FIELD(Bri3SliderPearl)
        WORKSHOP_FIELD(ShineSliderPearl) WORKSHOP_FIELD(MetalSliderPearl) WORKSHOP_FIELD(CoatSliderPearl)
        WORKSHOP_FIELD(BlendSliderPearl)
        WORKSHOP_FIELD(btnApplyPaint) WORKSHOP_FIELD(btnApplyMattPaint) WORKSHOP_FIELD(btnApplyPearlPaint)
        WORKSHOP_FIELD(btnCleanPaint) WORKSHOP_FIELD(PanelNormalCarPaint) WORKSHOP_FIELD(PanelProCarPaint)
        WORKSHOP_FIELD(btnApplyProCarLivery) WORKSHOP_FIELD(txtProCarLiveryMessage)
        WORKSHOP_FIELD(PanelNormalCarPaintGloss) WORKSHOP_FIELD(PanelNormalCarPaintMatt)
        WORKSHOP_FIELD(PanelNormalCarPaintPearl) WORKSHOP_FIELD(PanelPearlColor1) WORKSHOP_FIELD(PanelPearlColor2)
        WORKSHOP_FIELD(PanelPearlColor3) WORKSHOP_FIELD(PanelPearlAdjust)
        WORKSHOP_FIELD(imgPearl1Swatch) WORKSHOP_FIELD(imgPearl2Swatch) WORKSHOP_FIELD(imgPearl3Swatch)
        WORKSHOP_FIELD(WheelHueSlider) WORKSHOP_FIELD(WheelSatSlider) WORKSHOP_FIELD(WheelBriSlider)
        WORKSHOP_FIELD(WheelChrSlider) WORKSHOP_FIELD(WheelLipsHueSlider) WORKSHOP_FIELD(WheelLipsSatSlider)
        WORKSHOP_FIELD(WheelLipsBriSlider) WORKSHOP_FIELD(WheelLipsChrSlider) WORKSHOP_FIELD(WheelNutsHueSlider)
        WORKSHOP_FIELD(WheelNutsSatSlider) WORKSHOP_FIELD(WheelNutsBriSlider) WORKSHOP_FIELD(WheelNutsChrSlider)
        WORKSHOP_FIELD(WheelCentrePaintPanel) WORKSHOP_FIELD(WheelLipsPaintPanel) WORKSHOP_FIELD(WheelNutsPaintPanel)
        WORKSHOP_FIELD(WheelbtnCentre) WORKSHOP_FIELD(WheelbtnLips) WORKSHOP_FIELD(WheelbtnNuts)
        WORKSHOP_FIELD(WheelbtnApplyPaint)
        WORKSHOP_FIELD(PanelParts) WORKSHOP_FIELD(btnBuyPats) WORKSHOP_FIELD(imgBuyPatsLockImage)
        WORKSHOP_FIELD(txtBuyPatsLockText) WORKSHOP_FIELD(btnFitPart) WORKSHOP_FIELD(btnBuyTogglePart)
        WORKSHOP_FIELD(PanelPaint) WORKSHOP_FIELD(PanelWheelPaint) WORKSHOP_FIELD(PanelWheels)
        WORKSHOP_FIELD(PanelWheelsType) WORKSHOP_FIELD(PanelProWheelsType) WORKSHOP_FIELD(PanelTyre)
        WORKSHOP_FIELD(PanelTyreCompound) WORKSHOP_FIELD(PanelTyreDesign) WORKSHOP_FIELD(PanelSmoke)
        WORKSHOP_FIELD(PanelSuspension) WORKSHOP_FIELD(PanelEngineMain) WORKSHOP_FIELD(PanelEnginePartChanger)
        WORKSHOP_FIELD(PanelEngineInductionChanger) WORKSHOP_FIELD(PanelEngineSwapChanger)
        WORKSHOP_FIELD(PanelGearing) WORKSHOP_FIELD(PanelNotification) WORKSHOP_FIELD(PanelConfirm)
        WORKSHOP_FIELD(PanelPlate)
        WORKSHOP_FIELD(PanelPartsWorldSpace) WORKSHOP_FIELD(PanelWheelsWorldSpace)
        WORKSHOP_FIELD(PanelWheelPaintWorldSpace)
        WORKSHOP_FIELD(SliderWheelDiameterFront) WORKSHOP_FIELD(SliderWheelWidthFront)
        WORKSHOP_FIELD(SliderWheelDiameterRear) WORKSHOP_FIELD(SliderWheelWidthRear)
        WORKSHOP_FIELD(SliderTyreSidewallFront) WORKSHOP_FIELD(SliderTyreWidthFront)
        WORKSHOP_FIELD(SliderTyreSidewallRear) WORKSHOP_FIELD(SliderTyreWidthRear)
        WORKSHOP_FIELD(SliderSuspensionHeight) WORKSHOP_FIELD(SliderWheelOffsetFront)
        WORKSHOP_FIELD(SliderWheelCamberFront) WORKSHOP_FIELD(SliderWheelOffsetRear)
        WORKSHOP_FIELD(SliderWheelCamberRear) WORKSHOP_FIELD(SliderSuspensionTilt)
        WORKSHOP_FIELD(btnApplySuspension) WORKSHOP_FIELD(btnSuspensionRace) WORKSHOP_FIELD(btnSuspensionStandard)
        WORKSHOP_FIELD(btnApplyWheelType) WORKSHOP_FIELD(inputPlateText)
        WORKSHOP_FIELD(PriceSuspension) WORKSHOP_FIELD(PricePaint) WORKSHOP_FIELD(PricePaintMatt)
        WORKSHOP_FIELD(PricePaintPearl) WORKSHOP_FIELD(PricePaintWheels) WORKSHOP_FIELD(PriceInductionTypeBlown)
        WORKSHOP_FIELD(PriceInductionTypeTurbo) WORKSHOP_FIELD(PriceClean) WORKSHOP_FIELD(NavigateSound)
        WORKSHOP_FIELD(btnTyreStreet) WORKSHOP_FIELD(btnTyreSport) WORKSHOP_FIELD(btnTyreEconomy)
        WORKSHOP_FIELD(btnTyreDrag) WORKSHOP_FIELD(imgTyreForwardGrip) WORKSHOP_FIELD(imgTyreSidewaysGrip)
        WORKSHOP_FIELD(txtApplyTyreCompound) WORKSHOP_FIELD(txtCurrentTyreCompound)
        WORKSHOP_FIELD(btnGearboxStock) WORKSHOP_FIELD(btnGearbox2) WORKSHOP_FIELD(btnGearbox3)
        WORKSHOP_FIELD(btnGearbox4) WORKSHOP_FIELD(btnGearbox5) WORKSHOP_FIELD(btnGearbox6)
        WORKSHOP_FIELD(imgGearboxReliability) WORKSHOP_FIELD(txtApplyGearbox) WORKSHOP_FIELD(txtCurrentGearbox)
        WORKSHOP_METHOD(ChangeMenus) WORKSHOP_METHOD(LoadDyno) WORKSHOP_METHOD(LoadMainMenu)
        WORKSHOP_METHOD(ShowNotificationPanel) WORKSHOP_METHOD(HideNotificationPanel)
        WORKSHOP_METHOD(ShowConfirmationPanel) WORKSHOP_METHOD(HideConfirmationPanel)
        WORKSHOP_METHOD(SetPartType) WORKSHOP_METHOD(ChangePart) WORKSHOP_METHOD(SetPartStatus)
        WORKSHOP_METHOD(TogglePart) WORKSHOP_METHOD(BuyTogglePart)
        WORKSHOP_METHOD(SelectPaintType) WORKSHOP_METHOD(SelectPearlType) WORKSHOP_METHOD(SelectColor)
        WORKSHOP_METHOD(SelectColorMatt) WORKSHOP_METHOD(SelectColorPearl1) WORKSHOP_METHOD(SetColor)
        WORKSHOP_METHOD(SetColorMatt) WORKSHOP_METHOD(SetColorPearl) WORKSHOP_METHOD(CleanCar)
        WORKSHOP_METHOD(ProCarLiveryNext) WORKSHOP_METHOD(SetProCarLivery) WORKSHOP_METHOD(SetWheelLocation)
        WORKSHOP_METHOD(ChangeWheelPaintSection) WORKSHOP_METHOD(SelectWheelColor) WORKSHOP_METHOD(SetWheelColor)
        WORKSHOP_METHOD(ChangeWheel) WORKSHOP_METHOD(ApplyWheelType) WORKSHOP_METHOD(ChangeProWheel)
        WORKSHOP_METHOD(ApplyProWheelType) WORKSHOP_METHOD(ModifyWheelSettings) WORKSHOP_METHOD(ModifyTyreSettings)
        WORKSHOP_METHOD(ApplyWheelSettings) WORKSHOP_METHOD(ApplyTyreSettings) WORKSHOP_METHOD(ModifySuspensionHeight)
        WORKSHOP_METHOD(ModifySuspensionTilt) WORKSHOP_METHOD(ModifySuspensionSettings)
        WORKSHOP_METHOD(ApplySuspensionSettings) WORKSHOP_METHOD(ChangeSuspensionType)
        WORKSHOP_METHOD(CheckSuspensionPurchaseStatus) WORKSHOP_METHOD(SetTyreType) WORKSHOP_METHOD(ApplyTyreType)
        WORKSHOP_METHOD(SetGearboxType) WORKSHOP_METHOD(ApplyGearbox) WORKSHOP_METHOD(SetPlateText)
        WORKSHOP_METHOD(ApplyTyreDesign) WORKSHOP_METHOD(ApplyTyreDesignColour)
        WORKSHOP_METHOD(SetEnginePartSelection) WORKSHOP_METHOD(SetEnginePartMenu) WORKSHOP_METHOD(NextEnginePart)
        WORKSHOP_METHOD(ApplyEnginePart) WORKSHOP_METHOD(ShowEngineInductionType)
        WORKSHOP_METHOD(SetEngineInductionType) WORKSHOP_METHOD(ShowEngineSwapType) WORKSHOP_METHOD(NextEngineSwap)
        WORKSHOP_METHOD(PrevEngineSwap) WORKSHOP_METHOD(ApplyEngineSwap);
}

namespace {

// An unset reference is skipped, here and in Usable, so the menu code can name every panel and
// button without testing whether the scene has it.
void Show(const engine::Ref<engine::GameObject>& go, bool value) {
    if (engine::GameObject* g = go.Get()) g->SetActive(value);
}

void Usable(const engine::Ref<engine::Button>& button, bool value) {
    if (engine::Button* b = button.Get()) b->interactable = value;
}

// Passes a null root on as a null result, so a lookup under an unset panel needs only one check at
// the end.
engine::Transform* ChildTransform(engine::GameObject* root, const char* path) {
    return root ? root->transform().Find(path) : nullptr;
}

// One of the 13 category buttons and the menu it opens.
struct MenuEntry {
    const char* type;
    engine::Ref<engine::GameObject> SceneControllerCustomisation::*panel;
    engine::Ref<engine::Button> SceneControllerCustomisation::*button;
};

using S = SceneControllerCustomisation;
// The type text is compared exactly with the argument of ChangeMenus, so the two must change
// together. The types are all different, so the order of the rows does not affect which menu
// opens. Some rows open a world-space panel instead of the screen panel with the similar name:
// "Parts" opens PanelPartsWorldSpace, not PanelParts.
constexpr MenuEntry kMenus[] = {
    {"Parts", &S::PanelPartsWorldSpace, &S::btnParts},
    {"Paint", &S::PanelPaint, &S::btnPaint},
    {"Wheels", &S::PanelWheels, &S::btnWheels},
    {"WheelsType", &S::PanelWheelsWorldSpace, &S::btnWheelType},
    {"WheelPaint", &S::PanelWheelPaintWorldSpace, &S::btnWheelPaint},
    {"Tyre", &S::PanelTyre, &S::btnTyre},
    {"TyreCompound", &S::PanelTyreCompound, &S::btnTyreCompound},
    {"TyreDesign", &S::PanelTyreDesign, &S::btnTyreDesign},
    {"Smoke", &S::PanelSmoke, &S::btnSmoke},
    {"Suspension", &S::PanelSuspension, &S::btnSuspension},
    {"Engine", &S::PanelEngineMain, &S::btnEngine},
    {"Gearing", &S::PanelGearing, &S::btnGearing},
    {"Plate", &S::PanelPlate, &S::btnPlate},
};

// The panels ChangeMenus closes before it opens another. The list is longer than kMenus because it
// also holds panels that no category button opens directly, such as PanelEngineSwapChanger and
// PanelNotification. A new panel has to be added here, or it stays up when the menu changes.
constexpr engine::Ref<engine::GameObject> S::*kMenuPanels[] = {
    &S::PanelParts, &S::PanelPaint, &S::PanelWheels, &S::PanelWheelPaint, &S::PanelWheelsType,
    &S::PanelProWheelsType, &S::PanelTyre, &S::PanelTyreCompound, &S::PanelTyreDesign, &S::PanelSmoke,
    &S::PanelSuspension, &S::PanelPartsWorldSpace, &S::PanelWheelsWorldSpace, &S::PanelWheelPaintWorldSpace,
    &S::PanelNotification, &S::PanelPlate, &S::PanelEngineMain, &S::PanelEnginePartChanger,
    &S::PanelEngineInductionChanger, &S::PanelEngineSwapChanger, &S::PanelGearing,
};

}  // namespace

void SceneControllerCustomisation::Start() {
    // Cleared first, so a repeated start does not list the same cars twice.
    CarList.clear();
    if (engine::GameObject* collection = CarCollection.Get())
        for (CarDetails* details : collection->GetComponentsInChildren<CarDetails>(true)) CarList.emplace_back(details);
    // The collection's own cars stay hidden. They serve as the list of known car names; the car on
    // show is a fresh instance made by BuildLoadedCar.
    for (const Ref<CarDetails>& details : CarList)
        if (details) details->gameObject().SetActive(false);

    MyGameData* profile = MyGameData::control.Get();
    LoadedCar = nullptr;
    if (profile) {
        // A failed build is logged and goes no further, so the menus, labels and prices below are
        // still set up and the player can leave the workshop.
        try {
            BuildLoadedCar(*profile);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("The workshop car could not be built: ") + e.what());
        }
    }
    // The empty text matches no menu type, so this closes every menu and opens none.
    ChangeMenus("");

    // Finds a text by its child name under a panel; a missing panel, child or component gives
    // null, which the set helper below ignores.
    auto text = [](const GameObjectRef& panel, const char* name) -> engine::Text* {
        engine::Transform* t = ChildTransform(panel.Get(), name);
        return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
    };
    auto button = [](const GameObjectRef& panel, const char* name) -> engine::Button* {
        engine::Transform* t = ChildTransform(panel.Get(), name);
        return t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
    };
    // Only what the scene has: a missing child keeps the scene's reference.
    auto set = [](auto& field, auto* found) {
        if (found) field = found;
    };
    set(txtEnginePartChangerHeader, text(PanelEnginePartChanger, "txtHeader"));
    set(txtEnginePartChangerDescription, text(PanelEnginePartChanger, "txtDescription"));
    set(txtEnginePartChangerPower, text(PanelEnginePartChanger, "txtPower"));
    set(btnEnginePartChangerBuyPart, button(PanelEnginePartChanger, "btnBuyPart"));
    set(txtEngineSwapChangerDescription, text(PanelEngineSwapChanger, "txtDescription"));
    // The image needs its own null check because the component is read from the transform
    // directly, without a helper like the two above.
    if (engine::Transform* t = ChildTransform(PanelEngineSwapChanger.Get(), "imgEngineImage"))
        set(imgEngineSwapChangerImage, t->gameObject().GetComponent<engine::Image>());
    set(btnEngineSwapChangerBuyPart, button(PanelEngineSwapChanger, "btnBuyPart"));
    set(btnEngineInductionNA, button(PanelEngineInductionChanger, "btnNA"));
    set(btnEngineInductionBlown, button(PanelEngineInductionChanger, "btnBlown"));
    set(btnEngineInductionTurbo, button(PanelEngineInductionChanger, "btnTurbo"));
    set(NotificationText, text(PanelNotification, "txtNotificationText"));

    // The order matters: the general lock comes first and the two exceptions then reopen single
    // buttons. With Modifiable 0 and ModifiableProCarWheels 1, for example, the wheel type button
    // ends up usable while parts, suspension, engine and the others in the list stay locked.
    // Paint, tyre compound, smoke and gearing are not in the list and keep their state.
    if (const CarDetails* details = LoadedCarDetails()) {
        if (details->Modifiable == 0)
            for (auto b : {&S::btnParts, &S::btnWheels, &S::btnWheelPaint, &S::btnSuspension, &S::btnWheelType,
                           &S::btnTyre, &S::btnTyreDesign, &S::btnEngine, &S::btnPlate})
                Usable(this->*b, false);
        if (details->ModifiableProCar == 1) Usable(btnParts, true);
        if (details->ModifiableProCarWheels == 1) Usable(btnWheelType, true);
    }

    rotarys = {"13B", "12A", "20B", "26B"};
    const CarDetails* details = LoadedCarDetails();
    // The whole engine type must match an entry, so "13B" counts and a longer name that merely
    // contains it does not. Without a car the flag is false.
    engineSetToRotary = details && std::find(rotarys.begin(), rotarys.end(), details->EngineType) != rotarys.end();

    // Without a profile the factor is 1, which leaves the scene's prices as they are. The adjusted
    // prices overwrite the fields they were read from, so this must run once for each load of the
    // scene; a second pass would apply the factor twice.
    const float adjustment = ClampPaintPriceAdjustment(profile ? profile->PaintPriceAdjustment : 1.0f);
    PricePaint = AdjustedPaintPrice(PricePaint, adjustment);
    PricePaintMatt = AdjustedPaintPrice(PricePaintMatt, adjustment);
    PricePaintPearl = AdjustedPaintPrice(PricePaintPearl, adjustment);

    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("screen_view", {{"screen_name", "workshop_screen"}});
}

void SceneControllerCustomisation::BuildLoadedCar(MyGameData& profile) {
    // Every owned car of the selected ID is visited; the last one built is the workshop's.
    for (std::size_t i = 0; i < profile.OwnedCars.size(); ++i) {
        const OwnedCar& owned = profile.OwnedCars[i];
        if (owned.CarID != profile.SelectedCarID) continue;
        // This copy is what the workshop reads and edits from here on; StoreCarInformation is the
        // way back into the profile.
        LoadedCarInformation = owned.PartsList;
        // An index is kept instead of a pointer because a pointer into OwnedCars would dangle once
        // the vector reallocates.
        LoadedCarIndex = static_cast<int>(i);
        // The collection acts as a filter: an owned car whose name is not in CarList is passed
        // over without an error, and LoadedCar then stays as it was.
        for (const Ref<CarDetails>& listed : CarList) {
            if (!listed || listed->CarName != owned.CarName.str()) continue;
            // When more than one entry matches, the car built earlier is removed, so only one is
            // left on the stand.
            if (engine::GameObject* old = LoadedCar.Get()) engine::Object::Destroy(old);
            engine::GameObject* source = engine::Resources::Load("Cars/" + owned.CarName);
            if (!source) throw std::runtime_error("no car template \"Cars/" + owned.CarName + "\"");
            engine::GameObject* car = engine::Instantiate(source);
            auto* assembler = car->GetComponent<CarCustomisation>();
            auto* details = car->GetComponent<CarDetails>();
            // The instance is already in the scene at this point, so it is destroyed before the
            // throw; otherwise an unusable car would remain there with nothing referring to it.
            if (!assembler || !details) {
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
            // A car on the workshop stand is looked at, not driven.
            if (auto* controller = car->GetComponent<VehicleController>()) controller->CarEnabled = false;

            // Ties a node path inside the car to the list that takes its children and, where ui is
            // not null, to the scene object that is shown only for cars that have the node.
            struct Group { const char* path; TransformList S::*list; GameObjectRef S::*ui; };
            const Group groups[] = {
                {"CarMesh/Parts/Bonnets", &S::Bonnets, nullptr}, {"CarMesh/Parts/FrontBars", &S::FrontBars, nullptr},
                {"CarMesh/Parts/RearBars", &S::RearBars, nullptr}, {"CarMesh/Parts/Guards", &S::Guards, nullptr},
                {"CarMesh/Parts/Sideskirts", &S::Sideskirts, nullptr}, {"CarMesh/Parts/Spoilers", &S::Spoilers, nullptr},
                {"CarMesh/Parts/Roofs", &S::Roofs, &S::UILocationRoofs},
                {"CarMesh/Parts/Taillights", &S::Taillights, &S::UILocationTaillights},
                {"CarMesh/Parts/Exhausts", &S::Exhausts, &S::UILocationExhausts},
            };
            for (const Group& g : groups) {
                // Reset for each group, because LoadList raises it after the first child. This way
                // every group starts by showing its first part and hiding the rest.
                check = 0;
                (this->*g.list).clear();
                LoadList(car->transform().Find(g.path), this->*g.list, g.ui ? (this->*g.ui).Get() : nullptr);
            }
            // Starting at 1 means no child counts as the first, so all wheels of the template
            // collection are hidden while they are listed.
            check = 1;
            WheelsCollection.clear();
            LoadListFromTemplate(WheelsCollectionTemplate.Get(), WheelsCollection);
            // Applied after the lists are loaded, because loading sets each group back to its
            // first part and would override any part shown earlier. The assembler is handed a
            // copy, so the profile's own list is not the one it works on.
            assembler->ApplyCustomisations(std::vector<OwnedCarSelection>(owned.PartsList));
            if (auto reflection = engine::RenderSystem::Get().textures().Find(SceneCubeMap))
                assembler->ApplyCubeMap(std::move(reflection));
            // A car without a CameraTarget node leaves the camera on its previous target.
            if (CameraMove* orbit = OrbitCamera())
                if (engine::Transform* aim = car->transform().Find("CameraTarget")) orbit->target = aim;
        }
    }
}

void SceneControllerCustomisation::LoadList(engine::Transform* Parent, TransformList& Array,
                                            engine::GameObject* UILocation) {
    // The marker follows the car: it is shown when the car has this part group and hidden when it
    // does not, even though nothing is listed in that case.
    if (UILocation) UILocation->SetActive(Parent != nullptr);
    if (!Parent) return;
    for (engine::Transform* child : Parent->children()) {
        // The member check carries the state between children and is set by the caller. Starting
        // from 0 with three children, the first is shown and the other two are hidden; starting
        // from 1, all three are hidden.
        child->gameObject().SetActive(check == 0);
        Array.emplace_back(child);
        check = 1;
    }
}

// Follows the same rule as LoadList but takes the object itself and has no marker to switch. A
// null parent leaves both the list and check untouched.
void SceneControllerCustomisation::LoadListFromTemplate(engine::GameObject* Parent, TransformList& Array) {
    if (!Parent) return;
    for (engine::Transform* child : Parent->transform().children()) {
        child->gameObject().SetActive(check == 0);
        Array.emplace_back(child);
        check = 1;
    }
}

void SceneControllerCustomisation::RemovePartOutline() {
    engine::GameObject* car = LoadedCar.Get();
    if (!car) return;
    for (PartOutline* outline : car->GetComponentsInChildren<PartOutline>(true)) {
        // Restored now: the component itself goes at the end of the frame.
        outline->Restore();
        engine::Object::Destroy(outline);
    }
}

// Lights the part and its direct children only; deeper descendants keep their materials. Objects
// without a mesh renderer get no outline component, since there would be nothing to lighten.
void SceneControllerCustomisation::AddPartOutline(engine::Transform& part) {
    auto outline = [](engine::GameObject& go) {
        if (!go.GetComponent<engine::MeshRenderer>()) return;
        PartOutline* o = go.GetComponent<PartOutline>();
        // An outline already present is reused, and its Highlight does nothing while it is lit, so
        // selecting the same part again does not brighten it further.
        if (!o) o = go.AddComponent<PartOutline>();
        o->Highlight();
    };
    outline(part.gameObject());
    for (engine::Transform* child : part.children()) outline(child->gameObject());
}

void SceneControllerCustomisation::PlayNavigate() {
    if (engine::AudioSource* sound = NavigateSound.Get()) sound->Play();
}

// Returns everything to the closed state first and only then opens the requested menu, so it does
// not need to know which menu was open before. A type that matches no row leaves all menus closed.
void SceneControllerCustomisation::ChangeMenus(std::string MenuType) {
    PlayNavigate();
    RemovePartOutline();
    for (const MenuEntry& m : kMenus)
        if (engine::Button* b = (this->*m.button).Get()) {
            // Puts each button back at its resting x of 105 and in white. The y is kept because it
            // holds the button's place in the column.
            if (auto* rt = b->rectTransform()) rt->SetAnchoredPosition({105, rt->anchoredPosition().y});
            if (auto* image = b->GetComponent<engine::Image>()) image->color = {1, 1, 1, 1};
        }
    for (auto panel : kMenuPanels) Show(this->*panel, false);
    // The confirmation panel is not in kMenuPanels, so it is closed separately.
    Show(PanelConfirm, false);
    // A browsed engine part not bought comes off: the engine is rebuilt from the stored list.
    if (SelectedEnginePart.Get() != FittedEnginePart.Get()) SetEnginePartSelection("None");
    for (const MenuEntry& m : kMenus) {
        if (MenuType != m.type) continue;
        Show(this->*m.panel, true);
        // Red marks the open menu; the loop above has just cleared the mark from the previous one.
        if (engine::Button* b = (this->*m.button).Get())
            if (auto* image = b->GetComponent<engine::Image>()) image->color = {1, 0, 0, 1};
        // The setup runs after the panel has been shown. Paint and Engine have their own setup,
        // and every other type goes to SetupRunningGearMenu, which receives the type to tell them
        // apart.
        if (MenuType == "Paint") SetupPaintMenu();
        else if (MenuType == "Engine") SetEngineMenu();
        else SetupRunningGearMenu(MenuType);
        break;
    }
    PlayNavigate();
}

void SceneControllerCustomisation::SetEngineMenu() {
    // The position is written before the flag, so the camera has its destination by the time the
    // move is requested.
    if (CameraMove* orbit = OrbitCamera()) {
        orbit->ManualPostion = EngineFramingPosition();
        orbit->ManualMoveFlag = 1;
    }
    const CarDetails* details = LoadedCarDetails();
    // Only a car known to have "NoEngine" closes the part buttons; missing details count as open.
    // The state is worked out each time the menu opens, so it follows an engine fitted in between.
    // The engine swap button is left out of the list, so this method does not lock the way to get
    // an engine.
    const bool open = !(details && details->EngineType == "NoEngine");
    for (auto b : {&S::btnIntake, &S::btnPowerSteering, &S::btnExhaust, &S::btnCamshaft, &S::btnIgnition,
                   &S::btnFuelSystem, &S::btnHeads, &S::btnRotatingAssembly, &S::btnInductionConversion})
        Usable(this->*b, open);
}

engine::Vec3 SceneControllerCustomisation::EngineFramingPosition() const {
    // Beside the engine bay and above it, wherever the car stands: the holder's
    // own position, not a multiple of it, so the framing holds away from the origin.
    const CarCustomisation* assembler = Assembler();
    engine::Transform* holder = assembler ? assembler->EngineHolder.Get() : nullptr;
    // Without an engine holder the view falls back to a point beside the car, and without a car to
    // the origin.
    if (!holder) return LoadedCar ? LoadedCar->transform().position() + engine::Vec3{-2, 1.2f, 0} : engine::Vec3{};
    // A holder at (10, 0, 5) gives (6.8, 1.6, 6.2).
    return holder->position() + engine::Vec3{-3.2f, 1.6f, 1.2f};
}

// Places the camera on the line from the car through the marker, at the given distance from the
// car, not from the marker. With the car at (10, 0, 0), a marker at (10, 0, 2) and a distance of
// 5, the result is (10, 0, 5).
engine::Vec3 SceneControllerCustomisation::FramingPosition(engine::Vec3 marker, float distance) const {
    const engine::Vec3 car = LoadedCar ? LoadedCar->transform().position() : engine::Vec3{};
    const engine::Vec3 d = marker - car;
    const float length = d.magnitude();
    // A marker practically at the car's position has no direction, so the division is avoided and
    // the result is the car's own position.
    const engine::Vec3 u = length > 0.00001f ? d / length : engine::Vec3{};
    return car + u * distance;
}

void SceneControllerCustomisation::FrameOnMarker(const GameObjectRef& panel, const std::string& marker,
                                                 float distance) {
    engine::Transform* at = ChildTransform(panel.Get(), marker.c_str());
    CameraMove* orbit = OrbitCamera();
    // With no marker or no camera the view stays where it is.
    if (!at || !orbit) return;
    // A marker on a world-space panel sits where its rectangle is drawn; its
    // transform alone gives the panel's origin.
    engine::Vec3 where = at->position();
    if (auto* rt = dynamic_cast<engine::RectTransform*>(at)) {
        // The mean of the four corners is the rectangle's centre however the panel is turned:
        // corners at (0, 0), (0, 2), (4, 2) and (4, 0) give (2, 1).
        const auto corners = rt->GetWorldCorners();
        where = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    }
    orbit->ManualPostion = FramingPosition(where, distance);
    orbit->ManualMoveFlag = 1;
}

// Looked up on every call and not cached, so a changed or destroyed camera is noticed. The result
// may be null.
CameraMove* SceneControllerCustomisation::OrbitCamera() const {
    engine::GameObject* camera = SceneCamera.Get();
    return camera ? camera->GetComponent<CameraMove>() : nullptr;
}

void SceneControllerCustomisation::LoadDyno() {
    PlayNavigate();
    engine::SceneManager::LoadScene(kDynoScene);
}

void SceneControllerCustomisation::LoadMainMenu() {
    PlayNavigate();
    engine::SceneManager::LoadScene(kMainMenuScene);
}

// The panel is also in kMenuPanels, so changing the menu dismisses the message without a call to
// HideNotificationPanel.
void SceneControllerCustomisation::ShowNotificationPanel(std::string TextToShow) {
    Show(PanelNotification, true);
    if (engine::Text* t = NotificationText.Get()) t->text = std::move(TextToShow);
}

void SceneControllerCustomisation::HideNotificationPanel() { Show(PanelNotification, false); }

void SceneControllerCustomisation::ShowConfirmationPanel(std::string Type) {
    Show(PanelConfirm, true);
    // The type is remembered here because the answer comes in a later call. Hiding the panel does
    // not clear it, so the value means something only while the question is up.
    InductionTypeToChangeTo = std::move(Type);
}

void SceneControllerCustomisation::HideConfirmationPanel() { Show(PanelConfirm, false); }

// ---------------------------------------------------------------------------
// Parts list, inventory and the purchase road.

OwnedCar* SceneControllerCustomisation::LoadedOwnedCar() const {
    MyGameData* profile = MyGameData::control.Get();
    // The index is checked on every call, as the list may have become shorter since the car was
    // built. The pointer returned is into the vector itself and must not be held across a change
    // to OwnedCars.
    if (!profile || LoadedCarIndex < 0 || LoadedCarIndex >= static_cast<int>(profile->OwnedCars.size()))
        return nullptr;
    return &profile->OwnedCars[static_cast<std::size_t>(LoadedCarIndex)];
}

CarCustomisation* SceneControllerCustomisation::Assembler() const {
    engine::GameObject* car = LoadedCar.Get();
    return car ? car->GetComponent<CarCustomisation>() : nullptr;
}

CarDetails* SceneControllerCustomisation::LoadedCarDetails() const {
    engine::GameObject* car = LoadedCar.Get();
    return car ? car->GetComponent<CarDetails>() : nullptr;
}

// The last matching entry wins: if the same category and subcategory are listed with 0.3 and then
// 0.5, the result is 0.5. The default is used only when there is no entry, so a stored 0 is
// returned as 0.
float SceneControllerCustomisation::GetArraySettingfloat(const std::string& Category, const std::string& SubCategory,
                                                         float def) const {
    const OwnedCarSelection* found = nullptr;
    for (const OwnedCarSelection& e : LoadedCarInformation)
        if (e.Category == Category && e.SubCategory == SubCategory) found = &e;
    return found ? found->flOption1 : def;
}

// Uses the same last-match rule. An empty result can mean a missing entry or a stored empty text;
// the caller cannot tell which.
std::string SceneControllerCustomisation::GetArraySettingString1(const std::string& Category,
                                                                 const std::string& SubCategory) const {
    const OwnedCarSelection* found = nullptr;
    for (const OwnedCarSelection& e : LoadedCarInformation)
        if (e.Category == Category && e.SubCategory == SubCategory) found = &e;
    return found ? found->strOption1.str() : std::string();
}

void SceneControllerCustomisation::ApplyArraySettingsString(const std::string& Category,
                                                            const std::string& SubCategory, const std::string& value,
                                                            float PartValue) {
    // The change is made on a copy, so if StoreCarInformation finds no car to write to,
    // LoadedCarInformation still holds the old values.
    std::vector<OwnedCarSelection> list = LoadedCarInformation;
    parts_list::WriteString(list, Category, SubCategory, value, PartValue);
    StoreCarInformation(std::move(list));
}

// Passes all four values on together, so a caller that means to change one has to supply the
// current values of the others as well.
void SceneControllerCustomisation::ApplyArraySettingsFloat(const std::string& Category,
                                                           const std::string& SubCategory, float value, float value2,
                                                           float value3, float value4) {
    std::vector<OwnedCarSelection> list = LoadedCarInformation;
    parts_list::WriteFloats(list, Category, SubCategory, value, value2, value3, value4);
    StoreCarInformation(std::move(list));
}

void SceneControllerCustomisation::StoreCarInformation(std::vector<OwnedCarSelection> list) {
    MyGameData* profile = MyGameData::control.Get();
    OwnedCar* car = LoadedOwnedCar();
    // Tested before either list is touched, so a failure changes neither and the workshop's list
    // does not run ahead of the profile.
    if (!profile || !car) {
        engine::Log::Warning("The workshop has no car to write the parts list of; nothing was stored");
        return;
    }
    // Copied before the list is moved from on the next line; the other way round, the workshop
    // would be left with a moved-from list.
    LoadedCarInformation = list;
    parts_list::Store(*profile, *car, std::move(list));
}

int SceneControllerCustomisation::GetInventoryCount(const std::string& Parent, const std::string& PartName) const {
    MyGameData* profile = MyGameData::control.Get();
    // No profile gives the same answer as owning none of the part.
    return profile ? profile->GetInventoryCount(Parent, PartName) : 0;
}

void SceneControllerCustomisation::SetInventoryCount(const std::string& Parent, const std::string& PartName,
                                                     int Count) {
    if (MyGameData* profile = MyGameData::control.Get()) profile->SetInventoryCount(Parent, PartName, Count);
}

// Changes the count of entries that already exist and does not create one; false tells the caller
// that no entry matched or that there is no profile. A count of 2 with a delta of -1 becomes 1,
// and a repeated entry is changed in every place it occurs.
bool SceneControllerCustomisation::AddInventoryCount(const std::string& Parent, const std::string& PartName,
                                                     int delta) {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile) return false;
    bool found = false;
    for (OwnedPart& item : profile->OwnedItems)
        if (item.Parent == Parent && item.ObjectName == PartName) {
            item.count += static_cast<float>(delta);
            found = true;
        }
    return found;
}

// True means the price is settled and the caller may hand over the goods; false means nothing was
// taken.
bool SceneControllerCustomisation::Purchase(int price) {
    MyGameData* profile = MyGameData::control.Get();
    if (!profile) return false;
    // Checked ahead of the balance, because a negative price would pass the test for enough coins.
    if (price < 0) {
        engine::Log::Error("A workshop price of " + std::to_string(price) + " is not a price; nothing was bought");
        return false;
    }
    // A free item needs no spending and no spend event, but it still needs a profile.
    if (price == 0) return true;
    // A balance equal to the price is enough: 500 coins buy an item at 500, while one at 501 is
    // refused with a message.
    if (profile->coins < price) {
        ShowNotificationPanel(kNotEnoughCredits);
        return false;
    }
    profile->SpendCash(price);
    if (profile->firebaseinit)
        services::Analytics().LogEvent("spend_hc", {{"source", "carparts"}, {"amount", std::to_string(price)}});
    return true;
}

float SceneControllerCustomisation::ClampPaintPriceAdjustment(float adjustment) {
    // Tested first because clamp does not catch a NaN, which would come out unchanged and then be
    // converted to an integer price, an undefined conversion. Infinities are also treated as 1
    // instead of being pulled to a limit.
    if (!std::isfinite(adjustment)) {
        engine::Log::Warning("The paint price adjustment is not a number; paint is sold at the scene's prices");
        return 1;
    }
    return std::clamp(adjustment, kMinPaintPriceAdjustment, kMaxPaintPriceAdjustment);
}

int SceneControllerCustomisation::AdjustedPaintPrice(int price, float adjustment) {
    // Clamped here too, so a caller may pass a raw adjustment; clamping a value already in range
    // changes nothing.
    const double scaled = static_cast<double>(price) * ClampPaintPriceAdjustment(adjustment);
    // Single precision, as the adjustment is stored: 0.7333 x 1000 gives 733.
    return static_cast<int>(static_cast<float>(scaled));
}

void SceneControllerCustomisation::SaveProfile() {
    // Without a profile there is nothing to save, and the call passes silently.
    if (MyGameData* profile = MyGameData::control.Get()) profile->Save();
}
