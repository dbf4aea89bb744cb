/*
 * Keeps the header bar and settings panel in step with two shared stores: the preferences and the
 * profile in MyGameData::control. Start applies the stored sound and quality values and closes the
 * panels, then Update redraws cash, levels and bars from the profile and handles Escape. Each
 * setting follows a loop: a setter writes its preference, some also apply it at once, and
 * ShowSettingsPanel reads the keys back into the widgets. Key names and defaults must therefore
 * agree between Start, ShowSettingsPanel and the setters.
 */
#include "game/menus/player_status_ui.h"

#include <array>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/menus/loading_screen.h"
#include "game/menus/popup_panel.h"
#include "game/menus/scene_controller_simple_main_menu.h"
#include "game/profile/my_game_data.h"

ENGINE_REGISTER_COMPONENT(PlayerStatusUI) {
    using P = PlayerStatusUI;
    type.Field<&P::txtMoney>("txtMoney")
        .Field<&P::PlayerLevel>("PlayerLevel")
        .Field<&P::CarLevel>("CarLevel")
        .Field<&P::imgPlayerProgress>("imgPlayerProgress")
        .Field<&P::imgCarProgress>("imgCarProgress")
        .Field<&P::SettingsPanel>("SettingsPanel")
        .Field<&P::ddlQuality>("ddlQuality")
        .Field<&P::sldVolume>("sldVolume")
        .Field<&P::sldMusicVolume>("sldMusicVolume")
        .Field<&P::sdlResolution>("sdlResolution")
        .Field<&P::BtnSteeringTypeButtons>("BtnSteeringTypeButtons")
        .Field<&P::BtnSteeringTypeSlider>("BtnSteeringTypeSlider")
        .Field<&P::BtnSteeringTypeTilt>("BtnSteeringTypeTilt")
        .Field<&P::BtnAccelTypeButtons>("BtnAccelTypeButtons")
        .Field<&P::BtnAccelTypeSlider>("BtnAccelTypeSlider")
        .Field<&P::BtnQualityLow>("BtnQualityLow")
        .Field<&P::BtnQualityMed>("BtnQualityMed")
        .Field<&P::BtnQualityHigh>("BtnQualityHigh")
        .Field<&P::TglBloom>("TglBloom")
        .Field<&P::TglAO>("TglAO")
        .Field<&P::TglMoreSmoke>("TglMoreSmoke")
        .Field<&P::TglDebug>("TglDebug")
        .Field<&P::tglCountersteer>("tglCountersteer")
        .Field<&P::txtDeviceID>("txtDeviceID")
        .Field<&P::txtCloudID>("txtCloudID")
        .Field<&P::txtFacebookStatus>("txtFacebookStatus")
        .Field<&P::PanelNotification>("PanelNotification")
        .Field<&P::NotificationText>("NotificationText")
        .Field<&P::pnlCloudSaveIOS>("pnlCloudSaveIOS")
        .Field<&P::PanelCloudSaveConfirmAndroid>("PanelCloudSaveConfirmAndroid")
        .Field<&P::PanelSupportCode>("PanelSupportCode")
        .Field<&P::PanelDeleteAccount>("PanelDeleteAccount")
        .Field<&P::btnDeleteAccount>("btnDeleteAccount")
        .Field<&P::txtGameServiceID>("txtGameServiceID")
        .Field<&P::MessageText>("MessageText")
        .Method<&P::LoadMainMenu>("LoadMainMenu")
        .Method<&P::ShowNotificationPanel>("ShowNotificationPanel")
        .Method<&P::HideNotificationPanel>("HideNotificationPanel")
        .Method<&P::ShowLoadScreen>("ShowLoadScreen")
        .Method<&P::QuitGame>("QuitGame")
        .Method<&P::AddNotification>("AddNotification")
        .Method<&P::ShowSettingsPanel>("ShowSettingsPanel")
        .Method<&P::CloseSettingsPanel>("CloseSettingsPanel")
        .Method<&P::ShowDeleteAccount>("ShowDeleteAccount")
        .Method<&P::FacebookLogout>("FacebookLogout")
        .Method<&P::RemoteAccountDelete>("RemoteAccountDelete")
        .Method<&P::HideDeleteAccount>("HideDeleteAccount")
        .Method<&P::HideCloudSaves>("HideCloudSaves")
        .Method<&P::ShowCloudSaves>("ShowCloudSaves")
        .Method<&P::ShowConfirmPanelAndroid>("ShowConfirmPanelAndroid")
        .Method<&P::HideConfirmPanelAndroid>("HideConfirmPanelAndroid")
        .Method<&P::ShowLoadFromCloudUI>("ShowLoadFromCloudUI")
        .Method<&P::ActionGameSaveLoaded>("ActionGameSaveLoaded")
        .Method<&P::DEBUGAddCash>("DEBUGAddCash")
        .Method<&P::SetVolume>("SetVolume")
        .Method<&P::SetMusicVolume>("SetMusicVolume")
        .Method<&P::SetQuality>("SetQuality")
        .Method<&P::SetResolution>("SetResolution")
        .Method<&P::SetUILevel>("SetUILevel")
        .Method<&P::SetSteeringType>("SetSteeringType")
        .Method<&P::SetAccelType>("SetAccelType")
        .Method<&P::ToggleBloom>("ToggleBloom")
        .Method<&P::ToggleAO>("ToggleAO")
        .Method<&P::ToggleMoreSmoke>("ToggleMoreSmoke")
        .Method<&P::ToggleAutoCountersteer>("ToggleAutoCountersteer")
        .Method<&P::ToggleDebug>("ToggleDebug");
}

