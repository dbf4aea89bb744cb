#pragma once
// The account service over HTTP with JSON. Every call is a POST of a JSON
// object to "/Client/<Operation>" or "/File/<Operation>" and is answered with
// {"code": 200, "data": {...}} or {"code": <status>, "error": <name>,
// "errorCode": <number>, "errorMessage": <text>}. All but the login name the
// caller by the "SessionTicket" its login returned (in the body or the
// "X-Authorization" header); the account acted on is always the session's,
// whatever ID a request carries. Player files move through single-use,
// expiring addresses "/upload/<token>" (PUT) and "/download/<token>" (GET).
// "/Admin/<Operation>" serves the operators, authorised by the operator key of
// the configuration; without one those calls are refused. "/Rooms/<Operation>"
// serves the room servers (their players' sessions and the directory of rooms
// they share), authorised by the room-server key of the configuration.
//
// The same server stands in for the outside services around the account
// (account_server_sign_in.cpp, account_server_game_services.cpp,
// account_server_analytics.cpp): the social and Apple sign-in providers under
// "/Provider/...", whose tokens it signs with the provider secret of its
// configuration and checks at every login; the platform game service (its
// sign-in and saved games) under "/GameServices/..."; and the analytics
// service, which appends what it is sent to a JSON-lines file, with the
// remote configuration of the configuration file, under "/Analytics/...".

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "services/account/account_store.h"

namespace httplib {
class Server;
struct Request;
}

namespace services::account {

// The error code an upload of a file with another operation pending answers.
inline constexpr int kFileOperationPending = 1350;

struct AccountServerConfig {
    std::string address = "127.0.0.1";
    int port = 0;                       // 0: a free port, see port()
    std::filesystem::path database;     // SQLite file; ":memory:" for none
    std::string postgresql;             // a libpq connection string; when set, used instead of `database`
    int postgresqlConnections = 16;     // how many connections the server opens at most
    std::string operatorKey;            // empty: the operator calls are refused
    std::string publicUrl;              // base of the file addresses; empty: http://address:port
    int sessionSeconds = 24 * 3600;
    int fileAddressSeconds = 15 * 60;   // how long an upload or download address lives
    std::size_t maxFileBytes = 4u << 20;
    std::string roomServerKey;          // empty: the room-server calls are refused
    int roomListingSeconds = 10;        // how long a room server's listing stands without a new one
    // Signs and checks the sign-in providers' tokens; empty: the providers
    // and the social logins are refused.
    std::string providerSecret;
    int providerTokenSeconds = 30 * 24 * 3600;  // how long a provider's token is honoured
    std::filesystem::path analyticsFile;         // JSON lines; empty: the analytics calls are refused
    std::map<std::string, std::string> remoteConfig;
    // Requests served at once. Many players save at the end of the same event,
    // and most of a request's time is spent waiting on the socket.
    int workerThreads = 64;
    int sweepSeconds = 600;             // how often expired sessions and file addresses are deleted
};

// Reads a JSON file with the fields above (same names; "remoteConfig" an
// object of texts, and "providerSecretFile" naming a file that holds the
// secret, in place of "providerSecret"); relative paths are taken from the
// file's folder, and the analytics file defaults to "analytics.jsonl" there.
// Empty with `error` set when it cannot.
std::optional<AccountServerConfig> LoadAccountServerConfig(const std::filesystem::path& file, std::string* error);

// The database a configuration names: PostgreSQL when it gives a connection
// string, else the SQLite file. Throws std::runtime_error when it cannot be opened.
std::unique_ptr<SqlDatabase> OpenAccountDatabase(const AccountServerConfig& config);

// Lower-case hex of the SHA-256 of `text`: what the store keeps of a token.
std::string TokenDigest(std::string_view text);

class AccountServer {
public:
    // Opens the database and binds the address. Throws std::runtime_error saying what failed.
    explicit AccountServer(AccountServerConfig config);
    ~AccountServer();  // stops serving

    int port() const { return port_; }
    std::string url() const;  // where clients reach it
    AccountStore& store() { return store_; }

    void Start();  // serves on threads of its own
    void Stop();

    // Deletes the sessions and file addresses expired by the server's clock;
    // a serving server does so at start and every `sweepSeconds`.
    AccountStore::Swept SweepExpired();

    // The server's clock: the system's, moved by the operator's offset.
    std::int64_t Now() const;
    void SetClockOffset(std::int64_t seconds) { clockOffset_ = seconds; }
    // The next `count` upload initiations fail with kFileOperationPending.
    void InjectUploadLockErrors(int count) { injectedLockErrors_ += count; }
    // How many requests reached `path` (a test counts what the game sent).
    int RequestCount(const std::string& path) const;
    // Replaces the remote configuration that "/Analytics/RemoteConfig" serves.
    void SetRemoteConfig(std::map<std::string, std::string> values);

    // A provider's signed token for `subject`, valid until `expires`.
    std::string SignProviderToken(std::string_view provider, std::string_view subject, std::int64_t expires) const;
    // The subject of a token this server signed for `provider` and that has
    // not expired; empty for a forged, altered, foreign or expired one.
    std::optional<std::string> VerifyProviderToken(std::string_view provider, std::string_view token) const;

private:
    void Route();
    void RouteRoomServers();
    void RouteSignIn();
    void RouteGameServices();
    void RouteAnalytics();
    void Count(const std::string& path);
    void AdminPost(const std::string& path, std::function<nlohmann::json(const nlohmann::json&)> handler);
    // The account or player whose unexpired session the request names.
    std::optional<std::string> SessionOwner(const httplib::Request& req, const nlohmann::json& body);
    // A new session for `account`: the answer of every login.
    nlohmann::json OpenSession(const Account& account, bool created);

    AccountServerConfig config_;
    AccountStore store_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    std::thread sweeper_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;              // guarded by sweepMutex_
    std::atomic<std::int64_t> clockOffset_{0};
    std::atomic<int> injectedLockErrors_{0};
    mutable std::mutex countsMutex_;
    std::map<std::string, int> counts_;  // guarded by countsMutex_
    std::mutex remoteConfigMutex_;       // guards config_.remoteConfig
    std::mutex analyticsMutex_;          // one writer of the analytics file at a time
};

// Stops and closes `server` on a thread of its own: its stop waits for the
// answers under way and its database's last sync, which need not hold up the
// caller. The process's exit waits for every such stop; so does WaitForStops.
void StopInBackground(std::unique_ptr<AccountServer> server);
void WaitForStops();

}  // namespace services::account
