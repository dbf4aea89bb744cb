// The platform game service the account server stands in for: a player signs
// in with the login secret the device's game-services app keeps and gets a
// session of their own (kept in the sessions table under "gameservices:" and
// the player's ID, so it never opens an account and an account's session
// never opens saved games). Saved games are whole snapshots with metadata;
// a commit names the version it read, and a commit that another has
// overtaken is refused, which keeps the last good version stored.

#include "engine/crypto/base64.h"
#include "engine/crypto/secure_random.h"
#include "services/account/account_server.h"
#include "services/account/internal/server_calls.h"

namespace services::account {

using nlohmann::json;

namespace {

// Marks the owner of a player's session: "gameservices:" followed by the subject. The handlers
// below test for it and cut it off again, so changing it makes the sessions already stored useless
// here.
constexpr const char* kPlayerPrefix = "gameservices:";
constexpr std::size_t kMaxSnapshotBytes = 1u << 20;
constexpr std::size_t kMaxCoverBytes = 1u << 20;
// Base64 turns 3 bytes into 4 characters, so 1 MiB becomes 1,398,104 characters and both parts
// together 2,796,208. Of the 3,145,728 allowed, about 349,000 bytes remain for the other fields.
// Raising either limit above means raising this one too.
constexpr std::size_t kMaxCommitRequestBytes = 3u << 20;  // both, as Base64, and the metadata
constexpr int kMaxListed = 100;

// The name identifies the saved game within its player, and it is quoted in error messages, so
// only plain ASCII characters are let in. Letter case is kept as sent.
std::string SnapshotName(const json& body) {
    std::string name = Text(body, "Name");
    bool plain = !name.empty() && name.size() <= 100;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.' || c == ' '))
            plain = false;
    if (!plain) throw CallError{400, "InvalidParams", 1000, "Name must be 1 to 100 letters, digits or -_. "};
    return name;
}

// An empty text gives empty bytes without decoding, so a commit may come without a cover. The
// limit applies to the decoded bytes; the encoded text is bounded earlier by the request size. The
// std::string returned is a byte container and may hold zeros.
std::string Decoded(const json& body, const char* key, std::size_t maxBytes) {
    std::string text = Text(body, key);
    if (text.empty()) return {};
    std::vector<std::uint8_t> bytes;
    // Turns the decoder's exception into a refusal that names the field, as the mistake is the
    // caller's and not the server's.
    try {
        bytes = engine::crypto::Base64Decode(text);
    } catch (const std::exception&) {
        throw CallError{400, "InvalidParams", 1000, std::string(key) + " is not Base64"};
    }
    if (bytes.size() > maxBytes)
        throw CallError{413, "RequestTooLarge", 1000, std::string(key) + " is longer than allowed"};
    return std::string(bytes.begin(), bytes.end());
}

// An absent key gives 0, but a present one must be an integer: 12 passes, while 12.0, "12" and
// null are refused. A number above the signed range, such as 9223372036854775808, turns negative
// in the conversion and is refused by the same test.
std::int64_t Whole(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end()) return 0;
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0)
        throw CallError{400, "InvalidParams", 1000, std::string(key) + " must be a whole number, not negative"};
    return it->get<std::int64_t>();
}

// Shared by the list and by opening, so both describe a saved game with the same fields. The cover
// is left out and has a call of its own.
json Describe(const SnapshotInfo& s) {
    return {{"Name", s.name},       {"Description", s.description}, {"ProgressValue", s.progress},
            {"PlayedTimeMillis", s.playedMs}, {"LastModified", Iso8601(s.modified)}, {"Version", s.version},
            {"Size", s.size}};
}

}  // namespace

