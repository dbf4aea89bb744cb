#pragma once
// SceneControllerCustomisation: the workshop. It builds the selected owned car
// from its parts list, keeps the lists of the car's exchangeable body parts and
// of the scene's wheel and engine catalogues, switches the workshop's menus and
// frames the orbit camera on the part being changed. Every shop changes the
// car through the parts-list, inventory and purchase operations below, so the
// rules of a purchase (cash test, charge, resale value, spares, save) live in
// one place. The scene's controls call the public handlers directly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "game/profile/save_records.h"

namespace engine {
class AudioSource;
class Button;
class GameObject;
class Image;
class InputField;
class Slider;
class Text;
class Transform;
}  // namespace engine

class CameraMove;
class CarCustomisation;
class CarDetails;
class MyGameData;
class PartDetails;

class SceneControllerCustomisation final : public engine::Behaviour {
public:
    template <class T> using Ref = engine::Ref<T>;
    using GameObjectRef = Ref<engine::GameObject>;
    using TransformList = std::vector<Ref<engine::Transform>>;
    using ButtonRef = Ref<engine::Button>;
    using SliderRef = Ref<engine::Slider>;

    enum class PartTypeOptions {
        Bonnet = 0, FrontBar = 1, RearBar = 2, Sideskirts = 3, Guard = 4, Spoiler = 5, Roofs = 6, Taillights = 7,
        Exhausts = 8, FrontWheels = 9, RearWheels = 10,
    };

    static constexpr float kNotMoved = 99;       // a slider value not yet moved this visit
    // Camera distance from the car's centre when framing a marker. The wheels are
    // framed from further than 3 m: closer, a car of 4.8 m fills the view with
    // its flank and the wheel is lost behind its marker.
    static constexpr float kPartFramingDistance = 6;
    static constexpr float kWheelFramingDistance = 5;
    static constexpr float kMinPaintPriceAdjustment = 0.1f;
    static constexpr float kMaxPaintPriceAdjustment = 2.0f;
    static constexpr const char* kNotEnoughCredits = "Not Enough Credits";
    static constexpr const char* kMainMenuScene = "MainMenuSimple";
    static constexpr const char* kDynoScene = "14 - Dyno Room";

