// GameStatus: the finish and its payout, leaving the scene and the photo.
#include <array>
#include <cmath>
#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/math/rounding.h"
#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "engine/text/number_format.h"
#include "game/car/assembly/car_details.h"
#include "game/car/driving/vehicle_controller.h"
#include "game/car/judge/burnout_rules.h"
#include "game/car/judge/event_links.h"
#include "game/car/judge/player_status.h"
#include "game/events/event_menu.h"
#include "game/events/game_status.h"
#include "game/events/event_classes.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

namespace {

// A key that was never written counts as 0, so the first call stores the amount itself. With 250
// stored and an amount of 100 the key becomes 350.
void AddPref(engine::Prefs& prefs, const std::string& key, int amount) {
    prefs.SetInt(key, prefs.GetInt(key, 0) + amount);
}

// Read with placing - 1, so a placing of 1 gives "1st" and 4 gives "4th"; a value outside 1 to 4
// would read past the array.
constexpr std::array<const char*, 4> kPlacingNames = {"1st", "2nd", "3rd", "4th"};

}  // namespace

// Pays the finish in one pass: load the profile, change it, save it, then raise the prefs counters
// and send the score. An exception ends the pass at that step: it is logged and shown in a dialog,
// and what was done before it stays done.
void GameStatus::PrepareFinish() {
    try {
        MyGameData* profile = MyGameData::control.Get();
        if (!profile) throw std::runtime_error("no player profile in the scene");
        engine::Prefs& prefs = engine::Prefs::Current();
        CarDetails* details = CarController ? CarController->GetComponent<CarDetails>() : nullptr;
        int levelPoints = details ? details->CarLevelPoints : 0;
        const float total = PlacingTotal();

        // The stored score is the total cut to a whole number. A total of 1234.7 is kept as 1234,
        // so a second 1234.7 still compares as higher and writes the same 1234 again.
        const std::string highScoreKey = "High Score: " + SceneName + " High Score";
        if (total > static_cast<float>(prefs.GetInt(highScoreKey, 0)))
            prefs.SetInt(highScoreKey, static_cast<int>(total));

        // The load has to come before the payments, because it brings in the saved profile; cash,
        // reputation and completions added earlier would be lost to it.
        profile->Load();

        const int placing = CurrentPlacing();
        const std::array<int, 4> prizes = {Prize1, Prize2, Prize3, Prize4};
        const std::array<int, 4> prizesXP = {PrizeXP1, PrizeXP2, PrizeXP3, PrizeXP4};
        // The placing counts from 1 and the prize arrays from 0, so second place takes Prize2 and
        // PrizeXP2. The cash passes through both reward multipliers, while the XP is paid as
        // listed.
        const int cash = burnout::PrizeCash(prizes[static_cast<std::size_t>(placing - 1)], RewardMultiplier,
                                            RewardMultiplierDriverCar);
        const int xp = prizesXP[static_cast<std::size_t>(placing - 1)];
        profile->AddCash(cash);
        profile->AddPlayerRep(xp);
        AddPref(prefs, "Total Money", cash);
        levelPoints += xp;
        if (profile->firebaseinit)
            services::Analytics().LogEvent("receive_hc",
                                           {{"source", "burnout"}, {"amount", engine::FormatNumber(cash)}});

        // Only a first place counts as a completion. The same "scene||class" text goes into the
        // prefs and the profile, and the value is set to 1 rather than added to, so repeated wins
        // change nothing.
        if (placing == 1) {
            std::string levelClass = prefs.GetString("Current Level Class", "");
            if (!event_classes::IsKnownClass(levelClass)) {
                // A damaged or missing class would file the win where no star or class reads it.
                engine::Log::Warning("Current Level Class \"" + levelClass +
                                     "\" is not an engine class; the completion counts as \"None\"");
                levelClass = "None";
            }
            prefs.SetInt("Level Completed: " + SceneName + "||" + levelClass, 1);
            profile->SetInventoryCount("EventCompleted", SceneName + "||" + levelClass, 1);
        }

        // The fixed-car events drive a car the player does not own.
        if (!SceneNameHas("Corvane") && !SceneNameHas("Vellhound Van"))
            for (OwnedCar& car : profile->OwnedCars)
                if (car.CarID == profile->SelectedCarID) car.CarLevelPoints = levelPoints;

        // The interstitial is decided before the save so that its count goes into
        // the file: the next finish reloads the profile from it.
        const bool adDue = prefs.GetInt("Since Last Ad", 0) + 1 > 2;
        // The due test counts the present finish: 2 stored gives 2 + 1 > 2, 1 stored does not. The
        // answer on the loaded ad is kept, so the count saved in the profile and the ad shown
        // further down rest on the same decision.
        const bool showAd = adDue && EventLinks().InterstitialLoaded();
        if (showAd) ++profile->ads_in;

        // The higher of the two counters wins before one is added: 5 in the profile and 8 in the
        // prefs give 9. "Total Events" must be raised after this line, or the present finish could
        // be counted twice.
        profile->eventscomplete = std::max(profile->eventscomplete, prefs.GetInt("Total Events", 0)) + 1;
        profile->Save();
        AddPref(prefs, "Total Events", 1);
        AddPref(prefs, "Since Last Ad", 1);

        services::Analytics().LogEvent("level_complete", {{"level_name", SceneName}});

        LeaderboardID = LeaderboardIDAndroid;
        if (!LeaderboardID.empty()) {
            // The score is rounded half to even, unlike the truncated high score: 1234.7 is
            // submitted as 1235, and 1250.5 as 1250. An empty string in return means success.
            const std::string error =
                EventLinks().SubmitLeaderboardScore(LeaderboardID, engine::RoundHalfEvenToInt64(static_cast<double>(total)));
            engine::Log::Info(error.empty() ? std::string("Score submitted successfully") : "Failed to submit score: " + error);
        }

        if (adDue) {
            if (showAd) {
                EventLinks().ShowInterstitial();
                if (profile->firebaseinit) services::Analytics().LogEvent("custom_adView_INT");
            }
            // The count goes back to 0 even if no ad was loaded, so a missed ad is not made up at
            // the next finish. It has to follow the increment above, which would otherwise leave
            // it at 1.
            prefs.SetInt("Since Last Ad", 0);
        }

        LogResult(total, placing, cash, xp);
        UnPause();
        EventLinks().StartCloudSaves();
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("Finish failed: ") + e.what());
        event_menu::ShowErrorDialog(std::string(e.what()) + "\n");
    }
}

