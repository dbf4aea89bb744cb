#pragma once
// The starter profile of --new-profile: until the start-up scene and the car
// yard give a first run its car, a fresh data folder gets a profile that owns
// one authored car and has it selected.

#include <filesystem>
#include <ostream>

namespace app {

inline constexpr const char* kStarterCar = "Brawler";
inline constexpr const char* kStarterCarID = "STARTER-1";

// Creates the run's profile object, with the account singleton beside it as
// in the scenes (it lives for the whole run). When the
// data folder holds no save yet, the profile takes the starter car and is
// saved; an existing save is loaded and kept as it is. Says which on `out`.
void SeedNewProfile(const std::filesystem::path& dataFolder, std::ostream& out);

}  // namespace app
