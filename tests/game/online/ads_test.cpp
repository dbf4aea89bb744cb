/*
 * Drives the ad components from loading a unit to paying its reward, with a local HTTPS server
 * deciding how each unit behaves. A test sets the unit's outcome first, then activates the
 * component, runs frames until the load or the show is over, and reads the effect on the profile,
 * the button or the status object. The HTTP client, the ad network and the in-game ad service are
 * reached through global accessors, so the fixture configures them before a component uses them.
 */
#include "game/online/ads.h"
#include "game/online/online_event_links.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "game/events/game_status.h"
#include "services/ads/ad_stand_in_server.h"
#include "services/ads/http_ad_network.h"
#include "services/ads/in_game_ads.h"
#include "services/http/http_client.h"
#include "tests/game/profile/profile_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_tls.h"

namespace {

using services::AdUnitBehaviour;

// A profile, the stand-in ad service over HTTPS, and the network initialised against it.
struct AdsFixture : ::testing::Test {
    // The order of these members matters: the folder must exist before the certificates are
    // written into it, and the server takes its certificate and key from those files.
    testing_support::TempFolder certificates;
    testing_support::TlsFiles tls = testing_support::MakeTestTls(certificates.path(), "ads");
    services::AdStandInServer server{0, tls.serverCertificate.string(), tls.serverKey.string()};
    ProfileFixture run;

