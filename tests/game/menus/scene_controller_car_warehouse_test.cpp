// The garage on the game's own content: parking and pages, the capacity
// upgrade, the parking order, selling and choosing, and damaged profiles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "game/car/assembly/car_details.h"
#include "game/menus/scene_controller_car_warehouse.h"
#include "services/analytics/analytics.h"
#include "tests/game/menus/shop_fixture.h"

namespace {

using Garage = SceneControllerCarWarehouse;

// A capacity of 0 means that no upgrade has been bought, and the garage then works with its
// starting limit of 2. The selected ID is not checked against the cars, which lets tests pass one
// that matches none.
ShopSetup GarageSetup(std::vector<OwnedCar> cars, std::string selected, int cash = 0, int capacity = 0) {
    ShopSetup s;
    s.scene = "06 - Car Warehouse";
    s.cars = std::move(cars);
    s.selectedID = std::move(selected);
    s.cash = cash;
    s.garageCapacity = capacity;
    return s;
}

// Runs frames until every car of the page is built (one a frame).
Garage* Loaded(ShopFixture& f) {
    // The controller is looked up on each call because a reload replaces it. After a reload a test
    // must call this again and drop the pointer it held before.
    Garage* garage = f.Controller<Garage>();
    // The loop gives up after 200 frames, so a garage that never finishes yields null and a failed
    // test, not a hang. A missing controller ends it at once.
    for (int i = 0; i < 200 && garage && !garage->Loaded(); ++i) f.Frames(1);
    return garage && garage->Loaded() ? garage : nullptr;
}

// Lists the car IDs in slot order for the page in view; cars on other pages or in the other
// storage do not appear.
std::vector<std::string> Parked(const Garage& garage) {
    std::vector<std::string> ids;
    for (const auto& car : garage.AvailableCars) ids.push_back(car->GetComponent<CarDetails>()->CarID);
    return ids;
}

// Five cash cars at positions 1 to 5. Two models occur twice, so a test can tell those cars apart
// by ID but not by model name.
std::vector<OwnedCar> FiveCars() {
    return {MakeOwnedCar("Brawler", "c1", 1), MakeOwnedCar("Sprig", "c2", 2), MakeOwnedCar("Hauler", "c3", 3),
            MakeOwnedCar("Brawler", "c4", 4), MakeOwnedCar("Sprig", "c5", 5)};
}

float PositionOf(const MyGameData& profile, const std::string& id) {
    for (const OwnedCar& car : profile.OwnedCars)
        if (car.CarID == id) return car.WarehousePosition;
    // Positions count from 1, so -1 cannot be mistaken for a real place when the ID is unknown.
    return -1;
}

TEST(Garage, ParksTheCarsInOrderAndViewsTheSelectedOne) {
    ShopFixture f(GarageSetup(FiveCars(), "c3"));
    Garage* garage = Loaded(f);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(Parked(*garage), (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5"}));
    EXPECT_EQ(garage->SelectedCarIndex, 2);
    // Slots lie 3 units apart along x, starting at 0, so the car at index 2 stands at 6.
    EXPECT_FLOAT_EQ(garage->AvailableCars[2]->transform().position().x, 6);
    EXPECT_EQ(garage->garageType, "Wrecker");
    // The limit does not decide what gets parked: the five cars are all shown although the garage
    // has two slots.
    EXPECT_EQ(f.TextAt("Canvas/GarageCapacityText"), "5 of 2 Slots Filled");
    EXPECT_EQ(f.TextAt("Canvas/btnChangeGarage/Label"), "PRO CAR STORAGE");
    EXPECT_EQ(f.TextAt("Canvas/CarInfo/txtValue"), "Value: $3000") << "half the Hauler's price";
    // Asking rfind to match at position 0 makes this a "starts with" check, which leaves the power
    // figure itself open.
    EXPECT_EQ(f.TextAt("Canvas/CarInfo/txtPower").rfind("HP: ", 0), 0u);
    EXPECT_TRUE(f.Shown("Canvas/LoadingPanel")) << "the overlay lifts a second after the last car";
    // 62 frames cover the one-second delay with a little to spare, while the check before them ran
    // with the delay still pending.
    f.Frames(62);
    EXPECT_FALSE(f.Shown("Canvas/LoadingPanel"));
}

TEST(Garage, CapacityPricesAndTheHiddenStatePastTheLimit) {
    // The prices fit 12500 times the capacity squared: 2 gives 50000, 4 gives 200000 and 6 gives
    // 450000. At 7 that would be 612500, so the cap of 500000 takes over. From 10 on there is
    // nothing left to buy.
    struct Case {
        int capacity;
        bool shown;
        std::string label;
    } cases[] = {
        {2, true, "50000"}, {4, true, "200000"}, {6, true, "450000"}, {7, true, "500000"},
        {8, true, "500000"}, {10, false, ""}, {12, false, ""},
    };
    for (const Case& c : cases) {
        ShopFixture f(GarageSetup({MakeOwnedCar("Brawler", "a")}, "a", 0, c.capacity));
        Garage* garage = Loaded(f);
        ASSERT_NE(garage, nullptr);
        EXPECT_EQ(garage->DefaultCarLimit, c.capacity);
        EXPECT_EQ(garage->UpgradeShown(), c.shown) << c.capacity;
        EXPECT_EQ(f.Shown("Canvas/btnUpgrade/GarageUpgradeImage"), c.shown) << c.capacity;
        if (c.shown) {
            EXPECT_EQ(f.TextAt("Canvas/btnUpgrade/GarageUpgradeText"), c.label) << c.capacity;
        }
        // Hiding the image is not enough, since the button object is a separate thing that could
        // still be pressed; it must stop being interactable as well.
        EXPECT_EQ(f.FindAny("Canvas/btnUpgrade")->GetComponent<engine::Button>()->interactable, c.shown) << c.capacity;
        // The divider uses the same 3-unit spacing as the cars, so it stands just past the last
        // slot that was paid for: x = 6 for a capacity of 2 and 36 for 12.
        EXPECT_FLOAT_EQ(f.FindAny("RoomDivider")->transform().position().x, 3.0f * std::min(c.capacity, 12));
    }
    EXPECT_EQ(Garage::UpgradePrice(2), 50000);
    // Squaring 100000 gives 10,000,000,000, which does not fit a 32-bit int, so the price has to
    // be limited without that product being formed in one.
    EXPECT_EQ(Garage::UpgradePrice(100000), 500000) << "no overflow past the cap";
}

TEST(Garage, UpgradingChargesThePriceAndStoresTheCapacity) {
    struct Case {
        int cash;
        int capacity;
        std::string notice;
    } cases[] = {{49999, 2, "You can't afford that"}, {50000, 4, "Garage Capacity Upgraded to 4"}};
    // The two rows sit on either side of the price: 49999 is one short and changes nothing, while
    // exactly 50000 buys the upgrade and leaves no cash.
    for (const Case& c : cases) {
        ShopFixture f(GarageSetup({MakeOwnedCar("Brawler", "a")}, "a", c.cash));
        Garage* garage = Loaded(f);
        garage->UpgradeGarage();
        EXPECT_EQ(f.TextAt("Canvas/ShopNotification/txtNotificationText"), c.notice);
        EXPECT_EQ(garage->DefaultCarLimit, c.capacity);
        // The inventory count holds the resulting capacity, not the number of upgrades bought, so
        // one upgrade from 2 stores 4. A refused upgrade leaves no record, which reads as 0.
        EXPECT_EQ(f.profile->GetInventoryCount("GarageCapacity", "GarageCapacity"), c.capacity == 2 ? 0 : 4);
        EXPECT_EQ(f.profile->coins, c.capacity == 2 ? c.cash : 0);
        if (c.capacity == 4) {
            EXPECT_EQ(f.TextAt("Canvas/btnUpgrade/GarageUpgradeText"), "200000");
            EXPECT_FLOAT_EQ(f.FindAny("RoomDivider")->transform().position().x, 12);
            EXPECT_EQ(f.Saved().OwnedItems.size(), 1u);
        }
    }
}

TEST(Garage, TheUpgradeStopsAtMaxGarageSize) {
    ShopFixture f(GarageSetup({MakeOwnedCar("Brawler", "a")}, "a", 1000000, 8));
    Garage* garage = Loaded(f);
    garage->MaxGarageSize = 9;  // a scene may set a lower limit than the default ten
    // The limit was changed after the garage had loaded, so the size check is run again by hand
    // before the upgrade.
    garage->GarageSizeCheck();
    garage->UpgradeGarage();
    // An upgrade normally adds two slots, but 8 + 2 would pass the limit and is cut to 9. The full
    // 500000 is still charged for that single slot.
    EXPECT_EQ(garage->DefaultCarLimit, 9) << "the capacity never passes MaxGarageSize";
    EXPECT_FALSE(garage->UpgradeShown());
    EXPECT_EQ(f.profile->coins, 500000);
    // There is enough cash for another upgrade, so it is the limit alone that must stop this one
    // from charging.
    garage->UpgradeGarage();
    EXPECT_EQ(f.profile->coins, 500000);
}

TEST(Garage, MovingACarRenumbersTheStorage) {
    // A move closes the gap the car leaves and opens one at its target. When c1 goes from place 1
    // to place 3, c2 and c3 each move up one, while c4 and c5 keep their numbers.
    struct Case {
        std::string moved;
        int toOption;  // 0-based drop-down index
        std::vector<std::string> order;
    } cases[] = {
        {"c3", 0, {"c3", "c1", "c2", "c4", "c5"}},  // third to first
        {"c1", 2, {"c2", "c3", "c1", "c4", "c5"}},  // first to third
        {"c5", 3, {"c1", "c2", "c3", "c5", "c4"}},
        {"c2", 1, {"c1", "c2", "c3", "c4", "c5"}},  // to its own place
    };
    for (const Case& c : cases) {
        // The car to be moved is made the selected one, because SetSortOrder takes just the target
        // and acts on the car in view.
        ShopFixture f(GarageSetup(FiveCars(), c.moved));
        Garage* garage = Loaded(f);
        ASSERT_NE(garage, nullptr);
        garage->ShowCarSortPanel();
        auto* sort = f.FindAny("Canvas/CarSortPanel/CarSortDropDown")->GetComponent<engine::Dropdown>();
        EXPECT_EQ(sort->options, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        // The drop-down must open on the car's present place. Its value is a 0-based index,
        // whereas the option texts and GetSortOrder count from 1.
        EXPECT_EQ(sort->options[static_cast<std::size_t>(sort->value())], std::to_string(garage->GetSortOrder()));
        garage->SetSortOrder(c.toOption);
        // Checking the whole list shows that the numbers stay a gapless 1 to 5 without duplicates,
        // not merely that the moved car arrived.
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_FLOAT_EQ(PositionOf(*f.profile, c.order[i]), static_cast<float>(i + 1))
                << c.moved << " to " << c.toOption + 1 << ": " << c.order[i];
        EXPECT_TRUE(f.Shown("Canvas/ReloadGarageButton"));
        // OwnedCars keeps its own order through a move, so c1 is still entry 0 in the saved data
        // and just its WarehousePosition differs.
        EXPECT_FLOAT_EQ(f.Saved().OwnedCars[0].WarehousePosition, PositionOf(*f.profile, "c1"));
        // The new order shows after a reload.
        garage->ReloadGarage();
        // The old controller is still there, and already loaded, right after the call. Without
        // these frames Loaded could return it at once, with the cars in their former order.
        f.Frames(2);
        garage = Loaded(f);
        ASSERT_NE(garage, nullptr);
        EXPECT_EQ(Parked(*garage), c.order);
    }
}

TEST(Garage, MovingAProCarLeavesTheCashStorageAlone) {
    std::vector<OwnedCar> cars = FiveCars();
    // Both storages number their cars from 1, so p1 shares position 1 with c1. Renumbering must be
    // confined to one storage, or this move would disturb the cash cars.
    cars.push_back(MakeOwnedCar("KestrelGT", "p1", 1));
    cars.push_back(MakeOwnedCar("Ronin", "p2", 2));
    ShopFixture f(GarageSetup(cars, "p2"));
    Garage* garage = Loaded(f);
    EXPECT_EQ(garage->garageType, "Premium");
    EXPECT_EQ(Parked(*garage), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(f.TextAt("Canvas/GarageCapacityText"), "");
    EXPECT_FALSE(f.Shown("Canvas/btnUpgrade")) << "the pro storage has no capacity to buy";
    // Called directly, past the hidden button, so the absence of a stored capacity does not depend
    // on the button being out of reach.
    garage->UpgradeGarage();
    EXPECT_EQ(f.profile->GetInventoryCount("GarageCapacity", "GarageCapacity"), 0);
    garage->SetSortOrder(0);
    EXPECT_FLOAT_EQ(PositionOf(*f.profile, "p2"), 1);
    EXPECT_FLOAT_EQ(PositionOf(*f.profile, "p1"), 2);
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(PositionOf(*f.profile, "c" + std::to_string(i)), i);
}

TEST(Garage, ASaleRefundsTheValueAndRemovesTheCar) {
    std::vector<OwnedCar> cars = {MakeOwnedCar("Brawler", "a", 1), MakeOwnedCar("Hauler", "b", 2)};
    // A fitted part adds its full value to the car's: half the Hauler's price is 3000, and with
    // the 750 bonnet the sale brings 3750.
    OwnedCarSelection bonnet;
    bonnet.Category = std::string("BodyPart");
    bonnet.SubCategory = std::string("Bonnet");
    bonnet.strOption1 = std::string("BonnetScoop");
    bonnet.value = 750;
    cars[1].PartsList.push_back(bonnet);
    ShopFixture f(GarageSetup(cars, "b", 100));
    Garage* garage = Loaded(f);
    ASSERT_EQ(garage->SelectedCarIndex, 1);
    EXPECT_FLOAT_EQ(garage->SelectedCarValue, 3000 + 750);
    // The confirmation is opened first, as in play, so that the later check can show the sale
    // closing it.
    garage->ShowConfirmationPanel();
    garage->SellCar();
    EXPECT_EQ(f.profile->coins, 100 + 3750);
    ASSERT_EQ(f.profile->OwnedCars.size(), 1u);
    EXPECT_EQ(f.profile->OwnedCars[0].CarID.str(), "a");
    EXPECT_EQ(f.profile->SelectedCarID, "a") << "the first car in view takes the selection";
    EXPECT_EQ(engine::Prefs::Current().GetInt("Cars Sold", 0), 1);
    EXPECT_EQ(Parked(*garage), std::vector<std::string>{"a"});
    EXPECT_FALSE(f.Shown("Canvas/PanelConfirmation"));
    EXPECT_EQ(garage->MyCarsOwned, 1);
    // The saved progress is compared apart from the live profile, because a sale has to store the
    // removal, the new selection and the cash together.
    const PlayerProgress saved = f.Saved();
    ASSERT_EQ(saved.OwnedCars.size(), 1u);
    EXPECT_EQ(saved.SelectedCarID, "a");
    EXPECT_EQ(saved.cash, 3850);

    // One car is left, so this second sale must be refused before anything is paid out or removed.
    garage->SellCar();
    EXPECT_EQ(f.TextAt("Canvas/ShopNotification/txtNotificationText"), "You cannot sell your only Car");
    EXPECT_EQ(f.profile->OwnedCars.size(), 1u);
    EXPECT_EQ(f.profile->coins, 3850);
}

TEST(Garage, SelectingTheCarInViewSavesIt) {
    ShopFixture f(GarageSetup(FiveCars(), "c1"));
    Garage* garage = Loaded(f);
    // Two steps from c1 at index 0 lead to c3 at index 2. Moving the view alone does not change
    // the selection; SelectCar makes it count.
    garage->NextCar();
    garage->NextCar();
    garage->SelectCar();
    EXPECT_EQ(f.profile->SelectedCarID, "c3");
    EXPECT_EQ(f.Saved().SelectedCarID, "c3");
    EXPECT_FLOAT_EQ(f.FindAny("SelectedCarIndicator")->transform().position().x, 6);
    // From index 2 the three steps go to 3, 4 and then round to 0.
    for (int i = 0; i < 3; ++i) garage->NextCar();
    EXPECT_EQ(garage->SelectedCarIndex, 0) << "the view wraps from the last car to the first";
}

TEST(Garage, ThirteenCashCarsMakeTwoPages) {
    std::vector<OwnedCar> cars;
    for (int i = 1; i <= 13; ++i) cars.push_back(MakeOwnedCar(i % 2 ? "Brawler" : "Sprig", "c" + std::to_string(i), i));
    // The selected c13 belongs to the second page, yet the garage opens on the first, with twelve
    // cars.
    ShopFixture f(GarageSetup(cars, "c13"));
    Garage* garage = Loaded(f);
    EXPECT_EQ(garage->AvailableCars.size(), 12u);
    auto* pages = f.FindAny("Canvas/GarageSelectionDropDown")->GetComponent<engine::Dropdown>();
    EXPECT_EQ(pages->options, (std::vector<std::string>{"Level 1", "Level 2"}));
    // The page argument is 0-based, so 1 means "Level 2". The thirteenth car is alone there and
    // takes the first slot at x = 0, not a continued one.
    garage->SwitchGarageLevel(1);
    f.Frames(2);
    garage = Loaded(f);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(Parked(*garage), std::vector<std::string>{"c13"});
    EXPECT_FLOAT_EQ(garage->AvailableCars[0]->transform().position().x, 0);
}

TEST(Garage, AnEmptyStorageOpensTheOtherOneOnceTheCountsAreKnown) {
    // A selected ID that matches no car and a pro storage with nothing in it: the
    // garage must see the cash cars before it chooses where to go.
    engine::LogCapture log;
    ShopSetup s = GarageSetup({MakeOwnedCar("Brawler", "a", 1), MakeOwnedCar("Sprig", "b", 2)}, "gone");
    ShopFixture f(s);
    engine::Prefs::Current().SetString("GarageType", "Premium");
    // The fixture has loaded the garage once already. Loading it again after the key is written
    // makes it start in the pro storage.
    engine::SceneManager::LoadScene("06 - Car Warehouse");
    f.Frames(1);
    // A storage without cars counts as loaded too, so this returns the empty pro garage before it
    // moves on.
    Garage* garage = Loaded(f);
    ASSERT_NE(garage, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"gone\" matches no owned car"));
    f.Frames(3);  // the reload into the cash storage
    garage = Loaded(f);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(garage->garageType, "Wrecker");
    EXPECT_EQ(garage->AvailableCars.size(), 2u);
    garage->SelectCar();
    EXPECT_NE(f.profile->SelectedCarID, "gone") << "the menus still work: a car can be chosen";
}

TEST(Garage, AnEmptyProfileSaysSoInsteadOfReloadingForEver) {
    // With both storages empty, moving to the other one would repeat without end. Getting the same
    // controller after five more frames shows that the garage stayed put.
    ShopFixture f(GarageSetup({}, ""));
    Garage* garage = Loaded(f);
    ASSERT_NE(garage, nullptr);
    f.Frames(5);
    EXPECT_EQ(f.Controller<Garage>(), garage) << "no reload";
    EXPECT_TRUE(f.Shown("Canvas/ShopNotification"));
    // There is no car in view, so these three handlers have to cope without indexing into an empty
    // list.
    garage->SellCar();
    garage->SelectCar();
    garage->SetSortOrder(0);
    EXPECT_TRUE(f.profile->OwnedCars.empty());
}

TEST(Garage, DamagedCarsAreReportedAndTheRestIsParked) {
    engine::LogCapture log;
    std::vector<OwnedCar> cars = {MakeOwnedCar("Brawler", "a", 1), MakeOwnedCar("NoSuchModel", "ghost", 2),
                                  MakeOwnedCar("Sprig", "b", 3)};
    // An unknown part category costs a warning and nothing more: car b is still built and parked.
    OwnedCarSelection odd;
    odd.Category = std::string("Hovercraft");
    cars[2].PartsList.push_back(odd);
    ShopFixture f(GarageSetup(cars, "b"));
    Garage* garage = Loaded(f);
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(Parked(*garage), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"NoSuchModel\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "unknown category \"Hovercraft\""));
    // The car that could not be built takes no slot, so b is index 1 in view but entry 2 in the
    // profile. A sale that used the view index on OwnedCars would remove the ghost instead of b.
    EXPECT_EQ(garage->SelectedCarIndex, 1);
    garage->SellCar();
    EXPECT_EQ(f.profile->OwnedCars.size(), 2u);
    EXPECT_EQ(f.profile->OwnedCars[1].CarID.str(), "ghost") << "a car the garage cannot show is kept in the profile";
}

TEST(Garage, TheHeaderBarGoesBackToTheMenuOrToTheArenaThatOpenedTheGarage) {
    struct Case {
        std::string navigation;
        std::string expected;
    } cases[] = {{"MainMenu", "MainMenuSimple"}, {"StreetCruise", "23 Event - Dockside Pad"}};
    for (const Case& c : cases) {
        ShopFixture f(GarageSetup({MakeOwnedCar("Brawler", "a")}, "a"));
        ASSERT_NE(Loaded(f), nullptr);
        engine::Prefs::Current().SetString("NavigationType", c.navigation);
        engine::Prefs::Current().SetString("StreetCruiseReturnScene", "23 Event - Dockside Pad");
        ASSERT_TRUE(f.FindAny("Canvas/HeaderBar/btnBack")->GetComponent<engine::Button>()->Press());
        // The loop stops as soon as the expected scene is active and gives up after ten frames;
        // the comparison below then reports the scene that was reached.
        for (int i = 0; i < 10 && engine::SceneManager::GetActiveScene().name() != c.expected; ++i) f.Frames(1);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), c.expected) << c.navigation;
    }
}

TEST(Garage, ChoicesSalesAndUpgradesReportTheirAnalytics) {
    services::RecordingAnalytics recorder;
    // The client is a raw pointer to a local, so it has to be reset before the recorder goes. The
    // inner scope also ends the fixture while the recorder is still installed.
    services::SetAnalyticsClient(&recorder);
    {
        ShopFixture f(GarageSetup({MakeOwnedCar("Brawler", "a", 1), MakeOwnedCar("Sprig", "b", 2)}, "a", 60000));
        f.profile->firebaseinit = true;
        Garage* garage = Loaded(f);
        // Drops whatever loading the garage reported, so the list below holds the events of the
        // four calls alone.
        recorder.Clear();
        garage->NextCar();
        garage->SelectCar();
        garage->SellCar();
        garage->UpgradeGarage();
    }
    services::SetAnalyticsClient(nullptr);
    // The events follow the order of the calls, and NextCar adds none. The upgrade reports twice,
    // once for the cash spent and once for the new size of 4.
    const std::vector<services::AnalyticsEvent> expected = {
        {"warehouse_select_car", {{"car", "Sprig(Clone)"}, {"level", "1"}}},
        {"warehouse_sell_car", {{"car", "Sprig(Clone)"}, {"level", "1"}, {"amount", "2500"}}},
        {"spend_hc", {{"source", "warehouse"}, {"amount", "50000"}}},
        {"warehouse_upgrade", {{"garage_size", "4"}}},
    };
    EXPECT_EQ(recorder.events(), expected);
}

}  // namespace

