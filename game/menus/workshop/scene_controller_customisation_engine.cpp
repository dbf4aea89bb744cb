// The engine shop: engine parts per slot, the induction conversion and whole-engine swaps.

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/part_details.h"
#include "game/car/assembly/parts_list.h"
#include "game/menus/workshop/scene_controller_customisation.h"
#include "game/profile/my_game_data.h"

namespace {

using S = SceneControllerCustomisation;

// Null references are skipped, so a panel that isn't assigned leaves the rest of a menu update
// running. Usable, Label and SetText below follow the same rule.
void Show(const engine::Ref<engine::GameObject>& go, bool value) {
    if (engine::GameObject* g = go.Get()) g->SetActive(value);
}
void Usable(const engine::Ref<engine::Button>& b, bool value) {
    if (engine::Button* button = b.Get()) button->interactable = value;
}
void Label(const engine::Ref<engine::Button>& b, const std::string& text) {
    if (!b) return;
    if (auto* t = b->GetComponentInChildren<engine::Text>(true)) t->text = text;
}
void SetText(const engine::Ref<engine::Text>& t, std::string value) {
    if (engine::Text* text = t.Get()) text->text = std::move(value);
}
// Rounds to the nearest whole number, halves away from zero, so 249.5 prints as "250hp". Passing
// the float straight to to_string would print six decimals.
std::string Hp(float power) { return std::to_string(static_cast<long long>(std::lround(power))) + "hp"; }
// Gives null both for an empty reference and for an object without PartDetails, so callers need
// one check for the two cases.
const PartDetails* DetailsOf(const engine::Ref<engine::Transform>& t) {
    return t ? t->gameObject().GetComponent<PartDetails>() : nullptr;
}
// The object name is the identity of a part in this menu: it is compared to find the fitted part,
// used as the stock key and written into the car's list. Renaming a part object therefore breaks
// its link with stock already counted under the old name. An empty reference gives an empty
// string.
std::string NameOf(const engine::Ref<engine::Transform>& t) { return t ? t->gameObject().name : std::string(); }

struct EngineCategory {
    const char* name;
    // A pointer to member, not a button, so the table can be constant and still be resolved
    // against the current controller with this->*c.button.
    engine::Ref<engine::Button> S::*button;
    const char* rotaryHeader;  // null: the category's own name
};
// The names must match the category strings passed to SetEnginePartMenu, and for the part rows
// also PartDetails::EnginePartCategory. "EngineSwap" and "InductionSwap" are passed by the two
// whole-panel menus further down, which use the table just to highlight their button.
constexpr EngineCategory kEngineCategories[] = {
    {"IntakeManifold", &S::btnIntake, nullptr},          {"EngineAncillaries", &S::btnPowerSteering, nullptr},
    {"Headers", &S::btnExhaust, nullptr},                {"Camshaft", &S::btnCamshaft, "Rotors"},
    {"IgnitionSystem", &S::btnIgnition, nullptr},        {"FuelSystem", &S::btnFuelSystem, nullptr},
    {"Heads", &S::btnHeads, "Housings"},                 {"RotatingAssembly", &S::btnRotatingAssembly, "Assembly"},
    {"EngineSwap", &S::btnEngineSwap, nullptr},          {"InductionSwap", &S::btnInductionConversion, nullptr},
};

}  // namespace

// Rotary engines get their own word where the table has one, so "Heads" becomes "Housings".
// Categories without one, and piston engines, fall through to splitting the category name.
std::string SceneControllerCustomisation::EnginePartHeader(const std::string& PartType, bool rotary) {
    if (rotary)
        for (const EngineCategory& c : kEngineCategories)
            if (PartType == c.name && c.rotaryHeader) return c.rotaryHeader;
    // \B matches between two word characters, so a capital at the start gets no space:
    // "IntakeManifold" becomes "Intake Manifold". The regex is static because building one is
    // costly and the pattern is constant.
    static const std::regex capital("(\\B[A-Z])");
    return std::regex_replace(PartType, capital, " $1");
}

void SceneControllerCustomisation::SetEnginePartMenu(std::string PartType) {
    PlayNavigate();
    for (const EngineCategory& c : kEngineCategories)
        if (engine::Button* b = (this->*c.button).Get())
            if (auto* image = b->GetComponent<engine::Image>())
                image->color = PartType == c.name ? engine::Color{1, 1, 1, 1} : engine::Color{0.9f, 0.9f, 0.9f, 1};
}

