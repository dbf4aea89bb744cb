// The car yard and the barn on the game's own content: what is offered on
// which weekday, the preview, the price board and the purchase road.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/menus/car_selection_button.h"
#include "game/menus/scene_controller_wrecking_yard.h"
#include "services/analytics/analytics.h"
#include "tests/game/menus/shop_fixture.h"

namespace {

using Yard = SceneControllerWreckingYard;

// Keeps the order of the list, so a comparison with the result checks the order of the cars as
// well as which are offered.
std::vector<std::string> Offered(const Yard& yard) {
    std::vector<std::string> names;
    for (const auto& d : yard.CarList) names.push_back(d->CarName);
    return names;
}

// Gives -1 for a car that is not on offer. The tests pass the result straight to SelectCar, so the
// fixture's weekday must be one that offers the car: Marlin, for example, is listed on Wednesday
// but not on Sunday.
int IndexOf(const Yard& yard, const std::string& name) {
    for (std::size_t i = 0; i < yard.CarList.size(); ++i)
        if (yard.CarList[i]->CarName == name) return static_cast<int>(i);
    return -1;
}

// The weekday counts from 0 for Sunday. Tests for the barn and the photo scene replace the scene
// name in the result, which must happen before the fixture is built, because its constructor loads
// the scene.
ShopSetup YardSetup(int cash, int weekday = 0, std::vector<OwnedCar> cars = {}) {
    ShopSetup s;
    s.scene = Yard::kYardScene;
    s.cash = cash;
    s.weekdayFromSunday = weekday;
    s.cars = std::move(cars);
    return s;
}

// The four days cover the differences in stock: Marlin is missing at the weekend, Vandal is
// missing on Monday, and Wednesday has all seven cars.
TEST(CarYard, OffersTheCarsOfTheWeekdayAndNeverTheBarnOrTestCars) {
    struct Case {
        int weekday;
        std::vector<std::string> offered;
    } cases[] = {
        {0, {"Brawler", "Sprig", "Hauler", "Vandal", "KestrelGT", "Ronin"}},        // Sunday
        {1, {"Brawler", "Sprig", "Hauler", "Marlin", "KestrelGT", "Ronin"}},        // Monday
        {3, {"Brawler", "Sprig", "Hauler", "Marlin", "Vandal", "KestrelGT", "Ronin"}},  // Wednesday
        {6, {"Brawler", "Sprig", "Hauler", "Vandal", "KestrelGT", "Ronin"}},        // Saturday
    };
    for (const Case& c : cases) {
        // A new fixture for each day, since the clock is pinned in its constructor, before the
        // scene loads and makes its list.
        ShopFixture f(YardSetup(0, c.weekday));
        const Yard* yard = f.Controller<Yard>();
        ASSERT_NE(yard, nullptr);
        EXPECT_EQ(Offered(*yard), c.offered) << "weekday " << c.weekday;
        // The yard numbers its days from 1, the fixture from 0, so Sunday is 1 here and Saturday
        // is 7.
        EXPECT_EQ(Yard::TodayNumber(), c.weekday + 1);
        // One list button per car, indexed in list order.
        for (std::size_t i = 0; i < c.offered.size(); ++i) {
            const std::string path = "Canvas/CarList/Car" + std::to_string(i);
            ASSERT_TRUE(f.Shown(path)) << path << " on weekday " << c.weekday;
            EXPECT_EQ(f.TextAt(path + "/txtCarName"), c.offered[i]);
            EXPECT_EQ(f.FindAny(path)->GetComponent<CarSelectionButton>()->Index, static_cast<int>(i));
        }
        // The name after the last must not exist at all: Car6 on Sunday, Car7 on Wednesday.
        // FindAny also finds inactive objects, so a spare button that was merely hidden would fail
        // this check.
        EXPECT_EQ(f.FindAny("Canvas/CarList/Car" + std::to_string(c.offered.size())), nullptr);
    }
}

TEST(CarYard, PreviewsTheCarInViewInAYardPaintWithItsDefaultPartsAndEngine) {
    ShopFixture f(YardSetup(0, 3));
    Yard* yard = f.Controller<Yard>();
    const int hauler = IndexOf(*yard, "Hauler");
    yard->SelectCar(hauler);
    f.Frames(1);
    engine::GameObject* car = yard->LoadedCar.Get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetComponent<CarDetails>()->CarName, "Hauler");
    // Its roof rack and side pipes are fitted; the stock roof and exhaust are not.
    EXPECT_TRUE(car->transform().Find("CarMesh/Parts/Roofs/RoofRack")->gameObject().activeSelf());
    EXPECT_FALSE(car->transform().Find("CarMesh/Parts/Roofs/RoofStock")->gameObject().activeSelf());
    EXPECT_TRUE(car->transform().Find("CarMesh/Parts/Exhausts/ExhaustSide")->gameObject().activeSelf());
    EXPECT_EQ(car->GetComponent<CarCustomisation>()->EngineTypeSelected, "V8Big");
    const engine::Color paint = yard->CarList[static_cast<std::size_t>(hauler)]->CarYardColor;
    const std::vector<engine::Color> yardPaints = {
        engine::Color::HSVToRGB(0, 0, 1), engine::Color::HSVToRGB(0, 0, 0.5f), engine::Color::HSVToRGB(0.6f, 1, 0.5f),
        engine::Color::HSVToRGB(1, 1, 0.5f), engine::Color::HSVToRGB(0.4f, 1, 0.5f)};
    // Any of the five paints will do, so the test does not depend on which one the car was given.
    // The channels are compared with a small tolerance because the conversion from HSV works in
    // floats.
    EXPECT_TRUE(std::any_of(yardPaints.begin(), yardPaints.end(), [&](engine::Color c) {
        return std::abs(c.r - paint.r) < 1e-5f && std::abs(c.g - paint.g) < 1e-5f && std::abs(c.b - paint.b) < 1e-5f;
    })) << "the paint is one of the five yard colours";

