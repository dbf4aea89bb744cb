// The body-part shop: browsing, buying and fitting single parts and roof accessories.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/part_details.h"
#include "game/car/assembly/parts_list.h"
#include "game/menus/workshop/scene_controller_customisation.h"
#include "game/profile/my_game_data.h"

namespace {

using S = SceneControllerCustomisation;
using PT = S::PartTypeOptions;

// Ties a body category to its two outside names. `name` is matched against the text given to
// SetPartType and is also the key under which SetPartStatus stores the fitted part in "BodyPart",
// so renaming one here would detach entries already saved under the old name.
struct Category {
    PT type;
    const char* name;
    const char* marker;  // framing marker; null for roofs
};
// Both lookups search by value, so the order of the rows is free, but a type or a name must not
// appear twice because the first match wins. Each type here also needs a case in PartList, whose
// result SetPartType dereferences without a test.
constexpr Category kCategories[] = {
    {PT::Bonnet, "Bonnet", "btnChangeBonnet"},       {PT::FrontBar, "FrontBar", "btnChangeFrontBar"},
    {PT::RearBar, "RearBar", "btnChangeRearBar"},    {PT::Sideskirts, "Sideskirts", "btnChangeSideskirts"},
    {PT::Guard, "Guard", "btnChangeGuard"},          {PT::Spoiler, "Spoiler", "btnChangeSpoiler"},
    {PT::Roofs, "Roofs", nullptr},                   {PT::Taillights, "Taillights", "btnChangeTaillights"},
    {PT::Exhausts, "Exhausts", "btnChangeExhausts"},
};

// These are exact, case-sensitive object names. Keep the count equal to the list: a larger count
// would add empty entries, and those would make a part with an empty name free.
constexpr std::array<std::string_view, 16> kFreeStockParts = {
    "FrontBar1", "FrontBarNone", "Bonnet1", "BonnetNone", "RearBar1", "RearBarNone", "Guard1", "GuardNone",
    "SpoilerNone", "SideskirtsNone", "RoofsNone", "TaillightsNone", "Taillights1", "ExhaustNone", "Exhaust1",
    "StockSteel"};

// This and the helpers below accept an unset reference and do nothing, so a scene that lacks a
// widget still runs the rest of the shop logic.
void Show(engine::GameObject* go, bool value) {
    if (go) go->SetActive(value);
}
void ShowButton(const engine::Ref<engine::Button>& b, bool value) {
    if (b) b->gameObject().SetActive(value);
}
void Label(const engine::Ref<engine::Button>& b, const std::string& text) {
    if (!b) return;
    if (auto* t = b->GetComponentInChildren<engine::Text>(true)) t->text = text;
}
// Gives an empty string when the button or its text is missing. TogglePart relies on that: an
// empty label matches neither of its two states, so nothing is changed.
std::string LabelOf(const engine::Ref<engine::Button>& b) {
    if (!b) return {};
    auto* t = b->GetComponentInChildren<engine::Text>(true);
    return t ? t->text : std::string();
}
PartDetails* DetailsOf(const engine::Ref<engine::Transform>& t) {
    return t ? t->gameObject().GetComponent<PartDetails>() : nullptr;
}

}  // namespace

// Returns a pointer to a string literal, so callers may keep it. Types outside the table, such as
// the two wheel types, give an empty string instead of null.
const char* SceneControllerCustomisation::CategoryName(PartTypeOptions type) {
    for (const Category& c : kCategories)
        if (c.type == type) return c.name;
    return "";
}

// Hands out the member list itself, not a copy, and null for types that are not body parts.
// ChangePart and SetPartType dereference the result directly, so they must filter the type first.
SceneControllerCustomisation::TransformList* SceneControllerCustomisation::PartList(PartTypeOptions type) {
    switch (type) {
        case PT::Bonnet: return &Bonnets;
        case PT::FrontBar: return &FrontBars;
        case PT::RearBar: return &RearBars;
        case PT::Sideskirts: return &Sideskirts;
        case PT::Guard: return &Guards;
        case PT::Spoiler: return &Spoilers;
        case PT::Roofs: return &Roofs;
        case PT::Taillights: return &Taillights;
        case PT::Exhausts: return &Exhausts;
        default: return nullptr;
    }
}

// A part is free either by its name or by being a default part with no price. A price of 0 alone
// is not enough: the part must also carry the default flag.
bool SceneControllerCustomisation::IsFreeStockPart(const PartDetails& part) {
    const std::string& name = part.gameObject().name;
    for (std::string_view free : kFreeStockParts)
        if (name == free) return true;
    // A template's own stock part (fitted by default, no price) costs nothing either.
    return part.CarPartDefault == 1 && part.Price == 0;
}

