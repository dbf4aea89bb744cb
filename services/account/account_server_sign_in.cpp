// The sign-in providers the account server stands in for, and the logins that
// take their tokens. A provider's user is found by a login secret that the
// device keeps (the providers' own apps keep theirs the same way); the tokens
// it hands out are "v1.<provider>.<subject>.<expires>.<HMAC-SHA256>", signed
// with the configured secret, so only this server can make one and a login
// refuses any token that is altered, made up, meant for another provider or
// expired.

#include <openssl/hmac.h>

#include <charconv>

#include "services/account/account_server.h"
#include "services/account/internal/server_calls.h"

namespace services::account {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxNameLength = 64;

// Keeps dots out of a subject, which matters because dots separate the fields of a token.
bool PlainWord(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The login secret a provider's app holds for its user.
std::string LoginSecret(const json& body) {
    std::string login = Text(body, "Login");
    if (login.size() < 16 || login.size() > 200)
        throw CallError{400, "InvalidParams", 1000, "Login must be 16 to 200 characters"};
    return login;
}

// An empty name is accepted, as a provider need not hand one over; only the length, in bytes, is
// limited.
std::string Name(const json& body, const char* key) {
    std::string name = Text(body, key);
    if (std::int64_t(name.size()) > kMaxNameLength)
        throw CallError{400, "InvalidParams", 1000, std::string(key) + " is longer than 64 characters"};
    return name;
}

// One answer for a bad signature, an expired token, an unknown user and a revoked one, so the
// reply does not tell which it was.
const CallError kInvalidToken{401, "InvalidProviderToken", 1002,
                              "the sign-in token is not one the provider issued, or it has expired"};

}  // namespace

// The signature covers the version, provider, subject and expiry together, so none of them can be
// changed alone. For provider "apple", subject "u7" and expiry 1000 the signed text is
// "v1.apple.u7.1000", and the MAC follows after one more dot. The subject is not checked here, but
// one that is not a plain word fails verification later.
std::string AccountServer::SignProviderToken(std::string_view provider, std::string_view subject,
                                             std::int64_t expires) const {
    if (config_.providerSecret.empty()) throw std::runtime_error("accounts: no provider secret is configured");
    const std::string body = "v1." + std::string(provider) + "." + std::string(subject) + "." + std::to_string(expires);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // `length` comes back as 32 for SHA-256; the buffer has room for the largest digest OpenSSL
    // knows.
    if (!HMAC(EVP_sha256(), config_.providerSecret.data(), int(config_.providerSecret.size()),
              reinterpret_cast<const unsigned char*>(body.data()), body.size(), mac, &length))
        throw std::runtime_error("accounts: HMAC-SHA256 failed");
    return body + "." + Hex(mac, length);
}

// Splits the token, signs its fields afresh and compares the result with the whole token. Every
// failure gives the same empty result.
std::optional<std::string> AccountServer::VerifyProviderToken(std::string_view provider,
                                                              std::string_view token) const {
    // The test for a secret must come first, since SignProviderToken below throws without one. The
    // length limit bounds the work spent on a token before anything is known about it.
    if (config_.providerSecret.empty() || token.size() > 400) return std::nullopt;
    // v1 . provider . subject . expires . mac
    std::string_view parts[5];
    std::size_t from = 0;
    // The first four parts end at a dot and the fifth takes the rest. "v1.apple.u7.1000.ab" has
    // dots at 2, 8, 11 and 16, which leaves "ab" as the MAC. Fewer than four dots is a refusal at
    // once; an additional one stays in the MAC and fails the comparison.
    for (int i = 0; i < 5; ++i) {
        std::size_t dot = i < 4 ? token.find('.', from) : token.size();
        if (dot == std::string_view::npos) return std::nullopt;
        parts[i] = token.substr(from, dot - from);
        from = dot + 1;
    }
    // All providers share one secret, so the provider's name is what stops a Facebook token from
    // serving as an Apple one.
    if (parts[0] != "v1" || parts[1] != provider || !PlainWord(parts[2])) return std::nullopt;
    std::int64_t expires = 0;
    auto [end, ec] = std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(), expires);
    // The number must fill its part entirely: "1000x", an empty part and a value too large for 64
    // bits are refused.
    if (ec != std::errc() || end != parts[3].data() + parts[3].size()) return std::nullopt;
    // Comparing the whole token also settles other spellings of a number: "01000" parses as 1000,
    // is signed as "1000" and so does not match.
    const std::string expected = SignProviderToken(provider, parts[2], expires);
    if (!SameSecret(expected, token)) return std::nullopt;
    // A token is already expired in the second it names. Now() includes the operator's offset, so
    // moving the clock ahead expires tokens too.
    if (expires <= Now()) return std::nullopt;
    return std::string(parts[2]);
}