    // The previous preview goes; only one car stands in the yard.
    yard->SelectCar(IndexOf(*yard, "Sprig"));
    f.Frames(1);
    EXPECT_EQ(engine::FindObjectsOfType<CarCustomisation>(false).size(), 1u);
}

// Wednesday is used because all four cars are on offer then. The Ronin is put into the profile
// before the scene loads, so that the board has an owned pro car to show.
TEST(CarYard, PriceBoardByCarType) {
    ShopFixture f(YardSetup(0, 3, {MakeOwnedCar("Ronin", "owned-ronin")}));
    Yard* yard = f.Controller<Yard>();
    struct Case {
        std::string car;
        std::string boardEnd;
        bool dailyBadge, proBadge;
    } cases[] = {
        {"Brawler", "\n\n8,000", false, false},
        {"Marlin", "\n\n9,500", true, false},    // offered on five weekdays
        {"KestrelGT", "\n\nPro car: free to your pro storage", false, true},
        {"Ronin", "\n\nIn Garage", false, true},  // already owned
    };
    for (const Case& c : cases) {
        yard->SelectCar(IndexOf(*yard, c.car));
        const std::string board = f.TextAt("Canvas/SpecsBoard/txtCarSpecsBoard");
        // Only the end of the board is compared. The length is asserted first because the
        // subtraction on the next line is unsigned: with a board shorter than the expected ending
        // it would wrap round, and substr would throw.
        ASSERT_GE(board.size(), c.boardEnd.size()) << c.car;
        EXPECT_EQ(board.substr(board.size() - c.boardEnd.size()), c.boardEnd) << c.car;
        EXPECT_EQ(f.Shown("Canvas/SpecsBoard/imgStockChangesDaily"), c.dailyBadge) << c.car;
        EXPECT_EQ(f.Shown("Canvas/SpecsBoard/imgDriverBonus"), c.proBadge) << c.car;
        EXPECT_FALSE(f.Shown("Canvas/SpecsBoard/imgInteriorCamera")) << c.car;
    }
}

