// One car from its template to CustomisationReady, as a garage builds one car
// per frame: place the template, prepare it, apply a parts list, fit the engine.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "game/car/assembly/car_customisation.h"

namespace {

// Times the assembly of the Brawler in two ways: a new copy of the template in each iteration,
// with an empty or a full parts list, and the full list applied again and again to one car that
// stays in the scene. Both call StartManual on a car before its first ApplyCustomisations.
// Destroying cars and running the frame that follows happen with the clock paused, so the figures
// hold assembly work only.
OwnedCarSelection E(const char* category, const char* sub, const char* str, float f1 = 0, float f4 = 0) {
    OwnedCarSelection e;
    e.Category = category;
    e.SubCategory = sub;
    e.strOption1 = str;
    e.flOption1 = f1;
    // The second number goes to flOption4, not to the option after flOption1: the WheelPaint entry
    // below sets flOption1 to 0.3 and flOption4 to 0.8.
    e.flOption4 = f4;
    e.value = 500;
    return e;
}

// Entries that carry only numbers pass an empty strOption1, while the Gearbox entry passes its "5"
// as text. The label in BM_AssembleFromTemplate states the count of 25 by hand, so it has to
// change with this list.
std::vector<OwnedCarSelection> FullList() {
    return {E("PrimaryColor", "MainColor", "", 0.4f, 2), E("PrimaryColor", "PearlSecondColor", "", 0.1f, 2),
            E("BodyPart", "Bonnet", "BonnetScoop"), E("BodyPart", "Spoiler", "SpoilerWing"),
            E("BodyPart", "Roofs", "RoofRack"), E("BodyPart", "Exhausts", "ExhaustQuad"),
            E("SelectedWheels", "Front", "FiveSpoke"), E("SelectedWheels", "Rear", "DeepDish"),
            E("WheelPaint", "Front", "", 0.3f, 0.8f), E("WheelSize", "SizeRear", "", 1.1f),
            E("TyreSize", "SizeRear", "", 1.4f), E("TyreSize", "WidthRear", "", 0.06f),
            E("TyreSize", "SizeFront", "", 1.0f), E("TyreSize", "WidthFront", "", 0.02f),
            E("Suspension", "Height", "", 0.42f), E("Suspension", "CamberRear", "", -2),
            E("TyreCompound", "Type", "Drag"), E("TyreDesign", "Type", "Text"),
            E("EngineInductionType", "", "Blown"), E("EnginePart", "Exhaust", "Zoomies"),
            E("EnginePart", "Camshaft", "CamRace"), E("EngineSound", "SoundSet", "V8Lumpy"),
            E("Gearbox", "Type", "5"), E("Tuning", "AFR", "", 131), E("Tuning", "Timing", "", 27)};
}

engine::EngineSettings Settings() {
    engine::EngineSettings s;
    s.contentDirectory = GAME_CONTENT_DIR;
    return s;
}

void BM_AssembleFromTemplate(benchmark::State& state) {
    engine::Engine run(Settings());
    // Arg(0) selects the empty list and Arg(1) the full one; the list is built once, outside the
    // timed loop.
    const auto list = state.range(0) ? FullList() : std::vector<OwnedCarSelection>{};
    // Loaded before the loop, so reading the template is not part of the time per car.
    engine::GameObject* source = engine::Resources::Load("Cars/Brawler");
    for (auto _ : state) {
        engine::GameObject* car = engine::Instantiate(source);
        car->SetActive(true);
        auto* assembler = car->GetComponent<CarCustomisation>();
        assembler->StartManual();
        assembler->ApplyCustomisations(list);
        benchmark::DoNotOptimize(assembler->CustomisationReady);
        state.PauseTiming();
        engine::Object::DestroyImmediate(car);
        // A frame passes off the clock, so work the engine leaves for the end of a frame does not
        // pile up from one car to the next.
        run.RunFrame();
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) ? "25-entry parts list" : "empty parts list");
}
BENCHMARK(BM_AssembleFromTemplate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The workshop's rebuild of a car already in the scene.
void BM_ReapplyPartsList(benchmark::State& state) {
    engine::Engine run(Settings());
    engine::GameObject* car = engine::Instantiate(engine::Resources::Load("Cars/Brawler"));
    car->SetActive(true);
    auto* assembler = car->GetComponent<CarCustomisation>();
    // Preparation is done once here and stays out of the figure. The first iteration applies the
    // list to the car as the template left it; later ones replace parts that the same list fitted.
    assembler->StartManual();
    const auto list = FullList();
    for (auto _ : state) {
        assembler->ApplyCustomisations(list);
        state.PauseTiming();
        run.RunFrame();  // the replaced wheel meshes go at the end of the frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReapplyPartsList)->Unit(benchmark::kMicrosecond);

}  // namespace
