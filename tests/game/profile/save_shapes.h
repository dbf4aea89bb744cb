#pragma once
// Save records of the shapes a save file can take: nulls and runs of nulls,
// shared arrays and entries, null and empty texts, strings repeated next to
// each other and far apart, and settings lists of every stored shape. Shared
// by the tests that pin the file's bytes, the fuzz seeds and the benchmarks.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/profile/save_records.h"

namespace save_shapes {

template <class T>
RecordArray<T> Entries(std::vector<std::shared_ptr<T>> entries) {
    return RecordArray<T>::FromEntries(std::make_shared<typename RecordArray<T>::Entries>(std::move(entries)));
}

// A small garage holding every shape at least once.
inline PlayerProgress SmallGarage() {
    PlayerProgress p;
    p.cash = 12345;
    p.rep = 2100;
    p.SelectedCarID = "car-2";

    auto coupe = std::make_shared<OwnedCar>();
    coupe->CarName = "Coupe";
    coupe->EngineType = "V8Big";
    coupe->CarLabel = "Se\xC3\xB1" "al \xE2\x9C\x93";  // not ASCII
    coupe->CarID = "car-2";
    coupe->CarLevelPoints = 820;
    coupe->CurrentFlag = -3;
    coupe->WarehousePosition = 2;
    auto scoop = std::make_shared<OwnedCarSelection>(
        OwnedCarSelection{"Body", "Bonnet", "BonnetScoop", "b", "b", "", 1.5f, -2, 99, -0.0f, 750});
    auto paint = std::make_shared<OwnedCarSelection>(OwnedCarSelection{"Paint", "Body", "", "FF0000", {}, {}, 0, 0, 0, 0, 0});
    auto wheels = std::make_shared<OwnedCarSelection>(
        OwnedCarSelection{"Wheels", {}, "Mesh5", "Body", "Body", "Body", 1e30f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(), 0.25f, 1});
    coupe->PartsList = Entries<OwnedCarSelection>({scoop, nullptr, paint, scoop, wheels, nullptr, nullptr});

    auto ute = std::make_shared<OwnedCar>();  // shares the coupe's parts list
    ute->CarName = "Ute";
    ute->CarID = "car-3";
    ute->PartsList = coupe->PartsList;

    auto barn = std::make_shared<OwnedCar>();  // never set up: null texts, no parts list
    barn->PartsList = RecordArray<OwnedCarSelection>::Null();
    barn->CarLevelPoints = std::numeric_limits<std::int32_t>::min();

    auto empty = std::make_shared<OwnedCar>();  // an empty parts list, not a null one
    empty->CarName = "";
    empty->CarID = "car-9";

    p.OwnedCars = Entries<OwnedCar>({coupe, nullptr, ute, coupe, barn, nullptr, nullptr, nullptr, empty});

    std::vector<std::shared_ptr<OwnedPart>> items;
    auto event = std::make_shared<OwnedPart>(OwnedPart{{}, "EventCompleted", "01 Event||6Cyl", 1});
    items.push_back(event);
    items.push_back(std::make_shared<OwnedPart>(OwnedPart{"", "Wheels", "Mesh5", 2.7f}));
    items.insert(items.end(), 300, nullptr);  // a run too long for the short null record
    items.push_back(event);
    items.push_back(std::make_shared<OwnedPart>(OwnedPart{"Coupe", "Coupe", "Coupe", -1}));
    p.OwnedItems = Entries<OwnedPart>(std::move(items));

    p.sdate = "2026-12-26T05:00:00Z";
    p.pmade = 4;
    p.othercur = std::numeric_limits<std::int32_t>::max();
    p.installdate = engine::DateTime(2024, 3, 7, 10, 11, 12, engine::DateTimeKind::Local);
    p.coinpur = -6;
    p.ads_rw = 7;
    p.ads_in = 8;
    p.eventscomplete = 9;
    p.settings = std::vector<PlayerSetting>{{"MPLocked", 1, {}, false}, {"x", 0, "text", true}, {"", 0, "", false}};
    p.settingsShape = ListShape{8, 5, 3};  // read from a store of 8, five changes made
    return p;
}

// A first run's save: nothing set, no settings list.
inline PlayerProgress FirstRun() { return PlayerProgress{}; }

// A full garage: `cars` cars of `parts` parts-list entries each, 200 inventory
// entries and 20 settings, as a player with every car of the game has.
inline PlayerProgress FullGarage(int cars = 50, int parts = 60) {
    PlayerProgress p;
    p.cash = 125000;
    p.rep = 90000;
    p.SelectedCarID = "car-3";
    for (int c = 0; c < cars; ++c) {
        OwnedCar car;
        car.CarName = "Car" + std::to_string(c % 12);
        car.EngineType = "Engine" + std::to_string(c % 7);
        car.CarLabel = "PLATE" + std::to_string(c);
        car.CarID = "car-" + std::to_string(c);
        car.CarLevelPoints = 500 * c;
        std::vector<OwnedCarSelection> list;
        for (int e = 0; e < parts; ++e)
            list.push_back({"Category" + std::to_string(e % 9), "Sub" + std::to_string(e), "Object" + std::to_string(e),
                            "opt", "", "", 0.5f * e, 1, 0, 0, float(10 * e)});
        car.PartsList = list;
        p.OwnedCars.push_back(car);
    }
    for (int i = 0; i < 200; ++i)
        p.OwnedItems.push_back({{}, "Parent" + std::to_string(i % 20), "Item" + std::to_string(i), 1});
    p.settings.emplace();
    for (int i = 0; i < 20; ++i) p.settings->push_back({"Setting" + std::to_string(i), float(i), {}, false});
    return p;
}

// Settings lists as a load and later changes leave them: the shape read,
// then entries kept, appended or taken out.
struct SettingsCase {
    const char* label;
    ListShape shape;
    int entries;
};
inline constexpr SettingsCase kSettingsCases[] = {
    {"made this run", {0, 0, 0}, 3},
    {"never grown", {0, 0, 0}, 0},
    {"unchanged", {10, 7, 2}, 2},
    {"appended within the store", {10, 7, 2}, 3},
    {"appended past a full store", {4, 4, 4}, 9},
    {"an entry taken out", {4, 9, 3}, 2},
    {"all taken out", {4, 9, 3}, 0},
};

inline PlayerProgress WithSettings(const SettingsCase& c) {
    PlayerProgress p;
    p.rep = 1;
    p.settings.emplace();
    for (int i = 0; i < c.entries; ++i) p.settings->push_back({"k" + std::to_string(i % 2), float(i), {}, i % 3 == 0});
    p.settingsShape = c.shape;
    return p;
}

}  // namespace save_shapes