    GameObjectRef CarCollection;
    std::vector<Ref<CarDetails>> CarList;
    std::string SceneCubeMap;                    // texture key of the reflection map
    Ref<engine::GameObject> SceneCamera;         // carries the orbit camera
    GameObjectRef LoadedCar;
    int LoadedCarIndex = -1;
    std::vector<OwnedCarSelection> LoadedCarInformation;   // mirrors the owned car's PartsList
    Ref<PartDetails> LastSelectedPart, PrevSelectedPart, PrevSelectedPartOwned;
    TransformList Bonnets, FrontBars, RearBars, Sideskirts, Guards, Spoilers, Roofs, Taillights, Exhausts;
    GameObjectRef UILocationRoofs, UILocationTaillights, UILocationExhausts;
    GameObjectRef WheelsCollectionTemplate, EnginesCollectionTemplate;
    TransformList WheelsCollection, EnginePartsForCategory, EnginesCollection;
    std::string FrontWheelFitted, RearWheelFitted;
    Ref<engine::Transform> SelectedEnginePart, FittedEnginePart, DefaultEnginePart;
    int check = 0;                               // 0: the next list loader shows its first child
    float CarPower = 0;
    PartTypeOptions SelectedPartType = PartTypeOptions::Bonnet;
    int SelectedPartIndex = 0;
    int SelectedPartTypeCount = 1;
    int SelectedEngineIndex = 0;
    std::string SelectedFrontWheelName, SelectedRearWheelName;
    float SuspensionHeightValue = kNotMoved, WheelOffsetValueFront = kNotMoved, WheelOffsetValueRear = kNotMoved,
          WheelCamberValueFront = kNotMoved, WheelCamberValueRear = kNotMoved, tiltAngleValue = kNotMoved,
          WheelSizeValueFront = kNotMoved, WheelSizeValueRear = kNotMoved, WheelWidthValueFront = kNotMoved,
          WheelWidthValueRear = kNotMoved, TyreSizeValueFront = kNotMoved, TyreSizeValueRear = kNotMoved,
          TyreWidthValueFront = kNotMoved, TyreWidthValueRear = kNotMoved;
    ButtonRef btnParts, btnPaint, btnWheels, btnSuspension, btnWheelType, btnTyre, btnSmoke, btnEngine, btnGearing,
        btnPlate, btnWheelPaint, btnTyreCompound, btnTyreDesign;
    ButtonRef btnIntake, btnPowerSteering, btnExhaust, btnCamshaft, btnIgnition, btnFuelSystem, btnHeads,
        btnRotatingAssembly, btnEngineSwap, btnInductionConversion;
    bool engineSetToRotary = false;
    Ref<engine::Image> ScrollBarImage, ScrollPointImage;
    Ref<engine::Text> PartTypeLabel;
    int LastTogglePartSelected = 0;
    SliderRef HueSlider, SatSlider, BriSlider, HueSliderMatt, SatSliderMatt, BriSliderMatt, HueSliderPearl,
        SatSliderPearl, BriSliderPearl, Hue2SliderPearl, Sat2SliderPearl, Bri2SliderPearl, Hue3SliderPearl,
        Sat3SliderPearl, Bri3SliderPearl, ShineSliderPearl, MetalSliderPearl, CoatSliderPearl, BlendSliderPearl;
    ButtonRef btnApplyPaint, btnApplyMattPaint, btnApplyPearlPaint, btnCleanPaint;
    GameObjectRef PanelNormalCarPaint, PanelProCarPaint;
    int proCarLiveryIndex = 0;
    std::string proCarLiveryName;
    ButtonRef btnApplyProCarLivery;
    Ref<engine::Text> txtProCarLiveryMessage;
    GameObjectRef PanelNormalCarPaintGloss, PanelNormalCarPaintMatt, PanelNormalCarPaintPearl, PanelPearlColor1,
        PanelPearlColor2, PanelPearlColor3, PanelPearlAdjust;
    Ref<engine::Image> imgPearl1Swatch, imgPearl2Swatch, imgPearl3Swatch;
    SliderRef WheelHueSlider, WheelSatSlider, WheelBriSlider, WheelChrSlider, WheelLipsHueSlider, WheelLipsSatSlider,
        WheelLipsBriSlider, WheelLipsChrSlider, WheelNutsHueSlider, WheelNutsSatSlider, WheelNutsBriSlider,
        WheelNutsChrSlider;
    GameObjectRef WheelCentrePaintPanel, WheelLipsPaintPanel, WheelNutsPaintPanel;
    ButtonRef WheelbtnCentre, WheelbtnLips, WheelbtnNuts, WheelbtnApplyPaint;
    GameObjectRef PanelParts;
    ButtonRef btnBuyPats;
    Ref<engine::Image> imgBuyPatsLockImage;
    Ref<engine::Text> txtBuyPatsLockText;
    ButtonRef btnFitPart, btnBuyTogglePart;
    GameObjectRef PanelPaint, PanelWheelPaint, PanelWheels, PanelWheelsType, PanelProWheelsType, PanelTyre,
        PanelTyreCompound, PanelTyreDesign, PanelSmoke, PanelSuspension, PanelEngineMain, PanelEnginePartChanger,
        PanelEngineInductionChanger, PanelEngineSwapChanger, PanelGearing, PanelNotification, PanelConfirm;
    std::string InductionTypeToChangeTo;
    GameObjectRef PanelPlate;
    Ref<engine::Text> NotificationText, txtEnginePartChangerHeader, txtEnginePartChangerDescription,
        txtEnginePartChangerPower;
    ButtonRef btnEnginePartChangerBuyPart;
    Ref<engine::Text> txtEngineSwapChangerDescription;
    Ref<engine::Image> imgEngineSwapChangerImage;
    ButtonRef btnEngineSwapChangerBuyPart, btnEngineInductionNA, btnEngineInductionBlown, btnEngineInductionTurbo;
    GameObjectRef PanelPartsWorldSpace, PanelWheelsWorldSpace, PanelWheelPaintWorldSpace;
    SliderRef SliderWheelDiameterFront, SliderWheelWidthFront, SliderWheelDiameterRear, SliderWheelWidthRear,
        SliderTyreSidewallFront, SliderTyreWidthFront, SliderTyreSidewallRear, SliderTyreWidthRear,
        SliderSuspensionHeight, SliderWheelOffsetFront, SliderWheelCamberFront, SliderWheelOffsetRear,
        SliderWheelCamberRear, SliderSuspensionTilt;
    ButtonRef btnApplySuspension, btnSuspensionRace, btnSuspensionStandard;
    ButtonRef btnApplyWheelType;
    Ref<engine::InputField> inputPlateText;
    std::string WheelLocation;                   // "Front" or "Rear"
    int PriceSuspension = 0, PricePaint = 0, PricePaintMatt = 0, PricePaintPearl = 0, PricePaintWheels = 0,
        PriceInductionTypeBlown = 0, PriceInductionTypeTurbo = 0, PriceClean = 0;
    Ref<engine::AudioSource> NavigateSound;
    std::vector<std::string> rotarys;
    ButtonRef btnTyreStreet, btnTyreSport, btnTyreEconomy, btnTyreDrag;
    Ref<engine::Image> imgTyreForwardGrip, imgTyreSidewaysGrip;
    Ref<engine::Text> txtApplyTyreCompound, txtCurrentTyreCompound;
    ButtonRef btnGearboxStock, btnGearbox2, btnGearbox3, btnGearbox4, btnGearbox5, btnGearbox6;
    Ref<engine::Image> imgGearboxReliability;
    Ref<engine::Text> txtApplyGearbox, txtCurrentGearbox;

