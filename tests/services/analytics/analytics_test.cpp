/*
 * Checks the in-memory recorder of analytics events and the switch that decides where events go.
 * Events pile up in order and are counted by name, user properties keep one value per name, and
 * Analytics() returns the installed client or, with none installed, the shared recorder.
 */
#include "services/analytics/analytics.h"

#include <gtest/gtest.h>

TEST(RecordingAnalytics, KeepsEventsInOrderWithTheirParameters) {
    services::RecordingAnalytics analytics;
    analytics.LogEvent("levelup_player", {{"level", "2"}});
    analytics.LogEvent("custom_adView_INT");
    analytics.LogEvent("levelup_player", {{"level", "3"}});

    ASSERT_EQ(analytics.events().size(), 3u);
    EXPECT_EQ(analytics.events()[0], (services::AnalyticsEvent{"levelup_player", {{"level", "2"}}}));
    // Logged without a parameter argument, which must read back as an empty list.
    EXPECT_TRUE(analytics.events()[1].parameters.empty());
    EXPECT_EQ(analytics.Count("levelup_player"), 2);
    EXPECT_EQ(analytics.Count("nothing"), 0);
}

TEST(RecordingAnalytics, UserPropertyKeepsItsLastValue) {
    services::RecordingAnalytics analytics;
    analytics.SetUserProperty("custom_total_burnouts", "1");
    analytics.SetUserProperty("is_preFB_user", "false");
    analytics.SetUserProperty("custom_total_burnouts", "2");

    // Three calls leave two entries: the repeated name overwrote its value where it stood, so it
    // is still first.
    ASSERT_EQ(analytics.userProperties().size(), 2u);
    EXPECT_EQ(analytics.userProperties()[0].second, "2");
    analytics.Clear();
    EXPECT_TRUE(analytics.userProperties().empty());
    EXPECT_TRUE(analytics.events().empty());
}

TEST(Analytics, SendsToTheInstalledClientElseTheRecorder) {
    // The recorder is shared by the whole process, so events from earlier code would upset the
    // counts below.
    services::AnalyticsRecorder().Clear();
    services::Analytics().LogEvent("ftua_start");
    EXPECT_EQ(services::AnalyticsRecorder().Count("ftua_start"), 1);

    services::RecordingAnalytics other;
    services::SetAnalyticsClient(&other);
    services::Analytics().LogEvent("ftua_start");
    // Uninstalled before other goes out of scope, since a pointer to it would otherwise dangle.
    services::SetAnalyticsClient(nullptr);

    EXPECT_EQ(other.Count("ftua_start"), 1);
    // Still 1, so the second event went to the installed client and not to both.
    EXPECT_EQ(services::AnalyticsRecorder().Count("ftua_start"), 1);
}
