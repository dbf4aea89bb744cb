#pragma once
// The ad network over HTTP(S), against the ad service at a base address:
//   POST {base}/v1/init         form gameId, testMode        -> 2xx, or a refusal
//   GET  {base}/v1/ads/{unit}?gameId=                         -> 200 a fill, 204 none
//   POST {base}/v1/ads/{unit}/show  form gameId               -> {"outcome": "completed"|"skipped"|"failed",
//                                                                 "seconds": length of the video}
// A shown video runs for its length in real time (it plays over a paused game)
// before its completion is reported.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/subsystem.h"
#include "services/ads/ad_network.h"
#include "services/http/http_client.h"

namespace services {

class HttpAdNetwork final : public AdNetworkClient, public engine::Subsystem {
public:
    HttpAdNetwork() = default;

    // Where the ad service is; empty: no service, and every request fails.
    void SetServiceUrl(std::string baseUrl) { base_ = std::move(baseUrl); }
    const std::string& serviceUrl() const { return base_; }

    void Initialize(const std::string& gameId, bool testMode, AdInitCallbacks callbacks) override;
    bool isInitialized() const override { return initialized_; }
    // Nothing asked is still on its way, playing or waiting to be reported.
    bool idle() const { return pending_.empty() && playing_.empty() && deferred_.empty(); }
    void Load(const std::string& unit, AdLoadCallbacks callbacks) override;
    void Show(const std::string& unit, AdShowCallbacks callbacks) override;

    void AfterUpdate() override;

private:
    struct Pending {
        HttpCall call;
        std::function<void(const HttpResponse&)> done;
    };
    struct Playing {
        std::string unit;
        double endsAt = 0;  // real time
        AdShowCompletion state = AdShowCompletion::Completed;
        AdShowCallbacks callbacks;
    };
    void Fail(std::function<void()> report);  // reported on the next frame, not inside the call

    std::string base_;
    std::string gameId_;
    bool initialized_ = false;
    std::vector<Pending> pending_;
    std::vector<Playing> playing_;
    std::vector<std::function<void()>> deferred_;
};

// The current Engine's HTTP ad network (what AdNetwork() returns).
HttpAdNetwork& HttpAds();

}  // namespace services