namespace {

// An unassigned panel is skipped, so scenes may leave out panels they do not use.
void Show(const engine::Ref<engine::GameObject>& panel, bool value) {
    if (engine::GameObject* go = panel.Get()) go->SetActive(value);
}
// A missing panel counts as closed, which lets the Escape chain in Update pass on to its next
// step.
bool Active(const engine::Ref<engine::GameObject>& panel) {
    engine::GameObject* go = panel.Get();
    return go && go->activeSelf();
}
// Switches are stored as these exact words; ShowSettingsPanel compares against "False" when it
// reads them back.
const char* BoolText(bool value) { return value ? "True" : "False"; }

// The percentage becomes the width directly, with a fixed height of 14: 45 gives a bar of 45 by
// 14. Nothing is clamped here, so the range is up to the caller.
void SetBarWidth(const engine::Ref<engine::Image>& bar, int percent) {
    engine::Image* image = bar.Get();
    if (!image) return;
    if (engine::RectTransform* rt = image->rectTransform()) rt->SetSizeDelta({static_cast<float>(percent), 14});
}

// White marks the chosen button of a group, grey the others; a value outside
// the group leaves every colour as it is.
template <std::size_t N>
void Highlight(const std::array<const engine::Ref<engine::Button>*, N>& group, int chosen) {
    if (chosen < 0 || chosen >= static_cast<int>(N)) return;
    for (std::size_t i = 0; i < N; ++i)
        if (engine::Button* b = group[i]->Get())
            b->normalColor = static_cast<int>(i) == chosen ? engine::Color(1, 1, 1, 1) : engine::Color(0.5f, 0.5f, 0.5f, 1);
}

// Gives the position of an exact, case-sensitive match: "Tilt" in {"Buttons", "Slider", "Tilt"} is
// 2. An unknown value gives -1, which Highlight ignores.
int IndexOf(const std::string& value, std::initializer_list<const char*> names) {
    int i = 0;
    for (const char* name : names) {
        if (value == name) return i;
        ++i;
    }
    return -1;
}

}  // namespace