// Entry point for choosing a category. Body parts are looked up in the table, the two wheel axles
// are handled apart because they open other panels, and any other text is only logged, leaving the
// selected type as it was.
void SceneControllerCustomisation::SetPartType(std::string PartType) {
    if (engine::Text* t = PartTypeLabel.Get()) t->text = PartType;
    PlayNavigate();
    for (const Category& c : kCategories) {
        if (PartType != c.name) continue;
        SelectedPartType = c.type;
        // Must be set before NextRoof runs below, since PlaceScrollPoint divides by this count to
        // place the marker.
        SelectedPartTypeCount = static_cast<int>(PartList(c.type)->size());
        if (c.marker) FrameOnMarker(PanelPartsWorldSpace, c.marker, kPartFramingDistance);
        // Buttons left over from the previous category would act on that category's part, so they
        // are hidden until a browse step decides which of them applies.
        ShowButton(btnBuyPats, false);
        ShowButton(btnBuyTogglePart, false);
        ShowButton(btnFitPart, false);
        // Roofs show their next item at once. In the other categories the car stays as it is until
        // ChangePart is called.
        if (c.type == PT::Roofs) NextRoof();
        Show(PanelParts.Get(), true);
        return;
    }
    if (PartType == "FrontWheels" || PartType == "RearWheels") {
        const bool front = PartType == "FrontWheels";
        SelectedPartType = front ? PT::FrontWheels : PT::RearWheels;
        FrameOnMarker(PanelWheelsWorldSpace, front ? "btnChangeFrontWheels" : "btnChangeRearWheels", kWheelFramingDistance);
        // The left wheel list of the chosen axle decides which panel opens: a car with entries
        // there gets the pro wheel panel, any other car the ordinary one.
        const CarCustomisation* assembler = Assembler();
        const bool pro = assembler && !(front ? assembler->ProWheelsFL : assembler->ProWheelsRL).empty();
        if (pro) {
            SelectProWheelLocation();
            Show(PanelProWheelsType.Get(), true);
        } else {
            SelectWheelLocation();
            Show(PanelWheelsType.Get(), true);
        }
        return;
    }
    engine::Log::Warning("The workshop has no part category \"" + PartType + "\"");
}

// Reads the saved design of both axles and puts both back on the car, so a design that was only
// previewed disappears. An axle with no saved design counts as "StockSteel". Browsing then starts
// with the selected names equal to the fitted ones.
void SceneControllerCustomisation::SelectWheelLocation() {
    FrontWheelFitted = GetArraySettingString1("SelectedWheels", "Front");
    if (FrontWheelFitted.empty()) FrontWheelFitted = "StockSteel";
    RearWheelFitted = GetArraySettingString1("SelectedWheels", "Rear");
    if (RearWheelFitted.empty()) RearWheelFitted = "StockSteel";
    if (CarCustomisation* assembler = Assembler()) {
        assembler->SetWheel("Front", FrontWheelFitted);
        assembler->SetWheel("Rear", RearWheelFitted);
    }
    SelectedFrontWheelName = FrontWheelFitted;
    SelectedRearWheelName = RearWheelFitted;
}

// Finds the fitted pro wheels without changing the car. The saved name comes first; if there is
// none, the name of the wheel active on that axle's left side is used, and it stays empty when
// there is no assembler or no active wheel.
void SceneControllerCustomisation::SelectProWheelLocation() {
    const CarCustomisation* assembler = Assembler();
    // If several wheels of a set are active the last one wins, which is the same choice
    // ChangeProWheel makes when it looks for its starting point.
    auto lastActive = [](const std::vector<engine::Ref<ProCarWheel>>& set) {
        std::string name;
        for (const auto& w : set)
            if (w && w->gameObject().activeSelf()) name = w->gameObject().name;
        return name;
    };
    FrontWheelFitted = GetArraySettingString1("ProCarWheels", "Front");
    if (FrontWheelFitted.empty() && assembler) FrontWheelFitted = lastActive(assembler->ProWheelsFL);
    RearWheelFitted = GetArraySettingString1("ProCarWheels", "Rear");
    if (RearWheelFitted.empty() && assembler) RearWheelFitted = lastActive(assembler->ProWheelsRL);
    SelectedFrontWheelName = FrontWheelFitted;
    SelectedRearWheelName = RearWheelFitted;
}

