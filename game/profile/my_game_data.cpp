// The profile's creation, single-instance rule, start-up reads, screen
// resolution and game-controller poll.
#include "game/profile/my_game_data.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/platform/screen.h"
#include "engine/prefs/prefs.h"

ENGINE_REGISTER_COMPONENT(MyGameData) {
    type.Field<&MyGameData::coins>("coins")
        .Field<&MyGameData::rep>("rep")
        .Field<&MyGameData::SelectedCarID>("SelectedCarID")
        .Field<&MyGameData::check>("check")
        .Field<&MyGameData::pmade>("pmade")
        .Field<&MyGameData::othercur>("othercur")
        .Field<&MyGameData::package1>("package1")
        .Field<&MyGameData::package2>("package2")
        .Field<&MyGameData::package3>("package3")
        .Field<&MyGameData::package4>("package4")
        .Field<&MyGameData::coinpur>("coinpur")
        .Field<&MyGameData::ads_rw>("ads_rw")
        .Field<&MyGameData::ads_in>("ads_in")
        .Field<&MyGameData::eventscomplete>("eventscomplete")
        .Field<&MyGameData::CurrentCarLevelPoints>("CurrentCarLevelPoints")
        .Field<&MyGameData::GameServicesConnectionAttempted>("GameServicesConnectionAttempted")
        .Field<&MyGameData::GameServicesConnected>("GameServicesConnected")
        .Field<&MyGameData::defaultWidth>("defaultWidth")
        .Field<&MyGameData::defaultHeight>("defaultHeight")
        .Field<&MyGameData::GameServicesID>("GameServicesID")
        .Field<&MyGameData::PlayFabID>("PlayFabID")
        .Field<&MyGameData::MPLocked>("MPLocked")
        .Field<&MyGameData::PaintPriceAdjustment>("PaintPriceAdjustment")
        .Field<&MyGameData::EventsArray>("EventsArray")
        .Field<&MyGameData::receive_mult>("receive_mult")
        .Field<&MyGameData::firebaseinit>("firebaseinit")
        .Field<&MyGameData::IgnoredCloudIDs>("IgnoredCloudIDs")
        .Field<&MyGameData::ControllerConnected>("ControllerConnected")
        .Method<&MyGameData::Save>("Save")
        .Method<&MyGameData::Load>("Load")
        .Method<&MyGameData::SetResolution>("SetResolution");
}

MyGameData::DateTime MyGameData::UnknownInstallDate() { return DateTime(2019, 12, 1); }

void MyGameData::Awake() {
    MyGameData* live = control.Get();
    if (live && live != this) {
        // A later copy (a scene that holds its own profile object) must not
        // touch the live state: it goes at once, before its OnEnable would Load.
        // The catalogue is authored content, not saved state: a live profile made
        // without one (by code, or by a scene that carries none) takes this copy's.
        if (live->EventsArray.empty()) live->EventsArray = EventsArray;
        SetEnabled(false);
        engine::Object::Destroy(&gameObject());
        return;
    }
    engine::Object::DontDestroyOnLoad(&gameObject());
    control = this;
    StartCoroutine(ControllerPoll());
}

void MyGameData::OnEnable() {
    if (control.Get() != this) return;
    Load();
}

void MyGameData::Start() {
    if (control.Get() != this) return;
    if (engine::Screen* screen = ScreenService()) {
        if (defaultWidth == 0) defaultWidth = screen->currentResolution().width;
        if (defaultHeight == 0) defaultHeight = screen->currentResolution().height;
    }
    // The preference wins over the settings-store copy that Load read.
    if (engine::Prefs* prefs = Preferences()) MPLocked = prefs->GetInt("MPLocked", 0);
}

void MyGameData::SetResolution() {
    engine::Prefs* prefs = Preferences();
    engine::Screen* screen = ScreenService();
    if (!screen) return;
    int percent = prefs ? prefs->GetInt("Resolution", 110) : 110;
    if (percent == 110) percent = 100;  // 110 is the settings panel's "native"
    // 64-bit products: a stored percentage is not trusted to keep them in range.
    auto scale = [percent](int size) { return static_cast<int>(std::int64_t(size) * percent / 100); };
    screen->SetResolution(scale(defaultWidth), scale(defaultHeight), true);
}

void MyGameData::CheckControllers(std::span<const std::string> joystickNames) {
    if (!ControllerConnected && !joystickNames.empty()) {
        bool matched = false;
        for (const std::string& name : joystickNames)
            if (name.find("Xbox") != std::string::npos || name.find("Wireless Controller") != std::string::npos ||
                name.find("Backbone") != std::string::npos) {
                ControllerConnected = true;
                matched = true;
                engine::Log::Info("Connected");
            }
        if (!matched) ControllerConnected = false;
    }
    if (ControllerConnected && joystickNames.empty()) {
        ControllerConnected = false;
        engine::Log::Info("Disconnected");
    }
}

engine::Routine MyGameData::ControllerPoll() {
    for (;;) {
        CheckControllers(JoystickNames());
        co_await engine::WaitForSeconds(5);  // scaled: the poll stalls while the game is paused
    }
}
