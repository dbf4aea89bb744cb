/*
 * Drives the workshop scene controller through its public calls and checks the results in three
 * places: the controller's state, the car in the scene, and the profile's coins and parts list.
 * Every test builds its own WorkshopFixture, several of them one per table row, so no purchase
 * carries over into the next case. The usual path is SetPartType to open a category, ChangePart to
 * step through it and SetPartStatus("Buy") to pay. That order matters, because buying acts on the
 * part last shown.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/image.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/camera/camera_move.h"
#include "game/menus/workshop/part_outline.h"
#include "tests/game/menus/workshop/workshop_fixture.h"

namespace {

using PT = SceneControllerCustomisation::PartTypeOptions;

TEST(WorkshopStart, BuildsTheSelectedCarAndLoadsItsPartLists) {
    WorkshopFixture f;
    ASSERT_NE(f.ws, nullptr);
    ASSERT_NE(f.ws->Assembler(), nullptr);
    EXPECT_EQ(f.ws->LoadedCarIndex, 0);
    EXPECT_EQ(f.ws->LoadedCarDetails()->CarID, "car-1");
    // The table holds pointers to the controller's live lists, so a failure can name the category
    // and no list is copied.
    struct Case { const char* name; const SceneControllerCustomisation::TransformList* list; } cases[] = {
        {"Bonnets", &f.ws->Bonnets}, {"FrontBars", &f.ws->FrontBars}, {"RearBars", &f.ws->RearBars},
        {"Guards", &f.ws->Guards}, {"Sideskirts", &f.ws->Sideskirts}, {"Spoilers", &f.ws->Spoilers},
        {"Taillights", &f.ws->Taillights}, {"Exhausts", &f.ws->Exhausts},
    };
    // Every category offers a real choice on the car.
    for (const Case& c : cases) EXPECT_GE(c.list->size(), 3u) << c.name;
    EXPECT_GE(f.ws->Roofs.size(), 3u);
    EXPECT_EQ(f.ws->WheelsCollection.size(), 3u);
    // A panel counts as closed when the lookup by its canvas path finds nothing.
    for (const char* panel : {"PanelParts", "PanelPaint", "PanelWheelPaint"})
        EXPECT_FALSE(engine::GameObject::Find(std::string("Canvas/") + panel)) << panel << " starts closed";
}

TEST(WorkshopStart, EveryEnginesCarOffersAChoiceInEachCategory) {
    for (const char* car : {"Brawler", "KestrelGT", "Wisp"}) {
        WorkshopFixture f({.carName = car});
        ASSERT_NE(f.ws->Assembler(), nullptr) << car;
        // The categories are walked by casting 0 to 8 to the enum. A new category value above 8
        // needs this bound raised, or it goes unchecked.
        for (int type = 0; type <= 8; ++type) {
            const auto* parts = f.ws->PartList(static_cast<PT>(type));
            EXPECT_GE(parts->size(), 3u) << car << " " << SceneControllerCustomisation::CategoryName(static_cast<PT>(type));
            // The stock part shows until the list is browsed; every other part waits hidden.
            if (type != static_cast<int>(PT::Roofs)) {
                EXPECT_EQ(f.Shown(*parts), (*parts)[0]->gameObject().name) << car;
            }
        }
        // Browsing shows a different part, and it is on the car at once.
        f.ws->SetPartType("Spoiler");
        // One step moves from the first spoiler to the second. Shown returns the first active part
        // in list order, so getting the name at index 1 also proves that the stock part at index 0
        // was switched off.
        f.ws->ChangePart();
        EXPECT_EQ(f.Shown(f.ws->Spoilers), f.ws->Spoilers[1]->gameObject().name) << car;
    }
}

TEST(WorkshopStart, MenuGatesFollowTheCar) {
    // The flags follow the order of the five button checks below, so the columns and the checks
    // must change together.
    struct Case { const char* car; bool parts, wheelType, wheels, engine, paint; } cases[] = {
        {"Brawler", true, true, true, true, true},
        // Not modifiable, but a pro car: body parts and wheel designs stay open.
        {"KestrelGT", true, true, false, false, true},
    };
    for (const Case& c : cases) {
        WorkshopFixture f({.carName = c.car});
        EXPECT_EQ(f.ws->btnParts->interactable, c.parts) << c.car;
        EXPECT_EQ(f.ws->btnWheelType->interactable, c.wheelType) << c.car;
        EXPECT_EQ(f.ws->btnWheels->interactable, c.wheels) << c.car;
        EXPECT_EQ(f.ws->btnEngine->interactable, c.engine) << c.car;
        // Paint stays reachable for the pro car because the same menu offers it liveries; the
        // paint tests check which panel opens there.
        EXPECT_EQ(f.ws->btnPaint->interactable, c.paint) << c.car;
    }
}

TEST(WorkshopStart, PaintPricesAreScaledOnceAndClamped) {
    // The limits show in the 1000 rows: a factor of 0 or -3 still charges a tenth, 100, and a
    // factor of 50 stops at double, 2000. NaN and infinity leave the price as it was. A fractional
    // result comes out whole: 1000 x 0.7333 gives 733.
    struct Case { int price; float adjustment; int expected; } cases[] = {
        {2000, 0.75f, 1500}, {1000, 0.7333f, 733}, {1000, 1.0f, 1000}, {1000, 0.0f, 100}, {1000, -3.0f, 100},
        {1000, 50.0f, 2000}, {1000, std::nanf(""), 1000}, {1000, INFINITY, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneControllerCustomisation::AdjustedPaintPrice(c.price, c.adjustment), c.expected)
            << c.price << " x " << c.adjustment;
    WorkshopFixture f({.paintPriceAdjustment = 0.75f});
    // 600 x 0.75 is 450. Scaling a second time would bring it below 340, which is how this check
    // catches a repeated adjustment.
    EXPECT_EQ(f.ws->PricePaint, 450) << "the scene's 600";
    EXPECT_EQ(f.ws->PricePaintWheels, 800) << "wheel paint is not scaled";
}

TEST(WorkshopMenus, OneMenuAtATimeWithItsButtonMarked) {
    WorkshopFixture f;
    f.ws->ChangeMenus("Paint");
    EXPECT_TRUE(f.Open(f.ws->PanelPaint));
    EXPECT_EQ(f.ws->btnPaint->GetComponent<engine::Image>()->color, (engine::Color{1, 0, 0, 1}));
    // The notification is opened on top of the paint menu so that the next menu change has both to
    // close.
    f.ws->ShowNotificationPanel("hello");
    f.ws->ChangeMenus("Parts");
    EXPECT_FALSE(f.Open(f.ws->PanelPaint));
    EXPECT_FALSE(f.Open(f.ws->PanelNotification)) << "a menu change closes the notification";
    EXPECT_TRUE(f.Open(f.ws->PanelPartsWorldSpace));
    EXPECT_EQ(f.ws->btnPaint->GetComponent<engine::Image>()->color, engine::Color::white);
    // A name that matches no menu still closes the open one and clears its button's mark, leaving
    // the workshop without an open menu.
    f.ws->ChangeMenus("Nonsense");
    EXPECT_FALSE(f.Open(f.ws->PanelPartsWorldSpace));
    EXPECT_EQ(f.ws->btnParts->GetComponent<engine::Image>()->color, engine::Color::white);
}

TEST(WorkshopFraming, MarkersAndTheEngineAreFramedWhereverTheCarStands) {
    WorkshopFixture f;
    CameraMove* orbit = f.ws->SceneCamera->GetComponent<CameraMove>();
    ASSERT_NE(orbit, nullptr);
    const engine::Vec3 car{40, 0, -25};
    // The car is moved off the origin so that framing worked out from world coordinates, instead
    // of from the car, would miss by tens of units.
    f.ws->LoadedCar->transform().SetPosition(car);
    // A marker on the car's own spot gives no direction: the car's position.
    EXPECT_LT((f.ws->FramingPosition(car, 6) - car).magnitude(), 1e-4f);
    // The marker supplies a direction and the second argument the distance: a marker 2 units ahead
    // of the car, framed at 6, gives the point 6 units ahead. The marker's own distance drops out.
    EXPECT_NEAR((f.ws->FramingPosition(car + engine::Vec3{0, 0, 2}, 6) - (car + engine::Vec3{0, 0, 6})).magnitude(), 0, 1e-4f);
    f.ws->ChangeMenus("Engine");
    // The controller steers the camera by filling in ManualPostion and raising this flag, so the
    // tests read the target from the orbit component without waiting for the camera to travel.
    EXPECT_EQ(orbit->ManualMoveFlag, 1);
    const engine::Vec3 holder = f.assembler().EngineHolder->position();
    // The engine view is held to bounds and not to an exact point: within 4 units of the engine
    // holder and within 6 of the car.
    EXPECT_LT((orbit->ManualPostion - holder).magnitude(), 4.0f) << "the camera stays beside the engine bay";
    EXPECT_LT((orbit->ManualPostion - car).magnitude(), 6.0f);
    // Lowered by hand so that the 1 seen afterwards can come only from the SetPartType call.
    orbit->ManualMoveFlag = 0;
    f.ws->SetPartType("Bonnet");
    EXPECT_EQ(orbit->ManualMoveFlag, 1);
    EXPECT_NEAR((orbit->ManualPostion - car).magnitude(), 6, 1e-3f);
}

TEST(WorkshopFraming, EachMarkerFramesItsSideOfTheCar) {
    WorkshopFixture f;
    CameraMove* orbit = f.ws->SceneCamera->GetComponent<CameraMove>();
    // The car's front lies towards positive z, so front markers need a positive range and rear
    // ones a negative range. Body parts are framed from 6 units and wheels from 5.
    struct Case { const char* type; float minZ, maxZ, distance; } cases[] = {
        {"Bonnet", 1, 10, 6}, {"FrontBar", 2, 10, 6}, {"RearBar", -10, -2, 6}, {"Spoiler", -10, -1, 6},
        {"FrontWheels", 0.5f, 10, 5}, {"RearWheels", -10, -0.5f, 5},
    };
    const engine::Vec3 car = f.ws->LoadedCar->transform().position();
    for (const Case& c : cases) {
        // The fixture is shared by all rows, so without this reset the flag raised by one row
        // would satisfy the next.
        orbit->ManualMoveFlag = 0;
        f.ws->SetPartType(c.type);
        EXPECT_EQ(orbit->ManualMoveFlag, 1) << c.type;
        EXPECT_GT(orbit->ManualPostion.z, c.minZ) << c.type;
        EXPECT_LT(orbit->ManualPostion.z, c.maxZ) << c.type;
        EXPECT_LT(orbit->ManualPostion.x, 0) << c.type << ": from the markers' side";
        EXPECT_NEAR((orbit->ManualPostion - car).magnitude(), c.distance, 1e-3f) << c.type;
    }
}

TEST(WorkshopExits, MainMenuAndDynoScenesByName) {
    {
        WorkshopFixture f;
        f.ws->LoadMainMenu();
        // The scene change gets one frame to take effect before the active scene is read.
        f.Frames(1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenuSimple");
    }
    {
        WorkshopFixture f;  // the usual way out: the header bar's back button
        // Pressing the button found in the scene covers its wiring to the exit as well, which a
        // direct call to LoadMainMenu does not.
        engine::GameObject::Find("Canvas/HeaderBar/btnBack")->GetComponent<engine::Button>()->Press();
        f.Frames(1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainMenuSimple");
    }
    {
        WorkshopFixture f;
        // The capture has to exist before LoadDyno runs. The test does not enter the dyno scene;
        // an error that quotes the scene's name is its evidence that the right one was requested.
        engine::LogCapture log;
        f.ws->LoadDyno();
        f.Frames(1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "14 - Dyno Room")) << "the dyno is asked for by its name";
    }
}

TEST(WorkshopPurchase, CashShortByOneIsRefusedAndExactCashBuys) {
    // The bonnet costs 900, so 899 is one short, 900 leaves exactly 0 and 5000 leaves 4100. The
    // middle row fixes the rule that cash equal to the price is enough.
    struct Case { int cash; bool bought; } cases[] = {{899, false}, {900, true}, {5000, true}};
    for (const Case& c : cases) {
        WorkshopFixture f({.cash = c.cash});
        f.ws->ChangeMenus("Parts");
        f.ws->SetPartType("Bonnet");
        f.ws->ChangePart();
        // These two asserts pin the content that the table relies on. If the second bonnet or its
        // price changes, the test stops here instead of reporting misleading cash totals.
        ASSERT_EQ(f.Shown(f.ws->Bonnets), "BonnetScoop");
        ASSERT_EQ(f.ws->LastSelectedPart->Price, 900);
        EXPECT_EQ(f.Label(f.ws->btnBuyPats), "BUY PART 900");
        f.ws->SetPartStatus("Buy");
        EXPECT_EQ(f.profile->coins, c.bought ? c.cash - 900 : c.cash) << c.cash;
        // A refused purchase leaves no BodyPart entry at all, so the lookup gives an empty string
        // although the scoop is still the part being browsed.
        EXPECT_EQ(f.Fitted("Bonnet"), c.bought ? "BonnetScoop" : "") << c.cash;
        EXPECT_EQ(f.ws->NotificationText->text, c.bought ? "" : "Not Enough Credits") << c.cash;
        EXPECT_EQ(f.Open(f.ws->PanelNotification), !c.bought) << c.cash;
        EXPECT_EQ(f.CountOf("BodyPart"), c.bought ? 1 : 0) << c.cash;
    }
}

TEST(WorkshopPurchase, ResaleValueIsHalfThePriceTruncated) {
    // The value is a float field but holds a whole number: 1999 / 2 is 999.5 and is stored as 999,
    // and a part costing 1 is worth 0.
    struct Case { int price; float value; } cases[] = {{1999, 999}, {900, 450}, {1, 0}};
    for (const Case& c : cases) {
        WorkshopFixture f;
        f.ws->SetPartType("Spoiler");
        f.ws->ChangePart();
        // The price is overwritten after browsing and before buying, because ChangePart decides
        // which part LastSelectedPart refers to and the purchase reads the price from there.
        f.ws->LastSelectedPart->Price = c.price;
        f.ws->SetPartStatus("Buy");
        const OwnedCarSelection* e = nullptr;
        for (const OwnedCarSelection& s : f.list())
            if (s.Category == "BodyPart" && s.SubCategory == "Spoiler") e = &s;
        ASSERT_NE(e, nullptr) << c.price;
        EXPECT_EQ(e->value, c.value) << c.price;
        EXPECT_EQ(f.profile->coins, 100000 - c.price);
        // The car's value counts the entry once the list is applied.
        const float before = f.assembler().CalculateCarValue();
        f.assembler().ApplyCustomisations(std::vector<OwnedCarSelection>(f.list()));
        EXPECT_EQ(f.assembler().CalculateCarValue(), before + c.value) << c.price;
    }
}

// The bonnets form a ring of stock, scoop and vented. A bought part joins the spares when another
// replaces it and leaves them when it is fitted again. Stepping onto a part that is neither free
// nor owned changes only what is shown.
TEST(WorkshopPurchase, SparesFollowTheSwaps) {
    WorkshopFixture f;
    f.ws->SetPartType("Bonnet");
    f.BrowseTo("BonnetScoop", f.ws->Bonnets);
    f.ws->SetPartStatus("Buy");
    EXPECT_EQ(f.Spares("BonnetScoop"), 0) << "bought and fitted, not spare";
    // Over a second, unbought bonnet: nothing changes hands.
    f.ws->ChangePart();
    EXPECT_EQ(f.Shown(f.ws->Bonnets), "BonnetVented");
    EXPECT_EQ(f.Fitted("Bonnet"), "BonnetScoop");
    // Buying the third returns the bonnet fitted before browsing, not the second.
    f.ws->SetPartStatus("Buy");
    EXPECT_EQ(f.Spares("BonnetScoop"), 1);
    EXPECT_EQ(f.Spares("BonnetVented"), 0);
    EXPECT_EQ(f.Fitted("Bonnet"), "BonnetVented");
    // On to the free stock bonnet: fitted at once, the vented one goes to the spares.
    f.ws->ChangePart();
    // The vented bonnet is the last of the list, so the next step wraps round to the first.
    EXPECT_EQ(f.Shown(f.ws->Bonnets), "BonnetStock");
    EXPECT_EQ(f.Fitted("Bonnet"), "BonnetStock");
    EXPECT_EQ(f.Spares("BonnetVented"), 1);
    // And the spare scoop is fitted from the spares, without a charge.
    const int cash = f.profile->coins;
    f.ws->ChangePart();
    EXPECT_EQ(f.Fitted("Bonnet"), "BonnetScoop");
    EXPECT_EQ(f.Spares("BonnetScoop"), 0);
    EXPECT_EQ(f.profile->coins, cash);
    EXPECT_EQ(f.CountOf("BodyPart"), 1) << "one entry per category";
}

TEST(WorkshopPurchase, APartBoughtTwiceIsChargedOnce) {
    WorkshopFixture f;
    f.ws->SetPartType("Exhausts");
    f.ws->ChangePart();
    const int price = f.ws->LastSelectedPart->Price;
    f.ws->SetPartStatus("Buy");
    // The part is already fitted at the second press, which must neither take the price again nor
    // add a copy to the spares.
    f.ws->SetPartStatus("Buy");
    EXPECT_EQ(f.profile->coins, 100000 - price);
    EXPECT_EQ(f.Spares(f.Shown(f.ws->Exhausts)), 0);
    EXPECT_EQ(f.CountOf("BodyPart"), 1);
}

TEST(WorkshopPurchase, RoofAccessoriesFitAndComeOffAsSpares) {
    WorkshopFixture f;
    f.ws->SetPartType("Roofs");
    EXPECT_EQ(f.ws->LastTogglePartSelected, 1) << "the first shown is the second of the list";
    const std::string name = f.ws->LastSelectedPart->gameObject().name;
    EXPECT_TRUE(f.ws->btnBuyTogglePart->gameObject().activeSelf());
    f.ws->BuyTogglePart(false);
    EXPECT_EQ(f.CountOf("BodyPart"), 1);
    // The button's label follows the fitted state: it offers removal while the accessory is on the
    // car and fitting while it is in the spares.
    EXPECT_EQ(f.Label(f.ws->btnFitPart), "REMOVE PART");
    // The sequence is off, on, off. The second removal shows that a part refitted from the spares
    // returns to them in the same way, and the break leaves the accessory off the car.
    for (int round = 1; round <= 2; ++round) {
        f.ws->TogglePart();  // off
        EXPECT_EQ(f.CountOf("BodyPart"), 0) << round;
        EXPECT_EQ(f.Spares(name), 1) << round;
        EXPECT_EQ(f.Label(f.ws->btnFitPart), "FIT PART");
        if (round == 2) break;
        f.ws->TogglePart();  // on again, from the spares
        EXPECT_EQ(f.CountOf("BodyPart"), 1) << round;
        EXPECT_EQ(f.Spares(name), 0) << round;
    }
    // The refit inside the loop must be free, so the total spent is still a single price.
    EXPECT_EQ(f.profile->coins, 100000 - f.ws->LastSelectedPart->Price) << "charged once";
}

TEST(WorkshopPurchase, TheBrowsedRoofAccessoryIsHighlightedUntilTheNextStep) {
    WorkshopFixture f;
    // Opening the roofs shows index 1 first, so this is the part about to be highlighted.
    engine::Transform& shown = *f.ws->Roofs[1];
    engine::MeshRenderer* mesh = shown.GetComponentInChildren<engine::MeshRenderer>(true);
    ASSERT_NE(mesh, nullptr);
    // A copy is needed here: the highlight replaces the entries in the renderer's own vector, and
    // a reference would change along with them.
    const std::vector<std::string> own = mesh->sharedMaterials;   // the car's own paint
    f.ws->SetPartType("Roofs");
    // Materials are referred to by name, so the highlight shows up as a different name in the
    // list. The original stays registered under its own name, which lets both be looked up and
    // compared below.
    EXPECT_NE(mesh->sharedMaterials, own) << "drawn with a lightened copy";
    auto lit = engine::RenderSystem::Get().materials().Find(mesh->sharedMaterials.at(0));
    auto base = engine::RenderSystem::Get().materials().Find(own.at(0));
    ASSERT_TRUE(lit && base);
    // The small margin lets equal reds pass, since a channel already at full strength cannot get
    // any lighter.
    EXPECT_GT(lit->color().r, base->color().r - 1e-6f);
    f.ws->ChangeMenus("Paint");
    EXPECT_EQ(mesh->sharedMaterials, own) << "a menu change puts the part's own material back";
    // The material is checked at once, but the outline component is looked for only after a frame
    // has run.
    f.Frames(1);
    EXPECT_EQ(shown.GetComponentInChildren<PartOutline>(true), nullptr);
}

TEST(WorkshopPurchase, UpsertsUpdateTheLastMatchingEntry) {
    OwnedCarSelection a, b;
    a.Category = b.Category = "Gearbox";
    a.SubCategory = b.SubCategory = "Type";
    a.strOption1 = "4";
    b.strOption1 = "5";
    // Two entries with the same category and subcategory are planted to show which one counts.
    // Reading gives "5", the later one, and writing "6" changes that same entry and leaves the "4"
    // before it alone.
    WorkshopFixture f({.partsList = {a, b}});
    EXPECT_EQ(f.ws->GetArraySettingString1("Gearbox", "Type"), "5");
    EXPECT_EQ(f.ws->GetArraySettingString1("Gearbox", "Nothing"), "");
    // With no matching entry the caller's fallback comes back, here 7, while the string lookup
    // above gives an empty string.
    EXPECT_EQ(f.ws->GetArraySettingfloat("Suspension", "Height", 7), 7);
    f.ws->ApplyArraySettingsString("Gearbox", "Type", "6", 0);
    ASSERT_EQ(f.list().size(), 2u);
    EXPECT_EQ(f.list()[0].strOption1, "4");
    EXPECT_EQ(f.list()[1].strOption1, "6");
    // The controller keeps its own copy of the list, and a write has to reach both that copy and
    // the profile's list.
    EXPECT_EQ(f.list(), f.ws->LoadedCarInformation);
    // No Suspension entry exists yet, so this write appends one and the list grows from 2 to 3.
    f.ws->ApplyArraySettingsFloat("Suspension", "Height", 0.3f, 0, 0, 0);
    EXPECT_EQ(f.list().size(), 3u);
    EXPECT_FLOAT_EQ(f.ws->GetArraySettingfloat("Suspension", "Height", 7), 0.3f);
}

TEST(WorkshopBadInput, UnknownNamesAndPricesChangeNothing) {
    WorkshopFixture f;
    // A copy taken up front, because the final check compares the whole list after all the bad
    // calls.
    const std::vector<OwnedCarSelection> before = f.list();
    engine::LogCapture log;
    f.ws->SetPartType("Wheelbarrow");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no part category \"Wheelbarrow\""));
    f.ws->SetPartStatus("Buy");  // nothing shown yet
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No body part is shown"));
    EXPECT_FALSE(f.ws->Purchase(-5));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "-5 is not a price"));
    f.ws->SetPartType("Bonnet");
    f.ws->ChangePart();
    // Taking a negative price from the coins would add 1500 to them, so the purchase has to be
    // refused before any arithmetic.
    f.ws->LastSelectedPart->Price = -1500;
    f.ws->SetPartStatus("Buy");
    // The unknown axle is followed by a wheel paint purchase, which must not charge its 800 or
    // store an entry.
    f.ws->SetWheelLocation("Middle");
    f.ws->SetWheelColor();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No axle \"Middle\""));
    // One check covers the whole run: a charge or a credit from any of the calls above would move
    // the total off its starting value.
    EXPECT_EQ(f.profile->coins, 100000);
    EXPECT_EQ(f.list(), before);
}

}  // namespace