    static constexpr int kPriceSportTyres = 5000;
    static constexpr int kPriceDragTyres = 10000;
    static constexpr int kPriceGearbox = 5000;
    static constexpr std::size_t kMaxPlateLength = 8;

    void Start() override;

    // Menus and exits.
    void ChangeMenus(std::string MenuType);
    void LoadDyno();
    void LoadMainMenu();
    void ShowNotificationPanel(std::string TextToShow);
    void HideNotificationPanel();
    void ShowConfirmationPanel(std::string Type);
    void HideConfirmationPanel();

    // Body-part shop.
    void SetPartType(std::string PartType);
    void ChangePart();
    void SetPartStatus(std::string EquipType);
    void TogglePart();
    void BuyTogglePart(bool PartOwned);

    // Paint, liveries, cleaning and wheel paint.
    void SelectPaintType(std::string type);
    void SelectPearlType(std::string type);
    void SelectColor();
    void SelectColorMatt();
    void SelectColorPearl1();
    void SetColor();
    void SetColorMatt();
    void SetColorPearl();
    void CleanCar();
    void ProCarLiveryNext(std::string move);
    void SetProCarLivery();
    void SetWheelLocation(std::string Location);
    void ChangeWheelPaintSection(std::string type);
    void SelectWheelColor();
    void SetWheelColor();

    // Wheels, tyres, suspension, gearbox and plate.
    void ChangeWheel(std::string Name);
    void ApplyWheelType();
    void ChangeProWheel();
    void ApplyProWheelType();
    void ModifyWheelSettings(std::string Location);
    void ModifyTyreSettings(std::string Location);
    void ApplyWheelSettings();
    void ApplyTyreSettings();
    void ModifySuspensionHeight(float Adjustment);
    void ModifySuspensionTilt();
    void ModifySuspensionSettings(std::string Location);
    void ApplySuspensionSettings();
    void ChangeSuspensionType(std::string Type);
    void CheckSuspensionPurchaseStatus();
    void SetTyreType(std::string TyreType);
    void ApplyTyreType();
    void SetGearboxType(std::string Gears);
    void ApplyGearbox();
    void SetPlateText();
    void ApplyTyreDesign(std::string Design);
    void ApplyTyreDesignColour(std::string Colour);
    // The catalogue price of a wheel design; empty when the scene names a design
    // the catalogue does not sell.
    std::optional<int> WheelPrice(const std::string& design) const;
    // What a plate can show: upper-case letters, digits, space and '-', at most
    // kMaxPlateLength; anything else is dropped. The text goes to other players.
    static std::string PlateText(std::string_view typed);

