// Writing and reading a profile-sized save: 50 cars with 60 parts-list entries each.

#include <benchmark/benchmark.h>

#include "engine/serial/serializer.h"
#include "tests/engine/serial/sample_records.h"

namespace {

using namespace engine::serial;

// The records and the profile are built once, before the loop, so the time is that of Serialize
// alone and not of making the sample.
void BM_WriteProfile(benchmark::State& state) {
    RecordSet records = sample::ProfileRecords();
    ObjectPtr profile = sample::Profile(50, 60);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = Serialize(records, profile);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["stream_bytes"] = static_cast<double>(bytes);
    // This is the total over the whole run, which the library divides by the time: 10 iterations
    // of 200,000 bytes count as 2,000,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteProfile)->Unit(benchmark::kMillisecond);

// The input is written once by Serialize from the same 50 by 60 profile that BM_WriteProfile uses,
// so the two results describe the same stream.
void BM_ReadProfile(benchmark::State& state) {
    RecordSet records = sample::ProfileRecords();
    auto bytes = Serialize(records, sample::Profile(50, 60));
    for (auto _ : state) {
        ObjectPtr root = Deserialize(records, bytes, "PlayerProgress");
        benchmark::DoNotOptimize(root.get());
    }
    state.counters["stream_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadProfile)->Unit(benchmark::kMillisecond);

}  // namespace
