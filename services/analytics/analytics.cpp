/*
 * Routes analytics to the installed client, or to a recorder in memory when there is none.
 * Installing a client hands over nothing the recorder already holds.
 */
#include "services/analytics/analytics.h"

namespace services {

namespace {
AnalyticsClient* g_installed = nullptr;
}  // namespace

RecordingAnalytics& AnalyticsRecorder() {
    // Built on first use, so it is ready even for a sender that runs during static initialisation.
    static RecordingAnalytics recorder;
    return recorder;
}

AnalyticsClient& Analytics() { return g_installed ? *g_installed : AnalyticsRecorder(); }

void SetAnalyticsClient(AnalyticsClient* client) { g_installed = client; }

void RecordingAnalytics::LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    events_.push_back(AnalyticsEvent{std::string(name), std::move(parameters)});
}

void RecordingAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    // A known property is overwritten in place, which keeps the order of first setting.
    for (auto& [key, v] : properties_)
        if (key == name) {
            v = value;
            return;
        }
    properties_.emplace_back(std::string(name), std::string(value));
}

int RecordingAnalytics::Count(std::string_view name) const {
    int n = 0;
    for (const auto& e : events_)
        if (e.name == name) ++n;
    return n;
}

void RecordingAnalytics::Clear() {
    events_.clear();
    properties_.clear();
}

}  // namespace services
