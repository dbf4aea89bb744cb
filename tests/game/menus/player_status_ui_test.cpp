// The header bar: the settings it applies and shows on a fresh install, the
// settings handlers' keys, the back action per scene, and the popup queue.

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/sound_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "game/menus/popup_panel.h"
#include "menu_fixture.h"

namespace {

// The trailing slash belongs to the prefix, so the tests append a control's bare name; where the
// panel object itself is meant, its path is spelled out without the slash.
const char* kSettings = "Canvas/SettingsPanel/";

// Gives null when the path finds no object. The callers here dereference the result at once, so a
// path passed in must exist in the scene and carry the component asked for.
template <class T>
T* At(const std::string& path) {
    engine::GameObject* go = engine::UiDriver::Find(path);
    return go ? go->GetComponent<T>() : nullptr;
}

// The settings panel marks the chosen option with a pure white normalColor, so this comparison,
// alpha included, tells whether a button is the highlighted one of its group.
bool White(const char* button) {
    return At<engine::Button>(std::string(kSettings) + button)->normalColor == engine::Color(1, 1, 1, 1);
}

TEST(HeaderBar, AFreshInstallStartsAndShowsTheDefaults) {
    MenuFixture f;
    // The audio and quality values are read while the panel is still closed, which proves that the
    // header applies them at start and not when the settings are first opened.
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.5f);
    EXPECT_FLOAT_EQ(engine::SoundManager::Get().globalMusicVolume, 0.5f);
    EXPECT_EQ(engine::Platform::Current().quality().level(), 2);
    EXPECT_FALSE(f.Shown("Canvas/SettingsPanel"));
    f.Press("Canvas/HeaderBar/btnSettings");
    ASSERT_TRUE(f.Shown("Canvas/SettingsPanel"));
    EXPECT_FLOAT_EQ(At<engine::Slider>(std::string(kSettings) + "sldVolume")->value(), 0.5f);
    EXPECT_FLOAT_EQ(At<engine::Slider>(std::string(kSettings) + "sldMusicVolume")->value(), 0.5f);
    EXPECT_FLOAT_EQ(At<engine::Slider>(std::string(kSettings) + "sldResolution")->value(), 100);
    EXPECT_TRUE(White("BtnSteeringTypeButtons"));
    EXPECT_FALSE(White("BtnSteeringTypeSlider"));
    EXPECT_FALSE(White("BtnSteeringTypeTilt"));
    EXPECT_TRUE(White("BtnAccelTypeButtons"));
    EXPECT_FALSE(White("BtnAccelTypeSlider"));
    // Quality level 2, checked above, belongs to the High button; the Low button stores level 0,
    // as the next test shows.
    EXPECT_TRUE(White("BtnQualityHigh"));
    EXPECT_FALSE(White("BtnQualityLow"));
    EXPECT_TRUE(At<engine::Toggle>(std::string(kSettings) + "TglBloom")->isOn());
    EXPECT_TRUE(At<engine::Toggle>(std::string(kSettings) + "tglCountersteer")->isOn());
    EXPECT_FALSE(At<engine::Toggle>(std::string(kSettings) + "TglAO")->isOn());
    EXPECT_FALSE(At<engine::Toggle>(std::string(kSettings) + "TglMoreSmoke")->isOn());
    EXPECT_NE(f.TextAt(std::string(kSettings) + "txtDeviceID").find("Device ID: "), std::string::npos);
}

