// The running-gear shops: wheel designs per axle, wheel and tyre sizes,
// suspension geometry and the race kit, tyre compounds, gearboxes and the plate.

#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/part_details.h"
#include "game/menus/workshop/scene_controller_customisation.h"
#include "game/profile/my_game_data.h"

namespace {

using S = SceneControllerCustomisation;
using PT = S::PartTypeOptions;

void Usable(const engine::Ref<engine::Button>& b, bool value) {
    if (engine::Button* button = b.Get()) button->interactable = value;
}
// A missing button also gives false. Code that takes "not usable" to mean "selected" must
// therefore test separately that the button exists.
bool IsUsable(const engine::Ref<engine::Button>& b) { return b && b->interactable; }
void Label(const engine::Ref<engine::Button>& b, const std::string& text) {
    if (!b) return;
    if (auto* t = b->GetComponentInChildren<engine::Text>(true)) t->text = text;
}
void SetText(const engine::Ref<engine::Text>& t, std::string value) {
    if (engine::Text* text = t.Get()) text->text = std::move(value);
}
void Fill(const engine::Ref<engine::Image>& image, float amount) {
    if (engine::Image* i = image.Get()) i->SetFillAmount(amount);
}
// A missing slider reads as 0, which the Modify methods then use as if it had been set to 0.
float SliderValue(const engine::Ref<engine::Slider>& s) { return s ? s->value() : 0.0f; }
// Run as if the player had moved it, so the pending values hold what is shown.
void LoadSlider(const engine::Ref<engine::Slider>& s, float value) {
    if (engine::Slider* slider = s.Get()) slider->SetValue(value);
}

// One row per tyre compound. `name` is both the saved value and the tail of the inventory key, so
// changing it would lose the fitted choice and the ownership stored under the old name. The button
// is a member pointer, so the table can be constant and still reach the widgets of the current
// controller.
struct Compound {
    const char* name;
    engine::Ref<engine::Button> S::*button;
    float forward, sideways;
    int price;  // 0: free
};
constexpr Compound kCompounds[] = {  // in the order the fitted one is looked for
    {"Economy", &S::btnTyreEconomy, 0.5f, 0.5f, 0},
    {"Street", &S::btnTyreStreet, 0.5f, 0.8f, 0},
    {"Sport", &S::btnTyreSport, 0.8f, 0.9f, S::kPriceSportTyres},
    {"Drag", &S::btnTyreDrag, 0.9f, 0.4f, S::kPriceDragTyres},
};

// Works like Compound, but has no price field: "Stock" is free and each other gearbox costs
// kPriceGearbox.
struct Gearbox {
    const char* name;
    engine::Ref<engine::Button> S::*button;
    float reliability;
};
// The reliability bar falls as gears are added, from full for "2" down to 0.1 for "6", with
// "Stock" level with "4". SetGearboxType writes the stock value itself, so a change to that row
// must be made there too.
constexpr Gearbox kGearboxes[] = {
    {"Stock", &S::btnGearboxStock, 0.5f}, {"2", &S::btnGearbox2, 1.0f},  {"3", &S::btnGearbox3, 0.75f},
    {"4", &S::btnGearbox4, 0.5f},         {"5", &S::btnGearbox5, 0.25f}, {"6", &S::btnGearbox6, 0.1f},
};

// The sliders that are locked together unless the race kit is fitted. A new geometry slider has to
// be listed here to follow that rule.
constexpr engine::Ref<engine::Slider> S::*kGeometrySliders[] = {
    &S::SliderSuspensionHeight, &S::SliderSuspensionTilt,  &S::SliderWheelOffsetFront,
    &S::SliderWheelOffsetRear,  &S::SliderWheelCamberFront, &S::SliderWheelCamberRear,
};

}  // namespace

