/*
 * Runs a free-roam visit from its intro to its payment. ManualStart locks the car, builds
 * AllPickups and places the first pickups; from then on Update advances GameTimer, ends the intro
 * and refreshes the texts. PickedUpItem raises the count on which both the finish texts and the
 * payout rest. FinishLevel and RestartFinishLevel go through PayOnce, where DoRewardComplete
 * limits the payment to one, while RestartLevel and QuitLevel pay nothing. Pause, settings and
 * photo requests are mostly passed on to event_menu.
 */
#include "game/events/game_status_practice.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "game/car/assembly/car_details.h"
#include "game/car/judge/event_links.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/random/random.h"
#include "engine/text/number_format.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/camera/camera_follow.h"
#include "game/car/driving/input_gatherer.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/player_status.h"
#include "game/events/event_menu.h"
#include "game/events/free_roam_pieces.h"
#include "game/events/free_roam_room.h"
#include "game/events/scene_controller_practice.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

using event_menu::Show;
using event_menu::Shown;

// A scene without a profile counts as not ready, so the callers can skip the analytics event
// without a null check of their own.
bool FirebaseUp() {
    const MyGameData* profile = MyGameData::control.Get();
    return profile && profile->firebaseinit;
}

}  // namespace

// Time is cut to whole seconds and never goes below zero: 125.8 becomes 125, then 2 minutes and 5
// seconds, "02:05". Minutes do not roll over into hours, so 3725 seconds read "62:05". The reward
// is multiplied as a long long, so a large product does not overflow an int.
GameStatusPractice::FinishTexts GameStatusPractice::FinishTextsFor(int picked, int reward, float timer) {
    const double seconds = std::max(0.0, std::floor(static_cast<double>(timer)));
    const double s = std::fmod(seconds, 60.0);
    const double m = std::floor(seconds / 60.0);
    return {engine::FormatNumber(picked, "#"),
            engine::FormatNumber(static_cast<long long>(picked) * reward, "$##,###"),
            engine::FormatNumber(m, "00") + ":" + engine::FormatNumber(s, "00")};
}

// Entry 0 is the group itself, which is why no result is 0. Five entries lead to Range(1, 4) and
// give 1, 2 or 3; three entries lead to Range(1, 2) and always give 1.
int GameStatusPractice::RespawnIndex(int entries, engine::Random& random) {
    if (entries < 2) return -1;
    if (entries == 2) return 1;
    // Integer ranges exclude the maximum: 1 .. entries - 2, the last spot never.
    return random.Range(1, entries - 1);
}

FreeRoamRoom* GameStatusPractice::room() const { return free_roam::AsRoom(mpController.Get()); }

// Running this twice only repeats the look-up, which is what lets ManualStart call it early.
void GameStatusPractice::Start() {
    if (engine::GameObject* display = ScoreTextDisplay.Get()) scoreTextDisplayText = display->GetComponent<engine::Text>();
}

// ---- the visit ----

void GameStatusPractice::HideAllPanels() { event_menu::Hide(PausePanel, SettingsPanel, FinishPanel, TrackIntroPanel); }

// Puts the visit into its intro, with the car disabled and the race UI hidden, and sets out the
// pickups. Update undoes the first two once the intro is over.
void GameStatusPractice::ManualStart() {
    // The set-up may run before this component's own Start.
    if (!scoreTextDisplayText) Start();
    // Has to come before the intro panel is shown, because that panel is among those hidden here.
    HideAllPanels();
    if (VehicleController* car = CarController.Get()) car->CarEnabled = false;
    for (const Ref<engine::GameObject>* hidden : {&TimerDisplay, &ScoreTicker, &TemperatureDisplay, &LoadScenePanel})
        Show(*hidden, false);
    Show(TrackIntroPanel, true);
    if (CameraFollow* rig = CameraControl.Get()) rig->SwitchCamera();
    Show(RaceUI, false);
    // Until this is 1, Update keeps the intro up however long GameTimer has run. GameTimer does
    // not restart here, so a set-up that comes later than 2 seconds has its intro ended by the
    // next Update.
    ReadyToGo = 1;

    AllPickups.clear();
    for (const Ref<engine::Transform>& group : PickupsContainer) {
        std::vector<Ref<engine::Transform>> entries;
        if (engine::Transform* g = group.Get()) {
            entries.emplace_back(g);
            // The group is already entry 0. Were it added again, it would pass for a spot and a
            // pickup could be placed on the group's own position.
            for (engine::Transform* spot : g->GetComponentsInChildren<engine::Transform>())
                if (spot != g) entries.emplace_back(spot);
        }
        // A group with an empty reference still gets its empty list. Index i must mean the same
        // group in AllPickups and PickupsContainer, as PickedUpItem walks both with one index.
        AllPickups.push_back(std::move(entries));
    }
    for (std::size_t j = 0; j < AllPickups.size(); ++j) {
        // One entry means the group alone, so index 1, used just below, would lie past the end.
        if (AllPickups[j].size() < 2) {
            engine::Log::Warning("Pickup group " + std::to_string(j) + " has no spots; it holds no pickup");
            continue;
        }
        // The first pickup of a group is on its first spot; chance comes in when one is collected.
        PlacePickup(j, 1);
    }
    EnableTyreHealth = engine::Prefs::Current().GetInt("TyreHealthInPractice", 0);
    if (FirebaseUp())
        services::Analytics().LogEvent("custom_burnout_started_freeroam",
                                       {{"levelName", engine::SceneManager::GetActiveScene().name()}});
}

