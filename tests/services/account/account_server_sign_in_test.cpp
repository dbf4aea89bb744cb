// The stand-in sign-in providers and the logins that take their tokens.

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "tests/services/account/account_server_fixture.h"

namespace {

// Signing in takes two steps: a provider turns a login secret into a signed token, and the account
// service trades that token for a session. The helpers keep the steps apart, so a test can alter,
// age or revoke a token in between.
struct SignIn : AccountServiceTest {
    // The login secret decides who the user is; the name is only profile data. Returns an empty
    // token if the provider refuses.
    std::string FacebookToken(const std::string& login, const std::string& name = "Smokey") {
        AccountResult r = Call("/Provider/Facebook/Login", {{"Login", login}, {"FirstName", name}});
        EXPECT_TRUE(r.ok) << r.ErrorReport();
        return r.ok ? r.data["AccessToken"].get<std::string>() : std::string();
    }
    // Returns the whole reply, because the tests need the user id and the name as well as the
    // token.
    AccountResult AppleSignIn(const std::string& login) {
        return Call("/Provider/Apple/SignIn", {{"Login", login}, {"FullName", "Sam Smokey"}});
    }
    // With a ticket the call asks to link the identity to the account of that session. With create
    // false it only finds an account that exists already.
    AccountResult FacebookLogin(const std::string& token, const std::string& ticket = "", bool create = true) {
        return Call("/Client/LoginWithFacebook", {{"AccessToken", token}, {"CreateAccount", create}}, ticket);
    }
    // Posts with httplib directly, because the operator key goes in a request header and Send has
    // no way to add one. The result is copied into an HttpResponse so that it is parsed like the
    // other replies.
    AccountResult Admin(const std::string& operation, json body) {
        httplib::Client client(server->url());
        auto res = client.Post(operation, {{"X-SecretKey", "operator-key-for-tests"}}, body.dump(), "application/json");
        services::HttpResponse response;
        // If the server did not answer, only this flag is set and the status and body keep their
        // defaults.
        response.transportOk = bool(res);
        if (res) {
            response.status = res->status;
            response.body = res->body;
        }
        return services::account::ReadAccountReply(response);
    }
};

// Two secrets stand for two different people. The first is used with both providers.
const std::string kLoginA = "login-secret-of-device-a-0123456789";
const std::string kLoginB = "login-secret-of-device-b-0123456789";

TEST_F(SignIn, AFacebookLoginFindsItsAccountAndTheProfileAnswersForIt) {
    std::string token = FacebookToken(kLoginA);
    AccountResult first = FacebookLogin(token);
    ASSERT_TRUE(first.ok) << first.ErrorReport();
    EXPECT_TRUE(first.data["NewlyCreated"].get<bool>());
    // Same secret, other name: the account must be found by the identity and not by the name.
    AccountResult again = FacebookLogin(FacebookToken(kLoginA, "Renamed"));
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.data["PlayFabId"], first.data["PlayFabId"]);
    EXPECT_FALSE(again.data["NewlyCreated"].get<bool>());
    EXPECT_NE(FacebookLogin(FacebookToken(kLoginB)).data["PlayFabId"], first.data["PlayFabId"]);

    // The token from the first sign-in is used here after a second one was issued, so a newer
    // token does not cancel the older one.
    AccountResult me = Call("/Provider/Facebook/Me", {{"AccessToken", token}, {"Fields", "first_name,id"}});
    ASSERT_TRUE(me.ok) << me.ErrorReport();
    EXPECT_EQ(me.data["first_name"], "Smokey") << "the name of the first sign-in stays";
    EXPECT_FALSE(me.data.contains("email")) << "only the fields asked for, of those the provider keeps";
    // The new session is a real one.
    EXPECT_TRUE(Call("/Client/GetTime", {}, first.data["SessionTicket"]).ok);
    EXPECT_FALSE(FacebookLogin(FacebookToken("another-login-secret-0123456789"), "", false).ok)
        << "an unknown identity without CreateAccount";
}

