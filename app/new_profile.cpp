/*
 * Creates the profile object for a run and fills it only when the data folder is fresh. The object
 * is made in every case, and loading happens as its component is added, so the checks that follow
 * can tell a readable save from a broken one. Neither kind is overwritten.
 */
#include "app/new_profile.h"

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "game/car/assembly/car_details.h"
#include "game/online/playfab_facebook_auth.h"
#include "services/account/account_server.h"  // the singleton holds one, for play without a service
#include "game/profile/my_game_data.h"

namespace app {

void SeedNewProfile(const std::filesystem::path& dataFolder, std::ostream& out) {
    const std::filesystem::path save = dataFolder / "_icon.ico";
    // A backup alone also counts as an existing profile, so it is not replaced by a starter one.
    const bool existing = std::filesystem::exists(save) || std::filesystem::exists(dataFolder / "_icon.bak");
    engine::GameObject* go = engine::GameObject::Create("GameData");
    MyGameData* profile = go->AddComponent<MyGameData>();  // loads the save, if any
    // The scenes' own GameData, which carries the account singleton too, gives way to this one.
    go->AddComponent<PlayfabFacebookAuth>();
    if (existing && !profile->LoadedFromFile()) {
        out << "new profile: " << save.string() << " holds a profile that could not be read ("
            << profile->LoadProblem() << "); no new profile is made over it\n";
        return;
    }
    if (existing) {
        out << "new profile: " << save.string() << " already holds a profile; it is kept\n";
        return;
    }
    OwnedCar car;
    car.CarName = kStarterCar;
    car.CarID = kStarterCarID;
    car.CarLabel = "START";
    const engine::GameObject* source = engine::Resources::Load(std::string("Cars/") + kStarterCar);
    // Without the car's resource or its CarDetails, the engine type falls back to "NoEngine".
    const CarDetails* details = source ? source->GetComponent<CarDetails>() : nullptr;
    car.EngineType = details ? details->DefaultEngineType : std::string("NoEngine");
    profile->OwnedCars = {car};
    // Has to equal the CarID above for the car to be the selected one.
    profile->SelectedCarID = kStarterCarID;
    profile->Save();
    out << "new profile: owns a " << kStarterCar << " (" << kStarterCarID << "), saved to " << save.string() << "\n";
}

}  // namespace app