// The three balances lie just below, at and just above the Brawler's price of 8,000. They leave
// 7,999 untouched, 0 and 1.
TEST(CarYard, BuyingNeedsThePriceExactly) {
    struct Case {
        int cash;
        bool bought;
        std::string notice;
    } cases[] = {{7999, false, "Not Enough Currency"}, {8000, true, "Car Purchased"}, {8001, true, "Car Purchased"}};
    for (const Case& c : cases) {
        ShopFixture f(YardSetup(c.cash));
        Yard* yard = f.Controller<Yard>();
        yard->SelectCar(IndexOf(*yard, "Brawler"));
        // The paint is read before the purchase, so that the colour stored with the bought car can
        // be compared with the one that was on view.
        const engine::Color paint = yard->CarInView()->CarYardColor;
        yard->BuyCar();
        EXPECT_EQ(f.TextAt("Canvas/ShopNotification/txtNotificationText"), c.notice) << c.cash;
        EXPECT_EQ(f.profile->coins, c.bought ? c.cash - 8000 : c.cash) << c.cash;
        ASSERT_EQ(f.profile->OwnedCars.size(), c.bought ? 1u : 0u) << c.cash;
        EXPECT_EQ(engine::Prefs::Current().GetInt("Cars Purchased", 0), c.bought ? 1 : 0);
        // A refused purchase earns no rep either. The case ends here because the checks below read
        // the first owned car, which would not exist.
        if (!c.bought) {
            EXPECT_EQ(f.profile->rep, 0);
            continue;
        }
        const OwnedCar& car = f.profile->OwnedCars.front();
        EXPECT_EQ(car.CarName.str(), "Brawler");
        EXPECT_EQ(car.EngineType.str(), "V8Big");
        EXPECT_EQ(car.WarehousePosition, 99);
        // Searching backwards from position 0 can only match at the start, so this tests that the
        // ID begins with the model name and leaves the rest of it open.
        EXPECT_EQ(car.CarID.str().rfind("Brawler", 0), 0u) << car.CarID.str();
        ASSERT_EQ(car.PartsList.size(), 1u);
        EXPECT_EQ(car.PartsList[0].Category.str(), "PrimaryColor");
        // The colour travels as a part of the car, with red, green and blue in the three float
        // options in that order.
        EXPECT_FLOAT_EQ(car.PartsList[0].flOption1, paint.r);
        EXPECT_FLOAT_EQ(car.PartsList[0].flOption2, paint.g);
        EXPECT_FLOAT_EQ(car.PartsList[0].flOption3, paint.b);
        EXPECT_EQ(f.profile->SelectedCarID, car.CarID.str());
        EXPECT_EQ(f.profile->rep, 1);
        // Saved at once: the file holds the car, selected, and the balance.
        const PlayerProgress saved = f.Saved();
        ASSERT_EQ(saved.OwnedCars.size(), 1u);
        EXPECT_EQ(saved.SelectedCarID, car.CarID.str());
        EXPECT_EQ(saved.cash, c.cash - 8000);
    }
}

// A Sprig costs 5,000, so 20,000 pays for all three purchases, with 10,000 left after the second.
// Cash therefore never decides the outcome here; only the IDs and the storage limit matter.
TEST(CarYard, TwoOfOneModelGetTwoIDs) {
    ShopFixture f(YardSetup(20000));
    Yard* yard = f.Controller<Yard>();
    yard->SelectCar(IndexOf(*yard, "Sprig"));
    yard->BuyCar();
    // The clock is pinned and does not run by itself, so it is moved on by one second between the
    // first two purchases. The fixture's destructor removes the override.
    engine::DateTime::SetClockOverride(SundayNoonTicks() + engine::DateTime::TicksPerSecond);
    yard->BuyCar();
    ASSERT_EQ(f.profile->OwnedCars.size(), 2u);
    EXPECT_NE(f.profile->OwnedCars[0].CarID, f.profile->OwnedCars[1].CarID);
    EXPECT_EQ(f.profile->SelectedCarID, f.profile->OwnedCars[1].CarID.str());
    EXPECT_EQ(f.profile->coins, 10000);
    // A clock that has not moved since the last purchase still gives a new ID.
    yard->DefaultCarLimit = 3;
    yard->BuyCar();
    ASSERT_EQ(f.profile->OwnedCars.size(), 3u);
    EXPECT_NE(f.profile->OwnedCars[2].CarID, f.profile->OwnedCars[1].CarID);
    EXPECT_EQ(f.profile->OwnedCars[2].CarID.str().rfind("Sprig", 0), 0u);
}

TEST(CarYard, TheStorageLimitHoldsCashCarsButNotProCars) {
    // The two owned cars reach the default limit, and the balance is far above every price, so the
    // refusal can come only from the limit.
    ShopFixture f(YardSetup(100000, 0, {MakeOwnedCar("Brawler", "a"), MakeOwnedCar("Sprig", "b")}));
    Yard* yard = f.Controller<Yard>();
    yard->SelectCar(IndexOf(*yard, "Hauler"));
    yard->BuyCar();
    EXPECT_EQ(f.TextAt("Canvas/ShopNotification/txtNotificationText"), "Car Limit Reached");
    EXPECT_EQ(f.profile->OwnedCars.size(), 2u);
    EXPECT_EQ(f.profile->coins, 100000);

    yard->SelectCar(IndexOf(*yard, "KestrelGT"));
    yard->BuyCar();
    EXPECT_EQ(f.TextAt("Canvas/ShopNotification/txtNotificationText"), "Car Purchased");
    EXPECT_EQ(f.profile->OwnedCars.size(), 3u);
    EXPECT_EQ(f.profile->coins, 100000) << "a pro car costs no cash";
    // The second purchase of the same pro car is refused because it is owned. Cash cars have no
    // such rule: two Sprigs may stand side by side.
    yard->BuyCar();
    EXPECT_EQ(f.TextAt("Canvas/ShopNotification/txtNotificationText"), "Car Already In Garage");
    EXPECT_EQ(f.profile->OwnedCars.size(), 3u);
}

