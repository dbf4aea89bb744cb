/*
 * Runs the HTTP client against a real HTTPS server on loopback, and checks the address parser by
 * itself. A fixture test starts a TlsServer, asks through the client that HttpFixture has
 * configured, and runs engine frames until the call is done, because replies are handed over by a
 * frame and not inside the request. The certificate files tie the two halves together: the server
 * presents one set, and the client is told which authority to accept. What the server received is
 * read from lastBody once the reply is in.
 */
#include "services/http/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/core/engine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_tls.h"

namespace {

using services::HttpClient;
using services::HttpClientSettings;

// An HTTPS server on a free loopback port, serving on its own thread.
class TlsServer {
public:
    explicit TlsServer(const testing_support::TlsFiles& files)
        : server_(files.serverCertificate.c_str(), files.serverKey.c_str()) {
        // The reply is built from httplib's parsed parameters, a multimap sorted by name, so it
        // shows the decoding but loses the order sent. The raw body kept in lastBody shows the
        // order.
        server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            lastBody = req.body;
            std::string fields;
            for (const auto& [name, value] : req.params) fields += name + "=" + value + ";";
            res.set_content(fields, "text/plain");
        });
        // 4096 bytes is four times the 1024 that Client() allows, so this reply goes over the
        // limit.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server_.Put("/bytes", [this](const httplib::Request& req, httplib::Response& res) {
            lastBody = req.body;
            res.set_content("stored", "text/plain");
        });
        // Binding here, before the thread starts, settles port_ so that Url() works as soon as the
        // constructor returns. The wait below matters for the end of a short test: stop() acts on
        // a server that is already running.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        // Stopping comes first because it makes listen_after_bind return; join() would otherwise
        // wait forever.
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

    std::string lastBody;  // written on the server thread, read after the reply

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

struct HttpFixture : ::testing::Test {
    // Declared before the certificates, which are made in this folder while the members are
    // initialised in order.
    testing_support::TempFolder folder;
    testing_support::TlsFiles trusted = testing_support::MakeTestTls(folder.path(), "trusted");
    engine::Engine engine;

