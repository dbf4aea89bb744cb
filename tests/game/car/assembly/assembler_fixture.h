/*
 * Takes a test from a car name to a car ready for checks: Place loads, copies and prepares it, and
 * Build then applies a parts list. Both hand back a PlacedCar that has to be tested as a bool
 * before use, because a missing template or component leaves pointers null. The engine is a member
 * of the fixture, so the fixture must outlive the cars placed through it.
 */
#pragma once
// A run of the engine on the game's own content, with an in-memory preferences
// store, that places authored cars and assembles them.

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/prefs/prefs.h"
#include "game/car/assembly/car_customisation.h"
#include "game/car/assembly/car_details.h"
#include "game/car/assembly/catalogue_records.h"
#include "game/car/assembly/proc_cylinder_taper.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/profile/save_records.h"

// Holds plain pointers and deletes nothing; a test that wants the car gone destroys root itself.
struct PlacedCar {
    engine::GameObject* root = nullptr;
    CarCustomisation* assembler = nullptr;
    CarDetails* details = nullptr;
    VehicleController* controller = nullptr;

    explicit operator bool() const { return root && assembler && details && controller; }
    // The path starts below root, with slashes between names, and an unknown path gives null. Root
    // itself must not be null.
    engine::GameObject* Find(const std::string& path) const {
        engine::Transform* t = root->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // Reads the object's own switch, not its parents'. A missing object also counts as not shown.
    bool Shown(const std::string& path) const {
        engine::GameObject* go = Find(path);
        return go && go->activeSelf();
    }
};

class AssemblerFixture {
public:
    AssemblerFixture() : run_(Settings()) {}

    static engine::EngineSettings Settings() {
        engine::EngineSettings s;
        s.contentDirectory = GAME_CONTENT_DIR;
        // With a fixed step, 60 frames are one second whatever the speed of the machine.
        s.fixedFrameTime = 1.0f / 60;
        return s;
    }

    engine::Engine& run() { return run_; }

    // Loads "Cars/<name>", places a copy and prepares it.
    PlacedCar Place(const std::string& carName) {
        PlacedCar car;
        engine::GameObject* source = engine::Resources::Load("Cars/" + carName);
        if (!source) return car;
        car.root = engine::Instantiate(source);
        car.root->SetActive(true);
        car.assembler = car.root->GetComponent<CarCustomisation>();
        car.details = car.root->GetComponent<CarDetails>();
        car.controller = car.root->GetComponent<VehicleController>();
        if (car.assembler) car.assembler->StartManual();
        return car;
    }

    PlacedCar Build(const std::string& carName, const std::vector<OwnedCarSelection>& list) {
        PlacedCar car = Place(carName);
        // A car that lacks one of its components comes back without the list applied.
        if (car) car.assembler->ApplyCustomisations(list);
        return car;
    }

private:
    engine::Engine run_;
};

// Parts-list entries as writers make them.
inline OwnedCarSelection Entry(std::string category, std::string sub, std::string str, float value = 0) {
    OwnedCarSelection e;
    e.Category = std::move(category);
    e.SubCategory = std::move(sub);
    e.strOption1 = std::move(str);
    e.value = value;
    return e;
}
// For body paint f1 to f3 are red, green and blue and f4 is the finish: 1, 0, 0, 1 is matt red.
inline OwnedCarSelection Floats(std::string category, std::string sub, float f1, float f2 = 0, float f3 = 0,
                                float f4 = 0, float value = 0) {
    OwnedCarSelection e;
    e.Category = std::move(category);
    e.SubCategory = std::move(sub);
    e.flOption1 = f1;
    e.flOption2 = f2;
    e.flOption3 = f3;
    e.flOption4 = f4;
    e.value = value;
    return e;
}
