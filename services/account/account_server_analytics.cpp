// The analytics service the account server stands in for: events and user
// properties are appended, one JSON object a line, to the analytics file;
// the remote configuration is the configuration file's, answered with
// "no-store" so that nothing between the game and here keeps an old copy.

#include <fstream>

#include "services/account/account_server.h"
#include "services/account/internal/server_calls.h"

namespace services::account {

using nlohmann::json;

namespace {

// Counted per call for events, and used again below as the limit on user properties; with both
// lists full, one call can add 200 lines.
constexpr std::size_t kMaxEventsPerCall = 100;
constexpr std::size_t kMaxParameters = 25;
// This and the other length limits count bytes, as std::string::size does. This one holds for
// event names and parameter names alike.
constexpr std::size_t kMaxNameLength = 40;
constexpr std::size_t kMaxValueLength = 100;
constexpr std::size_t kMaxPropertyNameLength = 40;  // the game's own names run past the usual 24
constexpr std::size_t kMaxPropertyValueLength = 36;

// Throws instead of returning a result, so a caller can go straight on to use the name. The
// emptiness test comes first because name[0] is read right after it. The ranges are spelled out in
// ASCII, so a letter outside a-z and A-Z is refused whatever the locale.
void CheckName(const std::string& name, std::size_t maxLength) {
    bool ok = !name.empty() && name.size() <= maxLength &&
              ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) ok = false;
    if (!ok)
        throw CallError{400, "InvalidParams", 1000,
                        "a name must start with a letter and hold letters, digits and _ only, at most " +
                            std::to_string(maxLength)};
}

// A missing value reaches this as a JSON null and is refused like a number would be; an empty text
// passes. Numbers are not converted: 5 is refused, "5" is kept.
std::string CheckedValue(const json& value, std::size_t maxLength) {
    if (!value.is_string() || value.get_ref<const std::string&>().size() > maxLength)
        throw CallError{400, "InvalidParams", 1000, "a value must be a text of at most " + std::to_string(maxLength)};
    return value.get<std::string>();
}

std::string Instance(const json& body) {
    std::string id = Text(body, "AppInstance");
    bool ok = !id.empty() && id.size() <= 64;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            ok = false;
    if (!ok) throw CallError{400, "InvalidParams", 1000, "AppInstance must be 1 to 64 letters, digits, - or _"};
    return id;
}

}  // namespace

// Replaces the whole map instead of merging, so a key absent from `values` is gone afterwards. A
// reader holding the same lock sees either the old map or the new one, not a mixture. Only memory
// changes; the configuration file is not rewritten.
void AccountServer::SetRemoteConfig(std::map<std::string, std::string> values) {
    std::lock_guard lock(remoteConfigMutex_);
    config_.remoteConfig = std::move(values);
}