TEST(CarYard, TheGarageCapacityRecordRaisesTheLimit) {
    ShopSetup s = YardSetup(100000, 0, {MakeOwnedCar("Brawler", "a"), MakeOwnedCar("Sprig", "b")});
    // The fixture writes this record into the profile before it loads the scene, and the yard
    // takes its limit from there. With room for four, the third car is accepted where the default
    // limit would refuse it.
    s.garageCapacity = 4;
    ShopFixture f(s);
    Yard* yard = f.Controller<Yard>();
    EXPECT_EQ(yard->DefaultCarLimit, 4);
    yard->SelectCar(IndexOf(*yard, "Hauler"));
    yard->BuyCar();
    EXPECT_EQ(f.profile->OwnedCars.size(), 3u);
}

TEST(BarnFind, ListsOnlyBarnCarsAndChargesThePriceItShows) {
    ShopSetup s = YardSetup(4000, 0);
    s.scene = Yard::kBarnScene;
    ShopFixture f(s);
    Yard* yard = f.Controller<Yard>();
    EXPECT_EQ(Offered(*yard), std::vector<std::string>{"Wisp"});
    const std::string board = f.TextAt("Canvas/SpecsBoard/txtCarSpecsBoard");
    EXPECT_NE(board.find("\n\n3,500"), std::string::npos) << board;
    EXPECT_TRUE(f.Shown("Canvas/SpecsBoard/imgStockChangesDaily"));
    // No SelectCar call is needed first: the yard already has the first car of its list in view
    // once the scene has loaded. Of the 4,000 in cash, 3,500 is spent and 500 remains.
    yard->BuyCar();
    ASSERT_EQ(f.profile->OwnedCars.size(), 1u);
    EXPECT_EQ(f.profile->coins, 500) << "the barn find costs the price on its board";
    EXPECT_EQ(yard->CountStorageCars(), 1) << "barn finds park in the cash storage";
}

TEST(BarnFind, ADayWithNothingOnOfferSelectsAndBuysNothing) {
    // With 50,000 in hand, a purchase that does not happen cannot be put down to a lack of cash.
    ShopSetup s = YardSetup(50000, 3);  // Wednesday: the barn car comes at weekends
    s.scene = Yard::kBarnScene;
    ShopFixture f(s);
    Yard* yard = f.Controller<Yard>();
    EXPECT_TRUE(yard->CarList.empty());
    EXPECT_EQ(yard->LoadedCar.Get(), nullptr);
    // In an empty list even index 0 is out of range, so both calls must leave the selection and
    // the price as they were, and BuyCar then finds no car to charge for.
    yard->SelectCar(0);
    yard->SelectCar(5);
    yard->BuyCar();
    EXPECT_TRUE(f.profile->OwnedCars.empty());
    EXPECT_EQ(f.profile->coins, 50000);
    EXPECT_EQ(yard->CarPrice, Yard::kNoPrice);
    EXPECT_NE(f.TextAt("Canvas/SpecsBoard/txtCarSpecsBoard").find("No cars on offer today"), std::string::npos);
}

TEST(CarYard, TheNewFilterKeepsFlaggedCarsAndAShorterListStartsAtItsFirstCar) {
    ShopFixture f(YardSetup(0, 0));
    Yard* yard = f.Controller<Yard>();
    // The flag is set in the full list, from which LoadCarList makes the offered one, so it takes
    // effect only when the list is loaded again.
    for (const auto& d : yard->CarListAll)
        if (d->CarName == "Ronin") d->isNew = true;
    // Index 4 is the KestrelGT on a Sunday. The filtered list holds a single car, so keeping that
    // index would point past its end; the selection has to fall back to 0.
    yard->SelectCar(4);
    yard->LoadCarList("new");
    f.Frames(2);
    EXPECT_EQ(Offered(*yard), std::vector<std::string>{"Ronin"});
    EXPECT_EQ(yard->SelectedCarIndex, 0);
    ASSERT_NE(yard->LoadedCar.Get(), nullptr);
    EXPECT_EQ(yard->LoadedCar->GetComponent<CarDetails>()->CarName, "Ronin");
    EXPECT_TRUE(f.Shown("Canvas/CarList/Car0/newFlag"));

    // Back to Sunday's six cars. The first button showed the flag for the Ronin a moment ago, so
    // it must now be without it for the Brawler.
    yard->LoadCarList("All");
    f.Frames(2);
    EXPECT_EQ(yard->CarList.size(), 6u);
    EXPECT_FALSE(f.Shown("Canvas/CarList/Car0/newFlag")) << "the Brawler is not new";
}

