/*
 * Works the workshop's scene controller menu by menu and checks where each choice lands: the
 * coins, the car's list of OwnedCarSelection entries and the inventory of spares. The usual path
 * is to build a WorkshopFixture, open a menu or pick a part, call the matching Apply method and
 * compare the three. Selection has to come first, because Apply acts on what was selected last.
 * The rules that recur are that a purchase charges once and stores half the price as resale value,
 * that the part taken off becomes a spare, and that applying what is already fitted changes
 * nothing.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh_filter.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "game/menus/workshop/tyre_toggles.h"
#include "game/menus/workshop/ui_engine_part_image_swap.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/driving/vehicle_controller.h"
#include "tests/game/menus/workshop/workshop_fixture.h"

namespace {

using S = SceneControllerCustomisation;

// Returns the last entry with this category and sub-category, or nullptr when there is none; the
// tests use that null to show that nothing was stored. The pointer leads into the list, so the
// tests look an entry up afresh after a change instead of keeping it.
const OwnedCarSelection* Entry(const RecordArray<OwnedCarSelection>& list, const std::string& cat,
                               const std::string& sub) {
    const OwnedCarSelection* found = nullptr;
    for (const OwnedCarSelection& e : list)
        if (e.Category == cat && e.SubCategory == sub) found = &e;
    return found;
}

TEST(WorkshopWheels, PricesResaleAndSparesPerAxle) {
    // A set is the two wheels of one axle. Two or more spares fit it free and use up two, so 4
    // become 2 and 2 become 0; a single spare stays where it is and the full price is charged.
    struct Case {
        const char* label;
        const char* axle;        // "FrontWheels" or "RearWheels"
        const char* design;
        int spares;              // {"Wheels", design} before
        const char* button;      // the apply button's text after ChangeWheel
        bool sold;               // the button can be pressed
        int charged;
        float value;             // resale stored; -1: no entry written
        int sparesAfter;
        int stockSparesAfter;    // the fitted stock set comes off the car
    } cases[] = {
        {"front design bought", "FrontWheels", "FiveSpoke", 0, "BUY WHEELS        2400", true, 2400, 1200, 0, 2},
        {"rear design bought, halved once", "RearWheels", "DeepDish", 0, "BUY WHEELS        3600", true, 3600, 1800,
         0, 2},
        {"front set from the spares", "FrontWheels", "FiveSpoke", 2, "APPLY WHEELS ------", true, 0, 1200, 0, 2},
        {"rear set from the spares", "RearWheels", "DeepDish", 4, "APPLY WHEELS ------", true, 0, 1800, 2, 2},
        {"one wheel is not a set", "FrontWheels", "FiveSpoke", 1, "BUY WHEELS        2400", true, 2400, 1200, 1, 2},
        {"design not in the catalogue", "FrontWheels", "Ghost", 0, "NOT FOR SALE", false, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // This runs while the fixture is still being built, so the spares are present before the
        // scene loads. The variable f is not ready yet, which is why the profile is reached
        // through MyGameData::control.
        WorkshopFixture f({.beforeLoad = [&] {
            if (c.spares) MyGameData::control->SetInventoryCount("Wheels", c.design, c.spares);
        }});
        const int cash = f.profile->coins;
        f.ws->SetPartType(c.axle);
        f.ws->ChangeWheel(c.design);
        EXPECT_EQ(f.Label(f.ws->btnApplyWheelType), c.button);
        EXPECT_EQ(f.ws->btnApplyWheelType->interactable, c.sold);
        // Called even when the button cannot be pressed, so the unknown design shows that the
        // method itself refuses and does not rely on the button being disabled.
        f.ws->ApplyWheelType();
        EXPECT_EQ(cash - f.profile->coins, c.charged);
        const bool front = std::string(c.axle) == "FrontWheels";
        const OwnedCarSelection* e = Entry(f.list(), "SelectedWheels", front ? "Front" : "Rear");
        // A set taken from the spares still stores half its catalogue price: DeepDish at 3600
        // gives 1800 though nothing was charged.
        if (c.value < 0) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->strOption1.str(), c.design);
            EXPECT_EQ(e->value, c.value);
        }
        EXPECT_EQ(f.profile->GetInventoryCount("Wheels", c.design), c.sparesAfter);
        // Only one axle changes, so two stock wheels come off. The refused design leaves them on
        // the car and the count at 0.
        EXPECT_EQ(f.profile->GetInventoryCount("Wheels", "StockSteel"), c.stockSparesAfter);
    }
}

TEST(WorkshopWheels, ASecondPurchaseInOneVisitReturnsTheSetJustFitted) {
    WorkshopFixture f;
    f.ws->SetPartType("FrontWheels");
    f.ws->ChangeWheel("FiveSpoke");
    f.ws->ApplyWheelType();
    f.ws->ChangeWheel("DeepDish");
    f.ws->ApplyWheelType();
    // Two and not four: the first purchase takes the stock pair off, and the second takes off the
    // FiveSpoke pair, which is what the axle carried by then.
    EXPECT_EQ(f.profile->GetInventoryCount("Wheels", "StockSteel"), 2);
    EXPECT_EQ(f.profile->GetInventoryCount("Wheels", "FiveSpoke"), 2);
    EXPECT_EQ(f.ws->GetArraySettingString1("SelectedWheels", "Front"), "DeepDish");
}

TEST(WorkshopWheels, EveryDesignFitsInsideTheStockRim) {
    // Pieces are copied under the wheel at unit scale: their meshes must carry
    // the wheel's size and lie across the axle, or a design swap shows a drum
    // taller than the car.
    WorkshopFixture f;
    f.ws->SetPartType("FrontWheels");
    for (const auto& design : f.ws->WheelsCollection) {
        const std::string name = design->gameObject().name;
        f.ws->ChangeWheel(name);
        f.Frames(1);  // the previous pieces go at the end of the frame
        // The design's pieces hang below the stock wheel's own node, so this path stays the same
        // whichever design is shown.
        engine::Transform* holder = f.assembler().transform().Find("Wheel_FL/WheelFL/StockSteel");
        ASSERT_NE(holder, nullptr);
        ASSERT_GT(holder->childCount(), 0) << name;
        for (engine::Transform* piece : holder->children()) {
            auto* filter = piece->gameObject().GetComponent<engine::MeshFilter>();
            ASSERT_NE(filter, nullptr) << name;
            auto mesh = filter->GetSharedMesh();
            ASSERT_NE(mesh, nullptr) << name << " " << filter->sharedMesh;
            const engine::Vec3 size = mesh->bounds().size();
            // The axle runs along x, so x is the wheel's thickness while y and z span its
            // diameter. The lower limit on y catches a mesh that is nearly flat or empty and would
            // pass the upper limits.
            EXPECT_LE(size.x, 0.25f) << name << ": thin along the axle";
            EXPECT_LE(size.y, 1.0f) << name;
            EXPECT_LE(size.z, 1.0f) << name;
            EXPECT_GT(size.y, 0.1f) << name;
        }
    }
}

TEST(WorkshopWheels, NotEnoughCreditsKeepsThePreviewAndStoresNothing) {
    // DeepDish costs 3600, far more than the 100 held.
    WorkshopFixture f({.cash = 100});
    f.ws->SetPartType("RearWheels");
    f.ws->ChangeWheel("DeepDish");
    f.ws->ApplyWheelType();
    EXPECT_EQ(f.profile->coins, 100);
    EXPECT_EQ(Entry(f.list(), "SelectedWheels", "Rear"), nullptr);
    EXPECT_EQ(f.ws->NotificationText->text, S::kNotEnoughCredits);
    // The refusal leaves the selection alone: the preview still names DeepDish while the stored
    // list has no entry for the axle.
    EXPECT_EQ(f.ws->SelectedRearWheelName, "DeepDish");
}

// Makes a stored setting that carries one number in flOption1, for seeding a car's list before the
// scene loads.
OwnedCarSelection FloatEntry(const char* cat, const char* sub, float v) {
    OwnedCarSelection e;
    e.Category = cat;
    e.SubCategory = sub;
    e.flOption1 = v;
    return e;
}

TEST(WorkshopSizes, MenusLoadStoredOrDefaultValuesAndApplyStoresThem) {
    WorkshopFixture f({.partsList = {FloatEntry("WheelSize", "SizeRear", 20.0f / 18)}});
    f.ws->ChangeMenus("Wheels");
    // With nothing stored, the front falls back to 18, a ratio of 1. The rear reads its stored 20
    // / 18 and multiplies it back to 20.
    EXPECT_FLOAT_EQ(f.ws->SliderWheelDiameterFront->value(), 18);
    EXPECT_FLOAT_EQ(f.ws->SliderWheelDiameterRear->value(), 20);
    EXPECT_FLOAT_EQ(f.ws->SliderWheelWidthFront->value(), 8);
    // Width uses a base of 8, so 10 becomes 10 / 8 = 1.25. Moving the slider updates the
    // controller's value at once, but the list changes only with ApplyWheelSettings.
    f.ws->SliderWheelWidthFront->SetValue(10);
    EXPECT_FLOAT_EQ(f.ws->WheelWidthValueFront, 1.25f);
    f.ws->ApplyWheelSettings();
    EXPECT_FLOAT_EQ(Entry(f.list(), "WheelSize", "WidthFront")->flOption1, 1.25f);
    // The rear slider was loaded but not moved; applying writes the same ratio back, so opening
    // and applying the menu does not shift a stored size.
    EXPECT_FLOAT_EQ(Entry(f.list(), "WheelSize", "SizeRear")->flOption1, 20.0f / 18);

    f.ws->ChangeMenus("Tyre");
    EXPECT_FLOAT_EQ(f.ws->SliderTyreSidewallFront->value(), 0);
    EXPECT_FLOAT_EQ(f.ws->SliderTyreWidthRear->value(), 0);
    f.ws->SliderTyreSidewallRear->SetValue(3);
    f.ws->ApplyTyreSettings();
    // The sidewall is divided by 18 as well but counts from 0 instead of 18, so a setting of 3 is
    // stored as 3 / 18, about 0.167.
    EXPECT_FLOAT_EQ(Entry(f.list(), "TyreSize", "SizeRear")->flOption1, 3.0f / 18);
    // Never moved and never loaded: not written.
    EXPECT_EQ(Entry(f.list(), "TyreSize", "SizeFront"), nullptr);
    // Applying tyres must not write the settings of the suspension menu, which was not opened
    // here.
    EXPECT_EQ(Entry(f.list(), "Suspension", "Height"), nullptr);
}

TEST(WorkshopSuspension, RaceKitBoughtOrTakenAndReturnedOnlyWhenFitted) {
    WorkshopFixture f;
    const std::string car = f.car().CarName;
    const int cash = f.profile->coins;
    f.ws->ChangeMenus("Suspension");
    // On normal suspension the height slider and the apply button are locked; fitting the race kit
    // further down is what unlocks the settings.
    EXPECT_FALSE(f.ws->btnApplySuspension->interactable);
    EXPECT_FALSE(f.ws->SliderSuspensionHeight->interactable);
    EXPECT_EQ(f.Label(f.ws->btnSuspensionRace), "RACE " + std::to_string(f.ws->PriceSuspension));

    // Normal on a normal car: no kit appears from nowhere.
    f.ws->ChangeSuspensionType("Normal");
    EXPECT_EQ(f.Spares("Suspension Race"), 0);

    f.ws->ChangeSuspensionType("Race");
    EXPECT_EQ(cash - f.profile->coins, f.ws->PriceSuspension);
    // The halving is an integer division made before the cast, so an odd price would round down.
    EXPECT_EQ(Entry(f.list(), "Suspension", "Type")->value, static_cast<float>(f.ws->PriceSuspension / 2));
    EXPECT_TRUE(f.ws->btnApplySuspension->interactable);
    EXPECT_TRUE(f.ws->SliderWheelCamberRear->interactable);
    // A second press neither charges nor takes a kit.
    f.ws->ChangeSuspensionType("Race");
    EXPECT_EQ(cash - f.profile->coins, f.ws->PriceSuspension);

    f.ws->SliderWheelCamberFront->SetValue(-4);
    f.ws->ApplySuspensionSettings();
    EXPECT_FLOAT_EQ(Entry(f.list(), "Suspension", "CamberFront")->flOption1, -4);

    // The first press takes the kit off and puts it in the spares. The second finds normal
    // suspension already fitted, so the count stays at 1 and does not grow to 2.
    f.ws->ChangeSuspensionType("Normal");
    f.ws->ChangeSuspensionType("Normal");
    EXPECT_EQ(f.Spares("Suspension Race"), 1);
    // A kit among the spares replaces the price on the button.
    EXPECT_EQ(f.Label(f.ws->btnSuspensionRace), "RACE FREE");

    f.ws->ChangeSuspensionType("Race");
    EXPECT_EQ(cash - f.profile->coins, f.ws->PriceSuspension) << "the kit is fitted from the spares";
    EXPECT_EQ(f.Spares("Suspension Race"), 0);
    (void)car;
}

TEST(WorkshopCompound, PricesOwnershipAndDisplay) {
    // The forward and sideways values are the fill of the two grip bars, from 0 to 1. A compound
    // with no charge reads plain APPLY; one that must be bought adds its price.
    struct Case {
        const char* compound;
        float forward, sideways;
        const char* applyText;
        int charged;
    } cases[] = {
        {"Street", 0.5f, 0.8f, "APPLY", 0},
        {"Economy", 0.5f, 0.5f, "APPLY", 0},
        {"Sport", 0.8f, 0.9f, "APPLY 5000", 5000},
        {"Drag", 0.9f, 0.4f, "APPLY 10000", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compound);
        WorkshopFixture f;
        const int cash = f.profile->coins;
        f.ws->ChangeMenus("TyreCompound");
        // Selecting changes the texts and the grip bars; the choice is stored by ApplyTyreType
        // further down.
        f.ws->SetTyreType(c.compound);
        EXPECT_EQ(f.ws->txtApplyTyreCompound->text, c.applyText);
        EXPECT_EQ(f.ws->txtCurrentTyreCompound->text, c.compound);
        EXPECT_FLOAT_EQ(f.ws->imgTyreForwardGrip->fillAmount(), c.forward);
        EXPECT_FLOAT_EQ(f.ws->imgTyreSidewaysGrip->fillAmount(), c.sideways);
        f.ws->ApplyTyreType();
        EXPECT_EQ(cash - f.profile->coins, c.charged);
        EXPECT_EQ(f.ws->GetArraySettingString1("TyreCompound", "Type"), c.compound);
        EXPECT_EQ(f.ws->txtApplyTyreCompound->text, "FITTED");
        // Bought once per car model: the second fit is free.
        f.ws->SetTyreType(c.compound);
        EXPECT_EQ(f.ws->txtApplyTyreCompound->text, "APPLY");
        // The total is measured from the start of the case, so Sport must still stand at 5000
        // after the second fit and not at 10000.
        f.ws->ApplyTyreType();
        EXPECT_EQ(cash - f.profile->coins, c.charged);
    }
}

TEST(WorkshopGearbox, ChoicesAreWrittenAndReadBack) {
    // The bar shows reliability, which drops by 0.25 for each gear from 2 to 5. Another such step
    // would leave 6 gears with an empty bar, but it gets 0.1. Stock gears share the 0.5 of the
    // 4-speed.
    struct Case {
        const char* gears;
        const char* current;
        float bar;
        const char* applyText;
        int charged;
    } cases[] = {
        {"Stock", "Stock Gears", 0.5f, "APPLY", 0}, {"2", "2 Gears", 1.0f, "APPLY 5000", 5000},
        {"3", "3 Gears", 0.75f, "APPLY 5000", 5000}, {"4", "4 Gears", 0.5f, "APPLY 5000", 5000},
        {"5", "5 Gears", 0.25f, "APPLY 5000", 5000}, {"6", "6 Gears", 0.1f, "APPLY 5000", 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gears);
        WorkshopFixture f;
        const int cash = f.profile->coins;
        f.ws->ChangeMenus("Gearing");
        // A car without a stored Gearbox entry is shown as having stock gears.
        EXPECT_EQ(f.ws->txtCurrentGearbox->text, "Stock Gears");
        f.ws->SetGearboxType(c.gears);
        EXPECT_EQ(f.ws->txtCurrentGearbox->text, c.current);
        EXPECT_EQ(f.ws->txtApplyGearbox->text, c.applyText);
        EXPECT_FLOAT_EQ(f.ws->imgGearboxReliability->fillAmount(), c.bar);
        f.ws->ApplyGearbox();
        EXPECT_EQ(cash - f.profile->coins, c.charged);
        // The list keeps the bare key, such as "5", while the text on screen adds the word Gears.
        // Stock is written too, although it costs nothing.
        EXPECT_EQ(f.ws->GetArraySettingString1("Gearbox", "Type"), c.gears);
        // Read back: the menu opens on the fitted gearbox, already owned.
        f.ws->ChangeMenus("Gearing");
        EXPECT_EQ(f.ws->txtCurrentGearbox->text, c.current);
        EXPECT_EQ(f.ws->txtApplyGearbox->text, "FITTED");
        f.ws->ApplyGearbox();
        EXPECT_EQ(cash - f.profile->coins, c.charged);
    }
}

TEST(WorkshopGearbox, NotEnoughCreditsStoresNothing) {
    // One credit short of the 5000 price, so this tests the edge of the cash check.
    WorkshopFixture f({.cash = 4999});
    f.ws->ChangeMenus("Gearing");
    f.ws->SetGearboxType("5");
    f.ws->ApplyGearbox();
    EXPECT_EQ(f.profile->coins, 4999);
    // A refused purchase must leave no trace in either place, the fitted entries or the inventory.
    EXPECT_EQ(Entry(f.list(), "Gearbox", "Type"), nullptr);
    EXPECT_EQ(f.Spares("Gearbox|5"), 0);
}

TEST(WorkshopPlate, TypedTextIsBoundedToWhatAPlateShows) {
    // Letters are raised to upper case and the result stops at 8 characters, so TOOLONGPLATE ends
    // at its P. Spaces and hyphens stay. Angle brackets and slashes are dropped but the letters
    // between them are kept, which turns the bold tags around HI into BHIB. Both bytes of the
    // accented letter go, as does the line break.
    struct Case { const char* typed; const char* plate; } cases[] = {
        {"abc 123", "ABC 123"}, {"TOOLONGPLATE", "TOOLONGP"}, {"<b>HI</b>", "BHIB"},
        {"R\xC3\xA9-1\n", "R-1"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(S::PlateText(c.typed), c.plate) << c.typed;

    WorkshopFixture f;
    f.ws->ChangeMenus("Plate");
    EXPECT_EQ(f.ws->inputPlateText->text(), "PLATE");
    // The raw text goes into the field and is filtered by SetPlateText: the brackets vanish, the u
    // inside them stays, and BURN 9 results.
    f.ws->inputPlateText->SetText("b<u>rn 9");
    f.ws->SetPlateText();
    EXPECT_EQ(f.car().CarLabel.str(), "BURN 9");
    // The label is held twice, in the saved car and in the loaded car's details, and both must
    // agree.
    EXPECT_EQ(f.ws->LoadedCarDetails()->CarLabel, "BURN 9");
}

}  // namespace

namespace {

TEST(WorkshopEngine, HeadersSpaceWordsAndRenameRotarySlots) {
    // A header is the category name with a space before each inner capital. For a rotary engine
    // three categories get a name of their own, while FuelSystem still follows the general rule.
    struct Case { const char* category; bool rotary; const char* header; } cases[] = {
        {"IntakeManifold", false, "Intake Manifold"}, {"RotatingAssembly", false, "Rotating Assembly"},
        {"Camshaft", false, "Camshaft"},             {"Camshaft", true, "Rotors"},
        {"Heads", true, "Housings"},                  {"RotatingAssembly", true, "Assembly"},
        {"FuelSystem", true, "Fuel System"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneControllerCustomisation::EnginePartHeader(c.category, c.rotary), c.header) << c.category;
}

TEST(WorkshopEngine, APartSwapChangesPowerValueAndSpares) {
    WorkshopFixture f;
    const std::string engineType = f.ws->LoadedCarDetails()->EngineType;
    const int cash = f.profile->coins;
    // Opening a category selects the part that is fitted, so the button reads FITTED before any
    // browsing.
    f.ws->SetEnginePartSelection("Camshaft");
    ASSERT_NE(f.ws->SelectedEnginePart.Get(), nullptr);
    EXPECT_EQ(f.ws->SelectedEnginePart->gameObject().name, "CamStock");
    EXPECT_EQ(f.Label(f.ws->btnEnginePartChangerBuyPart), "FITTED");
    // The starting figures are taken before NextEnginePart, because browsing puts the previewed
    // part on the car and the assembler then counts it.
    const float before = f.ws->CarPower;
    const float reliabilityBefore = f.assembler().CalculateCarReliability();
    const float valueBefore = f.assembler().CalculateCarValue();
    f.ws->NextEnginePart();
    EXPECT_EQ(f.ws->SelectedEnginePart->gameObject().name, "CamRace");
    EXPECT_EQ(f.Label(f.ws->btnEnginePartChangerBuyPart), "3000");
    // The race cam scales the engine by 110 %: the preview says so before buying.
    const float after = f.assembler().CalculateCarPower();
    EXPECT_FLOAT_EQ(after, before * 1.1f);
    EXPECT_NE(f.ws->txtEnginePartChangerPower->text.find("After: "), std::string::npos);
    f.ws->ApplyEnginePart();
    EXPECT_EQ(cash - f.profile->coins, 3000);
    EXPECT_EQ(f.ws->GetArraySettingString1("EnginePart", "Camshaft"), "CamRace");
    // Spares of engine parts are kept under the engine's type. The stock cam taken off becomes one
    // spare, while the race cam goes straight onto the car and is not counted.
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "CamStock"), 1);
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "CamRace"), 0);
    EXPECT_FLOAT_EQ(f.ws->CarPower, after);
    // Rebuilt from the stored list: power, reliability and value as the parts give them.
    f.ws->SetEnginePartSelection("None");
    EXPECT_FLOAT_EQ(f.assembler().CalculateCarPower(), after);
    // The race cam costs 25 points of reliability compared with the stock one.
    EXPECT_FLOAT_EQ(f.assembler().CalculateCarReliability(), reliabilityBefore - 25);
    // The assembler is given the current list before its value is asked for. The value then rises
    // by 1500, half the 3000 paid for the cam.
    f.assembler().CarInformation = f.list();
    EXPECT_FLOAT_EQ(f.assembler().CalculateCarValue(), valueBefore + 1500);
    // Pressing again on the fitted part neither charges nor mints a spare.
    f.ws->SetEnginePartSelection("Camshaft");
    f.ws->ApplyEnginePart();
    EXPECT_EQ(cash - f.profile->coins, 3000);
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "CamRace"), 0);
    // Back to the stock cam from the spares: free, and the race cam is the spare now.
    f.ws->NextEnginePart();
    EXPECT_EQ(f.Label(f.ws->btnEnginePartChangerBuyPart), "EQUIP");
    f.ws->ApplyEnginePart();
    EXPECT_EQ(cash - f.profile->coins, 3000);
    // The two cams trade places: the race cam's count goes from 0 to 1 and the stock cam's from 1
    // to 0.
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "CamRace"), 1);
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "CamStock"), 0);
}

}  // namespace

namespace {

// Level 10 starts at 500 x 9 x 9 = 40500 points.
constexpr int kLevel10 = 500 * 81;  // level L starts at 500 x (L - 1)^2 points

TEST(WorkshopEngineSwap, BrowsingWrapsBothWays) {
    WorkshopFixture f({.levelPoints = kLevel10});
    f.ws->ShowEngineSwapType();
    ASSERT_EQ(f.ws->EnginesCollection.size(), 3u);
    EXPECT_EQ(f.ws->SelectedEngineIndex, 0);
    // There are three engines, so stepping back from index 0 lands on 2, and stepping on from 2
    // returns to 0.
    f.ws->PrevEngineSwap();
    EXPECT_EQ(f.ws->SelectedEngineIndex, 2);
    f.ws->NextEngineSwap();
    EXPECT_EQ(f.ws->SelectedEngineIndex, 0);
    f.ws->NextEngineSwap();
    EXPECT_EQ(f.ws->SelectedEngineIndex, 1);
    EXPECT_EQ(f.ws->txtEngineSwapChangerDescription->text, "Air-cooled flat six\nHigh-revving");
    EXPECT_EQ(f.Label(f.ws->btnEngineSwapChangerBuyPart), "BUY $14000");
}

TEST(WorkshopEngineSwap, LevelGateChargeSparesAndPartsGoBack) {
    // The first case has 500 x 8 x 8 = 32000 points, exactly the start of level 9 and so one level
    // short. A charge of 0 also marks the case where the swap is refused.
    struct Case { const char* label; int points; bool spare; int charged; } cases[] = {
        {"level 9 cannot swap", 500 * 64, false, 0},
        {"level 10 buys the engine", kLevel10, false, 14000},
        {"a spare engine is refitted for 1000", kLevel10, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WorkshopFixture f({.levelPoints = c.points, .beforeLoad = [&] {
            if (c.spare) MyGameData::control->SetInventoryCount("Engine", "FlatSix", 1);
        }});
        // Copied now, because the swap overwrites the engine type in the loaded car's details.
        const std::string old = f.ws->LoadedCarDetails()->EngineType;
        ASSERT_NE(old, "FlatSix");
        // A fitted race cam and a blower kit must come back as spares of the old engine.
        f.ws->SetEnginePartSelection("Camshaft");
        f.ws->NextEnginePart();
        f.ws->ApplyEnginePart();
        // Read after the cam was bought, so its price does not count towards the engine's charge.
        const int cash = f.profile->coins;
        f.ws->ShowEngineSwapType();
        f.ws->NextEngineSwap();
        ASSERT_EQ(f.ws->EnginesCollection[1]->gameObject().name, "FlatSix");
        f.ws->ApplyEngineSwap();
        EXPECT_EQ(cash - f.profile->coins, c.charged);
        // A swap refused for the level must leave both the old engine and the cam fitted to it in
        // place.
        if (c.charged == 0) {
            EXPECT_EQ(f.ws->NotificationText->text, "Engine Swap Not Available Until Car Level 10");
            EXPECT_EQ(f.ws->LoadedCarDetails()->EngineType, old);
            EXPECT_EQ(f.ws->GetArraySettingString1("EnginePart", "Camshaft"), "CamRace");
            continue;
        }
        EXPECT_EQ(f.ws->LoadedCarDetails()->EngineType, "FlatSix");
        // The new engine starts naturally aspirated, whatever parts the old one carried.
        EXPECT_EQ(f.ws->LoadedCarDetails()->EngineInductionType, "NA");
        EXPECT_EQ(f.ws->GetArraySettingString1("EngineType", "EngineType"), "FlatSix");
        const OwnedCarSelection* e = Entry(f.list(), "EngineType", "EngineType");
        // Half the catalogue price of 14000, even when the engine came from the spares and only
        // the 1000 for refitting was charged.
        EXPECT_EQ(e->value, 7000);
        EXPECT_EQ(f.ws->GetArraySettingString1("EnginePart", "Camshaft"), "None");
        // The cam goes back under the old engine's type, while the engine itself is a spare in the
        // Engine category.
        EXPECT_EQ(f.profile->GetInventoryCount(old, "CamRace"), 1);
        EXPECT_EQ(f.profile->GetInventoryCount("Engine", old), 1);
        EXPECT_EQ(f.profile->GetInventoryCount("Engine", "FlatSix"), 0);
        EXPECT_EQ(f.Label(f.ws->btnEngineSwapChangerBuyPart), "EQUIPPED");
        // Pressing again on the engine now fitted changes nothing.
        const int after = f.profile->coins;
        f.ws->ApplyEngineSwap();
        EXPECT_EQ(f.profile->coins, after);
        EXPECT_EQ(f.profile->GetInventoryCount("Engine", "FlatSix"), 0);
        // Back to the car's own engine: its resale value is 0.
        f.ws->ShowEngineSwapType();
        // The limit of three steps covers the whole list once. If the old engine were missing, the
        // loop would still end and the check after the swap would fail.
        for (int i = 0; i < 3 && f.ws->EnginesCollection[f.ws->SelectedEngineIndex]->gameObject().name != old; ++i)
            f.ws->NextEngineSwap();
        f.ws->ApplyEngineSwap();
        EXPECT_EQ(f.ws->LoadedCarDetails()->EngineType, old);
        ASSERT_EQ(old, f.ws->LoadedCarDetails()->DefaultEngineType);
        // The entry stays in the list with a value of 0, so the car's own engine adds nothing to
        // its resale price.
        EXPECT_EQ(Entry(f.list(), "EngineType", "EngineType")->value, 0);
    }
}

}  // namespace

namespace {

TEST(WorkshopInduction, ConversionsChargeOrUseAKitAndReturnPartsAndTheOldKit) {
    WorkshopFixture f;
    // The tests below read this pointer again after each conversion and expect it to show the new
    // type, so the controller has to update the same record.
    CarDetails* details = f.ws->LoadedCarDetails();
    const std::string engineType = details->EngineType;
    ASSERT_EQ(details->EngineInductionType, "NA");
    // A bought cam is fitted first, so that the conversion has a part to hand back.
    f.ws->SetEnginePartSelection("Camshaft");
    f.ws->NextEnginePart();
    f.ws->ApplyEnginePart();
    const int cash = f.profile->coins;

    // Converting to what is fitted changes nothing.
    f.ws->ShowConfirmationPanel("NA");
    f.ws->SetEngineInductionType("");
    // Without a check for the type already fitted, this would create a spare kit out of nothing.
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "InductionTypeNA"), 0);

    // The two calls belong together: the confirmation panel records which type is wanted, and
    // SetEngineInductionType carries the conversion out.
    f.ws->ShowConfirmationPanel("Blown");
    f.ws->SetEngineInductionType("");
    EXPECT_EQ(cash - f.profile->coins, f.ws->PriceInductionTypeBlown);
    EXPECT_EQ(details->EngineInductionType, "Blown");
    const OwnedCarSelection* e = Entry(f.list(), "EngineInductionType", "EngineInductionType");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, static_cast<float>(f.ws->PriceInductionTypeBlown / 2));
    EXPECT_EQ(f.ws->GetArraySettingString1("EnginePart", "Camshaft"), "None");
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "CamRace"), 1);
    // The kit that came off becomes a spare under the engine's type, beside the cam removed with
    // it.
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "InductionTypeNA"), 1);
    EXPECT_EQ(f.ws->GetArraySettingString1("EngineSound", "Induction"), "Stock");

    // Back to NA: free, and the blower kit is a spare; going blown again uses it.
    f.ws->ShowConfirmationPanel("NA");
    f.ws->SetEngineInductionType("");
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "InductionTypeBlown"), 1);
    f.ws->ShowEngineInductionType();
    EXPECT_EQ(f.Label(f.ws->btnEngineInductionBlown), "Blown FREE");
    f.ws->ShowConfirmationPanel("Blown");
    f.ws->SetEngineInductionType("");
    // Still one price in total since cash was read: the second blown conversion used the spare
    // kit, whose count drops back to 0.
    EXPECT_EQ(cash - f.profile->coins, f.ws->PriceInductionTypeBlown);
    EXPECT_EQ(f.profile->GetInventoryCount(engineType, "InductionTypeBlown"), 0);
    // The resale value is again half the price, even though the kit came from the spares.
    EXPECT_EQ(Entry(f.list(), "EngineInductionType", "EngineInductionType")->value,
              static_cast<float>(f.ws->PriceInductionTypeBlown / 2));
}

TEST(WorkshopInduction, NotEnoughCreditsChangesNothing) {
    WorkshopFixture f({.cash = 100});
    f.ws->ShowConfirmationPanel("Blown");
    f.ws->SetEngineInductionType("");
    EXPECT_EQ(f.profile->coins, 100);
    EXPECT_EQ(f.ws->LoadedCarDetails()->EngineInductionType, "NA");
    // A car that was never converted has no such entry, so null shows that the refusal wrote
    // nothing.
    EXPECT_EQ(Entry(f.list(), "EngineInductionType", "EngineInductionType"), nullptr);
}

}  // namespace

namespace {

// Gives nullptr when no object has this path, so a test can assert on the result before using it.
engine::Toggle* ToggleAt(const std::string& path) {
    engine::GameObject* go = engine::GameObject::Find(path);
    return go ? go->GetComponent<engine::Toggle>() : nullptr;
}

TEST(WorkshopTyreToggles, RestoreStoredChoicesAndOnlyASwitchedOnToggleWrites) {
    OwnedCarSelection left;
    left.Category = "TyreColour";
    left.SubCategory = "Left";
    left.strOption1 = "D02828";
    WorkshopFixture f({.partsList = {left}});
    f.ws->ChangeMenus("Smoke");
    // The frames let the panel's scripts run and restore the stored choice before the toggles are
    // read.
    f.Frames(2);
    engine::Toggle* red = ToggleAt("Canvas/PanelSmoke/LeftRed");
    engine::Toggle* blue = ToggleAt("Canvas/PanelSmoke/RightBlue");
    engine::Toggle* green = ToggleAt("Canvas/PanelSmoke/RightGreen");
    ASSERT_TRUE(red && blue && green);
    EXPECT_TRUE(red->isOn()) << "the stored smoke colour is shown";
    // Showing the stored colour must leave the stored value as it was.
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreColour", "Left"), "D02828");

    blue->SetIsOn(true);
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreColour", "Right"), "2858D0");
    // Switching green on turns blue off. Both toggles change, and the stored colour must come from
    // the one now on.
    green->SetIsOn(true);
    EXPECT_FALSE(blue->isOn());
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreColour", "Right"), "28B048");
    // A toggle told of its change while off leaves the choice alone.
    blue->GetComponent<SetTyreColour>()->ToggleChanged();
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreColour", "Right"), "28B048");

    f.ws->ChangeMenus("TyreDesign");
    f.Frames(2);
    ToggleAt("Canvas/PanelTyreDesign/DesignThickWall")->SetIsOn(true);
    ToggleAt("Canvas/PanelTyreDesign/ColourYellow")->SetIsOn(true);
    // Design and colour are separate choices: setting the colour afterwards leaves ThickWall in
    // place.
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreDesign", "TyreDesign"), "ThickWall");
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreDesignColour", "TyreDesignColour"), "F0C020");
    ToggleAt("Canvas/PanelTyreDesign/DesignWall")->SetIsOn(true);
    EXPECT_EQ(f.ws->GetArraySettingString1("TyreDesign", "TyreDesign"), "Wall");
}

}  // namespace

namespace {

TEST(WorkshopEngine, TheMenuPictureFollowsTheKindOfEngine) {
    WorkshopFixture f;
    f.ws->ChangeMenus("Engine");
    f.Frames(1);
    auto* swap = engine::FindObjectOfType<UIEnginePartImageSwap>();
    ASSERT_NE(swap, nullptr);
    auto* image = swap->GetComponent<engine::Image>();
    EXPECT_EQ(image->sprite, "Icons/Piston") << "a piston engine keeps the image's own picture";
    f.ws->engineSetToRotary = true;
    // The picture follows the flag from frame to frame, so a frame has to pass after each change
    // before the sprite is read.
    f.Frames(1);
    EXPECT_EQ(image->sprite, "Icons/Rotary");
    f.ws->engineSetToRotary = false;
    f.Frames(1);
    EXPECT_EQ(image->sprite, "Icons/Piston");
}

}  // namespace

namespace {

TEST(WorkshopWheels, AlternativeSetsCycleAndAreStoredFree) {
    WorkshopFixture f({.carName = "KestrelGT"});
    const int cash = f.profile->coins;
    f.ws->SetPartType("FrontWheels");
    // For this car, choosing the front wheels opens the panel of alternative sets.
    EXPECT_TRUE(f.Open(f.ws->PanelProWheelsType));
    const auto& sets = f.assembler().ProWheelsFL;
    ASSERT_GE(sets.size(), 2u);
    std::vector<std::string> seen;
    // One press more than there are sets, so the last press repeats the first choice. With two
    // sets the names run first, second, first.
    for (std::size_t i = 0; i < sets.size() + 1; ++i) {
        f.ws->ChangeProWheel();
        seen.push_back(f.ws->SelectedFrontWheelName);
        int shown = 0;
        // Each active set adds 1, so a sum of 1 rules out both an empty axle and two sets shown
        // together.
        for (const auto& w : sets) shown += w->gameObject().activeSelf();
        EXPECT_EQ(shown, 1) << "one set on the axle at a time";
    }
    // Every set comes round, and the cycle wraps back to where it began.
    EXPECT_EQ(seen.front(), seen.back());
    f.ws->ApplyProWheelType();
    const OwnedCarSelection* e = Entry(f.list(), "ProCarWheels", "Front");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->strOption1.str(), seen.back());
    // The set was free, so it is stored with no resale value.
    EXPECT_EQ(e->value, 0);
    EXPECT_EQ(f.profile->coins, cash);
}

}  // namespace