// No value means the design is not sold, which differs from a price of 0. Callers need the
// difference to refuse a sale instead of giving the wheels away. A matching object without part
// details is passed over and the search goes on.
std::optional<int> SceneControllerCustomisation::WheelPrice(const std::string& design) const {
    for (const auto& t : WheelsCollection)
        if (t && t->gameObject().name == design)
            if (const auto* details = t->gameObject().GetComponent<PartDetails>()) return details->Price;
    return std::nullopt;
}

// Turns typed text into what a plate can show: capitals, digits, spaces and hyphens. For example
// "ab*1-c" becomes "AB1-C".
std::string SceneControllerCustomisation::PlateText(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        // The limit counts characters kept, not typed, so rejected ones use up no room.
        if (out.size() >= kMaxPlateLength) break;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Plain range tests keep the result independent of the locale and drop every byte of a
        // non-ASCII character.
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-') out += c;
    }
    return out;
}

// Loads the saved state into the widgets of the menu being opened. An unknown menu name changes
// nothing.
void SceneControllerCustomisation::SetupRunningGearMenu(const std::string& MenuType) {
    // Settings are stored as ratios, and `factor` turns them back into slider units. It must be
    // the inverse of the scale in the matching Modify method, or values would drift each time a
    // menu is opened and applied.
    auto stored = [this](const char* category, const char* sub, float factor, float def) {
        return GetArraySettingfloat(category, sub, def) * factor;
    };
    if (MenuType == "Wheels") {
        // With nothing saved the ratio is 1, so the sliders start at 18 and 8, the values that
        // ModifyWheelSettings divides back to 1.
        LoadSlider(SliderWheelDiameterFront, stored("WheelSize", "SizeFront", 18, 1));
        LoadSlider(SliderWheelDiameterRear, stored("WheelSize", "SizeRear", 18, 1));
        LoadSlider(SliderWheelWidthFront, stored("WheelSize", "WidthFront", 8, 1));
        LoadSlider(SliderWheelWidthRear, stored("WheelSize", "WidthRear", 8, 1));
    } else if (MenuType == "Tyre") {
        // Tyres use the same scales as the wheels but default to 0, so a car without saved tyre
        // sizes starts with these sliders at 0.
        LoadSlider(SliderTyreSidewallFront, stored("TyreSize", "SizeFront", 18, 0));
        LoadSlider(SliderTyreSidewallRear, stored("TyreSize", "SizeRear", 18, 0));
        LoadSlider(SliderTyreWidthFront, stored("TyreSize", "WidthFront", 8, 0));
        LoadSlider(SliderTyreWidthRear, stored("TyreSize", "WidthRear", 8, 0));
    } else if (MenuType == "Suspension") {
        // The factors 10, 50 and 1 undo the 0.1, 0.02 and unscaled values of the suspension
        // methods. A saved offset of 0.5 shows as 25, and 25 * 0.02 gives 0.5 again.
        LoadSlider(SliderSuspensionHeight, stored("Suspension", "Height", 10, 0));
        LoadSlider(SliderSuspensionTilt, stored("Suspension", "Tilt", 10, 0));
        LoadSlider(SliderWheelOffsetFront, stored("Suspension", "OffsetFront", 50, 0));
        LoadSlider(SliderWheelOffsetRear, stored("Suspension", "OffsetRear", 50, 0));
        LoadSlider(SliderWheelCamberFront, stored("Suspension", "CamberFront", 1, 0));
        LoadSlider(SliderWheelCamberRear, stored("Suspension", "CamberRear", 1, 0));
        CheckSuspensionPurchaseStatus();
    } else if (MenuType == "TyreCompound") {
        std::string fitted = GetArraySettingString1("TyreCompound", "Type");
        // An empty setting counts as "Street", which SetTyreType treats as owned, so a car that
        // never had its tyres changed is not shown a price.
        SetTyreType(fitted.empty() ? "Street" : fitted);
        // Has to follow SetTyreType, which writes "APPLY" into the same text. The gearbox branch
        // below depends on the same order.
        SetText(txtApplyTyreCompound, "FITTED");
    } else if (MenuType == "Gearing") {
        std::string fitted = GetArraySettingString1("Gearbox", "Type");
        SetGearboxType(fitted.empty() ? "Stock" : fitted);
        SetText(txtApplyGearbox, "FITTED");
    } else if (MenuType == "Plate") {
        const CarDetails* details = LoadedCarDetails();
        // Set without notification, so filling in the saved label does not run the field's change
        // handler as typing would.
        if (engine::InputField* field = inputPlateText.Get())
            field->SetTextWithoutNotify(details ? details->CarLabel : std::string());
    }
}