void GameStatus::LogResult(float total, int placing, int cash, int xp) const {
    auto part = [](const char* name, float value) { return std::string(name) + " " + engine::FormatNumber(value, "f0"); };
    std::string parts = "Burnout score:";
    // Labels and scores are tied by position alone. If the order of frozenParts_ changes, this
    // table must change with it, or the log puts scores under the wrong names.
    const std::pair<const char*, float> rows[] = {
        {"tip-in", frozenParts_[0]}, {"donuts", frozenParts_[1]},  {"taps", frozenParts_[2]},
        {"reverse", frozenParts_[3]}, {"launch", frozenParts_[4]}, {"tyres", frozenParts_[5]},
        {"smoke", frozenParts_[6]},  {"close calls", frozenParts_[7]}, {"engine", frozenParts_[8]},
        {"pad use", frozenParts_[9]}};
    for (std::size_t i = 0; i < std::size(rows); ++i) parts += (i ? ", " : " ") + part(rows[i].first, rows[i].second);
    engine::Log::Info(parts + "; total " + engine::FormatNumber(std::floor(total), "f0"));
    engine::Log::Info("Burnout placing: " + std::string(kPlacingNames[static_cast<std::size_t>(placing - 1)]) +
                      " (targets " + engine::FormatNumber(ScoreToBeat1, "#") + ", " +
                      engine::FormatNumber(ScoreToBeat2, "#") + ", " + engine::FormatNumber(ScoreToBeat3, "#") +
                      "); paid " + engine::FormatNumber(cash, "$#,#") + " and " + engine::FormatNumber(xp, "#,#") +
                      " reputation; profile saved to " +
                      (engine::Platform::Current().dataFolder() / "_icon.ico").string());
}

// The flag is set before the payout starts, so neither a second press nor a payout that failed
// half-way can pay again. The scene is left in either case, since PrepareFinish handles its own
// exceptions.
void GameStatus::FinishAndLeave(bool reload) {
    if (DoRewardComplete != 1) {
        DoRewardComplete = 1;
        PrepareFinish();
    }
    if (reload)
        engine::SceneManager::ReloadActiveScene();
    else
        engine::SceneManager::LoadScene("MainMenuSimple");
}

void GameStatus::FinishLevel() { FinishAndLeave(false); }

void GameStatus::RestartFinishLevel() { FinishAndLeave(true); }

void GameStatus::RestartLevel() { event_menu::RestartScene(); }

// Leaves without going through FinishAndLeave, so nothing is paid here. A missing "NavigationType"
// counts as the main menu.
void GameStatus::QuitLevel() {
    UnPause();
    const bool cruise = engine::Prefs::Current().GetString("NavigationType", "MainMenu") == "StreetCruise";
    engine::SceneManager::LoadScene(cruise ? "14 - City Cruise" : "MainMenuSimple");
}

void GameStatus::TakeScreenshot() { event_menu::SavePhoto(PhotoModePanel.Get()); }
