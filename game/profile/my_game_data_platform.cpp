// Where the profile finds the device services of the run.
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/profile/my_game_data.h"

// An empty folder makes Save keep its bytes in ExtData only, and Load read neither the save nor
// its backup.
std::filesystem::path MyGameData::SaveFolder() { return engine::Platform::Current().dataFolder(); }

engine::Prefs* MyGameData::Preferences() { return &engine::Prefs::Current(); }

engine::Screen* MyGameData::ScreenService() { return &engine::Platform::Current().screen(); }

std::vector<std::string> MyGameData::JoystickNames() {
    std::span<const std::string> names = engine::Input::Current().GetJoystickNames();
    // The span only views names held elsewhere; the copy gives the caller a list of its own.
    return {names.begin(), names.end()};
}