void PlayerStatusUI::Start() {
    engine::Prefs& prefs = engine::Prefs::Current();
    engine::AudioListener::SetVolume(prefs.GetFloat("Volume", 0.5f));
    engine::Platform& platform = engine::Platform::Current();
    // The fallback of 2 must match the one in ShowSettingsPanel, or a new player would see a
    // different level marked than the one in force.
    platform.quality().SetLevel(prefs.GetInt("Quality", 2), true);
    engine::SoundManager::Get().globalMusicVolume = prefs.GetFloat("MusicVolume", 0.5f);
    if (engine::Text* t = txtDeviceID.Get()) t->text = "Device ID: " + platform.deviceUniqueIdentifier();
    // Connected before the sign-in below, so that a message the account posts while signing in
    // already reaches this header bar.
    ConnectAccountNotifications();
    engine::Log::Info("Start: " + engine::SceneManager::GetActiveScene().name());
    if (engine::Button* b = btnDeleteAccount.Get()) b->gameObject().SetActive(false);
    Show(PanelCloudSaveConfirmAndroid, false);
    Show(PanelNotification, false);
    SignInGameServices();
    ShowMoney();
    // The panels are closed here whatever state they were left in within the scene; otherwise an
    // open settings panel would also catch the first Escape.
    Show(SettingsPanel, false);
    Show(pnlCloudSaveIOS, false);
    Show(PanelSupportCode, false);
    Show(PanelDeleteAccount, false);
}

// Shows 0 while there is no profile.
void PlayerStatusUI::ShowMoney() {
    const MyGameData* profile = MyGameData::control.Get();
    if (engine::Text* t = txtMoney.Get()) t->text = std::to_string(profile ? profile->coins : 0);
}

// Values are polled each frame, so code that changes cash or levels need not tell the header bar.
// Without a profile the level texts and bars keep their last content.
void PlayerStatusUI::Update() {
    ShowMoney();
    if (const MyGameData* profile = MyGameData::control.Get()) {
        if (engine::Text* t = PlayerLevel.Get()) t->text = std::to_string(profile->GetPlayerLevel());
        if (engine::Text* t = CarLevel.Get()) t->text = std::to_string(profile->GetCarLevel());
        SetBarWidth(imgPlayerProgress, profile->GetPlayerProgress());
        SetBarWidth(imgCarProgress, profile->GetCarProgress());
    }
    // GetKeyDown holds only in the frame of the press, so one press closes one layer.
    if (!engine::Input::Current().GetKeyDown(engine::Key::Escape)) return;
    // With both panels open, the first press closes the notification, the second the settings, and
    // the third goes back.
    if (Active(PanelNotification)) HideNotificationPanel();
    else if (Active(SettingsPanel)) CloseSettingsPanel();
    else LoadMainMenu();
}

// Picks the back action from the active scene: the main menu hands over to its own controller, the
// dyno room returns to customisation, and other scenes follow the stored NavigationType. The scene
// names are compared as text, so renaming a scene means changing them here too.
void PlayerStatusUI::LoadMainMenu() {
    const std::string scene = engine::SceneManager::GetActiveScene().name();
    if (scene == "MainMenuSimple") {
        // The controller is looked up by object name; if the object or its component is missing,
        // the press is logged and the menu stays as it is.
        engine::GameObject* controller = engine::GameObject::Find("SceneController");
        auto* menu = controller ? controller->GetComponent<SceneControllerSimpleMainMenu>() : nullptr;
        if (!menu) {
            engine::Log::Error("The main menu has no SceneController with its menu controller");
            return;
        }
        // The action is read before DoBackButton runs, so the prompt reflects the state at the
        // moment of the press. DoBackButton is called in the "Quit" case as well.
        if (menu->BackMenuAction == "Quit") ShowNotificationPanel("Quit?");
        menu->DoBackButton();
        return;
    }
    if (scene == "14 - Dyno Room") {
        ShowLoadScreen();
        // The time scale is global; it is set to normal before the load so that the next scene
        // does not start slowed or paused.
        engine::Time::SetTimeScale(1);
        engine::SceneManager::LoadSceneAsync("08 - Customisation");
        return;
    }
    engine::Prefs& prefs = engine::Prefs::Current();
    ShowLoadScreen();
    // A missing key counts as "MainMenu". LoadScene::LoadNewScene writes that same value when the
    // player leaves the main menu, which ends an earlier "StreetCruise" route.
    if (prefs.GetString("NavigationType", "MainMenu") == "StreetCruise") {
        // No online rooms exist yet, so the return is always the local load of the stored arena.
        const std::string arena = prefs.GetString("StreetCruiseReturnScene", "20 Event - Practice Arena");
        // The name comes from stored preferences and may not match a scene of this build. Without
        // the check the loading overlay, already on, would wait for a scene that cannot load.
        if (!engine::SceneManager::Exists(arena)) {
            engine::Log::Error("StreetCruiseReturnScene \"" + arena + "\" does not exist; loading the main menu");
            engine::SceneManager::LoadSceneAsync("MainMenuSimple");
            return;
        }
        engine::SceneManager::LoadSceneAsync(arena);
        return;
    }
    engine::SceneManager::LoadSceneAsync("MainMenuSimple");
}