// The indexes are not checked, so the caller must pass a group and a spot that exist in
// AllPickups. A missing template or a spot whose reference is empty places nothing.
void GameStatusPractice::PlacePickup(std::size_t group, int spot) {
    const engine::GameObject* source = PickupTemplate.Get();
    engine::Transform* at = AllPickups[group][static_cast<std::size_t>(spot)].Get();
    if (!source || !at) return;
    engine::GameObject* pickup = engine::Instantiate(source, at->position(), engine::Quat::identity);
    pickup->SetActive(true);
    // The pickup is told its group, not its spot: this is the transform that PickedUpItem looks
    // for in PickupsContainer.
    if (auto* piece = pickup->GetComponent<PickupObject>()) piece->parent = AllPickups[group][0];
}

void GameStatusPractice::Update() {
    GameTimer += engine::Time::deltaTime();
    if (PlayerStatus* judge = CarHealth.Get()) {
        // Rewritten each frame, so wear from the frame before does not add up. The engine
        // temperature below is held whatever the tyre setting says.
        if (EnableTyreHealth != 1)
            judge->tireHealth_FL = judge->tireHealth_FR = judge->tireHealth_RL = judge->tireHealth_RR = 100;
        judge->engineTemperature = 20;
    }
    // FinishTriggeredFlag makes this happen once. Without it, every later frame would enable the
    // car and show the race UI again, even after FinishTriggered had turned both off.
    if (ReadyToGo == 1 && GameTimer > 2 && FinishTriggeredFlag == 0) {
        FinishTriggeredFlag = 1;
        if (VehicleController* car = CarController.Get()) car->CarEnabled = true;
        Show(RaceUI, true);
        Show(TrackIntroPanel, false);
    }
    // Escape closes the pause menu or opens it, but does nothing here while the settings, finish,
    // photo or intro panel is up, so the pause menu does not open over them.
    if (engine::Input::Current().GetKeyDown(engine::Key::Escape)) {
        if (Shown(PausePanel))
            UnPause();
        else if (!Shown(SettingsPanel) && !Shown(FinishPanel) && !Shown(PhotoModePanel) && !Shown(TrackIntroPanel))
            Pause();
    }
    // The zone score uses the same text as the pickup count and overwrites it each frame while the
    // car is inside. The timer is held within 0 and 240 for display: 251.3 shows as 240.
    if (inAdHocEvent && scoreTextDisplayText) {
        if (const PlayerStatus* judge = CarHealth.Get()) {
            scoreTextDisplayText->text = engine::FormatNumber(judge->CurrentScore, "#");
            if (engine::Text* timer = TimerText.Get())
                timer->text = engine::FormatNumber(engine::Mathf::Clamp(judge->multiplayerTimer, 0.0f, 240.0f), "#");
        }
    }
}

void GameStatusPractice::OnApplicationPause(bool paused) { event_menu::PauseWhenSentAway(*this, paused); }

// The pickup is counted before its group is looked up, so one with a null or unknown group still
// earns its reward but is not replaced.
void GameStatusPractice::PickedUpItem(engine::Transform* group) {
    ++PickedUpItems;
    for (std::size_t i = 0; i < PickupsContainer.size() && i < AllPickups.size(); ++i) {
        if (!group || PickupsContainer[i].Get() != group) continue;
        const int spot = RespawnIndex(static_cast<int>(AllPickups[i].size()), engine::Random::Current());
        // RespawnIndex gives -1 for a group without spots, and such a group is left without a
        // pickup.
        if (spot > 0) PlacePickup(i, spot);
    }
    if (engine::Text* t = scoreTextDisplayText.Get()) t->text = engine::FormatNumber(PickedUpItems, "#");
}

