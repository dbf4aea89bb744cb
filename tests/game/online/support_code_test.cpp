/*
 * Runs support-code requests from a behaviour's coroutine through to the dialog, and checks what
 * they do to the profile's coins and rep. One fixture uses the real service, while another uses a
 * scripted TLS server whose reply each test sets, so that replayed, misaddressed and malformed
 * answers can be tried. Both write the service's address to online.json, which has to happen
 * before a request can reach it, and then run frames until the completion callback fires. The last
 * tests check nonces and amount parsing without a network.
 */
#include "game/online/support_code.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <climits>
#include <fstream>
#include <set>
#include <thread>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/crypto/base64.h"
#include "services/http/http_client.h"
#include "services/supportcode/support_code_server.h"
#include "tests/game/profile/profile_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_tls.h"

namespace {

// Encodes exactly the bytes of the view, with no terminator, to build the scripted server's
// replies.
std::string Base64(std::string_view text) {
    return engine::crypto::Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Has no behaviour of its own; it is there to carry the request's coroutine.
class Panel final : public engine::Behaviour {};

// The settings panel's side of the road: a profile in a data folder whose
// online.json names the service, and a behaviour that runs the request.
struct SupportCodeRoad : ::testing::Test {
    // Members are initialised in declaration order, and tls is made inside this folder, so the
    // folder must stay above it.
    testing_support::TempFolder certificates;
    testing_support::TlsFiles tls = testing_support::MakeTestTls(certificates.path(), "support");
    ProfileFixture run;
    Panel* panel = engine::GameObject::Create("Header")->AddComponent<Panel>();
    int finishedCount = 0;

    // Opening the file truncates it, so a later call replaces the earlier host. The temporary
    // stream closes at the end of the statement, which puts the whole text on disk before the next
    // Submit. The CA certificate is this fixture's own, whatever host is given.
    void PointAt(const std::string& host) {
        std::ofstream(run.folder() / "online.json")
            << R"({"supportCodeHost": ")" << host << R"(", "caCertificateFile": ")" << tls.caCertificate.string()
            << R"("})";
    }
    // Runs one request to its end and returns the dialog message shown ("" for none).
    std::string Submit(const std::string& code) {
        int before = finishedCount;
        panel->StartCoroutine(DoSubmitSupportCode(code, [this] { ++finishedCount; }));
        // Gives up after 2000 frames with a 2 ms pause each, so a request has at least four
        // seconds to finish.
        for (int i = 0; i < 2000 && finishedCount == before; ++i) {
            run.engine().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(finishedCount, before + 1) << "the request sequence did not finish once";
        auto& dialogs = engine::Platform::Current().dialogs();
        if (dialogs.empty()) return "";
        const engine::OpenDialog& d = dialogs.open().front();
        EXPECT_EQ(d.def.title, "Support Code");
        // Copied before the dialog is answered, because d refers to an entry in the list that
        // AnswerOldest works on.
        std::string message = d.def.message;
        dialogs.AnswerOldest("Ok");
        return message;
    }
};

// The real support-code service over HTTPS, with its codes in SQLite.
struct WithService : SupportCodeRoad {
    std::unique_ptr<services::SupportCodeServer> server;
    void SetUp() override {
        services::SupportCodeServerConfig c;
        c.certificate = tls.serverCertificate;
        c.privateKey = tls.serverKey;
        c.database = certificates.path() / "codes.db";
        server = std::make_unique<services::SupportCodeServer>(c);
        server->store().AddCode({"CASH500", "CASH", 500, 0});
        server->store().AddCode({"XPNAN", "XP", 0, 0});
        server->store().AddCode({"MANY", "CASH", 2147483647, 0});
        server->store().AddCode({"RESTORE", "SAVE", 0, 0});
        server->Start();
        // Comes last because the address needs the port of the started server.
        PointAt("https://127.0.0.1:" + std::to_string(server->port()));
    }
};