    // Engine parts per slot.
    void SetEnginePartSelection(std::string PartType);
    void SetEnginePartMenu(std::string PartType);
    void NextEnginePart();
    void ApplyEnginePart();
    void ShowEngineInductionType();
    void SetEngineInductionType(std::string InductionType);   // the confirmation panel's type is used
    void ShowEngineSwapType();
    void NextEngineSwap();
    void PrevEngineSwap();
    void ApplyEngineSwap();
    void EngineSwap(int NextEngineIndex);
    // Complete engines of the catalogue that can be bought, in order.
    std::vector<PartDetails*> EnginesOnSale() const;
    static constexpr int kPriceEngineRefit = 1000;
    static constexpr int kEngineSwapLevel = 10;
    // The panel's header for a category: spaced words, or a rotary engine's name for the slot.
    static std::string EnginePartHeader(const std::string& PartType, bool rotary);

    // Parts list of the loaded car. Reads take the LAST entry of the pair;
    // writes update it in place or append one, and save.
    float GetArraySettingfloat(const std::string& Category, const std::string& SubCategory, float def) const;
    std::string GetArraySettingString1(const std::string& Category, const std::string& SubCategory) const;
    void ApplyArraySettingsString(const std::string& Category, const std::string& SubCategory, const std::string& value,
                                  float PartValue);
    void ApplyArraySettingsFloat(const std::string& Category, const std::string& SubCategory, float value,
                                 float value2, float value3, float value4);
    // Replaces the whole list (removals), in the controller and the owned car, and saves.
    void StoreCarInformation(std::vector<OwnedCarSelection> list);

    // Inventory, with the profile's rules.
    int GetInventoryCount(const std::string& Parent, const std::string& PartName) const;
    void SetInventoryCount(const std::string& Parent, const std::string& PartName, int Count);
    // Adds `delta` to every entry of the pair; false (nothing changed) when none exists.
    bool AddInventoryCount(const std::string& Parent, const std::string& PartName, int delta);

    // The cash test, charge and analytics of every paid action. False, with
    // "Not Enough Credits" shown (or a logged error for a price that is not a
    // sane amount), when the purchase is refused: nothing is charged then.
    bool Purchase(int price);
    // The resale value a purchase stores: half the price, truncated.
    static float ResaleValue(int price) { return static_cast<float>(price / 2); }
    // The scene price scaled by the adjustment, clamped to a sane range.
    static int AdjustedPaintPrice(int price, float adjustment);
    static float ClampPaintPriceAdjustment(float adjustment);

    // The owned car being rebuilt; null when none was built.
    OwnedCar* LoadedOwnedCar() const;
    CarCustomisation* Assembler() const;
    CarDetails* LoadedCarDetails() const;
    // The list of a body-part category (0 to 8), or null.
    TransformList* PartList(PartTypeOptions type);
    static const char* CategoryName(PartTypeOptions type);
    static bool IsFreeStockPart(const PartDetails& part);

    // Camera framing: the orbit camera glides to a spot `distance` from the car
    // towards the named marker under `panel`.
    void FrameOnMarker(const GameObjectRef& panel, const std::string& marker, float distance);
    engine::Vec3 FramingPosition(engine::Vec3 marker, float distance) const;
    engine::Vec3 EngineFramingPosition() const;

private:
    void PlayNavigate();
    void BuildLoadedCar(MyGameData& profile);
    void LoadList(engine::Transform* Parent, TransformList& Array, engine::GameObject* UILocation);
    void LoadListFromTemplate(engine::GameObject* Parent, TransformList& Array);
    void RemovePartOutline();
    void AddPartOutline(engine::Transform& part);
    void NextPart(TransformList& Array);
    void NextRoof();
    void PlaceScrollPoint(int index);
    void SelectWheelLocation();
    void SelectProWheelLocation();
    void SetEngineMenu();
    void SetupPaintMenu();
    void SetupRunningGearMenu(const std::string& MenuType);
    void ShowEngineDetails(const PartDetails& d);
    void ResetTyreSlap();
    void SaveProfile();
    CameraMove* OrbitCamera() const;
};
