#include "services/http/http_listen.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace {

TEST(BindServer, RefusesAPortAlreadyServedAndServesOnTheOneItBound) {
    httplib::Server first;
    first.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
    const int port = services::BindServer(first, "127.0.0.1", 0);
    ASSERT_GT(port, 0);

    // A second server on the same port would silently take a share of the
    // first one's clients if the port could be shared.
    httplib::Server second;
    EXPECT_EQ(services::BindServer(second, "127.0.0.1", port), -1);

    std::thread serving([&] { first.listen_after_bind(); });
    while (!first.is_running()) std::this_thread::yield();
    httplib::Client client("127.0.0.1", port);
    auto reply = client.Get("/ping");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "pong");
    first.stop();
    serving.join();
}

TEST(BindServer, ReportsAnAddressThatCannotBeBound) {
    httplib::Server server;
    EXPECT_EQ(services::BindServer(server, "203.0.113.7", 0), -1);
}

}  // namespace
