/*
 * Queues events and user properties in memory and posts them to the analytics service as JSON.
 * LogEvent and SetUserProperty hand each item to the mirror, if there is one, and then queue it.
 * Flush moves a batch out of the queues into the callback of its call, which drops the batch or
 * puts it back, depending on the result. The queues have no lock, so the methods and the callbacks
 * must run on one thread.
 */
#include "services/account/analytics_client.h"

namespace services::account {

using nlohmann::json;

HttpAnalytics::HttpAnalytics(std::string serviceUrl, std::string appInstance, AnalyticsClient* mirror)
    : client_(std::move(serviceUrl)), appInstance_(std::move(appInstance)), mirror_(mirror) {}

void HttpAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    // The mirror comes first because the push below moves the parameters away.
    if (mirror_) mirror_->LogEvent(name, parameters);
    if (events_.size() >= kMaxQueued) events_.erase(events_.begin());
    events_.push_back({std::string(name), std::move(parameters)});
}

void HttpAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    if (mirror_) mirror_->SetUserProperty(name, value);
    // A repeated name is overwritten in place, so it keeps its position, and the eviction below
    // goes by when a name was first set.
    for (auto& [k, v] : properties_)
        if (k == name) {
            v = value;
            return;
        }
    if (properties_.size() >= kMaxProperties) properties_.erase(properties_.begin());
    properties_.emplace_back(std::string(name), std::string(value));
}

void HttpAnalytics::Flush() {
    if (events_.empty() && properties_.empty()) return;
    // The service takes at most 100 events a call.
    std::vector<AnalyticsEvent> batch;
    // With 250 events queued, three flushes take 100, 100 and 50.
    const std::size_t count = std::min<std::size_t>(events_.size(), 100);
    batch.assign(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.begin() + long(count)));
    events_.erase(events_.begin(), events_.begin() + long(count));
    std::vector<std::pair<std::string, std::string>> properties;
    if (properties_.size() <= 100) properties.swap(properties_);

    json events = json::array();
    for (const AnalyticsEvent& e : batch) {
        json parameters = json::array();
        for (const AnalyticsParameter& p : e.parameters) parameters.push_back({{"Name", p.name}, {"Value", p.value}});
        events.push_back({{"Name", e.name}, {"Parameters", parameters}});
    }
    json props = json::object();
    for (const auto& [k, v] : properties) props[k] = v;
    client_.Call("/Analytics/Log", {{"AppInstance", appInstance_}, {"Events", events}, {"UserProperties", props}},
                 [this, batch = std::move(batch), properties = std::move(properties)](const AccountResult& r) mutable {
                     // A service that answered has judged the batch; only one that did not is sent again.
                     if (r.ok || r.status != 0) return;
                     // Returned events are older than those logged since, so they go in front to
                     // keep the order.
                     events_.insert(events_.begin(), std::make_move_iterator(batch.begin()),
                                    std::make_move_iterator(batch.end()));
                     // With 950 queued and 100 returned, the first 50 of the 1050 go, all of them
                     // from the returned batch.
                     if (events_.size() > kMaxQueued) events_.erase(events_.begin(), events_.end() - long(kMaxQueued));
                     for (auto& [k, v] : properties) {
                         // A name set again while the call was out keeps its newer value.
                         bool newer = false;
                         for (const auto& queuedProperty : properties_) newer = newer || queuedProperty.first == k;
                         if (!newer) properties_.emplace_back(std::move(k), std::move(v));
                     }
                 });
}

void HttpAnalytics::FetchRemoteConfig(ConfigDone done) {
    client_.Call("/Analytics/RemoteConfig", {{"AppInstance", appInstance_}}, [done](const AccountResult& r) {
        std::map<std::string, std::string> values;
        if (!r.ok) {
            if (done) done(false, values, r.ErrorReport());
            return;
        }
        const json v = r.data.value("Values", json::object());
        // Values that are not strings are skipped; a "Values" that is not an object still reports
        // success, with an empty map.
        if (v.is_object())
            for (const auto& [key, value] : v.items())
                if (value.is_string()) values[key] = value.get<std::string>();
        if (done) done(true, values, "");
    });
}

}  // namespace services::account