TEST_F(WithService, AnAcceptedCashCodeIsPaidSavedAndRedeemedOncePerDevice) {
    int cash = run.profile().coins;
    EXPECT_EQ(Submit("CASH500"), "Support Code Accepted");
    EXPECT_EQ(run.profile().coins, cash + 500);
    EXPECT_EQ(run.Restart().coins, cash + 500) << "the grant is saved";
    // The old panel belonged to the run that Restart ended, so the next request needs a new one.
    panel = engine::GameObject::Create("Header")->AddComponent<Panel>();

    EXPECT_EQ(Submit("CASH500"), "Support Code Not Accepted") << "a second redemption on this device";
    EXPECT_EQ(Submit("NOSUCHCODE"), "Support Code Not Accepted");
    EXPECT_EQ(Submit(""), "Support Code Not Accepted") << "an empty code is sent; the service refuses it";
    EXPECT_EQ(MyGameData::control->coins, cash + 500);
}

TEST_F(WithService, GrantsAddWithoutWrappingAndOtherKindsGrantNothing) {
    // Adding MANY's 2147483647 to this balance would give 4294966647, beyond what an int holds, so
    // the balance must stop at INT_MAX.
    run.profile().coins = 2147483000;
    EXPECT_EQ(Submit("MANY"), "Support Code Accepted");
    EXPECT_EQ(run.profile().coins, INT_MAX);
    int rep = run.profile().rep;
    EXPECT_EQ(Submit("RESTORE"), "Support Code Accepted") << "no account is logged in: nothing restored";
    EXPECT_EQ(run.profile().rep, rep);
    EXPECT_EQ(run.profile().coins, INT_MAX);
}

// A service that answers whatever the test wants, and keeps each request's nonce.
struct WithFakeService : SupportCodeRoad {
    httplib::SSLServer server{tls.serverCertificate.c_str(), tls.serverKey.c_str()};
    std::thread thread;
    // Called on a server thread. A test replaces it only between requests, after Submit has
    // returned, so it needs no lock.
    std::function<std::string(const std::string& device, const std::string& nonce)> reply;
    std::vector<std::string> nonces;  // read after the request's end only
    void SetUp() override {
        server.Post("/Tarmacus/dtcheck.php", [this](const httplib::Request& req, httplib::Response& res) {
            nonces.push_back(req.get_param_value("Extra"));
            res.set_content(reply(req.get_param_value("DeviceID"), req.get_param_value("Extra")), "text/plain");
        });
        // Binding is separate from listening, so the port is known before the thread starts.
        int port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PointAt("https://127.0.0.1:" + std::to_string(port));
    }
    // Stopping makes listen_after_bind return so that the join can end; destroying a thread that
    // is still joinable would terminate the program.
    void TearDown() override {
        server.stop();
        thread.join();
    }
};

TEST_F(WithFakeService, OnlyAnAnswerToThisRequestCounts) {
    int cash = run.profile().coins;
    // A full answer is Base64 of five fields split by bars, with the kind second, the amount
    // third, then the device and the nonce. A wrong device, a wrong nonce, a sixth field or
    // undecodable text shows no dialog at all, which Submit reports as an empty string, whereas
    // the short plain NO is shown as a refusal.
    struct Case {
        const char* what;
        std::function<std::string(const std::string&, const std::string&)> reply;
        const char* dialog;
        int cashGained;
    } cases[] = {
        {"echoes both", [](auto& d, auto& n) { return Base64("x|CASH|25|" + d + "|" + n); }, "Support Code Accepted", 25},
        {"replayed nonce", [](auto& d, auto&) { return Base64("x|CASH|25|" + d + "|AAAAAAAAAA"); }, "", 0},
        {"another device", [](auto&, auto& n) { return Base64("x|CASH|25|someone|" + n); }, "", 0},
        {"six fields", [](auto& d, auto& n) { return Base64("x|CASH|25|" + d + "|" + n + "|"); }, "", 0},
        {"not Base64", [](auto&, auto&) { return std::string("this is not base64!"); }, "", 0},
        {"CASH must match exactly", [](auto& d, auto& n) { return Base64("x|CASHX|25|" + d + "|" + n); },
         "Support Code Accepted", 0},
        {"short refusal", [](auto&, auto&) { return std::string("NO"); }, "Support Code Not Accepted", 0},
    };
    for (const Case& c : cases) {
        reply = c.reply;
        int before = run.profile().coins;
        EXPECT_EQ(Submit("ANY"), c.dialog) << c.what;
        EXPECT_EQ(run.profile().coins - before, c.cashGained) << c.what;
    }
    // Of all the cases only the first one pays, so the total gain is its 25.
    EXPECT_EQ(run.profile().coins, cash + 25);
    // The set drops duplicates, so equal sizes mean that no nonce came twice.
    std::set<std::string> distinct(nonces.begin(), nonces.end());
    EXPECT_EQ(distinct.size(), nonces.size()) << "every request draws its own nonce";
}

