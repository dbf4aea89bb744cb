/*
 * Turns ad requests into HTTP calls and their replies into callbacks. Initialize, Load and Show
 * put a call in pending_, or a refusal in deferred_, and return without reporting; AfterUpdate
 * does the reporting later. A show reply that can be played moves on to playing_, where it stays
 * until its end time. Load and Show are refused until an Initialize has succeeded.
 */
#include "services/ads/http_ad_network.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace services {

namespace {

constexpr float kMaxVideoSeconds = 120;

// The name goes into the URL path unescaped, so only 1 to 64 characters that need no escaping
// pass; a slash or question mark would change the route. Bytes are taken as unsigned char because
// isalnum is undefined for negative values.
bool UnitNameOk(const std::string& unit) {
    if (unit.empty() || unit.size() > 64) return false;
    return std::all_of(unit.begin(), unit.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

}  // namespace

HttpAdNetwork& HttpAds() { return engine::Engine::Current().GetOrAddSubsystem<HttpAdNetwork>(); }
AdNetworkClient& AdNetwork() { return HttpAds(); }

void HttpAdNetwork::Fail(std::function<void()> report) { deferred_.push_back(std::move(report)); }

void HttpAdNetwork::Initialize(const std::string& gameId, bool testMode, AdInitCallbacks callbacks) {
    if (base_.empty()) {
        Fail([callbacks] {
            if (callbacks.failed) callbacks.failed("INTERNAL_ERROR", "no ad service is configured");
        });
        return;
    }
    HttpCall call = HttpClient::Current().PostForm(base_ + "/v1/init",
                                                   {{"gameId", gameId}, {"testMode", testMode ? "true" : "false"}});
    pending_.push_back({call, [this, gameId, callbacks](const HttpResponse& r) {
                            // A refusal that came over HTTP is reported as INVALID_ARGUMENT, with
                            // the service's own text if it sent one; no HTTP reply at all is
                            // INTERNAL_ERROR.
                            if (r.succeeded()) {
                                initialized_ = true;
                                gameId_ = gameId;
                                if (callbacks.completed) callbacks.completed();
                            } else if (callbacks.failed) {
                                callbacks.failed(r.transportOk ? "INVALID_ARGUMENT" : "INTERNAL_ERROR",
                                                 r.body.empty() ? r.error : r.body);
                            }
                        }});
}

void HttpAdNetwork::Load(const std::string& unit, AdLoadCallbacks callbacks) {
    auto failed = [callbacks, unit](std::string error, std::string message) {
        if (callbacks.failed) callbacks.failed(unit, error, message);
    };
    if (!initialized_) return Fail([failed] { failed("NOT_INITIALIZED", "the ad network is not initialised"); });
    if (!UnitNameOk(unit)) return Fail([failed] { failed("INVALID_ARGUMENT", "not a unit name"); });
    HttpCall call = HttpClient::Current().Get(base_ + "/v1/ads/" + unit + "?gameId=" + UrlEncode(gameId_));
    pending_.push_back({call, [callbacks, unit, failed](const HttpResponse& r) {
                            // Only status 200 means an ad: a 204 also counts as success but
                            // carries none, and is reported as NO_FILL.
                            if (r.succeeded() && r.status == 200) {
                                if (callbacks.loaded) callbacks.loaded(unit);
                            } else if (r.succeeded()) {
                                failed("NO_FILL", "no ad to show");
                            } else {
                                failed(r.transportOk ? "INTERNAL_ERROR" : "NETWORK_ERROR", r.error);
                            }
                        }});
}

void HttpAdNetwork::Show(const std::string& unit, AdShowCallbacks callbacks) {
    auto failed = [callbacks, unit](std::string error, std::string message) {
        if (callbacks.failed) callbacks.failed(unit, error, message);
    };
    if (!initialized_) return Fail([failed] { failed("NOT_INITIALIZED", "the ad network is not initialised"); });
    if (!UnitNameOk(unit)) return Fail([failed] { failed("INVALID_ARGUMENT", "not a unit name"); });
    HttpCall call = HttpClient::Current().PostForm(base_ + "/v1/ads/" + unit + "/show", {{"gameId", gameId_}});
    pending_.push_back({call, [this, callbacks, unit, failed](const HttpResponse& r) {
                            if (!r.succeeded()) return failed(r.transportOk ? "INTERNAL_ERROR" : "NETWORK_ERROR", r.error);
                            nlohmann::json j = nlohmann::json::parse(r.body, nullptr, false);
                            std::string outcome = j.is_object() && j.value("outcome", nlohmann::json()).is_string()
                                                      ? j["outcome"].get<std::string>()
                                                      : std::string();
                            float seconds = j.is_object() && j.value("seconds", nlohmann::json()).is_number()
                                                ? j["seconds"].get<float>()
                                                : 0.0f;
                            // A "failed" outcome, or one not known here, ends as
                            // VIDEO_PLAYER_ERROR with the outcome as its message, and started is
                            // not called.
                            if (outcome != "completed" && outcome != "skipped")
                                return failed("VIDEO_PLAYER_ERROR", outcome.empty() ? "unreadable show reply" : outcome);
                            if (callbacks.started) callbacks.started(unit);
                            // The length comes from the service, so it is held between 0 and 120
                            // seconds: 300 becomes 120, and -2 becomes 0, which is due at once.
                            seconds = std::clamp(seconds, 0.0f, kMaxVideoSeconds);
                            playing_.push_back({unit, double(engine::Time::unscaledTime()) + seconds,
                                                outcome == "completed" ? AdShowCompletion::Completed
                                                                       : AdShowCompletion::Skipped,
                                                callbacks});
                        }});
}

void HttpAdNetwork::AfterUpdate() {
    // The list is taken out before its reports run, since a report may ask again and add to
    // deferred_. That new refusal waits for the next call, so a caller that retries on failure
    // cannot loop here.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& report : deferred) report();

    // Finished calls leave pending_ before their handlers run: a handler may call Load or Show,
    // whose push_back would invalidate the iterators.
    std::vector<Pending> done;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->call.isDone()) {
            done.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : done) p.done(p.call.response());

    // This pass comes after the replies, so a video of length 0 just added to playing_ can
    // complete in the same call, after its started callback. Here too, entries are taken out
    // before callbacks that may add more.
    const double now = engine::Time::unscaledTime();
    std::vector<Playing> finished;
    for (auto it = playing_.begin(); it != playing_.end();) {
        if (it->endsAt <= now) {
            finished.push_back(std::move(*it));
            it = playing_.erase(it);
        } else {
            ++it;
        }
    }
    for (Playing& p : finished)
        if (p.callbacks.completed) p.callbacks.completed(p.unit, p.state);
}

}  // namespace services