// Starts the score and timer writing in Update, which goes on until FinishMultiplayerScore clears
// the flag.
void GameStatusPractice::StartMultiplayerScore() {
    Show(TimerDisplay, true);
    inAdHocEvent = true;
}

void GameStatusPractice::FinishMultiplayerScore() {
    Show(TimerDisplay, false);
    inAdHocEvent = false;
}

// ---- the finish ----

void GameStatusPractice::FinishTriggered() {
    Show(RaceUI, false);
    if (VehicleController* car = CarController.Get()) car->CarEnabled = false;
    Show(FinishPanel, true);
    // The panel only announces the reward. The payment waits for FinishLevel or
    // RestartFinishLevel, which read the same PickedUpItems and PickupReward.
    const FinishTexts texts = FinishTextsFor(PickedUpItems, PickupReward, GameTimer);
    if (engine::Text* t = txtTotalPoints.Get()) t->text = texts.points;
    if (engine::Text* t = txtReward.Get()) t->text = texts.reward;
    if (engine::Text* t = txtTime.Get()) t->text = texts.time;
}

// The flag is set first, so a failed payout is not tried again. True means that the payout was
// attempted: PrepareFinish catches its exceptions and reports no result.
bool GameStatusPractice::PayOnce() {
    if (DoRewardComplete != 0) return false;
    DoRewardComplete = 1;
    PrepareFinish();
    return true;
}

void GameStatusPractice::PrepareFinish() {
    try {
        MyGameData* profile = MyGameData::control.Get();
        if (!profile) throw std::runtime_error("no player profile in the scene");
        engine::Prefs& prefs = engine::Prefs::Current();
        const std::string scene = engine::SceneManager::GetActiveScene().name();
        const CarDetails* details = nullptr;
        if (VehicleController* car = CarController.Get()) details = car->GetComponent<CarDetails>();
        int levelPoints = details ? details->CarLevelPoints : 0;

        // Loading after the cash and reputation were added would replace them with the saved
        // values, so it stands before every change to the profile.
        profile->Load();
        int amount = 0;
        // One amount serves as cash, reputation and car level points: 12 pickups at 250 give 3000
        // of each. With no pickups none of this happens and no completion is recorded, yet the
        // visit is still saved and counted as an event.
        if (PickedUpItems > 0) {
            amount = PickedUpItems * PickupReward;
            profile->AddCash(amount);
            profile->AddPlayerRep(amount);
            prefs.SetInt("Total Money", prefs.GetInt("Total Money", 0) + amount);
            const std::string completed = scene + "||" + prefs.GetString("Current Level Class", "");
            prefs.SetInt("Level Completed: " + completed, 1);
            // Also kept in the save: a restored profile brings its completions with it.
            profile->SetInventoryCount("EventCompleted", completed, 1);
            levelPoints += amount;
            if (profile->firebaseinit)
                services::Analytics().LogEvent("receive_hc", {{"source", "burnout"}, {"amount", std::to_string(amount)}});
        }
        if (scene.find("Corvane", 1) == std::string::npos)
            for (OwnedCar& owned : profile->OwnedCars)
                if (owned.CarID == profile->SelectedCarID) owned.CarLevelPoints = levelPoints;
        profile->Save();
        prefs.SetInt("Total Events", prefs.GetInt("Total Events", 0) + 1);
        prefs.SetInt("Since Last Ad", prefs.GetInt("Since Last Ad", 0) + 1);
        DoAds(false);
        UnPause();
        EventLinks().StartCloudSaves();
        engine::Log::Info("Free roam paid: " + std::to_string(PickedUpItems) + " pickups, " +
                          engine::FormatNumber(amount, "$#,#") + " and " + engine::FormatNumber(amount, "#,#") +
                          " XP; profile saved");
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Free-roam finish failed: ") + e.what());
        event_menu::ShowErrorDialog(std::string(e.what()) + "\n");
    }
}

// Unless forced, an ad needs a GameTimer above 600; exactly 600 is not enough, and the early
// return leaves "Since Last Ad" as it was. Past that check the count returns to 0 even when no ad
// was loaded.
void GameStatusPractice::DoAds(bool force) {
    if (!force && !(GameTimer > 600)) return;
    if (EventLinks().InterstitialLoaded()) {
        EventLinks().ShowInterstitial();
        if (MyGameData* profile = MyGameData::control.Get()) ++profile->ads_in;
        if (FirebaseUp()) services::Analytics().LogEvent("custom_adView_INT");
    }
    engine::Prefs::Current().SetInt("Since Last Ad", 0);
}