void SceneControllerCustomisation::ChangePart() {
    // This test depends on the order of the enum: every value up to Exhausts must have a list in
    // PartList, and the wheel types must come after it. A new body category placed after Exhausts
    // would be ignored here.
    if (static_cast<int>(SelectedPartType) > static_cast<int>(PT::Exhausts)) return;
    if (SelectedPartType == PT::Roofs) NextRoof();
    else NextPart(*PartList(SelectedPartType));
}

void SceneControllerCustomisation::PlaceScrollPoint(int index) {
    // With one item or none the division below would be by zero or by a negative number, so the
    // marker stays where it is.
    if (SelectedPartTypeCount <= 1 || !ScrollPointImage || !ScrollBarImage) return;
    auto* point = ScrollPointImage->rectTransform();
    auto* bar = ScrollBarImage->rectTransform();
    if (!point || !bar) return;
    const float width = bar->rect().width;
    // Spreads the items over the full bar, first at the left end and last at the right. With 5
    // items and a bar 400 wide, index 2 lands at 2 / 4 * 400 = 200 and index 4 at 400.
    point->SetAnchoredPosition({static_cast<float>(index) / static_cast<float>(SelectedPartTypeCount - 1) * width, 0});
}

// Steps to the next part of a category, wrapping at the end, and sets up the buy button for it. A
// spare or a free stock part is fitted straight away through SetPartStatus, while anything else
// stays a preview until it is bought.
void SceneControllerCustomisation::NextPart(TransformList& Array) {
    if (Array.empty()) return;
    ShowButton(btnFitPart, false);
    int shown = -1;
    // The part now shown is found from the active objects, not from a stored index, so the walk
    // starts from what the car really wears. Every active part is switched off, and the last one
    // found counts as the current one.
    for (std::size_t i = 0; i < Array.size(); ++i) {
        engine::Transform* part = Array[i].Get();
        if (!part || !part->gameObject().activeSelf()) continue;
        part->gameObject().SetActive(false);
        PrevSelectedPart = DetailsOf(Array[i]);
        // A visible buy button means the part being left was only a preview. It is then not
        // recorded, so PrevSelectedPartOwned still names the part that goes back to the spares.
        // This must be read before the button is shown again further down.
        if (!(btnBuyPats && btnBuyPats->gameObject().activeSelf())) PrevSelectedPartOwned = DetailsOf(Array[i]);
        shown = static_cast<int>(i);
    }
    RemovePartOutline();
    // With 4 parts and the last one showing, 3 + 1 reaches the size and the step wraps to 0. When
    // nothing was active, `shown` is -1 and the first part comes up.
    const int index = shown + 1 >= static_cast<int>(Array.size()) ? 0 : shown + 1;
    if (engine::Transform* part = Array[static_cast<std::size_t>(index)].Get()) part->gameObject().SetActive(true);
    PlaceScrollPoint(index);
    SelectedPartIndex = index;
    LastSelectedPart = DetailsOf(Array[static_cast<std::size_t>(index)]);
    PartDetails* details = LastSelectedPart.Get();

    ShowButton(btnBuyTogglePart, false);
    ShowButton(btnBuyPats, true);
    // The lock state of the previous part is cleared first, because the premium check below only
    // ever sets it.
    if (btnBuyPats) btnBuyPats->interactable = true;
    if (imgBuyPatsLockImage) imgBuyPatsLockImage->gameObject().SetActive(false);
    if (engine::Text* t = txtBuyPatsLockText.Get()) t->text.clear();
    if (!details) return;
    Label(btnBuyPats, "BUY PART " + std::to_string(details->Price));

    MyGameData* profile = MyGameData::control.Get();
    // The lock only disables buying. The part is still shown on the car, with the catalogue's own
    // message beside the button.
    if (!details->premiumType.empty() && profile &&
        !profile->CheckPremiumContent(details->premiumType, details->premiumCheckString, details->premiumValueCheck)) {
        if (btnBuyPats) btnBuyPats->interactable = false;
        if (imgBuyPatsLockImage) imgBuyPatsLockImage->gameObject().SetActive(true);
        if (engine::Text* t = txtBuyPatsLockText.Get()) t->text = details->premiumMessage;
    }
    const CarDetails* car = LoadedCarDetails();
    const std::string carName = car ? car->CarName : std::string();
    const std::string partName = details->gameObject().name;
    // A spare the player owns is fitted as soon as it is shown, locked or not.
    if (profile)
        for (const OwnedPart& item : profile->OwnedItems)
            if (item.Parent == carName && item.ObjectName == partName && item.count > 0) {
                // Returning here keeps the stock test below from calling SetPartStatus a second
                // time for the same part, which would move the spares twice.
                ShowButton(btnBuyPats, false);
                SetPartStatus("Owned");
                return;
            }
    if (IsFreeStockPart(*details)) {
        ShowButton(btnBuyPats, false);
        SetPartStatus("Owned");
    }
}

