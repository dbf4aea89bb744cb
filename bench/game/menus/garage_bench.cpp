// The garage's heaviest work: a page of twelve owned cars, each built with its
// parts list, one car a frame behind the loading overlay. "worst_frame_ms" is
// the longest of those frames, the hitch a player would see.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/support/bench_game.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "game/menus/scene_controller_car_warehouse.h"
#include "game/profile/my_game_data.h"
#include "tests/support/temp_folder.h"

namespace {

// A fresh game and profile are made in each iteration, and the profile is filled before the scene
// loads. The worst frame is kept across all iterations, while the page time is summed and then
// averaged.
void BM_GaragePageOfTwelve(benchmark::State& state) {
    double worst = 0, total = 0;
    for (auto _ : state) {
        bench_support::BenchGame game;
        engine::Engine& engine = game.engine;
        MyGameData* profile = game.profile;
        const char* models[] = {"Brawler", "Sprig", "Hauler", "Marlin", "Vandal"};
        for (int i = 0; i < 12; ++i) {
            OwnedCar car;
            // Five models over twelve cars, so some repeat: car0, car5 and car10 are all Brawlers.
            // The IDs stay distinct, and the warehouse positions run from 1 to 12.
            car.CarName = models[i % 5];
            car.CarID = "car" + std::to_string(i);
            car.WarehousePosition = static_cast<float>(i + 1);
            OwnedCarSelection paint;
            paint.Category = std::string("PrimaryColor");
            paint.flOption1 = 0.8f;
            car.PartsList.push_back(paint);
            profile->OwnedCars.push_back(car);
        }
        // Must match one of the IDs made in the loop above.
        profile->SelectedCarID = "car0";
        // Started before the scene load, so page_ms includes it. The worst frame is timed inside
        // the loop and leaves the load call out.
        const auto start = std::chrono::steady_clock::now();
        engine::SceneManager::LoadScene("06 - Car Warehouse");
        SceneControllerCarWarehouse* garage = nullptr;
        // The frame is timed before Loaded() is checked, so the one that finishes the page counts
        // too. The limit of 100 frames ends the loop even if the garage is never found or never
        // reports itself loaded.
        for (int frame = 0; frame < 100; ++frame) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.RunFrame();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (!garage) garage = engine::FindObjectOfType<SceneControllerCarWarehouse>();
            if (garage && garage->Loaded()) break;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The controller belongs to this iteration's game, so it is read here, before the game
        // goes out of scope.
        benchmark::DoNotOptimize(garage ? garage->AvailableCars.size() : 0);
    }
    state.counters["worst_frame_ms"] = worst;
    state.counters["page_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_GaragePageOfTwelve)->Unit(benchmark::kMillisecond);
// Defines main() for the benchmark program, so a single file per executable may have this line.
BENCHMARK_MAIN();