TEST_F(SignIn, ForgedAlteredForeignAndExpiredTokensAreRefused) {
    const std::string token = FacebookToken(kLoginA);
    const std::string other = FacebookToken(kLoginB);
    ASSERT_TRUE(FacebookLogin(token).ok);
    // Splits a token at its dots and returns one part. The parts used below are 2, the user, 3,
    // the expiry time, and 4, the signature: for "v1.facebook.A.1.00" they are "A", "1" and "00".
    auto field = [](const std::string& t, int index) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (;;) {
            std::size_t dot = t.find('.', from);
            // For the last part dot is npos, so the length is huge and substr stops at the end of
            // the text.
            parts.push_back(t.substr(from, dot - from));
            if (dot == std::string::npos) break;
            from = dot + 1;
        }
        // at() throws if the token has fewer parts than expected, rather than reading past the
        // end.
        return parts.at(std::size_t(index));
    };
    const std::string apple = AppleSignIn(kLoginA).data["IdentityToken"];
    // Signed by a server with another secret.
    services::account::AccountServerConfig foreignConfig;
    // This server is never started. It is used only for signing, so an in-memory database is
    // enough.
    foreignConfig.database = ":memory:";
    foreignConfig.providerSecret = "some-other-secret-0123456789abcdef-xyz";
    services::account::AccountServer foreign(foreignConfig);
    // User and expiry are copied from the genuine token, so the secret behind the signature is the
    // one thing that differs.
    const std::string foreignToken =
        foreign.SignProviderToken("facebook", field(token, 2), std::stoll(field(token, 3)));

    // The altered tokens are put together from genuine parts, so each breaks one thing: a
    // signature made for another user, an expiry moved without signing again, or a changed last
    // digit, where 0 becomes 1 and anything else becomes 0.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"empty", ""},
        {"made up", "v1.facebook.0123456789ABCDEF.99999999999.00"},
        {"another user's signature", "v1.facebook." + field(token, 2) + "." + field(token, 3) + "." + field(other, 4)},
        {"a later expiry", "v1.facebook." + field(token, 2) + ".99999999999." + field(token, 4)},
        {"one flipped digit", token.substr(0, token.size() - 1) + (token.back() == '0' ? "1" : "0")},
        {"an Apple token", apple},
        {"another server's secret", foreignToken},
    };
    // Each token is tried at the login and at the profile call, because both accept tokens and
    // both must check them.
    for (const auto& [label, bad] : refused) {
        AccountResult r = FacebookLogin(bad);
        EXPECT_EQ(r.status, 401) << label;
        EXPECT_EQ(r.error, "InvalidProviderToken") << label;
        EXPECT_FALSE(Call("/Provider/Facebook/Me", {{"AccessToken", bad}, {"Fields", "id"}}).ok) << label;
    }
    // The reverse of the Apple entry above: the token is genuine, but it was issued by the other
    // provider.
    EXPECT_FALSE(Call("/Client/LoginWithApple", {{"IdentityToken", token}}).ok) << "a Facebook token for Apple";
    // Tokens live for 3600 seconds in the fixture, so 3601 puts the clock just past the end of
    // this one. The fresh token below is issued on the moved clock and is therefore still valid.
    server->SetClockOffset(3601);
    EXPECT_EQ(FacebookLogin(token).status, 401) << "expired";
    EXPECT_TRUE(FacebookLogin(FacebookToken(kLoginA)).ok) << "a fresh token for the same user";
}

TEST_F(SignIn, ALoggedInPlayerLinksTheIdentityToTheirAccount) {
    // The device account exists before the identity is used, so the ticket gives the login an
    // account to attach to.
    Login device = LoginAs("device-a");
    AccountResult linked = FacebookLogin(FacebookToken(kLoginA), device.ticket);
    ASSERT_TRUE(linked.ok) << linked.ErrorReport();
    EXPECT_EQ(linked.data["PlayFabId"], device.playFabId);
    EXPECT_TRUE(linked.data["Linked"].get<bool>());
    // Another device logging in with the same identity reaches the linked account.
    AccountResult elsewhere = FacebookLogin(FacebookToken(kLoginA));
    EXPECT_EQ(elsewhere.data["PlayFabId"], device.playFabId);
    // A second account cannot take an identity that is linked already.
    Login second = LoginAs("device-b");
    // The identity wins over the session: the reply is for the account that already holds it, and
    // Linked is false because nothing was attached to the second one.
    AccountResult taken = FacebookLogin(FacebookToken(kLoginA), second.ticket);
    EXPECT_EQ(taken.data["PlayFabId"], device.playFabId);
    EXPECT_FALSE(taken.data["Linked"].get<bool>());
    // Removing the account frees the identity: its next login makes a new account.
    ASSERT_TRUE(Call("/Client/ExecuteCloudScript", {{"FunctionName", "removeAccount"}}, device.ticket).ok);
    // Create is on by default, so an identity that no longer belongs to anyone gets a new account
    // instead of an error.
    AccountResult fresh = FacebookLogin(FacebookToken(kLoginA));
    ASSERT_TRUE(fresh.ok);
    EXPECT_NE(fresh.data["PlayFabId"], device.playFabId);
    EXPECT_TRUE(fresh.data["NewlyCreated"].get<bool>());
}

