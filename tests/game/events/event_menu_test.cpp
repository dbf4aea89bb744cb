// The pause overlay shared by the mode controllers, on a mode of its own: the
// two places settings open in, the music slider only where a mode has one,
// resuming, and the pause when the app is sent away.

#include "game/events/event_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"

namespace {

using engine::GameObject;
using engine::Ref;

// Objects are created in the running engine, so an engine has to exist before a panel is made.
Ref<GameObject> Panel(const std::string& name, bool shown) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(shown);
    return go;
}

Ref<engine::Dropdown> QualityList() {
    auto* list = GameObject::Create("Quality")->AddComponent<engine::Dropdown>();
    // The order gives the index: the stored quality 1 used below selects "Medium".
    list->AddOptions({"Low", "Medium", "High"});
    return list;
}

// The fields the overlay reads, as a controller without a music slider has them.
struct Mode {
    // The initialisers run for each new Mode, so no two share a panel. The starting state is that
    // of driving: the driving display is up and the rest is down.
    Ref<GameObject> PausePanel = Panel("Pause", false), SettingsPanel = Panel("Settings", false),
                    FinishPanel = Panel("Finish", false), TrackIntroPanel = Panel("Intro", false),
                    PhotoModePanel = Panel("Photo", false), RaceUI = Panel("RaceUI", true);
    Ref<engine::Slider> sldVolume = GameObject::Create("Volume")->AddComponent<engine::Slider>();
    Ref<engine::Dropdown> ddlQuality = QualityList();
    int pauses = 0;
    // Counting before handing on lets a test tell whether the overlay paused through the mode's
    // own Pause.
    void Pause() { ++pauses; event_menu::Pause(*this); }
};

// The inherited Pause hands the overlay a plain Mode, while OpenSettings is called with this type
// and can therefore see the extra slider.
struct ModeWithMusic : Mode {
    Ref<engine::Slider> sldMusicVolume = GameObject::Create("Music")->AddComponent<engine::Slider>();
};

TEST(EventMenu, SettingsOpenInPlaceOfThePausePanelOrOnTopOfIt) {
    engine::Engine engine;
    // The two volumes differ, so a slider filled from the other one's key would be noticed.
    engine::Prefs::Current().SetFloat("Volume", 0.3f);
    engine::Prefs::Current().SetFloat("MusicVolume", 0.7f);
    engine::Prefs::Current().SetInt("Quality", 1);
    struct Case { event_menu::SettingsPlace place; bool pauseWhileOpen; };
    for (const Case c : {Case{event_menu::SettingsPlace::InsteadOfPause, false}, Case{event_menu::SettingsPlace::OnTop, true}}) {
        ModeWithMusic mode;
        mode.Pause();
        // The return value and the list's selection both have to follow the preference.
        EXPECT_EQ(event_menu::OpenSettings(mode, c.place), 1) << "the stored quality";
        EXPECT_TRUE(event_menu::Shown(mode.SettingsPanel));
        // Opened in place of the pause panel, settings hide it; opened on top, they leave it up
        // behind them.
        EXPECT_EQ(event_menu::Shown(mode.PausePanel), c.pauseWhileOpen);
        EXPECT_FLOAT_EQ(mode.sldVolume->value(), 0.3f);
        EXPECT_FLOAT_EQ(mode.sldMusicVolume->value(), 0.7f);
        EXPECT_EQ(mode.ddlQuality->value(), 1);
        event_menu::CloseSettings(mode, c.place);
        EXPECT_FALSE(event_menu::Shown(mode.SettingsPanel));
        EXPECT_TRUE(event_menu::Shown(mode.PausePanel)) << "back to the pause panel either way";
        // Both cases run in one engine, and a pause stops that engine's time, so it is undone
        // before the next mode is built.
        event_menu::Resume(mode, mode.PausePanel, mode.SettingsPanel);
    }
    Mode silent;   // no music slider: the rest still loads
    event_menu::OpenSettings(silent, event_menu::SettingsPlace::OnTop);
    EXPECT_FLOAT_EQ(silent.sldVolume->value(), 0.3f);
}

TEST(EventMenu, PauseAndResumeHoldTimeAndSwapThePanelForTheDrivingDisplay) {
    engine::Engine engine;
    Mode mode;
    mode.Pause();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(event_menu::Shown(mode.PausePanel));
    EXPECT_FALSE(event_menu::Shown(mode.RaceUI));
    // Put up by hand to show that Resume closes the other panels it is given, not only the pause
    // panel.
    event_menu::Show(mode.FinishPanel, true);
    event_menu::Resume(mode, mode.PausePanel, mode.FinishPanel);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(event_menu::Shown(mode.PausePanel));
    EXPECT_FALSE(event_menu::Shown(mode.FinishPanel));
    EXPECT_TRUE(event_menu::Shown(mode.RaceUI));
}

TEST(EventMenu, SendingTheAppAwayPausesOnlyWhileDrivingWithNoPanelUp) {
    engine::Engine engine;
    {
        Mode mode;
        // The flag tells leaving from returning: false is the return, and it must not pause even
        // though the mode is driving.
        event_menu::PauseWhenSentAway(mode, false);
        EXPECT_EQ(mode.pauses, 0) << "coming back is no pause";
        event_menu::PauseWhenSentAway(mode, true);
        EXPECT_EQ(mode.pauses, 1);
        // Time is held by the engine and not by the mode, so it has to run again for the modes
        // that follow.
        event_menu::Resume(mode, mode.PausePanel);
    }
    // Pointers to members let one loop try every panel. Each gets a fresh Mode with its driving
    // display still up, so the panel alone is what holds the pause back.
    for (Ref<GameObject> Mode::*panel : {&Mode::PausePanel, &Mode::SettingsPanel, &Mode::FinishPanel,
                                         &Mode::PhotoModePanel, &Mode::TrackIntroPanel}) {
        Mode mode;
        event_menu::Show(mode.*panel, true);
        event_menu::PauseWhenSentAway(mode, true);
        EXPECT_EQ(mode.pauses, 0) << (mode.*panel)->name << " is up";
    }
    Mode parked;
    // Here no panel is up either, so the missing driving display is the only reason left not to
    // pause.
    event_menu::Show(parked.RaceUI, false);
    event_menu::PauseWhenSentAway(parked, true);
    EXPECT_EQ(parked.pauses, 0) << "no driving display, nothing to pause";
}

}  // namespace
