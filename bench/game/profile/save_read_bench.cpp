// Reading and writing a save of a full garage in memory: 50 cars with 60
// parts-list entries each, 200 inventory entries and 20 settings, between
// the save records and the file's bytes (no file access).

#include <benchmark/benchmark.h>

#include "game/profile/save_records.h"
#include "tests/game/profile/save_shapes.h"

namespace {

void BM_ReadFiftyCarSave(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = SerializePlayerProgress(save_shapes::FullGarage());
    for (auto _ : state) {
        PlayerProgress p = DeserializePlayerProgress(bytes);
        benchmark::DoNotOptimize(p.cash);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFiftyCarSave)->Unit(benchmark::kMillisecond);

void BM_WriteFiftyCarSave(benchmark::State& state) {
    const PlayerProgress progress = save_shapes::FullGarage();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> file = SerializePlayerProgress(progress);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteFiftyCarSave)->Unit(benchmark::kMillisecond);

}  // namespace