// A second call replaces the text of the first; messages that must queue go through
// AddNotification instead.
void PlayerStatusUI::ShowNotificationPanel(std::string TextToShow) {
    Show(PanelNotification, true);
    if (engine::Text* t = NotificationText.Get()) t->text = std::move(TextToShow);
}

void PlayerStatusUI::HideNotificationPanel() { Show(PanelNotification, false); }

// Searches below the parent, since the overlay sits beside the header bar and not under it. The
// true argument includes inactive objects, which is needed because the overlay is switched off
// until this call.
void PlayerStatusUI::ShowLoadScreen() {
    engine::Transform* parent = transform().parent();
    if (!parent) return;
    if (auto* overlay = parent->gameObject().GetComponentInChildren<LoadingScreen>(true)) overlay->Toggle(true);
}

// Sends the application to the background and does not end it. The notification is closed first so
// that a returning player does not find the "Quit?" prompt still open.
void PlayerStatusUI::QuitGame() {
    engine::Log::Info("Quitting");
    HideNotificationPanel();
    engine::Platform::Current().application().MoveToBack();
}

// Finds the popup panel even while it is inactive; in a scene without one the message is dropped.
void PlayerStatusUI::AddNotification(std::string notificationText) {
    if (auto* popup = engine::FindObjectOfType<PopupPanel>(true)) popup->AddToQueue(std::move(notificationText));
}