// Makes the part on show the fitted one. "Owned" takes it from the spares without charge, and any
// other text buys it. In both cases the part it replaces goes back to the spares and the choice is
// saved with its resale value.
void SceneControllerCustomisation::SetPartStatus(std::string EquipType) {
    PartDetails* shown = LastSelectedPart.Get();
    TransformList* list = PartList(SelectedPartType);
    // Roofs are turned away because several can be fitted at once. They are stored through
    // BuyTogglePart, not as the single entry written here.
    if (!shown || !list || SelectedPartType == PT::Roofs) {
        engine::Log::Warning("No body part is shown; nothing was fitted");
        return;
    }
    const CarDetails* car = LoadedCarDetails();
    const std::string carName = car ? car->CarName : std::string();
    const std::string partName = shown->gameObject().name;
    PartDetails* previous = PrevSelectedPartOwned.Get();
    int price = 0;
    if (EquipType == "Owned") {
        // A straight swap: if A is fitted with no spares and B has one, showing B leaves A with 1
        // spare and B with 0.
        if (previous) AddInventoryCount(carName, previous->gameObject().name, 1);
        AddInventoryCount(carName, partName, -1);
    } else {
        // A second press on the part just bought would charge for a part already on the car.
        if (GetArraySettingString1("BodyPart", CategoryName(SelectedPartType)) == partName) {
            engine::Log::Info(partName + " is already fitted; nothing was charged");
            ShowButton(btnBuyPats, false);
            return;
        }
        price = shown->Price;
        // A refused purchase leaves before any spare or saved setting has been touched.
        if (!Purchase(price)) return;
        // A bought part goes on the car and not into the spares, so its count is recorded as 0.
        // SetInventoryCount writes the entry when AddInventoryCount reports failure.
        if (GetInventoryCount(carName, partName) == 0 && !AddInventoryCount(carName, partName, 0))
            SetInventoryCount(carName, partName, 0);
        ShowButton(btnBuyPats, false);
        if (previous) AddInventoryCount(carName, previous->gameObject().name, 1);
    }
    // The part now fitted is the one a later browse step returns to the spares.
    PrevSelectedPartOwned = shown;
    std::string fitted = partName;
    // The saved name is taken from the list slot that NextPart last showed. The name from the
    // details is the fallback when the index is out of range or the slot is empty.
    if (SelectedPartIndex >= 0 && SelectedPartIndex < static_cast<int>(list->size()))
        if (engine::Transform* t = (*list)[static_cast<std::size_t>(SelectedPartIndex)].Get()) fitted = t->gameObject().name;
    // The price is still 0 for a part from the spares, so only a part bought in this call is
    // stored with a resale value based on its price.
    ApplyArraySettingsString("BodyPart", CategoryName(SelectedPartType), fitted, ResaleValue(price));
    SaveProfile();
}

