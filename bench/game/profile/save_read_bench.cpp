// Reading a save of a full garage from memory: 50 cars with 60 parts-list
// entries each, 200 inventory entries and 20 settings, through the stream
// reader and the conversion to the save records (no file access).

#include <benchmark/benchmark.h>

#include <string>

#include "game/profile/save_records.h"

namespace {

std::vector<std::uint8_t> FiftyCarSave() {
    PlayerProgress p;
    p.cash = 125000;
    p.rep = 90000;
    p.SelectedCarID = "car-3";
    for (int c = 0; c < 50; ++c) {
        OwnedCar car;
        car.CarName = "Car" + std::to_string(c % 12);
        car.EngineType = "Engine" + std::to_string(c % 7);
        car.CarLabel = "PLATE" + std::to_string(c);
        car.CarID = "car-" + std::to_string(c);
        car.CarLevelPoints = 500 * c;
        std::vector<OwnedCarSelection> parts;
        for (int e = 0; e < 60; ++e)
            parts.push_back({"Category" + std::to_string(e % 9), "Sub" + std::to_string(e), "Object" + std::to_string(e),
                             "opt", "", "", 0.5f * e, 1, 0, 0, float(10 * e)});
        car.PartsList = parts;
        p.OwnedCars.push_back(car);
    }
    for (int i = 0; i < 200; ++i)
        p.OwnedItems.push_back({{}, "Parent" + std::to_string(i % 20), "Item" + std::to_string(i), 1});
    p.settings.emplace();
    for (int i = 0; i < 20; ++i) p.settings->push_back({"Setting" + std::to_string(i), float(i), {}, false});
    return SerializePlayerProgress(p);
}

void BM_ReadFiftyCarSave(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = FiftyCarSave();
    for (auto _ : state) {
        PlayerProgress p = DeserializePlayerProgress(bytes);
        benchmark::DoNotOptimize(p.cash);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFiftyCarSave)->Unit(benchmark::kMillisecond);

}  // namespace
