// The stand-in analytics service and the remote configuration.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "engine/core/engine.h"
#include "services/account/analytics_client.h"
#include "tests/services/account/account_server_fixture.h"

namespace {

struct AnalyticsService : AccountServiceTest {
    // Reads the whole file again on each call, one JSON object per line, so a test sees what has
    // been written up to that moment. A file that does not exist yet gives an empty list, because
    // the first getline fails.
    std::vector<json> Lines() {
        std::vector<json> lines;
        std::ifstream in(folder.path() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
};

TEST_F(AnalyticsService, EventsAndUserPropertiesBecomeLinesAndBadCallsWriteNothing) {
    // One event and one user property in a single call become two lines, the event first. Both
    // parameters of the event stay inside its one line.
    AccountResult r = Call("/Analytics/Log",
                           {{"AppInstance", "instance-1"},
                            {"Events", {{{"Name", "spend_hc"}, {"Parameters", {{{"Name", "source"}, {"Value", "car"}},
                                                                              {{"Name", "amount"}, {"Value", "5000"}}}}}}},
                            {"UserProperties", {{"is_preFB_user", "false"}}}});
    ASSERT_TRUE(r.ok) << r.ErrorReport();
    std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "event");
    EXPECT_EQ(lines[0]["name"], "spend_hc");
    EXPECT_EQ(lines[0]["instance"], "instance-1");
    // Parameters keep the order they were sent in, so index 1 is the amount, and its value is
    // still text.
    EXPECT_EQ(lines[0]["parameters"][1]["value"], "5000");
    EXPECT_EQ(lines[1]["kind"], "user_property");
    EXPECT_EQ(lines[1]["value"], "false");

    // The third entry puts a good event before a bad one. It shows that the call is checked as a
    // whole before the first line is written, since the good event must not appear either.
    const std::pair<const char*, json> bad[] = {
        {"no instance", {{"Events", {{{"Name", "ok"}}}}}},
        {"an event name with a space", {{"AppInstance", "i"}, {"Events", {{{"Name", "two words"}}}}}},
        {"a second event that is bad", {{"AppInstance", "i"}, {"Events", {{{"Name", "ok"}}, {{"Name", "x\"y"}}}}}},
        {"a long property value", {{"AppInstance", "i"}, {"UserProperties", {{"p", std::string(37, 'x')}}}}},
        {"a number for a value",
         {{"AppInstance", "i"}, {"Events", {{{"Name", "ok"}, {"Parameters", {{{"Name", "a"}, {"Value", 5}}}}}}}}},
    };
    for (const auto& [label, body] : bad) EXPECT_EQ(Call("/Analytics/Log", body).status, 400) << label;
    EXPECT_EQ(Lines().size(), 2u) << "nothing of a refused call is written";
}

TEST_F(AnalyticsService, TheClientSendsItsQueueAndTheRemoteConfigurationIsNeverCached) {
    engine::Engine engine;  // the HTTP client's results come back in its frames
    services::account::HttpAnalytics client(server->url(), "instance-2");
    client.LogEvent("screen_view", {{"screen_name", "main_screen"}});
    client.SetUserProperty("custom_total_burnouts", "3");
    // The event and the property wait in the client's queue until they are flushed.
    client.Flush();
    std::map<std::string, std::string> got;
    int answers = 0;
    // The callback stores its values in the locals above and counts the answer, so the loops below
    // can tell when a fetch has finished.
    auto fetch = [&] {
        client.FetchRemoteConfig([&](bool ok, const std::map<std::string, std::string>& values, const std::string&) {
            EXPECT_TRUE(ok);
            got = values;
            ++answers;
        });
    };
    fetch();
    const int wanted = 1;
    // Nothing arrives unless the frames are pumped by hand. The loop ends once the fetch has
    // answered, no request is in flight and both lines are in the file; these come from separate
    // requests and may finish in any order. After 2000 rounds it gives up and the checks below
    // fail.
    for (int i = 0; i < 2000 && (answers < wanted || client.inFlight() > 0 || Lines().size() < 2); ++i) {
        services::HttpClient::Current().BeginFrame();
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // This is the value the fixture configured; at() throws if the key never arrived, which also
    // fails the test.
    EXPECT_EQ(got.at("currencySource_variants"), "v2");
    EXPECT_EQ(Lines().size(), 2u);
    // The value changes between the two fetches, so an answer kept from the first one would still
    // say v2.
    server->SetRemoteConfig({{"currencySource_variants", "v4"}});
    fetch();
    // The counter runs on from the first fetch, so 2 means that the second answer has come.
    for (int i = 0; i < 2000 && answers < 2; ++i) {
        services::HttpClient::Current().BeginFrame();
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got.at("currencySource_variants"), "v4") << "the second fetch asked the service again";
    // Counted before the direct request below, which would add a third.
    EXPECT_EQ(server->RequestCount("/Analytics/RemoteConfig"), 2);

    // Asked with httplib directly because the check is on a response header and not on the
    // configuration values.
    httplib::Client raw(server->url());
    auto res = raw.Post("/Analytics/RemoteConfig", json{{"AppInstance", "x"}}.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
}

}  // namespace