void AccountServer::RouteGameServices() {
    server_->Post("/Provider/GameServices/SignIn", [this](const httplib::Request& req, httplib::Response& res) {
        Count("/Provider/GameServices/SignIn");
        Answer(res, [&] {
            json body = ParseBody(req);
            std::string login = Text(body, "Login");
            if (login.size() < 16 || login.size() > 200)
                throw CallError{400, "InvalidParams", 1000, "Login must be 16 to 200 characters"};
            std::string name = Text(body, "Name");
            if (name.size() > 64) throw CallError{400, "InvalidParams", 1000, "Name is longer than 64 characters"};
            // The store is given the digest of the login secret, not the secret itself. The name
            // in the reply comes from the stored player, not straight from the request.
            ProviderUser player = store_.SignInProviderUser("gameservices", TokenDigest(login), name, Now());
            std::string ticket = engine::crypto::SecureRandomText(
                48, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
            // Only the ticket's digest is stored, so this reply is the one place where the ticket
            // itself can be had.
            store_.AddSession(TokenDigest(ticket), kPlayerPrefix + player.subject, Now() + config_.sessionSeconds);
            Reply(res, {{"PlayerId", player.subject}, {"DisplayName", player.name}, {"SessionTicket", ticket}});
        });
    });

    using Handler = std::function<json(const json& body, const std::string& player)>;
    // Wraps a handler so that it runs only for a signed-in player and gets the bare player ID. The
    // inner lambda copies the path and the handler because the server calls it long after this
    // function has returned.
    auto signedIn = [this](const std::string& path, std::size_t maxBytes, Handler handler) {
        server_->Post(path, [this, path, maxBytes, handler](const httplib::Request& req, httplib::Response& res) {
            Count(path);
            Answer(res, [&] {
                json body = ParseBody(req, maxBytes);
                auto owner = SessionOwner(req, body);
                const std::string prefix = kPlayerPrefix;
                // An account's session has an owner without the prefix and ends here with the same
                // error as no session at all. An owner shorter than the prefix is harmless to
                // compare(), which then just finds them unequal.
                if (!owner || owner->compare(0, prefix.size(), prefix) != 0) throw kNotAuthorized;
                std::string player = owner->substr(prefix.size());
                // Looked up on each call, not only at sign-in, so revoking a player also shuts out
                // the sessions that are already open.
                auto user = store_.FindProviderUser("gameservices", player);
                if (!user || user->revoked) throw kNotAuthorized;
                Reply(res, handler(body, player));
            });
        });
    };

    signedIn("/GameServices/Snapshots/List", kMaxRequestBytes, [this](const json& body, const std::string& player) {
        // The key is tested first because Whole answers 0 for an absent one, which would list
        // nothing. No MaxItems lists up to 100, 0 lists none, and 500 is cut to 100 by the loop.
        std::int64_t most = body.contains("MaxItems") ? Whole(body, "MaxItems") : kMaxListed;
        json listed = json::array();
        for (const SnapshotInfo& s : store_.Snapshots(player)) {
            if (std::int64_t(listed.size()) >= std::min<std::int64_t>(most, kMaxListed)) break;
            listed.push_back(Describe(s));
        }
        return json{{"Snapshots", listed}};
    });
    signedIn("/GameServices/Snapshots/Open", kMaxRequestBytes, [this](const json& body, const std::string& player) {
        std::string name = SnapshotName(body);
        std::optional<Snapshot> found = store_.FindSnapshot(player, name);
        if (!found) {
            if (!body.value("Create", false))
                throw CallError{404, "SnapshotNotFound", 1001, "no saved game \"" + name + "\""};
            // Nothing is stored here: the caller gets a blank saved game under the requested name,
            // and it comes into being with its first commit.
            found = Snapshot{};
            found->info.name = name;
        }
        json answer = Describe(found->info);
        answer["Content"] = engine::crypto::Base64Encode(
            std::span(reinterpret_cast<const std::uint8_t*>(found->content.data()), found->content.size()));
        return answer;
    });
    // Kept apart from opening so that up to 1 MiB of image is sent only when wanted. A saved game
    // without a cover answers an empty text, not an error.
    signedIn("/GameServices/Snapshots/Cover", kMaxRequestBytes, [this](const json& body, const std::string& player) {
        std::string name = SnapshotName(body);
        std::optional<Snapshot> found = store_.FindSnapshot(player, name);
        if (!found) throw CallError{404, "SnapshotNotFound", 1001, "no saved game \"" + name + "\""};
        const auto* cover = reinterpret_cast<const std::uint8_t*>(found->cover.data());
        return json{{"Name", name}, {"CoverImage", engine::crypto::Base64Encode(std::span(cover, found->cover.size()))}};
    });
    signedIn("/GameServices/Snapshots/Commit", kMaxCommitRequestBytes,
             [this](const json& body, const std::string& player) {
                 Snapshot s;
                 s.info.name = SnapshotName(body);
                 s.info.description = Text(body, "Description");
                 if (s.info.description.size() > 200)
                     throw CallError{400, "InvalidParams", 1000, "Description is longer than 200 characters"};
                 s.info.progress = Whole(body, "ProgressValue");
                 s.info.playedMs = Whole(body, "PlayedTimeMillis");
                 s.content = Decoded(body, "Content", kMaxSnapshotBytes);
                 s.cover = Decoded(body, "CoverImage", kMaxCoverBytes);
                 // "Version" is the one the caller read. If two devices open version 3 and one
                 // commits, the other still names 3 and gets no version back, hence the 409.
                 // Comparing and writing are left to this single store call; testing the version
                 // here beforehand would let another commit slip in between.
                 auto version = store_.CommitSnapshot(player, s, Whole(body, "Version"), Now());
                 if (!version)
                     throw CallError{409, "SnapshotConflict", 1002,
                                     "the saved game changed since it was opened; the stored version is kept"};
                 // The new version goes back to the caller, who can name it in the next commit
                 // without opening the saved game again.
                 return json{{"Name", s.info.name}, {"Version", *version}};
             });
}

}  // namespace services::account