// ---------------------------------------------------------------------------
// Wheel designs.

void SceneControllerCustomisation::ChangeWheel(std::string Name) {
    const bool front = SelectedPartType == PT::FrontWheels;
    if (!front && SelectedPartType != PT::RearWheels) return;
    // An axle needs two wheels, so a single spare does not count and the design is offered at its
    // price.
    if (GetInventoryCount("Wheels", Name) > 1) {
        Label(btnApplyWheelType, "APPLY WHEELS ------");
        Usable(btnApplyWheelType, true);
    } else if (const std::optional<int> price = WheelPrice(Name)) {
        Label(btnApplyWheelType, "BUY WHEELS        " + std::to_string(*price));
        Usable(btnApplyWheelType, true);
    } else {
        // A design the catalogue does not sell has no price to charge or refund.
        Label(btnApplyWheelType, "NOT FOR SALE");
        Usable(btnApplyWheelType, false);
    }
    // The preview appears even for a design that cannot be bought. It must come before the next
    // statement, which moves `Name` away.
    if (CarCustomisation* assembler = Assembler()) assembler->SetWheel(front ? "Front" : "Rear", Name);
    (front ? SelectedFrontWheelName : SelectedRearWheelName) = std::move(Name);
}

// Fits the previewed design to the selected axle, from a pair of spares if there is one and
// otherwise by purchase. The pair it replaces goes back to the spares, and the new design is
// saved.
void SceneControllerCustomisation::ApplyWheelType() {
    PlayNavigate();
    const bool front = SelectedPartType == PT::FrontWheels;
    if (!front && SelectedPartType != PT::RearWheels) return;
    const std::string design = front ? SelectedFrontWheelName : SelectedRearWheelName;
    if (design.empty()) return;
    // A reference, so the assignment near the end updates the member for the chosen axle.
    std::string& fitted = front ? FrontWheelFitted : RearWheelFitted;
    const std::optional<int> price = WheelPrice(design);
    const int spares = GetInventoryCount("Wheels", design);
    // Spares are tried before the price, so a pair already owned can be fitted even if the design
    // is not sold. With 3 spares, 1 remains.
    if (spares > 1) {
        SetInventoryCount("Wheels", design, spares - 2);
    } else {
        if (!price) {
            ShowNotificationPanel("These wheels are not for sale");
            return;
        }
        if (!Purchase(*price)) return;
    }
    // Both axles store half the catalogue price: a set from the spares was paid for once.
    ApplyArraySettingsString("SelectedWheels", front ? "Front" : "Rear", design, ResaleValue(price.value_or(0)));
    // The count is read afresh because `fitted` may be the same design as the new one: refitting a
    // design with 2 spares then goes from 2 to 0 and back to 2.
    if (!fitted.empty()) SetInventoryCount("Wheels", fitted, GetInventoryCount("Wheels", fitted) + 2);
    // The set now on the car is the one a second purchase in this visit returns.
    fitted = design;
    SaveProfile();
    ChangeMenus("WheelsType");
}