// Opens the part panel for one category: it syncs the assembler with the loaded car, finds the
// fitted part, and gathers the parts that suit the car's induction for NextEnginePart to step
// through.
void SceneControllerCustomisation::SetEnginePartSelection(std::string PartType) {
    PlayNavigate();
    SetEnginePartMenu(PartType);
    CarCustomisation* assembler = Assembler();
    const CarDetails* details = LoadedCarDetails();
    if (assembler) {
        // The assembler works from its own CarInformation, so it has to receive the loaded list
        // before SetEngineType is called.
        assembler->CarInformation = LoadedCarInformation;
        try {
            assembler->SetEngineType();
        } catch (const std::exception&) {
            return;  // a car with nowhere to fit an engine has no engine menu
        }
    }
    Show(PanelEngineInductionChanger, false);
    Show(PanelEngineSwapChanger, false);
    // Cleared before the search so that a category with no parts can't leave the previous
    // category's part selected, which ApplyEnginePart would then buy.
    SelectedEnginePart = FittedEnginePart = DefaultEnginePart = nullptr;
    EnginePartsForCategory.clear();
    engine::Transform* holder = assembler ? assembler->EngineHolder.Get() : nullptr;
    const std::string induction = details ? details->EngineInductionType : std::string();
    // The true argument brings in inactive objects as well. It is needed because the parts on
    // offer are mostly switched off, with the active one being the one on the car.
    if (holder)
        for (PartDetails* d : holder->gameObject().GetComponentsInChildren<PartDetails>(true)) {
            if (d->EnginePartCategory != PartType) continue;
            engine::Transform* t = &d->transform();
            // This comes before the induction tests, so an active part counts as fitted even when
            // it isn't offered for the present induction.
            if (d->gameObject().activeSelf()) SelectedEnginePart = FittedEnginePart = t;
            // The induction string equals at most one of the three names, so at most one of the
            // tests below sets these flags. A part that supports both NA and turbo is offered on
            // either, but may be the default for just one.
            bool offered = false, isDefault = false;
            if (d->EnginePartSupportsBlower == 1 && induction == "Blown") offered = true, isDefault = d->EngineDefaultBlown == 1;
            if (d->EnginePartSupportsNA == 1 && induction == "NA") offered = true, isDefault = d->EngineDefault == 1;
            if (d->EnginePartSupportsTurbo == 1 && induction == "Turbo") offered = true, isDefault = d->EngineDefaultTurbo == 1;
            if (offered) EnginePartsForCategory.emplace_back(t);
            if (offered && isDefault) DefaultEnginePart = t;
        }
    // With no active part in the category, the default for this induction stands in as the fitted
    // one. If there is no default either, the next line leaves without opening the panel.
    if (!SelectedEnginePart) SelectedEnginePart = FittedEnginePart = DefaultEnginePart;
    if (PartType == "None" || !SelectedEnginePart || !assembler) return;
    // Taken while the fitted parts are in place; NextEnginePart shows it as the "Current" figure
    // beside each preview.
    CarPower = assembler->CalculateCarPower();
    Show(PanelEnginePartChanger, true);
    SetText(txtEnginePartChangerHeader, EnginePartHeader(PartType, engineSetToRotary));
    if (const PartDetails* d = DetailsOf(SelectedEnginePart)) SetText(txtEnginePartChangerDescription, d->PartDescription);
    SetText(txtEnginePartChangerPower, "Current: " + Hp(CarPower));
    Label(btnEnginePartChangerBuyPart, "FITTED");
    Usable(btnEnginePartChangerBuyPart, false);
}