void AccountServer::RouteAnalytics() {
    server_->Post("/Analytics/Log", [this](const httplib::Request& req, httplib::Response& res) {
        Count("/Analytics/Log");
        Answer(res, [&] {
            if (config_.analyticsFile.empty())
                throw CallError{503, "AnalyticsUnavailable", 1123, "this server keeps no analytics"};
            json body = ParseBody(req);
            const std::string instance = Instance(body);
            // Taken once, so that all lines of a call carry the same time. It is the server's
            // clock, with the operator's offset, not the time at which the device saw the event.
            const std::string time = Iso8601(Now());
            // Everything is checked before anything is written: a bad call adds no line.
            std::vector<json> lines;
            // An absent list counts as empty, which lets a call bring user properties alone. The
            // same holds for "Parameters" and "UserProperties" below.
            const json events = body.value("Events", json::array());
            if (!events.is_array() || events.size() > kMaxEventsPerCall)
                throw CallError{400, "InvalidParams", 1000, "Events must list at most 100 events"};
            for (const json& e : events) {
                if (!e.is_object()) throw CallError{400, "InvalidParams", 1000, "an event is not an object"};
                std::string name = Text(e, "Name");
                CheckName(name, kMaxNameLength);
                const json parameters = e.value("Parameters", json::array());
                if (!parameters.is_array() || parameters.size() > kMaxParameters)
                    throw CallError{400, "InvalidParams", 1000, "an event has at most 25 parameters"};
                // Rebuilt from the two checked fields instead of copying the caller's array, so
                // anything else a parameter carries does not reach the file.
                json kept = json::array();
                for (const json& p : parameters) {
                    if (!p.is_object()) throw CallError{400, "InvalidParams", 1000, "a parameter is not an object"};
                    std::string key = Text(p, "Name");
                    CheckName(key, kMaxNameLength);
                    kept.push_back({{"name", key}, {"value", CheckedValue(p.value("Value", json()), kMaxValueLength)}});
                }
                lines.push_back({{"time", time}, {"instance", instance}, {"kind", "event"}, {"name", name},
                                 {"parameters", kept}});
            }
            const json properties = body.value("UserProperties", json::object());
            if (!properties.is_object() || properties.size() > kMaxEventsPerCall)
                throw CallError{400, "InvalidParams", 1000, "UserProperties must be an object of texts"};
            // `properties` must stay a named object for the whole loop: items() only refers to the
            // JSON it walks and does not keep a temporary alive.
            for (const auto& [key, value] : properties.items()) {
                CheckName(key, kMaxPropertyNameLength);
                lines.push_back({{"time", time}, {"instance", instance}, {"kind", "user_property"}, {"name", key},
                                 {"value", CheckedValue(value, kMaxPropertyValueLength)}});
            }
            {
                // Held from opening to flushing, so lines of two calls served at once cannot mix.
                // dump() without an indent writes no line break and escapes those inside texts,
                // which keeps one object to a line. Binary mode keeps '\n' a single byte on every
                // platform.
                std::lock_guard lock(analyticsMutex_);
                std::ofstream out(config_.analyticsFile, std::ios::app | std::ios::binary);
                for (const json& line : lines) out << line.dump() << '\n';
                // The flush has to precede the test: a write error would otherwise surface only
                // when the stream is destroyed, where nobody sees it. A file that could not be
                // opened is caught by the same test.
                out.flush();
                if (!out) throw std::runtime_error("accounts: cannot write the analytics file");
            }
            // Counts lines, not events: 3 events and 2 user properties answer 5.
            Reply(res, {{"Recorded", lines.size()}});
        });
    });
    server_->Post("/Analytics/RemoteConfig", [this](const httplib::Request& req, httplib::Response& res) {
        Count("/Analytics/RemoteConfig");
        Answer(res, [&] {
            // Called for its check alone; the answer does not depend on which instance asks.
            Instance(ParseBody(req));
            json values = json::object();
            {
                // Only the copy into `values` is made under the lock; the reply is written after
                // it is released, so a slow answer does not hold up SetRemoteConfig.
                std::lock_guard lock(remoteConfigMutex_);
                for (const auto& [k, v] : config_.remoteConfig) values[k] = v;
            }
            Reply(res, {{"Values", values}});
        });
        res.set_header("Cache-Control", "no-store");
    });
    AdminPost("/Admin/SetRemoteConfig", [this](const json& body) {
        // The default is null, not an empty object, so a call that forgets "Values" is refused,
        // while an explicit {} clears the configuration.
        const json values = body.value("Values", json());
        if (!values.is_object()) throw CallError{400, "InvalidParams", 1000, "Values must be an object of texts"};
        std::map<std::string, std::string> replaced;
        // The new map is filled completely before the swap, so one bad value leaves the old
        // configuration in force.
        for (const auto& [k, v] : values.items()) replaced[k] = CheckedValue(v, 10000);
        SetRemoteConfig(std::move(replaced));
        return json::object();
    });
}

}  // namespace services::account
