#pragma once
// The calls an event makes into the game's outside-facing pieces: the
// leaderboard, the ads and the cloud saves. The event code reaches
// them only through EventLinks(); RecordingEventLinks keeps every call, in
// order, and serves until a real implementation is installed, so a run
// without those pieces loses nothing it would have sent.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EventLinksClient {
public:
    virtual ~EventLinksClient() = default;
    // Game services: an empty text when the score was submitted, else why not.
    virtual std::string SubmitLeaderboardScore(std::string_view leaderboardId, std::int64_t score) = 0;
    // Online free roam: the car's network component keeps a zone's best score;
    // the free-roam controller shows zone scoring.
    virtual void SubmitMultiplayerScore(std::string_view zoneName, float score) = 0;
    virtual void ZoneScoring(bool started) = 0;
    // Ads.
    virtual bool InterstitialLoaded() = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool RewardedVideoLoaded() = 0;
    // Account upload and saved-game snapshot of the save bytes.
    virtual void StartCloudSaves() = 0;
};

class RecordingEventLinks final : public EventLinksClient {
public:
    std::string SubmitLeaderboardScore(std::string_view leaderboardId, std::int64_t score) override {
        Record("leaderboard " + std::string(leaderboardId) + " " + std::to_string(score));
        return "no leaderboard service is connected; the score was recorded";
    }
    void SubmitMultiplayerScore(std::string_view zoneName, float score) override {
        Record("zone score " + std::string(zoneName) + " " + std::to_string(score));
    }
    void ZoneScoring(bool started) override { Record(started ? "zone scoring started" : "zone scoring finished"); }
    bool InterstitialLoaded() override { return interstitialLoaded; }
    void ShowInterstitial() override { Record("interstitial shown"); }
    bool RewardedVideoLoaded() override { return rewardedVideoLoaded; }
    void StartCloudSaves() override { Record("cloud saves"); }

    const std::vector<std::string>& calls() const { return calls_; }
    int Count(std::string_view prefix) const;
    void Clear() { calls_.clear(); }

    // What the stand-in ad units report.
    bool interstitialLoaded = false;
    bool rewardedVideoLoaded = false;

private:
    void Record(std::string call) { calls_.push_back(std::move(call)); }
    std::vector<std::string> calls_;
};

EventLinksClient& EventLinks();
// Installs `client` (not owned; it must outlive its use); nullptr puts the recorder back.
void SetEventLinks(EventLinksClient* client);
RecordingEventLinks& EventLinksRecorder();