// Previews the next part by switching it on in the car model. Nothing is charged or stored until
// ApplyEnginePart.
void SceneControllerCustomisation::NextEnginePart() {
    PlayNavigate();
    CarCustomisation* assembler = Assembler();
    const CarDetails* details = LoadedCarDetails();
    if (EnginePartsForCategory.empty() || !SelectedEnginePart || !assembler || !details) return;
    // Stays 0 when the selected part isn't in the list, so stepping then starts at the first part.
    // Otherwise the modulo wraps: with three parts, index 2 leads to (2 + 1) % 3 = 0.
    std::size_t index = 0;
    for (std::size_t i = 0; i < EnginePartsForCategory.size(); ++i)
        if (NameOf(EnginePartsForCategory[i]) == NameOf(SelectedEnginePart)) index = (i + 1) % EnginePartsForCategory.size();
    // The old part goes off before the new one comes on, so with a single entry in the list, where
    // both are the same object, it ends up active.
    SelectedEnginePart->gameObject().SetActive(false);
    SelectedEnginePart = EnginePartsForCategory[index];
    if (!SelectedEnginePart) return;
    SelectedEnginePart->gameObject().SetActive(true);
    const PartDetails* d = DetailsOf(SelectedEnginePart);
    if (!d) return;
    const int spares = GetInventoryCount(details->EngineType, NameOf(SelectedEnginePart));
    SetText(txtEnginePartChangerDescription, d->PartDescription);
    // Fuel system parts are presented by their reliability, so no power comparison is made for
    // them.
    if (d->EnginePartCategory == "FuelSystem")
        SetText(txtEnginePartChangerPower, "Reliability +" + std::to_string(std::lround(d->EngineReliability)));
    else
        SetText(txtEnginePartChangerPower,
                "Current: " + Hp(CarPower) + "\nAfter: " + Hp(assembler->CalculateCarPower()));
    // Stepping has come back round to the fitted part, so the comparison is replaced by a single
    // figure and there is nothing to buy.
    if (NameOf(SelectedEnginePart) == NameOf(FittedEnginePart)) {
        Label(btnEnginePartChangerBuyPart, "FITTED");
        Usable(btnEnginePartChangerBuyPart, false);
        CarPower = assembler->CalculateCarPower();
        SetText(txtEnginePartChangerPower, "Current: " + Hp(CarPower));
        return;
    }
    // Payment is needed when there is no spare and the part has a price. A spare or a part priced
    // 0 goes straight to "EQUIP", and the premium check isn't reached.
    if (spares <= 0 && d->Price != 0) {
        const MyGameData* profile = MyGameData::control.Get();
        // A missing profile counts as not having the premium content, so the part shows as locked.
        if (!d->premiumType.empty() &&
            !(profile && profile->CheckPremiumContent(d->premiumType, d->premiumCheckString, d->premiumValueCheck))) {
            Label(btnEnginePartChangerBuyPart, "LOCKED");
            Usable(btnEnginePartChangerBuyPart, false);
            SetText(txtEnginePartChangerDescription, d->premiumMessage);
            return;
        }
        Label(btnEnginePartChangerBuyPart, std::to_string(d->Price));
    } else {
        Label(btnEnginePartChangerBuyPart, "EQUIP");
    }
    Usable(btnEnginePartChangerBuyPart, true);
}

// Makes the previewed part permanent: pay or use a spare, record it on the car, then put the
// replaced part into stock.
void SceneControllerCustomisation::ApplyEnginePart() {
    PlayNavigate();
    CarCustomisation* assembler = Assembler();
    const CarDetails* details = LoadedCarDetails();
    const PartDetails* d = DetailsOf(SelectedEnginePart);
    if (!assembler || !details || !d) return;
    const std::string shown = NameOf(SelectedEnginePart);
    if (shown == NameOf(FittedEnginePart)) return;  // fitting what is fitted would mint a spare
    const int spares = GetInventoryCount(details->EngineType, shown);
    // Purchase runs last in the condition, so a spare or free part costs nothing. A refused
    // payment returns before the car or the stock has changed.
    if (spares <= 0 && d->Price != 0 && !Purchase(d->Price)) return;
    ApplyArraySettingsString("EnginePart", d->EnginePartCategory, shown, ResaleValue(d->Price));
    // Takes one spare if there was one, so 2 becomes 1. A newly bought part goes straight onto the
    // car, and its count stays at 0.
    SetInventoryCount(details->EngineType, shown, spares > 0 ? spares - 1 : 0);
    // Stock is kept per engine type, so the removed part can be refitted to this kind of engine
    // later without paying.
    if (FittedEnginePart) {
        const std::string fitted = NameOf(FittedEnginePart);
        SetInventoryCount(details->EngineType, fitted, GetInventoryCount(details->EngineType, fitted) + 1);
    }
    // From here the names match, so a second press stops at the check near the top of this method.
    FittedEnginePart = SelectedEnginePart;
    Label(btnEnginePartChangerBuyPart, "FITTED");
    Usable(btnEnginePartChangerBuyPart, false);
    SaveProfile();
    CarPower = assembler->CalculateCarPower();
    SetText(txtEnginePartChangerPower, "Current: " + Hp(CarPower));
}