// Previews the next pro wheel on the selected axle, wrapping at the end, and remembers its name
// for ApplyProWheelType. The left-hand set stands for the axle when looking for the current wheel.
void SceneControllerCustomisation::ChangeProWheel() {
    const bool front = SelectedPartType == PT::FrontWheels;
    if (!front && SelectedPartType != PT::RearWheels) return;
    CarCustomisation* assembler = Assembler();
    if (!assembler) return;
    const auto& set = front ? assembler->ProWheelsFL : assembler->ProWheelsRL;
    if (set.empty()) return;
    // Starts at 1, so with no active wheel the first one is taken as already seen and the second
    // is shown. In a set of one, 1 reaches the size and wraps to 0.
    std::size_t next = 1;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i] && set[i]->gameObject().activeSelf()) next = i + 1;
    if (next >= set.size()) next = 0;
    if (!set[next]) return;
    const std::string name = set[next]->gameObject().name;
    assembler->SetProCarWheels(front ? "Front" : "Rear", name);
    (front ? SelectedFrontWheelName : SelectedRearWheelName) = name;
}

void SceneControllerCustomisation::ApplyProWheelType() {
    PlayNavigate();
    const bool front = SelectedPartType == PT::FrontWheels;
    if (!front && SelectedPartType != PT::RearWheels) return;
    const std::string& name = front ? SelectedFrontWheelName : SelectedRearWheelName;
    if (name.empty()) return;
    // Pro wheels are stored with a value of 0 and no purchase, so fitting them costs nothing and
    // moves no spares.
    ApplyArraySettingsString("ProCarWheels", front ? "Front" : "Rear", name, 0);
}

// ---------------------------------------------------------------------------
// Sizes.

void SceneControllerCustomisation::ModifyWheelSettings(std::string Location) {
    float diameter = 0, width = 0;
    if (Location == "Front") {
        diameter = WheelSizeValueFront = SliderValue(SliderWheelDiameterFront) / 18;
        width = WheelWidthValueFront = SliderValue(SliderWheelWidthFront) * 0.125f;
    } else if (Location == "Rear") {
        diameter = WheelSizeValueRear = SliderValue(SliderWheelDiameterRear) / 18;
        width = WheelWidthValueRear = SliderValue(SliderWheelWidthRear) * 0.125f;
    }
    if (CarCustomisation* assembler = Assembler()) assembler->ApplyWheelChange(Location, diameter, width, 0);
    PlayNavigate();
}

// Follows ModifyWheelSettings with the same scales, so a sidewall slider at 9 gives 0.5. The
// results stay pending until ApplyTyreSettings.
void SceneControllerCustomisation::ModifyTyreSettings(std::string Location) {
    float sidewall = 0, width = 0;
    if (Location == "Front") {
        sidewall = TyreSizeValueFront = SliderValue(SliderTyreSidewallFront) / 18;
        width = TyreWidthValueFront = SliderValue(SliderTyreWidthFront) * 0.125f;
    } else if (Location == "Rear") {
        sidewall = TyreSizeValueRear = SliderValue(SliderTyreSidewallRear) / 18;
        width = TyreWidthValueRear = SliderValue(SliderTyreWidthRear) * 0.125f;
    }
    if (CarCustomisation* assembler = Assembler()) assembler->ApplyTyreChange(Location, sidewall, width);
    PlayNavigate();
}

// Saves the pending sizes of both axles, with no charge.
void SceneControllerCustomisation::ApplyWheelSettings() {
    PlayNavigate();
    const std::pair<const char*, float> values[] = {{"SizeFront", WheelSizeValueFront},
                                                    {"WidthFront", WheelWidthValueFront},
                                                    {"SizeRear", WheelSizeValueRear},
                                                    {"WidthRear", WheelWidthValueRear}};
    for (auto [sub, v] : values)
        if (v != kNotMoved) ApplyArraySettingsFloat("WheelSize", sub, v, 0, 0, 0);
}

