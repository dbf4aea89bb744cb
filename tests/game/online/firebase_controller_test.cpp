// Analytics and the remote configuration, through the account server's stand-in.

#include "game/online/firebase_controller.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "services/analytics/analytics.h"
#include "tests/game/online/account_road_fixture.h"

namespace {

// Adds the analytics controller to the account and reads back the file in which the server stores
// one JSON object per line.
struct Firebase : AccountRoad {
    FirebaseController* controller = nullptr;

    // Reads the file from the start at each call, so a polling test sees the lines added since the
    // last look.
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> lines;
        std::ifstream in(serverFolder.path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    bool Has(const std::string& kind, const std::string& name) {
        // Lookup by key on a const JSON object does not check that the key exists, so each line
        // must carry both "kind" and "name".
        for (const auto& l : Lines())
            if (l["kind"] == kind && l["name"] == name) return true;
        return false;
    }
    void StartAnalytics() {
        // The controller is added to the account's object, so LogIn must have run first.
        controller = account->gameObject().AddComponent<FirebaseController>();
        ASSERT_TRUE(RunUntil([&] { return controller->isReady; }));
    }
};

TEST_F(Firebase, ReadyAnalyticsSendEventsAndUserPropertiesAsLines) {
    // Set before the login, so the player still has no XP when the user properties are sent.
    run.profile().rep = 0;
    LogIn();
    services::Analytics().LogEvent("custom_adView_RV");  // before the service is ready: not sent there
    StartAnalytics();
    EXPECT_TRUE(run.profile().firebaseinit);
    controller->SubmitEvent("Backlot Burnout");
    ASSERT_TRUE(RunUntil([&] { return Has("event", "custom_burnout_started_Tarmacus"); }));
    ASSERT_TRUE(RunUntil([&] { return Has("user_property", "custom_total_RV_views"); }));
    EXPECT_TRUE(Has("user_property", "is_preFB_user")) << "a player without XP";
    EXPECT_TRUE(Has("user_property", "custom_install_ts_a"));
    // Checked only after later lines have been written, so its absence is not just a matter of an
    // event still on its way.
    EXPECT_FALSE(Has("event", "custom_adView_RV"));
    for (const auto& l : Lines())
        if (l["name"] == "custom_burnout_started_Tarmacus")
            EXPECT_EQ(l["parameters"][0], (nlohmann::json{{"name", "levelName"}, {"value", "Backlot Burnout"}}));
}

TEST_F(Firebase, APlayerWithXpAndAnUnknownInstallDateGetsNoInstallTime) {
    run.profile().rep = 5000;
    run.profile().installdate = MyGameData::UnknownInstallDate();
    LogIn();
    StartAnalytics();
    // Waits for a property this player does get; only then do the two missing ones mean something.
    ASSERT_TRUE(RunUntil([&] { return Has("user_property", "custom_prog_highest_level"); }));
    EXPECT_FALSE(Has("user_property", "custom_install_ts_a"));
    EXPECT_FALSE(Has("user_property", "is_preFB_user"));
}

TEST_F(Firebase, TheMultiplierComesFromTheServiceAtEveryCheck) {
    LogIn();
    // Set before the controller starts, so the very first fetch already brings this variant.
    server->SetRemoteConfig({{"currencySource_variants", "generousHC"}});
    StartAnalytics();
    ASSERT_TRUE(RunUntil([&] { return run.profile().receive_mult > 1.3f; })) << "fetched half a second after start";
    // The cases depend on their order: the empty configuration expects 0.6 because the case before
    // it left that value.
    struct Case {
        std::map<std::string, std::string> remote;
        float mult;
    } cases[] = {{{{"currencySource_variants", "stingyHC"}}, 0.6f},
                 {{}, 0.6f},  // a configuration without the key keeps the multiplier
                 {{{"currencySource_variants", "control"}}, 1.0f}};
    for (const Case& c : cases) {
        server->SetRemoteConfig(c.remote);
        // In the second case the multiplier is right from the start, so only a fetch count above
        // this one shows that the new configuration was asked for.
        const int fetches = server->RequestCount("/Analytics/RemoteConfig");
        controller->CheckRemoteConfigValues();
        // The answer comes on the analytics client, whose calls the account's
        // in-flight count does not see: wait for the value itself.
        RunUntil([&] {
            return server->RequestCount("/Analytics/RemoteConfig") > fetches && pendingQuiet() &&
                   run.profile().receive_mult == c.mult;
        });
        // A few more frames, so that a late answer changing the value again would be caught.
        for (int i = 0; i < 5; ++i) run.engine().RunFrame();
        EXPECT_FLOAT_EQ(run.profile().receive_mult, c.mult);
    }
}

}  // namespace