// ---------------------------------------------------------------------------
// Induction conversion.

std::vector<PartDetails*> SceneControllerCustomisation::EnginesOnSale() const {
    // Looks at direct children of the template and keeps their order, which is also the order the
    // swap menu steps through. The pointers refer to components of the template's own objects, so
    // they must not be deleted or kept beyond its life.
    std::vector<PartDetails*> out;
    if (engine::GameObject* root = EnginesCollectionTemplate.Get())
        for (engine::Transform* child : root->transform().children())
            if (auto* d = child->gameObject().GetComponent<PartDetails>();
                d && d->EnginePartCategory == "CompleteEngine" && d->EngineNotAvailableToBuy == 0)
                out.push_back(d);
    return out;
}

// Redraws the induction panel from the car's current state. SetEngineInductionType calls it again
// after a conversion to refresh the labels.
void SceneControllerCustomisation::ShowEngineInductionType() {
    HideConfirmationPanel();
    SetEnginePartMenu("InductionSwap");
    PlayNavigate();
    Show(PanelEnginePartChanger, false);
    Show(PanelEngineSwapChanger, false);
    Show(PanelEngineInductionChanger, true);
    const CarDetails* details = LoadedCarDetails();
    if (!details) return;
    Usable(btnEngineInductionNA, true);
    Usable(btnEngineInductionBlown, true);
    // Stays false when the fitted engine isn't among those on sale, and the turbo button is then
    // disabled.
    bool turbo = false;
    for (const PartDetails* d : EnginesOnSale())
        if (d->gameObject().name == details->EngineType) turbo = d->EngineHasTurboAvailable == 1;
    Usable(btnEngineInductionTurbo, turbo);
    if (engine::Button* b = btnEngineInductionTurbo.Get())
        if (engine::Transform* soon = b->transform().Find("pnlComingSoon")) soon->gameObject().SetActive(!turbo);
    const std::string& fitted = details->EngineInductionType;
    // Has to follow the general enabling above, otherwise the fitted type's button would be
    // switched on again.
    if (fitted == "NA") Usable(btnEngineInductionNA, false);
    if (fitted == "Blown") Usable(btnEngineInductionBlown, false);
    if (fitted == "Turbo") Usable(btnEngineInductionTurbo, false);
    // Three outcomes: the equipped text if fitted, "Blown FREE" if this engine type has a kit in
    // stock, or the name with its price, such as "Blown 900" for a price of 900.
    auto kitText = [&](const char* type, const char* equipped, int price) {
        const std::string shown = type;
        if (fitted == shown) return std::string(equipped);
        if (GetInventoryCount(details->EngineType, std::string("InductionType") + type) <= 0)
            return shown + " " + std::to_string(price);
        return shown + " FREE";
    };
    Label(btnEngineInductionNA, fitted == "NA" ? "NA EQUIPPED" : "NA FREE");
    Label(btnEngineInductionBlown, kitText("Blown", "BLOWN EQUIPPED", PriceInductionTypeBlown));
    Label(btnEngineInductionTurbo, kitText("Turbo", "Turbo EQUIPPED", PriceInductionTypeTurbo));
}