// Rebuilds the whole panel from the preferences, so it serves both to open it and to refresh it
// after a change.
void PlayerStatusUI::ShowSettingsPanel() {
    Show(SettingsPanel, true);
    Show(PanelSupportCode, false);
    engine::Prefs& prefs = engine::Prefs::Current();
    // The WithoutNotify setters keep the widgets from raising change events, which could otherwise
    // call SetVolume and its kin and write back the values just read.
    if (engine::Slider* s = sldVolume.Get()) s->SetValueWithoutNotify(prefs.GetFloat("Volume", 0.5f));
    if (engine::Dropdown* d = ddlQuality.Get()) d->SetValueWithoutNotify(prefs.GetInt("Quality", 2));
    if (engine::Slider* s = sldMusicVolume.Get()) s->SetValueWithoutNotify(prefs.GetFloat("MusicVolume", 0.5f));
    if (engine::Slider* s = sdlResolution.Get()) s->SetValueWithoutNotify(static_cast<float>(prefs.GetInt("Resolution", 100)));
    ShowAccountTexts();

    // The stored name is turned into a button index: "Slider" gives 1 and marks the second button.
    // A name outside the list leaves the colours alone.
    Highlight<3>({&BtnSteeringTypeButtons, &BtnSteeringTypeSlider, &BtnSteeringTypeTilt},
                 IndexOf(prefs.GetString("SteeringType", "Buttons"), {"Buttons", "Slider", "Tilt"}));
    Highlight<2>({&BtnAccelTypeButtons, &BtnAccelTypeSlider},
                 IndexOf(prefs.GetString("AccelType", "Buttons"), {"Buttons", "Slider"}));
    // The quality level is itself the index here, so a level above 2 marks none of the three
    // buttons anew.
    Highlight<3>({&BtnQualityLow, &BtnQualityMed, &BtnQualityHigh}, prefs.GetInt("Quality", 2));

    // Anything other than "False" counts as on. The fallback decides for a key never written, so
    // bloom and countersteer begin on, while ambient effects under "EffectAO" and
    // "EffectMoreSmoke" begin off.
    auto load = [&](const Ref<engine::Toggle>& toggle, const char* key, const char* fallback) {
        if (engine::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(prefs.GetString(key, fallback) != "False");
    };
    load(TglBloom, "EffectBloom", "True");
    load(TglAO, "EffectAO", "False");
    load(TglMoreSmoke, "EffectMoreSmoke", "False");
    load(tglCountersteer, "CounterSteer", "True");
}

void PlayerStatusUI::CloseSettingsPanel() { Show(SettingsPanel, false); }
void PlayerStatusUI::ShowDeleteAccount() { Show(PanelDeleteAccount, true); }
void PlayerStatusUI::DEBUGAddCash() {}

// Stores the value for the next Start and applies it now, so the change is heard while the slider
// moves.
void PlayerStatusUI::SetVolume(float value) {
    engine::Prefs::Current().SetFloat("Volume", value);
    engine::AudioListener::SetVolume(value);
}

void PlayerStatusUI::SetMusicVolume(float value) {
    engine::Prefs::Current().SetFloat("MusicVolume", value);
    engine::SoundManager::Get().globalMusicVolume = value;
}

// The index is stored as given and applied at once. Button colours follow when ShowSettingsPanel
// next runs.
void PlayerStatusUI::SetQuality(int index) {
    engine::Prefs::Current().SetInt("Quality", index);
    engine::Platform::Current().quality().SetLevel(index, true);
}

void PlayerStatusUI::SetResolution(float value) {
    // The fraction is cut off, so 87.9 is stored as 87. The preference is written first because
    // SetResolution takes no value of its own.
    engine::Prefs::Current().SetInt("Resolution", static_cast<int>(value));
    if (MyGameData* profile = MyGameData::control.Get()) profile->SetResolution();
}

// Takes effect through ShowUI::Start, so objects already started keep their present look.
void PlayerStatusUI::SetUILevel(int value) { engine::Prefs::Current().SetInt("UIDisplayLevel", value); }

// Types count from 1 while the array counts from 0: 3 stores kTypes[2], "Tilt". The range test
// must stay ahead of the lookup, and 0 or 4 changes nothing.
void PlayerStatusUI::SetSteeringType(int type) {
    static constexpr std::array<const char*, 3> kTypes = {"Buttons", "Slider", "Tilt"};
    if (type < 1 || type > 3) return;
    engine::Prefs::Current().SetString("SteeringType", kTypes[static_cast<std::size_t>(type - 1)]);
    // Called to recolour the buttons from the new value; it also opens the settings panel if it
    // was closed.
    ShowSettingsPanel();
}

// Accepts 1 for "Buttons" and 2 for "Slider"; the names must match the list ShowSettingsPanel
// searches.
void PlayerStatusUI::SetAccelType(int type) {
    if (type != 1 && type != 2) return;
    engine::Prefs::Current().SetString("AccelType", type == 1 ? "Buttons" : "Slider");
    ShowSettingsPanel();
}

// This and the toggles below only store the choice as text; applying it is left to whatever reads
// the key.
void PlayerStatusUI::ToggleBloom(bool value) { engine::Prefs::Current().SetString("EffectBloom", BoolText(value)); }
void PlayerStatusUI::ToggleAO(bool value) { engine::Prefs::Current().SetString("EffectAO", BoolText(value)); }
void PlayerStatusUI::ToggleMoreSmoke(bool value) { engine::Prefs::Current().SetString("EffectMoreSmoke", BoolText(value)); }
void PlayerStatusUI::ToggleAutoCountersteer(bool value) { engine::Prefs::Current().SetString("CounterSteer", BoolText(value)); }
void PlayerStatusUI::ToggleDebug(bool value) { engine::Prefs::Current().SetString("DebugMode", BoolText(value)); }