void AccountServer::RouteSignIn() {
    // Wraps the provider calls and answers 503 when no secret is configured, before the body is
    // read. Without that, a sign-in would get as far as SignProviderToken and fail there with an
    // exception.
    auto provider = [this](const std::string& path, std::function<json(const json&)> handler) {
        server_->Post(path, [this, path, handler](const httplib::Request& req, httplib::Response& res) {
            Count(path);
            Answer(res, [&] {
                if (config_.providerSecret.empty())
                    throw CallError{503, "ProviderUnavailable", 1123, "this server signs in with no provider"};
                Reply(res, handler(ParseBody(req)));
            });
        });
    };

    provider("/Provider/Facebook/Login", [this](const json& body) {
        // The secret and the name are both checked while the arguments are built, so a bad request
        // does not reach the store.
        ProviderUser user = store_.SignInProviderUser("facebook", TokenDigest(LoginSecret(body)),
                                                      Name(body, "FirstName"), Now());
        // Computed once, so that the token and the "Expires" text name the same second.
        const std::int64_t expires = Now() + config_.providerTokenSeconds;
        return json{{"AccessToken", SignProviderToken("facebook", user.subject, expires)},
                    {"UserId", user.subject},
                    {"Expires", Iso8601(expires)}};
    });
    // The profile request of the social graph: only the fields asked for.
    provider("/Provider/Facebook/Me", [this](const json& body) {
        auto subject = VerifyProviderToken("facebook", Text(body, "AccessToken"));
        if (!subject) throw kInvalidToken;
        auto user = store_.FindProviderUser("facebook", *subject);
        // A token's signature stays valid until it expires, so revocation works only through this
        // look at the stored user.
        if (!user || user->revoked) throw kInvalidToken;
        json answer = json::object();
        std::string fields = Text(body, "Fields");
        std::size_t from = 0;
        // For "id,first_name", 13 characters long, the passes take "id" from 0 and "first_name"
        // from 3, then `from` is 14 and the loop ends. The last field has no comma, so the search
        // result is cut to the length. Unknown fields are passed over, and blanks are not trimmed.
        while (from <= fields.size()) {
            std::size_t comma = std::min(fields.find(',', from), fields.size());
            std::string field = fields.substr(from, comma - from);
            if (field == "id") answer["id"] = user->subject;
            if (field == "first_name") answer["first_name"] = user->name;
            from = comma + 1;
        }
        return answer;
    });
    provider("/Provider/Apple/SignIn", [this](const json& body) {
        const std::string digest = TokenDigest(LoginSecret(body));
        std::string fullName = Name(body, "FullName");
        ProviderUser user = store_.SignInProviderUser("apple", digest, fullName, Now());
        json answer{{"User", user.subject},
                    {"IdentityToken", SignProviderToken("apple", user.subject, Now() + config_.providerTokenSeconds)}};
        // Left out when the store has no name for the user, so the app can tell a missing name
        // from an empty one.
        if (!user.name.empty()) answer["FullName"] = user.name;
        return answer;
    });
    // Asks by user ID and needs no token. An unknown user is a state in the answer here, not an
    // error as in the calls that take a token.
    provider("/Provider/Apple/CredentialState", [this](const json& body) {
        auto user = store_.FindProviderUser("apple", Text(body, "User"));
        return json{{"State", !user ? "NotFound" : user->revoked ? "Revoked" : "Authorized"}};
    });
    // Revoking takes effect at the next call that looks the user up: the profile request, the
    // login with a token and the saved games all refuse a revoked user, and CredentialState
    // reports it.
    AdminPost("/Admin/RevokeProviderUser", [this](const json& body) {
        std::string which = Text(body, "Provider");
        if (which != "facebook" && which != "apple" && which != "gameservices")
            throw CallError{400, "InvalidParams", 1000, "Provider must be facebook, apple or gameservices"};
        if (!store_.RevokeProviderUser(which, Text(body, "User")))
            throw CallError{404, "AccountNotFound", 1001, "the provider has no such user"};
        return json::object();
    });

    // A login by a provider's token: the identity's account; else, for a
    // caller already logged in, the identity is linked to the caller's
    // account (so linking keeps the progress made on the device); else a new
    // account when asked for.
    auto identityLogin = [this](const std::string& path, const char* which, const char* tokenKey) {
        server_->Post(path, [this, path, which, tokenKey](const httplib::Request& req, httplib::Response& res) {
            Count(path);
            Answer(res, [&] {
                json body = ParseBody(req);
                auto subject = VerifyProviderToken(which, Text(body, tokenKey));
                if (!subject) throw kInvalidToken;
                auto user = store_.FindProviderUser(which, *subject);
                if (!user || user->revoked) throw kInvalidToken;
                // An identity that already has an account goes to that account, even if the caller
                // holds a session for another one; the session is looked at only when nothing is
                // found here.
                std::optional<Account> account = store_.FindByIdentity(which, *subject);
                bool created = false, linked = false;
                if (!account) {
                    std::optional<Account> caller;
                    // A session whose owner is not an account leaves `caller` empty, and the login
                    // goes on as if there were no session.
                    if (auto owner = SessionOwner(req, body)) caller = store_.FindAccount(*owner);
                    if (caller && store_.LinkIdentity(which, *subject, caller->playFabId)) {
                        account = caller;
                        linked = true;
                    } else if (!caller && !body.value("CreateAccount", false)) {
                        throw CallError{404, "AccountNotFound", 1001, "no account is linked to this identity"};
                    } else {
                        // Also where a login of the same identity linked it first.
                        account = store_.FindByIdentity(which, *subject);
                        if (!account) {
                            account = store_.CreateAccountForIdentity(which, *subject, Now());
                            created = true;
                        }
                    }
                }
                // `account` is set on every path that gets here: found, linked or created; the
                // remaining one has thrown.
                json answer = OpenSession(*account, created);
                // True only for the login that made the link; later logins with the same identity
                // find the account directly and answer false.
                answer["Linked"] = linked;
                Reply(res, answer);
            });
        });
    };
    // The key is the name under which the provider's own sign-in call returned its token, so a
    // client can pass the field on unchanged.
    identityLogin("/Client/LoginWithFacebook", "facebook", "AccessToken");
    identityLogin("/Client/LoginWithApple", "apple", "IdentityToken");
}

}  // namespace services::account