// The target comes from the InductionTypeToChangeTo member; the argument is ignored. Changing the
// argument at a call site therefore has no effect.
void SceneControllerCustomisation::SetEngineInductionType(std::string /*InductionType*/) {
    CarDetails* details = LoadedCarDetails();
    CarCustomisation* assembler = Assembler();
    if (!details || !assembler) return;
    const std::string next = InductionTypeToChangeTo;
    const std::string old = details->EngineInductionType;
    // Stops an empty or unknown choice before any money or stock is touched.
    if (next != "NA" && next != "Blown" && next != "Turbo") return;
    if (next == old) return;  // converting to what is fitted would mint a kit
    const int price = next == "Blown" ? PriceInductionTypeBlown : next == "Turbo" ? PriceInductionTypeTurbo : 0;
    const std::string engineType = details->EngineType;
    const int kits = GetInventoryCount(engineType, "InductionType" + next);
    // Going back to NA needs neither a kit nor a payment. The other two use a kit from stock first
    // and charge when there is none.
    if (next != "NA") {
        if (kits <= 0) {
            if (!Purchase(price)) return;
        } else {
            SetInventoryCount(engineType, "InductionType" + next, kits - 1);
        }
    }
    details->EngineInductionType = next;
    ApplyArraySettingsString("EngineInductionType", "EngineInductionType", next, ResaleValue(price));
    // The kit coming off goes into stock under this engine type, which is what makes a later
    // return to it free.
    SetInventoryCount(engineType, "InductionType" + old, GetInventoryCount(engineType, "InductionType" + old) + 1);
    // Copied after the induction entry is written, because storing an earlier copy below would put
    // the old entry back.
    std::vector<OwnedCarSelection> list = LoadedCarInformation;
    for (OwnedCarSelection& e : list) {
        // Parts are offered by induction type, so the conversion strips them all and returns them
        // to stock. Slots already at "None" are skipped, or a part named "None" would be counted.
        if (e.Category != "EnginePart" || e.strOption1 == "None") continue;
        SetInventoryCount(engineType, e.strOption1, GetInventoryCount(engineType, e.strOption1) + 1);
        e.strOption1 = "None";
        e.value = 0;
    }
    StoreCarInformation(std::move(list));
    assembler->CarInformation = LoadedCarInformation;
    assembler->SetEngineType();
    SaveProfile();
    ApplyArraySettingsString("EngineSound", "Induction", "Stock", 0);
    ShowEngineInductionType();
}

// ---------------------------------------------------------------------------
// Whole-engine swaps.

void SceneControllerCustomisation::ShowEngineSwapType() {
    SetEnginePartMenu("EngineSwap");
    PlayNavigate();
    Show(PanelEnginePartChanger, false);
    Show(PanelEngineInductionChanger, false);
    Show(PanelEngineSwapChanger, true);
    SelectedEngineIndex = 0;
    EnginesCollection.clear();
    const CarDetails* details = LoadedCarDetails();
    for (PartDetails* d : EnginesOnSale()) {
        Label(btnEngineSwapChangerBuyPart, "EQUIPPED");
        Usable(btnEngineSwapChangerBuyPart, false);
        if (details && d->gameObject().name == details->EngineType) ShowEngineDetails(*d);
        EnginesCollection.emplace_back(&d->transform());
    }
}

// A '$' in the description stands for a line break: "Iron block$Eight cylinders" shows as two
// lines.
void SceneControllerCustomisation::ShowEngineDetails(const PartDetails& d) {
    std::string description = d.PartDescription;
    std::replace(description.begin(), description.end(), '$', '\n');
    SetText(txtEngineSwapChangerDescription, description);
    if (engine::Image* image = imgEngineSwapChangerImage.Get()) image->sprite = d.PartImage;
}

// Shows one engine and sets the button to match; the swap itself is left to ApplyEngineSwap.
void SceneControllerCustomisation::EngineSwap(int NextEngineIndex) {
    if (NextEngineIndex < 0 || NextEngineIndex >= static_cast<int>(EnginesCollection.size())) return;
    const PartDetails* d = DetailsOf(EnginesCollection[static_cast<std::size_t>(NextEngineIndex)]);
    const CarDetails* details = LoadedCarDetails();
    if (!d || !details) return;
    const std::string name = d->gameObject().name;
    if (name == details->EngineType) {
        Label(btnEngineSwapChangerBuyPart, "EQUIPPED");
        Usable(btnEngineSwapChangerBuyPart, false);
    } else {
        Usable(btnEngineSwapChangerBuyPart, true);
        // An engine already in stock costs the fixed refit price, any other its full price.
        // ApplyEngineSwap makes the same choice from the same count, so the two must change
        // together.
        Label(btnEngineSwapChangerBuyPart, GetInventoryCount("Engine", name) > 0
                                               ? std::string("FIT $") + std::to_string(kPriceEngineRefit)
                                               : "BUY $" + std::to_string(d->Price));
    }
    ShowEngineDetails(*d);
    // Set last, so an index that failed the checks above can't become the one that gets bought.
    SelectedEngineIndex = NextEngineIndex;
}

void SceneControllerCustomisation::NextEngineSwap() {
    PlayNavigate();
    const int count = static_cast<int>(EnginesCollection.size());
    if (count == 0) return;
    // Wraps at the end: with four engines, index 3 goes to 0. PrevEngineSwap mirrors it, from 0 to
    // 3.
    EngineSwap(SelectedEngineIndex + 1 >= count ? 0 : SelectedEngineIndex + 1);
}