    // Applies the same settings on every call to the client that Current() returns, so a test
    // doesn't depend on what was set before it. The size limit is small enough for /big to exceed
    // and large enough for the other replies.
    HttpClient& Client() {
        HttpClient& client = HttpClient::Current();
        HttpClientSettings s;
        s.caCertificateFile = trusted.caCertificate.string();
        s.connectTimeoutSeconds = 5;
        s.readTimeoutSeconds = 5;
        s.maxResponseBytes = 1024;
        client.SetSettings(s);
        return client;
    }
    // Frames until the call is handed over; bounded so a broken client fails, not hangs.
    void Await(const services::HttpCall& call) {
        for (int i = 0; i < 2000 && !call.isDone(); ++i) {
            // A finished call becomes done during a frame; the sleep gives the exchange time, at
            // least four seconds over all 2000 rounds.
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(call.isDone()) << "the request never finished";
    }
};

TEST_F(HttpFixture, FormPostArrivesInOrderAndTheReplyIsHandedOverOnALaterFrame) {
    TlsServer server(trusted);
    // The space and the ampersand are characters a form must encode: "A B&C" travels as "A+B%26C".
    // The names are not in alphabetical order, so a client that sorted them would be noticed.
    services::HttpCall call =
        Client().PostForm(server.Url("/form"), {{"PromoCode", "A B&C"}, {"DeviceID", "dev-1"}, {"Extra", "XY12"}});
    EXPECT_FALSE(call.isDone()) << "a reply is never delivered inside the call";
    Await(call);
    EXPECT_TRUE(call.response().succeeded()) << call.response().error;
    EXPECT_EQ(server.lastBody, "PromoCode=A+B%26C&DeviceID=dev-1&Extra=XY12");
    EXPECT_EQ(call.response().body, "DeviceID=dev-1;Extra=XY12;PromoCode=A B&C;");
}

TEST_F(HttpFixture, PutSendsTheBytesAsTheyAre) {
    TlsServer server(trusted);
    // The length is passed because the first byte is zero and would end a C string at once: three
    // raw bytes and the five of " save" make 8.
    std::string bytes("\x00\x01\xff save", 8);
    services::HttpCall call = Client().Put(server.Url("/bytes"), bytes);
    Await(call);
    EXPECT_TRUE(call.response().succeeded()) << call.response().error;
    EXPECT_EQ(server.lastBody, bytes);
}

TEST_F(HttpFixture, WaitingForAnAnswerWakesWhenItComesOrAtTheDeadline) {
    TlsServer server(trusted);
    HttpClient& client = Client();
    using Clock = std::chrono::steady_clock;
    EXPECT_FALSE(client.WaitForAnswer(Clock::now() + std::chrono::milliseconds(20))) << "nothing was asked";
    services::HttpCall call = client.Put(server.Url("/bytes"), "kept");
    // Reports that an answer has arrived without handing it over, so the call is still not done on
    // the next line. Ten seconds is only the upper bound of the wait.
    ASSERT_TRUE(client.WaitForAnswer(Clock::now() + std::chrono::seconds(10)));
    EXPECT_FALSE(call.isDone()) << "the answer is still handed over by a frame";
    // Called directly instead of running the whole engine, so that a single hand-over step lies
    // between the two checks.
    client.BeginFrame();
    ASSERT_TRUE(call.isDone());
    EXPECT_TRUE(call.response().succeeded()) << call.response().error;
    EXPECT_FALSE(client.WaitForAnswer(Clock::now() + std::chrono::milliseconds(20))) << "that answer was taken";
}

TEST_F(HttpFixture, FailuresAreReportedAsFailures) {
    TlsServer server(trusted);
    HttpClient& client = Client();
    struct Case {
        const char* what;
        std::string url;
        // A fragment that the error text must contain, wherever it stands in it.
        const char* errorHas;
    } cases[] = {
        {"missing page", server.Url("/nothing"), "HTTP 404"},
        {"reply over the size limit", server.Url("/big"), "larger than"},
        {"not an address", "ftp://127.0.0.1/x", "not an http"},
        {"nobody listening", "https://127.0.0.1:1/x", ""},
    };
    for (const Case& c : cases) {
        // Even the ftp address yields a call that is awaited and then fails, so all four cases go
        // through the same path.
        services::HttpCall call = client.Get(c.url);
        Await(call);
        // Both views of the outcome must agree. The 404 is a completed exchange, yet it counts as
        // a failure here too.
        EXPECT_TRUE(call.operation().failed()) << c.what;
        EXPECT_FALSE(call.response().succeeded()) << c.what;
        EXPECT_NE(call.response().error.find(c.errorHas), std::string::npos) << c.what << ": " << call.response().error;
    }
}

TEST_F(HttpFixture, AServerWhoseCertificateNoTrustedAuthoritySignedIsRefused) {
    // A second set of files under another name, while Client() still names the authority of the
    // first set.
    testing_support::TlsFiles stranger = testing_support::MakeTestTls(folder.path(), "stranger");
    TlsServer server(stranger);
    services::HttpCall call = Client().Get(server.Url("/big"));
    Await(call);
    EXPECT_FALSE(call.response().transportOk);
    EXPECT_NE(call.response().error.find("not trusted"), std::string::npos) << call.response().error;
    EXPECT_TRUE(server.lastBody.empty());
}

// Needs no server or engine, so it stands outside the fixture. A refused address gives an empty
// optional, and the other columns of its row are then not compared.
TEST(HttpUrl, PartsOfAnAddress) {
    struct Case {
        const char* url;
        bool ok;
        bool https;
        const char* host;
        // 443 when an https address names no port; 0 and 99999 lie outside 1 to 65535 and refuse
        // the whole address.
        int port;
        const char* path;
    } cases[] = {
        {"https://codes.example.net/Tarmacus/dtcheck.php", true, true, "codes.example.net", 443, "/Tarmacus/dtcheck.php"},
        {"http://127.0.0.1:8080", true, false, "127.0.0.1", 8080, "/"},
        {"https://[::1]:9443/a?b=c", true, true, "::1", 9443, "/a?b=c"},
        {"https://host?x=1", true, true, "host", 443, "/?x=1"},
        {"https://host:0/", false, false, "", 0, ""},
        {"https://host:99999/", false, false, "", 0, ""},
        {"https://user@host/", false, false, "", 0, ""},
        {"https://ho st/", false, false, "", 0, ""},
        {"file:///etc/passwd", false, false, "", 0, ""},
        {"https:///path", false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        auto url = services::ParseHttpUrl(c.url);
        ASSERT_EQ(url.has_value(), c.ok) << c.url;
        if (!url) continue;
        EXPECT_EQ(url->https, c.https) << c.url;
        EXPECT_EQ(url->host, c.host) << c.url;
        EXPECT_EQ(url->port, c.port) << c.url;
        EXPECT_EQ(url->path, c.path) << c.url;
    }
}

}  // namespace
