// Save and Load of a full garage: 50 cars with 60 parts-list entries each,
// with the file writes, the read-back check and the backup copy. Wall time:
// most of a save is waiting for the disk to confirm its syncs.

#include <benchmark/benchmark.h>

#include <string>

#include "game/profile/my_game_data.h"
#include "tests/game/profile/profile_fixture.h"

namespace {

void FillGarage(MyGameData& p) {
    p.coins = 125000;
    p.rep = 90000;
    p.OwnedCars.clear();
    for (int c = 0; c < 50; ++c) {
        OwnedCar car;
        car.CarName = "Car" + std::to_string(c % 12);
        car.EngineType = "Engine" + std::to_string(c % 7);
        car.CarLabel = "PLATE" + std::to_string(c);
        car.CarID = "car-" + std::to_string(c);
        car.CarLevelPoints = 500 * c;
        for (int e = 0; e < 60; ++e)
            car.PartsList.push_back({"Category" + std::to_string(e % 9), "Sub" + std::to_string(e), "Object" + std::to_string(e),
                                     "opt", "", "", 0.5f * e, 1, 0, 0, float(10 * e)});
        p.OwnedCars.push_back(std::move(car));
    }
    p.SelectedCarID = "car-3";
    for (int i = 0; i < 200; ++i) p.SetInventoryCount("Parent" + std::to_string(i % 20), "Item" + std::to_string(i), 1);
    for (int i = 0; i < 20; ++i) p.AddSettingInt("Setting" + std::to_string(i), i);
}

void BM_Save(benchmark::State& state) {
    ProfileFixture fixture;
    FillGarage(fixture.profile());
    for (auto _ : state) fixture.profile().Save();
    state.counters["file_bytes"] = static_cast<double>(fixture.profile().ExtData.size());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load(benchmark::State& state) {
    ProfileFixture fixture;
    FillGarage(fixture.profile());
    fixture.profile().Save();
    for (auto _ : state) {
        fixture.profile().Load();
        benchmark::DoNotOptimize(fixture.profile().OwnedCars.Store());
    }
    state.counters["cars"] = static_cast<double>(fixture.profile().OwnedCars.size());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

// One save and the next launch's load, as a player's event finish and restart pay for them.
void BM_SaveThenLoad(benchmark::State& state) {
    ProfileFixture fixture;
    FillGarage(fixture.profile());
    for (auto _ : state) {
        fixture.profile().Save();
        fixture.profile().Load();
        benchmark::DoNotOptimize(fixture.profile().OwnedCars.Store());
    }
    state.counters["cars"] = static_cast<double>(fixture.profile().OwnedCars.size());
}
BENCHMARK(BM_SaveThenLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