void SceneControllerCustomisation::PrevEngineSwap() {
    PlayNavigate();
    const int count = static_cast<int>(EnginesCollection.size());
    if (count == 0) return;
    EngineSwap(SelectedEngineIndex - 1 < 0 ? count - 1 : SelectedEngineIndex - 1);
}

// Replaces the whole engine. All the refusals come first; after payment the old engine, its parts
// and its induction kit go to stock, and the car starts with a bare NA engine.
void SceneControllerCustomisation::ApplyEngineSwap() {
    PlayNavigate();
    MyGameData* profile = MyGameData::control.Get();
    CarDetails* details = LoadedCarDetails();
    CarCustomisation* assembler = Assembler();
    if (!profile || !details || !assembler) return;
    if (SelectedEngineIndex < 0 || SelectedEngineIndex >= static_cast<int>(EnginesCollection.size())) return;
    const PartDetails* d = DetailsOf(EnginesCollection[static_cast<std::size_t>(SelectedEngineIndex)]);
    if (!d) return;
    const std::string next = d->gameObject().name;
    // The fitted engine is never bought again: that would charge and mint a spare engine.
    if (next == details->EngineType) return;
    // Checked before payment, so a car below the level is told why and loses no money.
    if (MyGameData::GetCarLevelExternal(details->CarLevelPoints) < kEngineSwapLevel) {
        ShowNotificationPanel("Engine Swap Not Available Until Car Level 10");
        return;
    }
    const int spares = GetInventoryCount("Engine", next);
    if (spares > 0) {
        // The spare is removed after the refit fee has been paid, so a refused payment leaves it
        // in stock.
        if (!Purchase(kPriceEngineRefit)) return;
        SetInventoryCount("Engine", next, spares - 1);
    } else if (!Purchase(d->Price)) {
        return;
    }
    // Saved before EngineType is overwritten, since the parts and kit below must be stocked under
    // the engine they came from.
    const std::string old = details->EngineType;
    std::vector<OwnedCarSelection> list = LoadedCarInformation;
    // Tuning and sound choices belonged to the old engine, so they are reset in the working copy,
    // which is stored once when all edits are done.
    parts_list::WriteFloats(list, "Tuning", "Timing", 0, 0, 0, 0);
    parts_list::WriteFloats(list, "Tuning", "AFR", 0, 0, 0, 0);
    parts_list::WriteString(list, "EngineSound", "SoundSet", "Stock", 0);
    parts_list::WriteString(list, "EngineSound", "Induction", "Stock", 0);
    SetInventoryCount("Engine", old, GetInventoryCount("Engine", old) + 1);
    details->EngineType = next;
    details->EngineInductionType = "NA";
    // The car's default engine is recorded with a resale value of 0, so refitting it adds nothing
    // to the car's worth.
    parts_list::WriteString(list, "EngineType", "EngineType", next,
                            next == details->DefaultEngineType ? 0.0f : ResaleValue(d->Price));
    for (OwnedCarSelection& e : list) {
        if (e.Category == "EnginePart") {
            if (e.strOption1 != "None") SetInventoryCount(old, e.strOption1, GetInventoryCount(old, e.strOption1) + 1);
            e.strOption1 = "None";
            e.value = 0;
        } else if (e.Category == "EngineInductionType") {
            // Builds the same key that the induction menu reads: "Turbo" gives
            // "InductionTypeTurbo". The entry must be read before it is set to "NA" below.
            const std::string kit = "InductionType" + e.strOption1.str();
            SetInventoryCount(old, kit, GetInventoryCount(old, kit) + 1);
            e.strOption1 = "NA";
            e.value = 0;
        }
    }
    StoreCarInformation(std::move(list));
    assembler->EngineTypeSelected = next;
    // Decides the wording that EnginePartHeader uses when a part category is next opened.
    engineSetToRotary = std::find(rotarys.begin(), rotarys.end(), next) != rotarys.end();
    // The assembler gets the new engine name and the stored list before SetEngineType, as it would
    // otherwise be working from the old engine's data.
    assembler->CarInformation = LoadedCarInformation;
    assembler->SetEngineType();
    Label(btnEngineSwapChangerBuyPart, "EQUIPPED");
    Usable(btnEngineSwapChangerBuyPart, false);
    SaveProfile();
}
