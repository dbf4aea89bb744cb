#pragma once
// The event's outside-facing calls, answered by the online pieces this build
// has: the ads come from the scene's interstitial and rewarded-video
// components; the cloud saves (the account's and the saved game) go to the
// account singleton; the leaderboard
// and zone scores, whose services this build does not run, go to the
// recorder, which logs and keeps them.

#include <chrono>

#include "game/car/judge/event_links.h"

class OnlineEventLinks final : public EventLinksClient {
public:
    std::string SubmitLeaderboardScore(std::string_view leaderboardId, std::int64_t score) override;
    void SubmitMultiplayerScore(std::string_view zoneName, float score) override;
    void ZoneScoring(bool started) override;
    bool InterstitialLoaded() override;
    void ShowInterstitial() override;
    bool RewardedVideoLoaded() override;
    void StartCloudSaves() override;
};

// The online pieces of one run, while it lives: the event links above, and the
// services named in the data folder's online.json (OnlineSettings). Make it
// once the platform and its data folder exist.
class OnlineServices {
public:
    // How long the end of a run waits for the account service's calls under way.
    static constexpr std::chrono::milliseconds kAccountCallsAtExit{5000};

    OnlineServices();
    ~OnlineServices();  // the event links go back to the recorder; the account's calls finish
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

private:
    OnlineEventLinks links_;
};