// Steps to the next roof accessory. Nothing is fitted by browsing: the buttons offer to buy, fit
// or remove, and BuyTogglePart or TogglePart carries that out.
void SceneControllerCustomisation::NextRoof() {
    RemovePartOutline();
    if (CarCustomisation* assembler = Assembler()) {
        // Reapplying the saved parts undoes the previous roof preview before the next one is
        // switched on. The assembler is handed a copy, not the profile's own list.
        if (OwnedCar* owned = LoadedOwnedCar()) assembler->ApplyCustomisations(std::vector<OwnedCarSelection>(owned->PartsList));
    }
    if (Roofs.empty()) return;
    // The position comes from a remembered index because several roofs may be active together, so
    // the active objects cannot tell which one was browsed last.
    const int index = LastTogglePartSelected + 1 >= static_cast<int>(Roofs.size()) ? 0 : LastTogglePartSelected + 1;
    if (engine::Transform* t = Roofs[static_cast<std::size_t>(index)].Get()) {
        t->gameObject().SetActive(true);
        AddPartOutline(*t);
    }
    PlaceScrollPoint(index);
    LastTogglePartSelected = index;
    LastSelectedPart = DetailsOf(Roofs[static_cast<std::size_t>(index)]);
    PrevSelectedPart = nullptr;
    PartDetails* details = LastSelectedPart.Get();
    ShowButton(btnBuyPats, false);
    ShowButton(btnBuyTogglePart, true);
    Label(btnBuyTogglePart, "BUY PART " + std::to_string(details ? details->Price : 0));
    ShowButton(btnFitPart, false);
    if (!details) return;
    const CarDetails* car = LoadedCarDetails();
    const std::string carName = car ? car->CarName : std::string();
    const std::string name = details->gameObject().name;
    if (GetInventoryCount(carName, name) > 0) {
        ShowButton(btnBuyTogglePart, false);
        ShowButton(btnFitPart, true);
        Label(btnFitPart, "FIT PART");
    }
    // Runs after the spares test so that a fitted roof wins: with one on the car and another in
    // the spares, the button reads "REMOVE PART".
    for (const OwnedCarSelection& e : LoadedCarInformation)
        if (e.SubCategory == "Roofs" && e.strOption1 == name) {
            ShowButton(btnBuyTogglePart, false);
            ShowButton(btnFitPart, true);
            Label(btnFitPart, "REMOVE PART");
        }
    // Comes last to override both tests above, as a free roof entry can be neither bought nor
    // removed.
    if (IsFreeStockPart(*details)) {
        ShowButton(btnBuyTogglePart, false);
        ShowButton(btnFitPart, false);
    }
}

// Fits or removes the roof on show. The fit button's label is the state that decides which, so the
// two texts compared here must stay identical to those written by NextRoof and BuyTogglePart.
void SceneControllerCustomisation::TogglePart() {
    PartDetails* details = LastSelectedPart.Get();
    if (!details || SelectedPartType != PT::Roofs) return;
    const CarDetails* car = LoadedCarDetails();
    const std::string carName = car ? car->CarName : std::string();
    const std::string name = details->gameObject().name;
    const std::string label = LabelOf(btnFitPart);
    if (label == "FIT PART") {
        // Passing true stores the roof without a charge. One spare is then used up for it.
        BuyTogglePart(true);
        AddInventoryCount(carName, name, -1);
        Label(btnFitPart, "REMOVE PART");
    } else if (label == "REMOVE PART") {
        // Only entries for this roof are left out, so other fitted roofs stay on the car.
        std::vector<OwnedCarSelection> list;
        for (const OwnedCarSelection& e : LoadedCarInformation)
            if (!(e.Category == "BodyPart" && e.SubCategory == "Roofs" && e.strOption1 == name)) list.push_back(e);
        StoreCarInformation(std::move(list));
        if (!AddInventoryCount(carName, name, 1)) SetInventoryCount(carName, name, 1);
        Label(btnFitPart, "FIT PART");
    } else {
        return;
    }
    // The save inside BuyTogglePart happens before the spare is taken, so this one is needed to
    // keep the new count.
    SaveProfile();
}

// Adds the roof on show to the car's parts list, charging for it unless it is already owned. A
// failed purchase returns before the buttons or the list change.
void SceneControllerCustomisation::BuyTogglePart(bool PartOwned) {
    PartDetails* details = LastSelectedPart.Get();
    if (!details || Roofs.empty()) return;
    int price = 0;
    if (!PartOwned) {
        price = details->Price;
        if (!Purchase(price)) return;
        ShowButton(btnBuyTogglePart, false);
        ShowButton(btnFitPart, true);
        Label(btnFitPart, "REMOVE PART");
    }
    const std::string name = details->gameObject().name;
    std::string fitted = name;
    if (LastTogglePartSelected >= 0 && LastTogglePartSelected < static_cast<int>(Roofs.size()))
        if (engine::Transform* t = Roofs[static_cast<std::size_t>(LastTogglePartSelected)].Get())
            fitted = t->gameObject().name;
    std::vector<OwnedCarSelection> list = LoadedCarInformation;
    // Points into the local copy, so it must be used before that list grows or is moved away.
    OwnedCarSelection* found = nullptr;
    for (OwnedCarSelection& e : list)
        if (e.Category == "BodyPart" && e.SubCategory == "Roofs" && e.strOption1 == name) found = &e;
    // An entry that already exists is updated in place, so storing the same roof again does not
    // list it twice.
    if (found) {
        found->strOption1 = fitted;
        found->value = ResaleValue(price);
    } else {
        parts_list::AddRoofItem(list, fitted, ResaleValue(price));
    }
    StoreCarInformation(std::move(list));
    SaveProfile();
}