void SceneControllerCustomisation::ApplyTyreSettings() {
    PlayNavigate();
    const std::pair<const char*, float> values[] = {{"SizeFront", TyreSizeValueFront},
                                                    {"WidthFront", TyreWidthValueFront},
                                                    {"SizeRear", TyreSizeValueRear},
                                                    {"WidthRear", TyreWidthValueRear}};
    for (auto [sub, v] : values)
        if (v != kNotMoved) ApplyArraySettingsFloat("TyreSize", sub, v, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Suspension.

void SceneControllerCustomisation::CheckSuspensionPurchaseStatus() {
    // The saved suspension type drives every widget here, so this must be called again after each
    // change to it. Without the race kit the geometry sliders and their apply button are locked,
    // and of the two type buttons only the one not fitted can be pressed.
    const bool race = GetArraySettingString1("Suspension", "Type") == "Race";
    for (auto s : kGeometrySliders)
        if (engine::Slider* slider = (this->*s).Get()) slider->interactable = race;
    Usable(btnApplySuspension, race);
    Usable(btnSuspensionRace, !race);
    Usable(btnSuspensionStandard, race);
    // The race button is disabled while the kit is fitted, so its label is worked out only for the
    // standard suspension.
    if (race) return;
    const CarDetails* details = LoadedCarDetails();
    // With no loaded car the count is 0 and the button shows the price.
    const int kits = details ? GetInventoryCount(details->CarName, "Suspension Race") : 0;
    Label(btnSuspensionRace, kits <= 0 ? "RACE " + std::to_string(PriceSuspension) : std::string("RACE FREE"));
}

// Switches between the race kit and the normal suspension, with any text other than "Race" meaning
// normal. A kit taken off is kept as a spare for that car: going from race to normal raises the
// count from 0 to 1, and going back uses it without a charge.
void SceneControllerCustomisation::ChangeSuspensionType(std::string Type) {
    PlayNavigate();
    const CarDetails* details = LoadedCarDetails();
    if (!details) return;
    const std::string& car = details->CarName;
    const int kits = GetInventoryCount(car, "Suspension Race");
    const bool raceFitted = GetArraySettingString1("Suspension", "Type") == "Race";
    if (Type == "Race") {
        if (raceFitted) return;  // a second press must neither charge nor take a kit
        if (kits <= 0) {
            if (!Purchase(PriceSuspension)) {
                // Puts the buttons and the price label back in line with the suspension that is
                // still fitted.
                CheckSuspensionPurchaseStatus();
                return;
            }
        } else {
            SetInventoryCount(car, "Suspension Race", kits - 1);
        }
        // The resale value is based on the full price even when the kit came from the spares.
        ApplyArraySettingsString("Suspension", "Type", "Race", ResaleValue(PriceSuspension));
        Usable(btnSuspensionRace, false);
    } else {
        // Only a fitted race kit goes back to the spares: going "normal" twice
        // must not mint kits.
        if (raceFitted) SetInventoryCount(car, "Suspension Race", kits + 1);
        ApplyArraySettingsString("Suspension", "Type", "Normal", 0);
        Usable(btnSuspensionStandard, false);
        if (CarCustomisation* assembler = Assembler()) {
            // Levels the car on screen at once: offset, camber and height go to 0. The geometry
            // settings themselves are not written here; only the type is.
            assembler->ApplySuspensionChange("Front", 0, 0);
            assembler->ApplySuspensionChange("Rear", 0, 0);
            assembler->ApplySuspension(0);
        }
    }
    CheckSuspensionPurchaseStatus();
}

// Takes the slider position directly as its argument. A position of 5 gives 0.5, which
// SetupRunningGearMenu multiplies by 10 to show 5 again.
void SceneControllerCustomisation::ModifySuspensionHeight(float Adjustment) {
    SuspensionHeightValue = Adjustment * 0.1f;
    if (CarCustomisation* assembler = Assembler()) assembler->ApplySuspension(SuspensionHeightValue);
}

// Reads its slider instead of taking an argument. The value stays pending until
// ApplySuspensionSettings.
void SceneControllerCustomisation::ModifySuspensionTilt() {
    tiltAngleValue = SliderValue(SliderSuspensionTilt) * 0.1f;
    if (CarCustomisation* assembler = Assembler()) assembler->ApplySuspensionTilt(tiltAngleValue);
    PlayNavigate();
}

// Offsets are scaled so that a slider at 25 gives 0.5, while camber is used as it stands.
void SceneControllerCustomisation::ModifySuspensionSettings(std::string Location) {
    float offset = 0, camber = 0;
    if (Location == "Front") {
        offset = WheelOffsetValueFront = SliderValue(SliderWheelOffsetFront) * 0.02f;
        camber = WheelCamberValueFront = SliderValue(SliderWheelCamberFront);
    } else if (Location == "Rear") {
        offset = WheelOffsetValueRear = SliderValue(SliderWheelOffsetRear) * 0.02f;
        camber = WheelCamberValueRear = SliderValue(SliderWheelCamberRear);
    } else {
        // Any other location leaves before the zeros above could be applied to the car.
        return;
    }
    if (CarCustomisation* assembler = Assembler()) assembler->ApplySuspensionChange(Location, offset, camber);
    PlayNavigate();
}

// Saves the height, tilt, offsets and cambers together, skipping those still at kNotMoved. The
// suspension type is not among them, as ChangeSuspensionType stores that itself.
void SceneControllerCustomisation::ApplySuspensionSettings() {
    PlayNavigate();
    const std::pair<const char*, float> values[] = {
        {"Height", SuspensionHeightValue},       {"Tilt", tiltAngleValue},
        {"OffsetFront", WheelOffsetValueFront}, {"CamberFront", WheelCamberValueFront},
        {"OffsetRear", WheelOffsetValueRear},   {"CamberRear", WheelCamberValueRear}};
    for (auto [sub, v] : values)
        if (v != kNotMoved) ApplyArraySettingsFloat("Suspension", sub, v, 0, 0, 0);
}

// ---------------------------------------------------------------------------
// Tyre compound and gearbox.

void SceneControllerCustomisation::SetTyreType(std::string TyreType) {
    PlayNavigate();
    const CarDetails* details = LoadedCarDetails();
    // Ownership is kept per car as an inventory entry such as "TyreCompound|Sport", where a count
    // above 0 means it was bought.
    const bool owned = TyreType == "Street" ||
                       (details && GetInventoryCount(details->CarName, "TyreCompound|" + TyreType) > 0);
    // Every button is enabled first and the chosen one is then disabled. That disabled button is
    // the only record of the selection, and ApplyTyreType reads it back.
    for (const Compound& c : kCompounds) Usable(this->*c.button, true);
    SetText(txtApplyTyreCompound, "APPLY");
    SetText(txtCurrentTyreCompound, TyreType);
    for (const Compound& c : kCompounds) {
        if (TyreType != c.name) continue;
        Usable(this->*c.button, false);
        Fill(imgTyreForwardGrip, c.forward);
        Fill(imgTyreSidewaysGrip, c.sideways);
        // "Economy" may not be marked as owned, but its price of 0 keeps the plain "APPLY" text.
        if (!owned && c.price > 0) SetText(txtApplyTyreCompound, "APPLY " + std::to_string(c.price));
    }
}

// Buys the selected compound if needed and fits it. With no selection, no car or a refused
// purchase, the fitted compound stays as it was.
void SceneControllerCustomisation::ApplyTyreType() {
    PlayNavigate();
    const Compound* chosen = nullptr;
    for (const Compound& c : kCompounds)
        if (!IsUsable(this->*c.button) && (this->*c.button)) {
            chosen = &c;
            break;
        }
    const CarDetails* details = LoadedCarDetails();
    if (chosen && details) {
        const std::string key = std::string("TyreCompound|") + chosen->name;
        const bool owned = chosen->price == 0 || GetInventoryCount(details->CarName, key) > 0;
        // Purchase runs only when the compound is not owned, since the test stops at the first
        // true value.
        if (owned || Purchase(chosen->price)) {
            ApplyArraySettingsString("TyreCompound", "Type", chosen->name, 0);
            // Records the compound as bought for this car, so switching away and back later costs
            // nothing. Free compounds need no entry.
            if (!owned) SetInventoryCount(details->CarName, key, 1);
            SetText(txtApplyTyreCompound, "FITTED");
        }
    }
    SaveProfile();
}

// Selects a gearbox for viewing, in the same way as SetTyreType, and ApplyGearbox later finds the
// choice from the disabled button.
void SceneControllerCustomisation::SetGearboxType(std::string Gears) {
    PlayNavigate();
    const CarDetails* details = LoadedCarDetails();
    const bool owned = Gears == "Stock" || (details && GetInventoryCount(details->CarName, "Gearbox|" + Gears) > 0);
    for (const Gearbox& g : kGearboxes) Usable(this->*g.button, true);
    SetText(txtApplyGearbox, "APPLY");
    SetText(txtCurrentGearbox, Gears + " Gears");
    // "0" is accepted as another name for the stock gearbox. It has no row in the table, so
    // without this branch no button would be marked as selected.
    if (Gears == "0" || Gears == "Stock") {
        SetText(txtCurrentGearbox, "Stock Gears");
        Usable(btnGearboxStock, false);
        Fill(imgGearboxReliability, 0.5f);
        return;
    }
    for (const Gearbox& g : kGearboxes) {
        if (Gears != g.name) continue;
        Usable(this->*g.button, false);
        Fill(imgGearboxReliability, g.reliability);
        if (!owned) SetText(txtApplyGearbox, "APPLY " + std::to_string(kPriceGearbox));
    }
}

// Fits the selected gearbox, charging only the first time this car gets it. The stock one never
// needs an inventory entry.
void SceneControllerCustomisation::ApplyGearbox() {
    PlayNavigate();
    const Gearbox* chosen = nullptr;
    for (const Gearbox& g : kGearboxes)
        if ((this->*g.button) && !IsUsable(this->*g.button)) {
            chosen = &g;
            break;
        }
    const CarDetails* details = LoadedCarDetails();
    if (!chosen || !details) return;
    const std::string name = chosen->name;
    const std::string key = "Gearbox|" + name;
    const bool owned = name == "Stock" || GetInventoryCount(details->CarName, key) > 0;
    // A refused purchase leaves here, before the setting or the "FITTED" text could claim a
    // gearbox that was not paid for.
    if (!owned && !Purchase(kPriceGearbox)) {
        SaveProfile();
        return;
    }
    ApplyArraySettingsString("Gearbox", "Type", name, 0);
    if (!owned) SetInventoryCount(details->CarName, key, 1);
    SetText(txtApplyGearbox, "FITTED");
    SaveProfile();
}

// ---------------------------------------------------------------------------
// Tyre sidewall design and the number plate.

void SceneControllerCustomisation::ApplyTyreDesign(std::string Design) {
    // Passes the design to the assembler for display. Without an assembler the press has no
    // effect.
    if (CarCustomisation* assembler = Assembler()) assembler->ApplyTyreDesign(Design);
}

void SceneControllerCustomisation::ApplyTyreDesignColour(std::string Colour) {
    if (CarCustomisation* assembler = Assembler()) assembler->ApplyTyreDesignColour(Colour);
}

// Cleans the typed plate text and stores it in two places: the profile's record of the selected
// car, which is saved, and the details of the loaded car.
void SceneControllerCustomisation::SetPlateText() {
    PlayNavigate();
    MyGameData* profile = MyGameData::control.Get();
    CarDetails* details = LoadedCarDetails();
    engine::InputField* field = inputPlateText.Get();
    // All three are needed, so if one is missing nothing is changed and the two copies of the
    // label cannot end up different.
    if (!profile || !details || !field) return;
    const std::string label = PlateText(field->text());
    // Shows the player the text as it was really accepted, without running the field's change
    // handler.
    field->SetTextWithoutNotify(label);
    for (OwnedCar& car : profile->OwnedCars)
        if (car.CarID == profile->SelectedCarID) car.CarLabel = label;
    profile->Save();
    details->CarLabel = label;
    // Comes after both copies are updated, as the call is given no text and so must find the label
    // for itself.
    if (CarCustomisation* assembler = Assembler()) assembler->SetNumberPlates();
}
