#pragma once
// Washing a car: its tyre-slap marks go, now and in its stored level, so the
// next build of the car is clean too.

namespace engine {
class GameObject;
}

namespace car_cleaning {

// Stores level 0 under the car's "TyreSlapLevel|" key, sets the driving
// model's level to 0 and re-projects and hides the shown marks. False (and
// nothing changed) for an object that is not an assembled car.
bool CleanCar(engine::GameObject& car);

}  // namespace car_cleaning