// Payment comes before leaving because it reads the car and the pickup count of the scene in play.
void GameStatusPractice::FinishLevel() {
    PayOnce();
    free_roam::Leave(room(), onExitScene.empty() ? std::string("MainMenuSimple") : onExitScene);
}

// Pays, then starts the same scene again. In a joined room the player's car is destroyed before
// the scene is rejoined; otherwise no room is handed to Leave and the scene is loaded afresh.
void GameStatusPractice::RestartFinishLevel() {
    PayOnce();
    if (FreeRoamRoom* r = room(); free_roam::Online(r)) {
        DoAds(true);
        r->DestroyPlayerCar();
        r->RejoinScene(engine::SceneManager::GetActiveScene().name());
        return;
    }
    free_roam::Leave(nullptr, std::string(engine::SceneManager::GetActiveScene().name()));
}

// Restarts without paying. In a joined room the scene keeps running and only the car is sent back,
// so PickedUpItems and GameTimer carry on; otherwise the scene is loaded anew. Time is resumed
// first, for both ways.
void GameStatusPractice::RestartLevel() {
    event_menu::ResumeTime();
    if (FreeRoamRoom* r = room(); free_roam::Online(r)) {
        DoAds(true);
        ResetToStartPosition();
        Show(PausePanel, false);
        Show(RaceUI, true);
        return;
    }
    free_roam::Leave(nullptr, std::string(engine::SceneManager::GetActiveScene().name()));
}

// Quitting does not call PayOnce, so the pickups collected on this visit bring no reward.
void GameStatusPractice::QuitLevel() {
    UnPause();
    free_roam::Leave(room(), "MainMenuSimple");
    DoAds(false);
}

// ---- pause, settings, photo ----

void GameStatusPractice::Pause() {
    event_menu::Pause(*this);
    if (auto* controls = GetComponent<InputGatherer>()) controls->StopAddingThrottle();
}

// PrepareFinish and QuitLevel call this too, so it hands over the finish and intro panels besides
// the two of the pause menu.
void GameStatusPractice::UnPause() { event_menu::Resume(*this, PausePanel, SettingsPanel, FinishPanel, TrackIntroPanel); }

void GameStatusPractice::ShowSettings() {
    const int quality = event_menu::OpenSettings(*this, event_menu::SettingsPlace::InsteadOfPause);
    event_menu::TintQualityButtonsOf(*this, quality);
}

void GameStatusPractice::HideSettings() { event_menu::CloseSettings(*this, event_menu::SettingsPlace::InsteadOfPause); }

void GameStatusPractice::SetQuality(int level) { event_menu::ApplyQuality(*this, level); }

void GameStatusPractice::SetVolume(float value) { event_menu::SetVolume(value); }

void GameStatusPractice::SetMusicVolume(float value) { event_menu::SetMusicVolume(value); }

void GameStatusPractice::ShowPhotoMode() { event_menu::ShowPhotoMode(*this); }

void GameStatusPractice::HidePhotoMode() {
    event_menu::HidePhotoMode(*this);
    // Resets the camera's photo movement, so a mode chosen through SetPhotoMode does not last into
    // the next photo session.
    if (CameraFollow* rig = CameraControl.Get()) rig->SetPhotoMoveMode("Rotate");
}

void GameStatusPractice::SetPhotoMode(std::string type) {
    if (CameraFollow* rig = CameraControl.Get()) rig->SetPhotoMoveMode(type);
}

void GameStatusPractice::TakeScreenshot() { event_menu::SavePhoto(PhotoModePanel.Get()); }

void GameStatusPractice::RestoreTyres() {
    if (PlayerStatus* judge = CarHealth.Get()) judge->RestoreTyres();
}

// Any value other than 1 switches to 1, and 1 switches to 0. The choice is stored at once for the
// next ManualStart and takes effect in the next Update. The button turns green when tyres wear and
// red when they are kept fresh; without a button the setting still changes.
void GameStatusPractice::ChangeTyreFunction(engine::Button* button) {
    EnableTyreHealth = EnableTyreHealth == 1 ? 0 : 1;
    engine::Prefs::Current().SetInt("TyreHealthInPractice", EnableTyreHealth);
    if (engine::Image* image = button ? button->GetComponent<engine::Image>() : nullptr)
        image->color = EnableTyreHealth == 1 ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 0, 1};
}