TEST_F(SignIn, AppleCredentialStatesFollowSignInAndRevocation) {
    // A reply without a State gives an empty text, which matches none of the expected states.
    auto state = [&](const std::string& user) {
        return Call("/Provider/Apple/CredentialState", {{"User", user}}).data.value("State", std::string());
    };
    // A user who never signed in is an ordinary answer with its own state.
    EXPECT_EQ(state("0123456789ABCDEF"), "NotFound");
    AccountResult signedIn = AppleSignIn(kLoginA);
    ASSERT_TRUE(signedIn.ok) << signedIn.ErrorReport();
    const std::string user = signedIn.data["User"];
    EXPECT_EQ(signedIn.data["FullName"], "Sam Smokey");
    EXPECT_EQ(state(user), "Authorized");
    const std::string token = signedIn.data["IdentityToken"];
    // The token works before the revocation, so the refusal of the same token further down comes
    // from the revocation and not from the token itself.
    ASSERT_TRUE(Call("/Client/LoginWithApple", {{"IdentityToken", token}, {"CreateAccount", true}}).ok);

    // Revoking acts on the user and so also reaches tokens issued earlier.
    ASSERT_TRUE(Admin("/Admin/RevokeProviderUser", {{"Provider", "apple"}, {"User", user}}).ok);
    EXPECT_EQ(state(user), "Revoked");
    EXPECT_EQ(Call("/Client/LoginWithApple", {{"IdentityToken", token}}).status, 401) << "a revoked user's token";
    ASSERT_TRUE(AppleSignIn(kLoginA).ok) << "signing in again re-authorises";
    EXPECT_EQ(state(user), "Authorized");
    // A login secret that is too short is a bad request, not a failed sign-in.
    EXPECT_EQ(Call("/Provider/Apple/SignIn", {{"Login", "short"}}).status, 400);
}

TEST(SignInWithoutSecret, ProvidersAndSocialLoginsAreRefused) {
    // No provider secret is set, so this server has nothing to sign or check tokens with.
    services::account::AccountServerConfig c;
    c.database = ":memory:";
    services::account::AccountServer server(c);
    server.Start();
    for (const char* operation : {"/Provider/Facebook/Login", "/Provider/Apple/SignIn", "/Client/LoginWithFacebook",
                                  "/Client/LoginWithApple"}) {
        services::HttpRequest r;
        r.method = "POST";
        r.url = server.url() + operation;
        // One body serves the different operations: the provider sign-ins take the login and the
        // Facebook login takes the token.
        r.body = json{{"Login", "a-long-enough-login-secret-0123"}, {"AccessToken", "v1.facebook.A.1.00"}}.dump();
        AccountResult answer = services::account::ReadAccountReply(services::HttpClient::Perform(r, {}));
        EXPECT_FALSE(answer.ok) << operation;
        // Either answer counts as a refusal: 503 for a service that is not available, or 401 for a
        // token that is not accepted.
        EXPECT_TRUE(answer.status == 503 || answer.status == 401) << operation << " answered " << answer.status;
    }
    // Signing directly fails with an exception, since there is no HTTP reply to carry the refusal.
    EXPECT_THROW(server.SignProviderToken("facebook", "A", 1), std::runtime_error);
}

TEST(AccountServerConfigFile, ReadsTheProviderSecretAndTheRemoteConfiguration) {
    testing_support::TempFolder folder;
    // Returns the path so that the call can be passed straight to the loader. The stream is a
    // temporary and closes at the end of its statement, so the text is in the file before it is
    // read; an existing file is replaced.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(folder.path() / name) << text;
        return folder.path() / name;
    };
    // The line break at the end must not become part of the secret, as the comparison below shows.
    // The configuration names this file without a folder and finds it next to itself.
    write("secret.txt", "a-secret-of-more-than-thirty-two-characters\n");
    std::string error;
    auto c = services::account::LoadAccountServerConfig(
        write("a.json", R"({"providerSecretFile": "secret.txt", "remoteConfig": {"currencySource_variants": "v3"}})"),
        &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->providerSecret, "a-secret-of-more-than-thirty-two-characters");
    EXPECT_EQ(c->remoteConfig.at("currencySource_variants"), "v3");
    // The configuration does not mention this file, so the path is the default, placed in the
    // configuration's own folder.
    EXPECT_EQ(c->analyticsFile, folder.path() / "analytics.jsonl");
    EXPECT_EQ(c->workerThreads, 64) << "a deployed server serves many players at once";
    // This configuration has no provider secret and still loads; the secret is optional, but a
    // short one is refused below.
    auto tuned = services::account::LoadAccountServerConfig(write("t.json", R"({"workerThreads": 12, "sweepSeconds": 30})"), &error);
    ASSERT_TRUE(tuned) << error;
    EXPECT_EQ(tuned->workerThreads, 12);
    EXPECT_EQ(tuned->sweepSeconds, 30);
    const std::pair<const char*, const char*> bad[] = {
        {"no workers", R"({"workerThreads": 0})"},
        {"a sweep every zero seconds", R"({"sweepSeconds": 0})"},
        {"a short secret", R"({"providerSecret": "short"})"},
        {"a missing secret file", R"({"providerSecretFile": "none.txt"})"},
        {"remote values that are not texts", R"({"remoteConfig": {"a": 1}})"},
        {"a token lifetime of zero", R"({"providerTokenSeconds": 0})"},
    };
    for (const auto& [label, text] : bad) {
        // Cleared for each case, because a message left over from the one before would satisfy the
        // last check.
        error.clear();
        EXPECT_FALSE(services::account::LoadAccountServerConfig(write("b.json", text), &error)) << label;
        EXPECT_FALSE(error.empty()) << label;
    }
}

}  // namespace