TEST(HeaderBar, TheSettingsControlsWriteTheirKeys) {
    MenuFixture f;
    engine::Prefs& prefs = engine::Prefs::Current();
    f.Press("Canvas/HeaderBar/btnSettings");
    ASSERT_TRUE(engine::UiDriver::SetSlider(std::string(kSettings) + "sldVolume", 0.25f).ok);
    ASSERT_TRUE(engine::UiDriver::SetSlider(std::string(kSettings) + "sldMusicVolume", 0.75f).ok);
    ASSERT_TRUE(engine::UiDriver::SetSlider(std::string(kSettings) + "sldResolution", 80.0f).ok);
    f.Press(std::string(kSettings) + "BtnQualityLow");
    f.Press(std::string(kSettings) + "BtnSteeringTypeTilt");
    f.Press(std::string(kSettings) + "BtnAccelTypeSlider");
    ASSERT_TRUE(engine::UiDriver::SetToggle(std::string(kSettings) + "TglBloom", false).ok);
    ASSERT_TRUE(engine::UiDriver::SetToggle(std::string(kSettings) + "TglMoreSmoke", true).ok);
    // A frame runs before anything is read back, so the test does not demand that a handler
    // finishes inside the press or slider call.
    f.Frames(1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("Volume", 0), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
    EXPECT_FLOAT_EQ(prefs.GetFloat("MusicVolume", 0), 0.75f);
    EXPECT_FLOAT_EQ(engine::SoundManager::Get().globalMusicVolume, 0.75f);
    EXPECT_EQ(prefs.GetInt("Resolution", 0), 80);
    // The fallback is -1 because the expected value is itself 0: with a fallback of 0 a key that
    // was not written would pass unnoticed.
    EXPECT_EQ(prefs.GetInt("Quality", -1), 0);
    EXPECT_EQ(engine::Platform::Current().quality().level(), 0);
    EXPECT_EQ(prefs.GetString("SteeringType", ""), "Tilt");
    EXPECT_EQ(prefs.GetString("AccelType", ""), "Slider");
    // Toggles are stored as the words "True" and "False", unlike the sliders, which use float or
    // int keys. Code that reads these keys as numbers would miss them.
    EXPECT_EQ(prefs.GetString("EffectBloom", ""), "False");
    EXPECT_EQ(prefs.GetString("EffectMoreSmoke", ""), "True");
    EXPECT_TRUE(White("BtnSteeringTypeTilt")) << "the panel refreshes its highlights";
    EXPECT_TRUE(White("BtnQualityLow"));
    EXPECT_FALSE(White("BtnQualityHigh"));

    // These codes match no steering or acceleration type. Both setters must leave the earlier
    // choices, "Tilt" and "Slider", in place instead of storing an empty or default name.
    for (int type : {0, 4, -1}) {
        f.header()->SetSteeringType(type);
        f.header()->SetAccelType(type);
        EXPECT_EQ(prefs.GetString("SteeringType", ""), "Tilt") << type << " writes nothing";
        EXPECT_EQ(prefs.GetString("AccelType", ""), "Slider") << type << " writes nothing";
    }
}

TEST(HeaderBar, EscapeClosesAnOpenPanelBeforeItStepsBack) {
    MenuFixture f;
    f.Press("Canvas/ScreenSpaceUI/btnBurnout");
    f.Press("Canvas/HeaderBar/btnSettings");
    f.Escape();
    EXPECT_FALSE(f.Shown("Canvas/SettingsPanel"));
    EXPECT_EQ(f.menu()->BackMenuAction, "BurnoutMenu") << "the press only closed the settings";
    // Two panels are now open over the Burnout menu. Of the three presses that follow, the first
    // takes the notification, the second the settings, and the third steps from "BurnoutMenu" to
    // "Quit".
    f.header()->ShowNotificationPanel("Saved");
    f.header()->ShowSettingsPanel();
    f.Escape();
    EXPECT_FALSE(f.Shown("Canvas/PanelNotification"));
    EXPECT_TRUE(f.Shown("Canvas/SettingsPanel")) << "the notification closes first";
    f.Escape();
    f.Escape();
    EXPECT_EQ(f.menu()->BackMenuAction, "Quit");
}

// Outside the main menu the back action loads a scene: the stored arena after a
// free-roam door, else the main menu.
TEST(HeaderBar, TheBackActionOfOtherScenesFollowsTheNavigationType) {
    // A null leaves the key unwritten. The second row shows that a stored arena is ignored unless
    // the navigation type is "StreetCruise", and the last that an arena naming no known scene
    // falls back to the main menu.
    struct Case { const char* navigation; const char* arena; const char* expected; } cases[] = {
        {nullptr, nullptr, "MainMenuSimple"},
        {"MainMenu", "22 Event - Test Level", "MainMenuSimple"},
        {"StreetCruise", "22 Event - Test Level", "22 Event - Test Level"},
        {"StreetCruise", "99 Nowhere", "MainMenuSimple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.navigation ? c.navigation : "(none)") + " " + (c.arena ? c.arena : ""));
        MenuFixture f({.scene = "24 Event - Stadium Pad"});
        if (c.navigation) engine::Prefs::Current().SetString("NavigationType", c.navigation);
        if (c.arena) engine::Prefs::Current().SetString("StreetCruiseReturnScene", c.arena);
        // The header is created in code, so the test relies on no header bar in the event scene,
        // and the back action is called directly instead of through a button.
        auto* header = engine::GameObject::Create("HeaderBar")->AddComponent<PlayerStatusUI>();
        header->LoadMainMenu();
        // The scene change does not finish inside the call, so a few frames must pass before the
        // active scene is compared.
        f.Frames(3);
        EXPECT_EQ(f.ActiveScene(), c.expected);
    }
}

TEST(HeaderBar, QuittingAtTheRootMovesTheAppToTheBack) {
    MenuFixture f;
    // With the menu at its root, Escape opens the quit prompt. Answering yes sends the app to the
    // background and also closes the prompt, so it is not still open when the player returns.
    f.Escape();
    ASSERT_TRUE(f.Shown("Canvas/PanelNotification"));
    f.Press("Canvas/PanelNotification/btnYes");
    EXPECT_TRUE(engine::Platform::Current().application().inBackground());
    EXPECT_FALSE(engine::Platform::Current().application().quitRequested()) << "the app keeps running";
    EXPECT_FALSE(f.Shown("Canvas/PanelNotification"));
}

TEST(HeaderBar, ThreeNotificationsPlayOneAfterAnother) {
    MenuFixture f;
    PlayerStatusUI* header = f.header();
    // The three texts arrive before a single frame runs, so they have to be queued; a header that
    // kept just the latest would start with "three".
    header->AddNotification("one");
    header->AddNotification("two");
    header->AddNotification("three");
    f.Frames(1);
    const std::string popup = "Canvas/PopupPanel/Popup";
    EXPECT_TRUE(f.Shown(popup));
    EXPECT_EQ(f.TextAt(popup + "/Text"), "one");
    // The checks fall about 2.6, 5.2 and 7.8 seconds after the start. One popup's turn must
    // therefore take at most 2.6 seconds, yet more than about 1.7, or the third would be gone at
    // 5.2.
    f.Seconds(2.6f);
    EXPECT_EQ(f.TextAt(popup + "/Text"), "two");
    f.Seconds(2.6f);
    EXPECT_EQ(f.TextAt(popup + "/Text"), "three");
    EXPECT_TRUE(f.Shown(popup));
    f.Seconds(2.6f);
    EXPECT_FALSE(f.Shown(popup)) << "hidden once the third has come back to rest";
    header->AddNotification("four");
    f.Frames(1);
    EXPECT_TRUE(f.Shown(popup)) << "a later text starts the queue again";
    EXPECT_EQ(f.TextAt(popup + "/Text"), "four");
}

TEST(HeaderBar, CashAndLevelsFollowTheProfile) {
    MenuFixture f({.coins = 1234});
    EXPECT_EQ(f.TextAt("Canvas/HeaderBar/Cash/txtMoney"), "1234");
    f.profile->AddCash(766);
    f.profile->rep = 500 * 4;  // level 3
    // The test changes the profile and calls nothing on the header, which has to pick up the new
    // figures within one frame: 1234 + 766 gives 2000 cash, and 2000 rep reads as level 3.
    f.Frames(1);
    EXPECT_EQ(f.TextAt("Canvas/HeaderBar/Cash/txtMoney"), "2000");
    EXPECT_EQ(f.TextAt("Canvas/HeaderBar/Player/PlayerLevel"), "3");
}

}  // namespace