// A path that finds no object passes null on, so the setting is switched without a change of
// colour.
void GameStatusPractice::ChangeTyreFunctionAt(std::string buttonPath) {
    engine::GameObject* go = engine::GameObject::Find(buttonPath);
    ChangeTyreFunction(go ? go->GetComponent<engine::Button>() : nullptr);
}

void GameStatusPractice::ShowCarOptions() {}

void GameStatusPractice::ResetToStartPosition() {
    if (auto* setUp = engine::FindObjectOfType<SceneControllerPractice>()) setUp->ResetToStartingPosition();
}

// Clearing ReadyToGo holds back an intro that has not ended yet until ManualStart sets it again.
// The finish time and the 600-second ad limit also start over, as both read GameTimer.
void GameStatusPractice::ResetGameTimer() {
    GameTimer = 0;
    ReadyToGo = 0;
}

ENGINE_REGISTER_COMPONENT(GameStatusPractice) {
    using G = GameStatusPractice;
    // The quoted names are independent of the member names: "ChangeTyreFunction" is bound to
    // ChangeTyreFunctionAt, the form that takes an object path instead of a button.
    type.Field<&G::TimerText>("TimerText")
        .Field<&G::PausePanel>("PausePanel")
        .Field<&G::SettingsPanel>("SettingsPanel")
        .Field<&G::FinishPanel>("FinishPanel")
        .Field<&G::TrackIntroPanel>("TrackIntroPanel")
        .Field<&G::RaceUI>("RaceUI")
        .Field<&G::PhotoModePanel>("PhotoModePanel")
        .Field<&G::LoadScenePanel>("LoadScenePanel")
        .Field<&G::ScoreTextDisplay>("ScoreTextDisplay")
        .Field<&G::ScoreLabelDisplay>("ScoreLabelDisplay")
        .Field<&G::TimerDisplay>("TimerDisplay")
        .Field<&G::ScoreTicker>("ScoreTicker")
        .Field<&G::TemperatureDisplay>("TemperatureDisplay")
        .Field<&G::TyreDisplay>("TyreDisplay")
        .Field<&G::txtTotalPoints>("txtTotalPoints")
        .Field<&G::txtReward>("txtReward")
        .Field<&G::txtTime>("txtTime")
        .Field<&G::txtTrackName>("txtTrackName")
        .Field<&G::PickupsContainer>("PickupsContainer")
        .Field<&G::PickupTemplate>("PickupTemplate")
        .Field<&G::sldVolume>("sldVolume")
        .Field<&G::sldMusicVolume>("sldMusicVolume")
        .Field<&G::ddlQuality>("ddlQuality")
        .Field<&G::BtnQualityLow>("BtnQualityLow")
        .Field<&G::BtnQualityMed>("BtnQualityMed")
        .Field<&G::BtnQualityHigh>("BtnQualityHigh")
        .Field<&G::PickupReward>("PickupReward")
        .Field<&G::LevelName>("LevelName")
        .Field<&G::CameraControl>("CameraControl")
        .Method<&G::Pause>("Pause")
        .Method<&G::UnPause>("UnPause")
        .Method<&G::ShowSettings>("ShowSettings")
        .Method<&G::HideSettings>("HideSettings")
        .Method<&G::SetQuality>("SetQuality")
        .Method<&G::SetVolume>("SetVolume")
        .Method<&G::SetMusicVolume>("SetMusicVolume")
        .Method<&G::ShowPhotoMode>("ShowPhotoMode")
        .Method<&G::HidePhotoMode>("HidePhotoMode")
        .Method<&G::SetPhotoMode>("SetPhotoMode")
        .Method<&G::TakeScreenshot>("TakeScreenshot")
        .Method<&G::RestoreTyres>("RestoreTyres")
        .Method<&G::ChangeTyreFunctionAt>("ChangeTyreFunction")
        .Method<&G::ShowCarOptions>("ShowCarOptions")
        .Method<&G::ResetToStartPosition>("ResetToStartPosition")
        .Method<&G::RestartLevel>("RestartLevel")
        .Method<&G::RestartFinishLevel>("RestartFinishLevel")
        .Method<&G::FinishLevel>("FinishLevel")
        .Method<&G::QuitLevel>("QuitLevel")
        .Method<&G::ResetGameTimer>("ResetGameTimer");
}
