#pragma once
// HttpAnalytics: the analytics client that sends to the analytics service
// the account server stands in for. Events and user properties are queued as
// they are given and sent together at the next Flush, off the main thread; a
// batch that finds no service goes back to the front of the queue for the
// next one (up to a bound, past which the oldest are dropped). The remote
// configuration is fetched from the service every time it is asked for:
// nothing of it is cached here.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/account/account_client.h"
#include "services/analytics/analytics.h"

namespace services::account {

class HttpAnalytics final : public AnalyticsClient {
public:
    using ConfigDone = std::function<void(bool ok, const std::map<std::string, std::string>& values,
                                          const std::string& error)>;
    static constexpr std::size_t kMaxQueued = 1000;      // events
    static constexpr std::size_t kMaxProperties = 100;   // the most one call carries

    // `appInstance` names this installation to the service (letters, digits,
    // - and _). Everything sent is also handed to `mirror` when one is given
    // (the client that served before, so what it kept stays complete); it is
    // not owned and must outlive this.
    HttpAnalytics(std::string serviceUrl, std::string appInstance, AnalyticsClient* mirror = nullptr);

    void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters = {}) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    // Sends what is queued; call once a frame, then Poll.
    void Flush();
    void Poll() { client_.Poll(); }
    std::size_t queued() const { return events_.size() + properties_.size(); }
    std::size_t inFlight() const { return client_.pending(); }

    void FetchRemoteConfig(ConfigDone done);

private:
    AccountClient client_;
    std::string appInstance_;
    AnalyticsClient* mirror_;
    std::vector<AnalyticsEvent> events_;
    std::vector<std::pair<std::string, std::string>> properties_;
};

}  // namespace services::account
