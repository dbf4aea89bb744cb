#pragma once
// Client side of the analytics service: named events with text parameters and
// user properties. The game sends through AnalyticsClient; RecordingAnalytics
// keeps everything it is given, in order, and is what runs until a networked
// client is installed. Senders reach the client through Analytics().

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace services {

struct AnalyticsParameter {
    std::string name;
    std::string value;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;  // in the order given
    friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters = {}) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
};

class RecordingAnalytics final : public AnalyticsClient {
public:
    void LogEvent(std::string_view name, std::vector<AnalyticsParameter> parameters = {}) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;

    const std::vector<AnalyticsEvent>& events() const { return events_; }
    // Last value set per property, in the order the properties were first set.
    const std::vector<std::pair<std::string, std::string>>& userProperties() const { return properties_; }
    // The number of events of this name.
    int Count(std::string_view name) const;
    void Clear();

private:
    std::vector<AnalyticsEvent> events_;
    std::vector<std::pair<std::string, std::string>> properties_;
};

// The client every sender uses. Until another is installed it is a recorder
// owned here, so events sent before the networked client exists are kept, not lost.
AnalyticsClient& Analytics();
// Installs `client` for every sender; it is not owned and must outlive its use.
// nullptr puts the recorder back.
void SetAnalyticsClient(AnalyticsClient* client);
// The recorder that serves while no other client is installed.
RecordingAnalytics& AnalyticsRecorder();

}  // namespace services