    void SetUp() override {
        // The server's certificate is signed by a test authority, so the client has to be given
        // that authority before its first request, or the TLS handshake would fail.
        services::HttpClientSettings trust;
        trust.caCertificateFile = tls.caCertificate.string();
        services::HttpClient::Current().SetSettings(trust);
        ASSERT_TRUE(server.url().starts_with("https://"));
        server.AcceptGames({"4500001"});
        server.Start();
        services::HttpAds().SetServiceUrl(server.url());
        auto* init = engine::GameObject::Create("Ads")->AddComponent<AdsInitializer>();
        init->_androidGameId = "4500001";
        // Awake is called by hand after the game ID is set, so that the initialisation started
        // here uses that ID.
        init->Awake();
        RunUntil([] { return services::HttpAds().isInitialized(); });
        ASSERT_TRUE(services::HttpAds().isInitialized());
    }
    // Gives up silently after maxFrames, so callers must check the outcome themselves. The default
    // of 1500 frames lasts at least 1.5 seconds.
    void RunUntil(const std::function<bool()>& done, int maxFrames = 1500) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            run.engine().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    engine::Button* NewButton(const char* name) {
        return engine::GameObject::Create(name)->AddComponent<engine::Button>();
    }
};

TEST_F(AdsFixture, TheInterstitialIsReadyOnceLoadedAndAnEmptyUnitStaysUnready) {
    // The first field is false, so this unit has no ad to give.
    server.SetUnit("noFill", {false, "completed", 0});
    auto* interstitial = engine::GameObject::Create("Interstitial")->AddComponent<BasicAd>();
    RunUntil([&] { return interstitial->isReady; });
    EXPECT_TRUE(interstitial->isReady);
    EXPECT_EQ(interstitial->_adUnitId, "video");

    engine::LogCapture log;
    engine::GameObject* holder = engine::GameObject::Create("Empty");
    // The holder stays inactive until the unit ID is in place, so the component does its loading
    // with "noFill" and not with its default, "video".
    holder->SetActive(false);
    auto* empty = holder->AddComponent<BasicAd>();
    empty->_androidAdUnitId = "noFill";
    holder->SetActive(true);
    // isReady is false both before and after a failed load, so the wait goes by the log message
    // instead.
    RunUntil([&] { return !log.entries().empty() && log.entries().back().message.starts_with("Error loading"); }, 300);
    EXPECT_FALSE(empty->isReady);
    EXPECT_EQ(log.entries().back().message, "Error loading Ad Unit: noFill - NO_FILL - no ad to show");
}

// Only "completed" changes anything: the multiplier becomes 3, one view is counted and the holder
// is hidden. The other two outcomes leave the multiplier at 1, the count as it was and the holder
// visible.
TEST_F(AdsFixture, TheRewardMultiplierIsSetOnceForACompletedViewAndNeverForASkippedOne) {
    struct Case {
        const char* outcome;
        int multiplier;
        int watched;
        bool hidden;
    } cases[] = {{"completed", 3, 1, true}, {"skipped", 1, 0, false}, {"failed", 1, 0, false}};
    for (const Case& c : cases) {
        server.SetUnit("rewardedVideo", {true, c.outcome, 0.1f});
        auto* status = engine::GameObject::Create("GameStatus")->AddComponent<GameStatus>();
        engine::Button* button = NewButton("Double");
        engine::GameObject* holder = engine::GameObject::Create("RewardDouble");
        // Kept inactive while the fields are filled in, so the component finds its button and
        // status object when it starts.
        holder->SetActive(false);
        auto* reward = holder->AddComponent<RewardedAdsButtonDouble>();
        reward->Multiplier = 3;
        reward->ScoreStatus = status;
        reward->_showAdButton = button;
        holder->SetActive(true);
        EXPECT_FALSE(button->interactable) << c.outcome << ": not before a unit loads";
        RunUntil([&] { return reward->isReady; });
        ASSERT_TRUE(reward->isReady) << c.outcome;
        // The profile and the server live through all three cases, so views and shows are compared
        // with their values before the press, not with fixed totals.
        int watched = run.profile().ads_rw;
        const int shownBefore = server.shows("rewardedVideo");
        // The component does not enable the button when its unit is ready, so the test does it
        // before pressing.
        button->interactable = reward->isReady;  // the event's results panel mirrors it
        ASSERT_TRUE(button->Press()) << c.outcome;
        EXPECT_FALSE(reward->isReady) << c.outcome;
        // The show count alone says only that the server heard of the view; waiting for the
        // network to be idle as well lets the result reach the component before it is checked.
        RunUntil([&] { return server.shows("rewardedVideo") > shownBefore && services::HttpAds().idle(); });
        EXPECT_EQ(status->RewardMultiplier, c.multiplier) << c.outcome;
        EXPECT_EQ(run.profile().ads_rw - watched, c.watched) << c.outcome;
        EXPECT_EQ(!holder->activeSelf(), c.hidden) << c.outcome;
        EXPECT_FALSE(button->interactable) << c.outcome << ": the button stays disabled";
        engine::GameObject::Destroy(holder);
        engine::GameObject::Destroy(&status->gameObject());
        // Runs a frame after the two Destroy calls, before the next case creates objects with the
        // same names.
        run.engine().RunFrame();
    }
}

TEST_F(AdsFixture, TheCashRewardGoesOntoTheSavedProfileAndIsPaidOncePerView) {
    server.SetUnit("rewardedVideo", {true, "completed", 0.05f});
    // The reward must be added to the saved 1000, giving 1250. Added to the unsaved 999999, it
    // would give 1000249.
    run.profile().coins = 1000;
    run.profile().Save();
    run.profile().coins = 999999;  // not saved: dropped when the reward is paid
    engine::Button* button = NewButton("Cash");
    engine::GameObject* holder = engine::GameObject::Create("RewardCash");
    holder->SetActive(false);
    auto* reward = holder->AddComponent<RewardedAdsButton>();
    reward->AdReward = 250;
    reward->_showAdButton = button;
    holder->SetActive(true);
    RunUntil([&] { return button->interactable; });
    ASSERT_TRUE(button->Press());
    EXPECT_FALSE(button->interactable);
    RunUntil([&] { return reward->rewardGiven; });
    EXPECT_EQ(run.profile().coins, 1250);
    // The completion is delivered a second time by hand, with rewardGiven already set. A second
    // payment would show as 1500.
    reward->OnAdShowComplete("rewardedVideo", services::AdShowCompletion::Completed);
    EXPECT_EQ(run.profile().coins, 1250) << "a second completion of the same view pays nothing";
    EXPECT_EQ(run.profile().ads_rw, 1);
    EXPECT_EQ(run.Restart().coins, 1250) << "the reward is saved";
}

TEST_F(AdsFixture, AnUnknownGameIsNotInitialised) {
    // Capture starts after SetUp has initialised the accepted game, so an entry found here comes
    // from the second attempt.
    engine::LogCapture log;
    auto* init = engine::GameObject::Create("Ads2")->AddComponent<AdsInitializer>();
    // SetUp told the server to accept "4500001" only, so this ID is turned down.
    init->_androidGameId = "999";
    init->Awake();
    RunUntil([&] { return !log.entries().empty(); }, 300);
    // An assertion and not an expectation, because back() on an empty list is undefined.
    ASSERT_FALSE(log.entries().empty());
    EXPECT_TRUE(log.entries().back().message.starts_with("Ads initialisation failed: ")) << log.entries().back().message;
}

TEST_F(AdsFixture, TheInGameSessionStartsOnceAboveTheLowestQuality) {
    auto* camera = engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
    // At level 0 the session must not start, although a camera is set.
    engine::Platform::Current().quality().SetLevel(0, false);
    auto* low = engine::GameObject::Create("Session")->AddComponent<StartSession>();
    low->Camera = camera;
    run.engine().RunFrame();
    EXPECT_FALSE(services::InGameAdService::Current().sessionStarted());

    engine::Platform::Current().quality().SetLevel(2, false);
    auto* first = engine::GameObject::Create("Session2")->AddComponent<StartSession>();
    first->Camera = camera;
    first->_playerId = "p1";
    // A frame runs before the next object is created, so "p1" has started the session by the time
    // "p2" arrives.
    run.engine().RunFrame();
    auto* second_camera = engine::GameObject::Create("Cam2")->AddComponent<engine::Camera>();
    auto* second = engine::GameObject::Create("Session3")->AddComponent<StartSession>();
    second->Camera = second_camera;
    second->_playerId = "p2";
    run.engine().RunFrame();
    auto& service = services::InGameAdService::Current();
    EXPECT_TRUE(service.sessionStarted());
    EXPECT_EQ(service.player().id, "p1");
    // The second component joins the running session: the player stays "p1", but its camera is
    // added, which makes two.
    EXPECT_EQ(service.cameras().size(), 2u);
}

TEST_F(AdsFixture, TheEventAsksTheScenesAdUnits) {
    // The links object is given no units; it answers from what the scene holds when asked, so the
    // same object says no here and yes once the units below have loaded.
    OnlineEventLinks links;
    EXPECT_FALSE(links.InterstitialLoaded()) << "no unit in the scene";
    EXPECT_FALSE(links.RewardedVideoLoaded());
    auto* interstitial = engine::GameObject::Create("Interstitial")->AddComponent<BasicAd>();
    engine::Button* button = NewButton("DoubleIt");
    engine::GameObject* holder = engine::GameObject::Create("RewardDouble");
    holder->SetActive(false);
    auto* reward = holder->AddComponent<RewardedAdsButtonDouble>();
    reward->_showAdButton = button;
    holder->SetActive(true);
    // Both units must have loaded before the questions are repeated, since a unit still loading
    // would also answer no.
    RunUntil([&] { return interstitial->isReady && reward->isReady; });
    EXPECT_TRUE(links.InterstitialLoaded());
    EXPECT_TRUE(links.RewardedVideoLoaded());
    links.ShowInterstitial();
    RunUntil([&] { return server.shows("video") == 1 && services::HttpAds().idle(); });
    EXPECT_EQ(server.shows("video"), 1);
}

}  // namespace
