/*
 * Answers the event's outside calls from the online pieces present at the moment of the call, and
 * ties that to the lifetime of one object. Constructing OnlineServices installs its links, then
 * hands the certificate file and the ad host from the settings to the shared HTTP client and ad
 * network. Destroying it takes the links out first and then waits for the account's calls.
 */
#include "game/online/online_event_links.h"

#include "engine/core/game_object.h"
#include "game/online/ads.h"
#include "engine/core/log.h"
#include "game/online/online_settings.h"
#include "game/online/playfab_facebook_auth.h"
#include "services/ads/http_ad_network.h"
#include "services/http/http_client.h"

std::string OnlineEventLinks::SubmitLeaderboardScore(std::string_view leaderboardId, std::int64_t score) {
    return EventLinksRecorder().SubmitLeaderboardScore(leaderboardId, score);
}

void OnlineEventLinks::SubmitMultiplayerScore(std::string_view zoneName, float score) {
    EventLinksRecorder().SubmitMultiplayerScore(zoneName, score);
}

void OnlineEventLinks::ZoneScoring(bool started) { EventLinksRecorder().ZoneScoring(started); }

bool OnlineEventLinks::InterstitialLoaded() {
    // Looked up at each call, so no pointer to a scene's component is kept; with none in the scene
    // the answer is "not loaded".
    const BasicAd* ad = engine::FindObjectOfType<BasicAd>();
    return ad && ad->isReady;
}

void OnlineEventLinks::ShowInterstitial() {
    if (BasicAd* ad = engine::FindObjectOfType<BasicAd>()) ad->ShowAd();
}

bool OnlineEventLinks::RewardedVideoLoaded() {
    const RewardedAdsButtonDouble* reward = engine::FindObjectOfType<RewardedAdsButtonDouble>();
    return reward && reward->isReady;
}

void OnlineEventLinks::StartCloudSaves() {
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance())
        account->PrepareAndroidCloudSave();
    else
        engine::Log::Info("Start PrepareAndroidCloudSave");
}

OnlineServices::~OnlineServices() {
    // The installed pointer leads into links_, a member of this object, so it is withdrawn before
    // that member dies.
    SetEventLinks(nullptr);
    // A run ends on its own clock, often before the account service has
    // answered: the login's follow-up writes, or a cloud save under way, get
    // a few seconds to land (and an embedded service stays up for them).
    if (PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance()) {
        // An exception that left a destructor would end the process, so it is logged here instead.
        try {
            account->FinishPendingCalls(kAccountCallsAtExit);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("account service at the end of the run: ") + e.what());
        }
    }
}

OnlineServices::OnlineServices() {
    SetEventLinks(&links_);
    const OnlineSettings settings = OnlineSettings::Current();
    services::HttpClient& http = services::HttpClient::Current();
    // The current settings are copied, changed in one field and set again, which keeps the
    // client's other settings.
    services::HttpClientSettings s = http.settings();
    s.caCertificateFile = settings.caCertificateFile;
    http.SetSettings(s);
    services::HttpAds().SetServiceUrl(settings.adServiceHost);
}