// The amount "lots" counts as 0, so rep stays put although the dialog says accepted; 700 then
// shows that the XP kind does pay into rep.
TEST_F(WithFakeService, AnXpAmountThatIsNoNumberAddsNothingButIsAccepted) {
    reply = [](auto& d, auto& n) { return Base64("x|XP|lots|" + d + "|" + n); };
    int rep = run.profile().rep;
    EXPECT_EQ(Submit("XP"), "Support Code Accepted");
    EXPECT_EQ(run.profile().rep, rep);
    reply = [](auto& d, auto& n) { return Base64("x|XP|700|" + d + "|" + n); };
    EXPECT_EQ(Submit("XP"), "Support Code Accepted");
    EXPECT_EQ(run.profile().rep, rep + 700);
}

TEST_F(SupportCodeRoad, AServiceThatCannotBeReachedOrTrustedShowsAnError) {
    EXPECT_EQ(Submit("CODE"), "An Error Occurred") << "no service configured";
    PointAt("https://127.0.0.1:1");
    EXPECT_EQ(Submit("CODE"), "An Error Occurred") << "nobody listening";

    testing_support::TempFolder other;
    // This server's certificate comes from a different authority than the one PointAt names in
    // online.json, so the connection has to fail although the server is running and knows the
    // code.
    testing_support::TlsFiles stranger = testing_support::MakeTestTls(other.path(), "stranger");
    services::SupportCodeServerConfig c{"127.0.0.1", 0, stranger.serverCertificate, stranger.serverKey,
                                        other.path() / "codes.db"};
    services::SupportCodeServer untrusted(c);
    untrusted.store().AddCode({"CASH500", "CASH", 500, 0});
    untrusted.Start();
    PointAt("https://127.0.0.1:" + std::to_string(untrusted.port()));
    int cash = run.profile().coins;
    EXPECT_EQ(Submit("CASH500"), "An Error Occurred") << "a certificate no trusted authority signed";
    EXPECT_EQ(run.profile().coins, cash);
    // A use count of 0 shows that the failure came before redemption, not merely before payment.
    EXPECT_EQ(untrusted.store().Codes().front().uses, 0) << "the code was never redeemed";
}

TEST(SupportCodeNonce, TenCharactersOfTheAlphabetThatDoNotRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string n = MakeSupportCodeNonce();
        ASSERT_EQ(n.size(), 10u);
        EXPECT_EQ(n.find_first_not_of(kSupportCodeNonceAlphabet), std::string::npos) << n;
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 200u);
}

// The whole text has to be an integer that fits an int. A leading sign is accepted, but a leading
// space, trailing letters or an exponent give 0. 2147483648 is one past INT_MAX and also gives 0
// instead of being clamped.
TEST(SupportCodeAmount, DecimalIntegersElseZero) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"500", 500}, {"-20", -20}, {"+7", 7}, {"", 0},          {"12a", 0},
                 {"abc", 0},   {"1e3", 0},   {"2147483647", INT_MAX}, {"2147483648", 0}, {" 5", 0}};
    for (const Case& c : cases) EXPECT_EQ(ParseSupportCodeAmount(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
