#pragma once
// The build protocol that every scene showing an owned car follows: find the
// owned car of the selected ID, place its template ("Cars/" + CarName), prepare
// the assembler, hand the template the car's ID, level points and label, apply
// its parts list, and set the scene's reflection map where there is one. The
// car is assembled (CustomisationReady 1) when the call returns.

#include <memory>
#include <string_view>

namespace engine {
class GameObject;
class Texture;
}  // namespace engine

class MyGameData;
struct OwnedCar;

namespace car_build {

inline constexpr std::string_view kCarFolder = "Cars/";

// The owned car whose CarID equals the profile's SelectedCarID, or null.
OwnedCar* FindSelectedCar(MyGameData& profile);

// Places and assembles `car`; the profile's CurrentCarLevelPoints take its
// level points. Null (with the reason logged) when its template is missing or
// has no assembler.
engine::GameObject* BuildOwnedCar(MyGameData& profile, const OwnedCar& car,
                                  std::shared_ptr<engine::Texture> reflectionMap = nullptr);

// The selected car, built; null when no owned car has the selected ID.
engine::GameObject* BuildSelectedCar(MyGameData& profile, std::shared_ptr<engine::Texture> reflectionMap = nullptr);

}  // namespace car_build