TEST(CarYard, AListButtonPreviewsItsCar) {
    ShopFixture f(YardSetup(0, 0));
    Yard* yard = f.Controller<Yard>();
    // Calls the button's own handler, which has to pass its index on to the yard; index 2 is the
    // Hauler on a Sunday.
    f.FindAny("Canvas/CarList/Car2")->GetComponent<CarSelectionButton>()->OnPress();
    EXPECT_EQ(yard->SelectedCarIndex, 2);
    EXPECT_EQ(yard->CarInView()->CarName, "Hauler");
    const auto colour = [&](int i) {
        return f.FindAny("Canvas/CarList/Car" + std::to_string(i))->GetComponent<engine::Image>()->color;
    };
    // The buttons are compared with each other and not with fixed colours, so the palette can
    // change freely as long as the chosen one differs and the others match.
    EXPECT_NE(colour(2), colour(0)) << "the button of the car in view stands out";
    EXPECT_EQ(colour(1), colour(0));
}

TEST(CarYard, ThePhotoSceneShowsEveryYardCarInWhiteOnAnyDay) {
    ShopSetup s = YardSetup(0, 3);
    s.scene = Yard::kScreenshotScene;
    ShopFixture f(s);
    Yard* yard = f.Controller<Yard>();
    yard->LoadCarList("new");  // the photo scene ignores the filter too
    EXPECT_EQ(Offered(*yard),
              (std::vector<std::string>{"Brawler", "Sprig", "Hauler", "Marlin", "Vandal", "KestrelGT", "Ronin"}));
    // Every car is checked, because white is also one of the five ordinary yard paints and a
    // single white car would prove little.
    for (const auto& d : yard->CarList) EXPECT_EQ(d->CarYardColor, engine::Color::white) << d->CarName;
}

TEST(CarYard, TheYardAndTheBarnOpenEachOtherAndNothingElse) {
    engine::LogCapture log;
    ShopFixture f(YardSetup(0, 0));
    Yard* yard = f.Controller<Yard>();
    // The main menu is a real scene, so it is the yard's own check that must turn the request
    // down, with an error in the log. The frames that follow would give a wrongly accepted load
    // time to happen.
    yard->OpenYard("MainMenuSimple");
    f.Frames(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), Yard::kYardScene);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "is not a yard scene"));
    // The button is pressed after the refused request, which shows that the refusal does not block
    // a later, valid change to the barn.
    ASSERT_TRUE(f.FindAny("Canvas/btnOtherYard")->GetComponent<engine::Button>()->Press());
    f.Frames(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), Yard::kBarnScene);
}

TEST(CarYard, TheFirstPurchaseReportsItsAnalytics) {
    // The recorder is declared outside the inner block so that it outlives the fixture. The client
    // is reset only after the fixture has gone, so nothing in the scene can report to a recorder
    // that no longer exists.
    services::RecordingAnalytics recorder;
    services::SetAnalyticsClient(&recorder);
    {
        ShopFixture f(YardSetup(5000));
        f.profile->firebaseinit = true;
        Yard* yard = f.Controller<Yard>();
        yard->SelectCar(IndexOf(*yard, "Sprig"));
        // Loading the scene and choosing a car may report events of their own. They are dropped
        // here, so the list below is exactly what the purchase sends, in order.
        recorder.Clear();
        yard->BuyCar();
    }
    services::SetAnalyticsClient(nullptr);
    // The balance covers just one Sprig at 5,000, and the profile starts without cars, which makes
    // this the first purchase and brings the last event. Numbers are recorded as text.
    const std::vector<services::AnalyticsEvent> expected = {
        {"item_acquired", {{"currency", "soft"}, {"context", "store"}, {"amount", "1"}, {"item", "Sprig"},
                           {"item_type", "car"}}},
        {"spend_hc", {{"source", "car"}, {"amount", "5000"}}},
        {"caryard_car_purchase", {{"car_name", "Sprig"}, {"cash_price", "5000"}, {"price_usd", "0"}}},
        {"ftue_buy_car", {}},
    };
    EXPECT_EQ(recorder.events(), expected);
}

}  // namespace

