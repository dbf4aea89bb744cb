/*
 * Serves player accounts, sessions, key-value data, file transfers and room listings over HTTP,
 * backed by a SQL store. The constructor opens the database, registers the routes and binds the
 * port; Start then runs the accept loop and an expiry sweeper on threads of their own, and Stop
 * ends both. Wrappers around the handlers settle who is calling before the handler runs, and a
 * handler refuses a call by throwing CallError inside Answer. Session tickets and file tokens go
 * out to the client as text but reach the store as SHA-256 digests.
 */
#include "services/account/account_server.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/crypto/secure_random.h"
#include "services/http/http_listen.h"
#include "services/account/internal/server_calls.h"

namespace services::account {

using nlohmann::json;

namespace {

// Letters and digits only, matching the patterns of the upload and download routes: a token with
// any other character would not be routed. The tokens are 48 characters long, within the 64 those
// patterns allow.
constexpr const char* kTokenAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Limits the data keys and the file names of one call alike. The error texts spell out the number,
// so they must change with it.
constexpr std::size_t kMaxKeys = 10;
constexpr std::size_t kMaxKeyLength = 64;
// Counted in bytes, not characters: a text of two-byte UTF-8 letters fits 5000 of them.
constexpr std::size_t kMaxValueLength = 10000;

// Checks the whole Data object before handing anything back, so one bad entry refuses the call
// before its caller stores a single key. An empty object passes and gives an empty map.
std::map<std::string, std::string> ReadData(const json& body) {
    auto it = body.find("Data");
    if (it == body.end() || !it->is_object())
        throw CallError{400, "InvalidParams", 1000, "Data must be an object of texts"};
    if (it->size() > kMaxKeys) throw CallError{400, "InvalidParams", 1000, "at most 10 keys per call"};
    std::map<std::string, std::string> data;
    for (const auto& [key, value] : it->items()) {
        // NUL too: PostgreSQL's texts cannot hold one, and SQLite must not keep what PostgreSQL would refuse.
        if (key.empty() || key.size() > kMaxKeyLength || key.find('\0') != std::string::npos || !value.is_string() ||
            value.get_ref<const std::string&>().size() > kMaxValueLength ||
            value.get_ref<const std::string&>().find('\0') != std::string::npos)
            throw CallError{400, "InvalidParams", 1000, "a key or value is empty, too long, not a text or holds NUL"};
        data[key] = value.get<std::string>();
    }
    return data;
}

// Reads the file names for the file calls, in the order given and with duplicates kept. Unlike
// Data, an empty list is refused. The slash check keeps a name from reading as a path.
std::vector<std::string> ReadFileNames(const json& body) {
    auto it = body.find("FileNames");
    if (it == body.end() || !it->is_array() || it->empty() || it->size() > kMaxKeys)
        throw CallError{400, "InvalidParams", 1000, "FileNames must list one to ten names"};
    std::vector<std::string> names;
    for (const auto& n : *it) {
        if (!n.is_string() || n.get_ref<const std::string&>().empty() ||
            n.get_ref<const std::string&>().size() > 100 ||
            n.get_ref<const std::string&>().find_first_of("/\\") != std::string::npos)
            throw CallError{400, "InvalidParams", 1000, "a file name is empty, too long or holds a slash"};
        names.push_back(n.get<std::string>());
    }
    return names;
}

}  // namespace

// Turns a ticket or token into the form the store sees, so the database does not hold the text a
// client presents. There is no salt: the same text must give the same digest each time, since
// sessions, uploads and downloads are looked up by it. Changing the hash or its text form would
// leave the digests already stored without a match.
std::string TokenDigest(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("accounts: SHA-256 failed");
    return Hex(digest, length);
}

// Reads the server's settings from a JSON file. Keys left out keep the defaults of
// AccountServerConfig. Bad JSON, a value of the wrong type or one out of range throws inside the
// try block and comes back as nullopt, with the file and the reason in `error` unless that pointer
// is null.
std::optional<AccountServerConfig> LoadAccountServerConfig(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    try {
        json j = json::parse(in);
        AccountServerConfig c;
        const std::filesystem::path folder = file.parent_path();
        // Relative paths count from the config file's folder, not the working directory: beside
        // conf/server.json, "accounts.db" becomes conf/accounts.db. ":memory:" is SQLite's name
        // for a database held in memory and has to pass through unchanged.
        auto path = [&](const std::string& p) {
            std::filesystem::path value(p);
            return p == ":memory:" || value.is_absolute() ? value : folder / value;
        };
        c.address = j.value("address", c.address);
        c.port = j.value("port", c.port);
        c.database = path(j.value("database", std::string("accounts.db")));
        c.postgresql = j.value("postgresql", std::string());
        c.postgresqlConnections = j.value("postgresqlConnections", c.postgresqlConnections);
        c.operatorKey = j.value("operatorKey", std::string());
        c.publicUrl = j.value("publicUrl", std::string());
        c.sessionSeconds = j.value("sessionSeconds", c.sessionSeconds);
        c.fileAddressSeconds = j.value("fileAddressSeconds", c.fileAddressSeconds);
        c.roomServerKey = j.value("roomServerKey", std::string());
        c.roomListingSeconds = j.value("roomListingSeconds", c.roomListingSeconds);
        c.workerThreads = j.value("workerThreads", c.workerThreads);
        if (c.workerThreads < 1 || c.workerThreads > 1024) throw std::runtime_error("workerThreads must be from 1 to 1024");
        c.sweepSeconds = j.value("sweepSeconds", c.sweepSeconds);
        if (c.sweepSeconds < 1) throw std::runtime_error("sweepSeconds must be positive");
        if (c.port < 0 || c.port > 65535 || c.sessionSeconds <= 0 || c.fileAddressSeconds <= 0 ||
            c.postgresqlConnections < 1 || c.postgresqlConnections > 1000)
            throw std::runtime_error("port, sessionSeconds, fileAddressSeconds or postgresqlConnections is out of range");
        if (c.roomListingSeconds <= 0 || c.roomListingSeconds > 3600)
            throw std::runtime_error("roomListingSeconds must be from 1 to 3600");
        c.providerSecret = j.value("providerSecret", std::string());
        // A secret file takes precedence over providerSecret in the config. Only its first line is
        // read, so the newline at the end does not become part of the secret; an empty file fails
        // getline and refuses the config.
        if (std::string file = j.value("providerSecretFile", std::string()); !file.empty()) {
            std::ifstream secret(path(file));
            if (!secret || !std::getline(secret, c.providerSecret))
                throw std::runtime_error("cannot read the provider secret from " + path(file).string());
        }
        // No secret at all is accepted; one that is given needs 32 bytes or more, whichever of the
        // two places it came from.
        if (!c.providerSecret.empty() && c.providerSecret.size() < 32)
            throw std::runtime_error("the provider secret must be at least 32 characters");
        c.providerTokenSeconds = j.value("providerTokenSeconds", c.providerTokenSeconds);
        if (c.providerTokenSeconds <= 0) throw std::runtime_error("providerTokenSeconds must be positive");
        c.analyticsFile = path(j.value("analyticsFile", std::string("analytics.jsonl")));
        if (auto remote = j.find("remoteConfig"); remote != j.end()) {
            if (!remote->is_object()) throw std::runtime_error("remoteConfig must be an object of texts");
            for (const auto& [key, value] : remote->items()) {
                // One value that is not a text refuses the whole config, so a number has to be
                // written as "5", not 5.
                if (!value.is_string()) throw std::runtime_error("remoteConfig \"" + key + "\" is not a text");
                c.remoteConfig[key] = value.get<std::string>();
            }
        }
        return c;
    } catch (const std::exception& e) {
        if (error) *error = file.string() + ": " + e.what();
        return std::nullopt;
    }
}

// A non-empty postgresql setting wins, and the database path is then not used.
std::unique_ptr<SqlDatabase> OpenAccountDatabase(const AccountServerConfig& config) {
    if (!config.postgresql.empty()) return OpenPostgresDatabase(config.postgresql, config.postgresqlConnections);
    return OpenSqliteDatabase(config.database.string());
}

// Members are initialised in the order the class declares them, so config_ has to stay declared
// ahead of store_, which reads config_ because the parameter has been moved from by then. The port
// is bound when the constructor returns, but requests are answered only after Start. A failed bind
// throws.
AccountServer::AccountServer(AccountServerConfig config)
    : config_(std::move(config)), store_(OpenAccountDatabase(config_)), server_(std::make_unique<httplib::Server>()) {
    // The limit covers a whole file plus the size of a request, so a body a little over
    // maxFileBytes still reaches the upload route, which answers 413 itself.
    server_->set_payload_max_length(config_.maxFileBytes + kMaxRequestBytes);
    // A config built in code has not passed the range checks of LoadAccountServerConfig, hence the
    // lower bound of one worker here.
    const std::size_t workers = static_cast<std::size_t>(std::max(1, config_.workerThreads));
    // httplib takes ownership of the queue this returns and deletes it.
    server_->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    Route();
    port_ = BindServer(*server_, config_.address, config_.port);
    if (port_ <= 0)
        throw std::runtime_error("account server: cannot listen on " + config_.address + ":" +
                                 std::to_string(config_.port));
}

AccountServer::~AccountServer() { Stop(); }

namespace {

// A server being taken down on its own thread. The flag is shared by pointer because the thread
// and the list entry both use it, and entries move when the list changes.
struct Stopping {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};

std::mutex stoppingMutex;
// The servers still being stopped; callers hold stoppingMutex. The list is made with new and not
// deleted, so it is still there when the exit handler runs, whatever the order of static
// destruction. The first use registers that handler, which joins the threads left at exit.
std::vector<Stopping>& StoppingServers() {
    static auto* servers = [] {
        std::atexit(WaitForStops);
        return new std::vector<Stopping>;
    }();
    return *servers;
}

}  // namespace

// Destroying a server joins its threads, which can last as long as a running request or sweep, so
// that wait moves to a thread of its own and the caller goes on. Null is ignored. Each call also
// joins and drops the threads that have finished, so the list does not grow with every server
// stopped.
void StopInBackground(std::unique_ptr<AccountServer> server) {
    if (!server) return;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(stoppingMutex);
    std::vector<Stopping>& servers = StoppingServers();
    std::erase_if(servers, [](Stopping& s) {
        if (!s.done->load()) return false;
        s.thread.join();
        return true;
    });
    servers.push_back({std::thread([server = std::move(server), done]() mutable {
                           // The server has to be gone before the flag is set: the clean-up above
                           // joins flagged threads while holding the mutex, and an early flag
                           // would make it wait there for the whole shutdown.
                           server.reset();
                           done->store(true);
                       }),
                       done});
}

// Swaps the list out under the lock and joins outside it, so StopInBackground on another thread is
// not held up. A server handed over after the swap is not waited for by this call.
void WaitForStops() {
    std::vector<Stopping> servers;
    {
        std::lock_guard lock(stoppingMutex);
        servers.swap(StoppingServers());
    }
    for (Stopping& s : servers) s.thread.join();
}

// Base of the upload and download addresses handed to players. Without a publicUrl it uses port_,
// the port BindServer returned, rather than the one asked for in the config.
std::string AccountServer::url() const {
    if (!config_.publicUrl.empty()) return config_.publicUrl;
    return "http://" + config_.address + ":" + std::to_string(port_);
}

// Does nothing while an accept thread already exists. The wait for the loop ends after 2000 naps
// of 1 ms, about two seconds, so a listen that fails does not hold the caller for ever.
void AccountServer::Start() {
    if (thread_.joinable()) return;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that came before the accept loop began would be missed, and the
    // join in Stop would wait for ever.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(sweepMutex_);
        // Cleared before the sweeper starts, since a true left by an earlier Stop would end its
        // loop at once.
        stopping_ = false;
    }
    sweeper_ = std::thread([this] {
        std::unique_lock lock(sweepMutex_);
        while (!stopping_) {
            // The sweep runs without the lock, so Stop can set its flag during a slow database
            // call. The first sweep comes right at the start, not after one interval.
            lock.unlock();
            try {
                SweepExpired();
            } catch (const std::exception& e) {
                // A database that is away now is swept at the next turn.
                std::cerr << "account server: expired sessions not swept: " << e.what() << std::endl;
            }
            lock.lock();
            // The predicate is tested before sleeping, so a stop set during the sweep ends the
            // loop without waiting out sweepSeconds.
            sweepWake_.wait_for(lock, std::chrono::seconds(config_.sweepSeconds), [this] { return stopping_; });
        }
    });
}

// Ends the sweeper, then the accept loop, and returns when both threads are joined. The flag is
// set under the mutex the sweeper waits with, so the wake-up cannot fall between its test and its
// sleep. The joinable tests let Stop run again from the destructor, or without a Start before it;
// a thread left joinable there would terminate the program.
void AccountServer::Stop() {
    {
        std::lock_guard lock(sweepMutex_);
        stopping_ = true;
    }
    sweepWake_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

AccountStore::Swept AccountServer::SweepExpired() { return store_.SweepExpired(Now()); }

// Whole seconds since the Unix epoch plus an offset. Expiry times are both made and judged with
// this clock, so an offset of 3600 makes the server act as if it were an hour later.
std::int64_t AccountServer::Now() const {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() + clockOffset_.load();
}

int AccountServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(countsMutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

// Called from pool workers at the same time, hence the mutex. The routes count before they parse,
// so refused calls are included, and file transfers count under "/upload" and "/download" without
// the token, which would otherwise add an entry for each transfer.
void AccountServer::Count(const std::string& path) {
    std::lock_guard lock(countsMutex_);
    ++counts_[path];
}

// Finds the account a request speaks for, or nullopt. The X-Authorization header wins over the
// body's SessionTicket, with no second try when the header's ticket is unknown. Texts over 200
// bytes are turned away before hashing; the tickets made here have 48.
std::optional<std::string> AccountServer::SessionOwner(const httplib::Request& req, const json& body) {
    std::string ticket = req.get_header_value("X-Authorization");
    if (ticket.empty()) ticket = Text(body, "SessionTicket");
    if (ticket.empty() || ticket.size() > 200) return std::nullopt;
    return store_.SessionAccount(TokenDigest(ticket), Now());
}

// Starts a session that expires sessionSeconds from now: at second 1000 with 3600 it runs to 4600.
// The reply is the one place the ticket's text goes, as the store gets its digest. SessionTicket
// and EntityToken carry the same text, so either one identifies the session.
json AccountServer::OpenSession(const Account& account, bool created) {
    std::string ticket = engine::crypto::SecureRandomText(48, kTokenAlphabet);
    std::int64_t expires = Now() + config_.sessionSeconds;
    store_.AddSession(TokenDigest(ticket), account.playFabId, expires);
    return {{"PlayFabId", account.playFabId},
            {"SessionTicket", ticket},
            {"NewlyCreated", created},
            {"EntityToken",
             {{"EntityToken", ticket},
              {"TokenExpiration", Iso8601(expires)},
              {"Entity", {{"Id", account.entityId}, {"Type", "title_player_account"}}}}}};
}

// Fills the server's route table, and runs before the port is bound, so the first request meets
// the full set. The handlers capture `this` and run on worker threads, which is why the destructor
// stops the server before the members go.
void AccountServer::Route() {
    using Handler = std::function<json(const json& body, const Account& caller)>;
    auto count = [this](const std::string& path) { Count(path); };
    auto parse = [](const httplib::Request& req) { return ParseBody(req); };
    // A call on behalf of a session's account: the session decides who the caller is.
    auto authorised = [this, count, parse](const std::string& path, Handler handler) {
        // The helpers are captured by value: they are locals of Route, and the handler runs long
        // after Route has returned.
        server_->Post(path, [this, path, count, parse, handler](const httplib::Request& req, httplib::Response& res) {
            count(path);
            Answer(res, [&] {
                json body = parse(req);
                auto accountId = SessionOwner(req, body);
                if (!accountId) throw kNotAuthorized;
                auto account = store_.FindAccount(*accountId);
                // A session can outlive its account, for instance after removeAccount; the answer
                // is then the same as for an unknown ticket.
                if (!account) throw kNotAuthorized;
                // File calls name an entity; only the caller's own is served.
                if (auto entity = body.find("Entity"); entity != body.end()) {
                    // A call without an Entity is served for the caller; one that names another
                    // id, or is not an object, gets 403.
                    if (!entity->is_object() || Text(*entity, "Id") != account->entityId)
                        throw CallError{403, "NotAuthorized", 1089, "the entity is not the caller's"};
                }
                Reply(res, handler(body, *account));
            });
        });
    };

    server_->Post("/Client/LoginWithCustomID", [this, count, parse](const httplib::Request& req, httplib::Response& res) {
        count("/Client/LoginWithCustomID");
        Answer(res, [&] {
            json body = parse(req);
            std::string customId = Text(body, "CustomId");
            if (customId.empty() || customId.size() > 100)
                throw CallError{400, "InvalidParams", 1000, "CustomId must be 1 to 100 characters"};
            std::optional<Account> account = store_.FindByCustomId(customId);
            bool created = false;
            if (!account) {
                // An account is created only when the client asks for it; otherwise an unknown ID
                // gets 404 and nothing is stored.
                if (!body.value("CreateAccount", false))
                    throw CallError{404, "AccountNotFound", 1001, "no account has this custom ID"};
                account = store_.CreateAccount(customId, Now());
                created = true;
            }
            Reply(res, OpenSession(*account, created));
        });
    });

    authorised("/Client/UpdateUserData", [this](const json& body, const Account& caller) {
        // ReadData runs before the store is called, so a refused body leaves the saved data as it
        // was.
        store_.SetUserData(caller.playFabId, ReadData(body));
        return json::object();
    });
    authorised("/Client/GetUserData", [this](const json&, const Account& caller) {
        json data = json::object();
        for (const auto& [k, v] : store_.UserData(caller.playFabId)) data[k] = {{"Value", v}};
        return json{{"Data", data}};
    });
    authorised("/Client/GetUserReadOnlyData", [this](const json&, const Account& caller) {
        json data = json::object();
        for (const auto& [k, v] : store_.ReadOnlyData(caller.playFabId)) data[k] = {{"Value", v}};
        return json{{"Data", data}};
    });
    authorised("/Client/GetTitleData", [this](const json&, const Account&) {
        json data = json::object();
        // Title data goes out as bare texts, {"k": "v"}, while the two user data calls above wrap
        // each one as {"k": {"Value": "v"}}.
        for (const auto& [k, v] : store_.TitleData()) data[k] = v;
        return json{{"Data", data}};
    });
    authorised("/Client/GetTime", [this](const json&, const Account&) { return json{{"Time", Iso8601(Now())}}; });
    authorised("/Client/UpdateUserTitleDisplayName", [this](const json& body, const Account& caller) {
        std::string name = Text(body, "DisplayName");
        // Bytes are counted here too: 13 two-byte letters make 26 and are refused.
        if (name.size() < 3 || name.size() > 25)
            throw CallError{400, "InvalidParams", 1000, "DisplayName must be 3 to 25 characters"};
        if (!store_.SetDisplayName(caller.playFabId, name))
            throw CallError{409, "NameNotAvailable", 1058, "another player has this name"};
        return json{{"DisplayName", name}};
    });
    authorised("/Client/GetAccountInfo", [](const json& body, const Account& caller) {
        std::string asked = Text(body, "PlayFabId");
        // Leaving PlayFabId out asks for the caller's own account, the same as naming it.
        if (!asked.empty() && asked != caller.playFabId)
            throw CallError{403, "NotAuthorized", 1089, "only the caller's own account is served"};
        json title = json::object();
        if (!caller.displayName.empty()) title["DisplayName"] = caller.displayName;
        return json{{"AccountInfo", {{"PlayFabId", caller.playFabId}, {"Created", Iso8601(caller.created)},
                                     {"TitleInfo", title}}}};
    });
    authorised("/Client/ExecuteCloudScript", [this](const json& body, const Account& caller) {
        std::string function = Text(body, "FunctionName");
        // removeAccount is the one script there is. The name is cut to 64 bytes in the error so
        // that a long one is not sent back whole.
        if (function != "removeAccount")
            throw CallError{400, "CloudScriptNotFound", 1339, "no script named \"" + function.substr(0, 64) + "\""};
        store_.RemoveAccount(caller.playFabId);
        return json{{"FunctionName", function}, {"FunctionResult", {{"removed", true}}}};
    });

    authorised("/File/GetFiles", [this](const json&, const Account& caller) {
        json files = json::array();
        for (const PlayerFile& f : store_.Files(caller.playFabId)) {
            // The download route asks for no session, so the token in the address is the
            // permission. Each listing makes a new token per file, with a lifetime of
            // fileAddressSeconds.
            std::string token = engine::crypto::SecureRandomText(48, kTokenAlphabet);
            store_.AddDownload(TokenDigest(token), caller.playFabId, f.name, Now() + config_.fileAddressSeconds);
            files.push_back({{"FileName", f.name},
                             {"Size", f.size},
                             {"LastModified", Iso8601(f.modified)},
                             {"DownloadUrl", url() + "/download/" + token}});
        }
        return json{{"Entity", {{"Id", caller.entityId}, {"Type", "title_player_account"}}}, {"Metadata", files}};
    });
    authorised("/File/DeleteFiles", [this](const json& body, const Account& caller) {
        for (const std::string& name : ReadFileNames(body))
            if (!store_.DeleteFile(caller.playFabId, name))
                throw CallError{404, "FileNotFound", 1313, "no file \"" + name + "\""};
        return json::object();
    });
    // First step of an upload: each name gets an address with its own token, the client PUTs the
    // bytes there, and FinalizeFileUploads completes it or AbortFileUploads gives it up. When the
    // store will not begin an upload, the call is answered 409.
    authorised("/File/InitiateFileUploads", [this](const json& body, const Account& caller) {
        std::vector<std::string> names = ReadFileNames(body);
        // An injected error is used up by the call that meets it: a count of 1 fails one call and
        // drops to 0, and the next goes through. The names are read first, so a malformed call
        // uses up none.
        if (injectedLockErrors_.load() > 0 && injectedLockErrors_.fetch_sub(1) > 0)
            throw CallError{409, "EntityFileOperationPending", kFileOperationPending,
                            "an earlier operation on the file is still pending"};
        json details = json::array();
        for (const std::string& name : names) {
            std::string token = engine::crypto::SecureRandomText(48, kTokenAlphabet);
            if (!store_.BeginUpload(caller.playFabId, name, TokenDigest(token), Now() + config_.fileAddressSeconds,
                                    Now()))
                throw CallError{409, "EntityFileOperationPending", kFileOperationPending,
                                "an upload of \"" + name + "\" is pending"};
            details.push_back({{"FileName", name}, {"UploadUrl", url() + "/upload/" + token}});
        }
        return json{{"UploadDetails", details}};
    });
    authorised("/File/AbortFileUploads", [this](const json& body, const Account& caller) {
        for (const std::string& name : ReadFileNames(body)) store_.AbortUpload(caller.playFabId, name);
        return json::object();
    });
    authorised("/File/FinalizeFileUploads", [this](const json& body, const Account& caller) {
        // Finalizing is refused for a name when the store has no uploaded bytes to complete.
        for (const std::string& name : ReadFileNames(body))
            if (!store_.FinalizeUpload(caller.playFabId, name, Now()))
                throw CallError{400, "NoFileUploaded", 1000, "nothing was uploaded for \"" + name + "\""};
        return json::object();
    });

    // Takes the bytes for an address from InitiateFileUploads. There is no session check, as the
    // token stands for the account and the file. A body over maxFileBytes gets 413 before the
    // store is asked, and a token the store does not accept gets 404.
    server_->Put(R"(/upload/([A-Za-z0-9]{1,64}))", [this, count](const httplib::Request& req, httplib::Response& res) {
        count("/upload");
        if (req.body.size() > config_.maxFileBytes) {
            res.status = 413;
            return;
        }
        res.status = store_.ReceiveUpload(TokenDigest(req.matches[1].str()), req.body, Now()) ? 200 : 404;
    });
    server_->Get(R"(/download/([A-Za-z0-9]{1,64}))", [this, count](const httplib::Request& req, httplib::Response& res) {
        count("/download");
        // The client gets a bare 404 when the store returns nothing, with no reason given.
        auto bytes = store_.TakeDownload(TokenDigest(req.matches[1].str()), Now());
        if (!bytes) {
            res.status = 404;
            return;
        }
        res.status = 200;
        res.set_content(std::move(*bytes), "application/octet-stream");
    });

    // Operators set what the service reads back to players.
    auto admin = [this](const std::string& path, std::function<json(const json&)> handler) {
        AdminPost(path, std::move(handler));
    };
    admin("/Admin/SetTitleData", [this](const json& body) {
        std::string key = Text(body, "Key");
        // The key is limited to 64 bytes, but the value only has to be a text, so an empty one is
        // accepted.
        if (key.empty() || key.size() > kMaxKeyLength || !body.contains("Value") || !body["Value"].is_string())
            throw CallError{400, "InvalidParams", 1000, "Key and Value must be texts"};
        store_.SetTitleData(key, body["Value"].get<std::string>());
        return json::object();
    });
    admin("/Admin/UpdateUserReadOnlyData", [this](const json& body) {
        std::string id = Text(body, "PlayFabId");
        // The account is looked up first, so no data is written under an id that has none.
        if (!store_.FindAccount(id)) throw CallError{404, "AccountNotFound", 1001, "no such account"};
        store_.SetReadOnlyData(id, ReadData(body));
        return json::object();
    });
    admin("/Admin/InjectUploadLockError", [this](const json&) {
        InjectUploadLockErrors(1);
        return json::object();
    });
    admin("/Admin/SetClock", [this](const json& body) {
        if (!body.contains("OffsetSeconds") || !body["OffsetSeconds"].is_number_integer())
            throw CallError{400, "InvalidParams", 1000, "OffsetSeconds must be a whole number"};
        SetClockOffset(body["OffsetSeconds"].get<std::int64_t>());
        // Answers with the time after the change, so the operator sees what the server now takes
        // as the present.
        return json{{"Time", Iso8601(Now())}};
    });
    RouteRoomServers();
    RouteSignIn();
    RouteGameServices();
    RouteAnalytics();
}

// Registers a route that only the operator key opens. An empty operatorKey in the config turns
// these routes off; without that test, a request with no header would be compared with an empty
// key. The key is checked before the body is parsed, so a stranger's body is not read as JSON.
void AccountServer::AdminPost(const std::string& path, std::function<json(const json&)> handler) {
    server_->Post(path, [this, handler](const httplib::Request& req, httplib::Response& res) {
        Answer(res, [&] {
            if (config_.operatorKey.empty() || !SameSecret(req.get_header_value("X-SecretKey"), config_.operatorKey))
                throw CallError{401, "NotAuthorized", 1074, "the operator key is missing or wrong"};
            Reply(res, handler(ParseBody(req)));
        });
    });
}

namespace {

// Used twice: as the most rooms one server may publish, and as the limit passed to the store for a
// ListRooms reply.
constexpr std::size_t kMaxListedRooms = 1024;
constexpr std::size_t kMaxListingBytes = 512 * 1024;  // a full listing of a busy room server
constexpr std::size_t kMaxRoomProperties = 16;

// A text of 1 to `max` characters, or the call is refused.
std::string BoundedText(const json& body, const char* key, std::size_t max) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > max)
        throw CallError{400, "InvalidParams", 1000, std::string(key) + " must be a text of 1 to " + std::to_string(max) +
                                                        " characters"};
    return it->get<std::string>();
}

// The range is tested on the 64-bit value, before it is narrowed: 4294967296 is refused here,
// where an int would have turned it into 0.
int BoundedCount(const json& room, const char* key) {
    auto it = room.find(key);
    if (it == room.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 255)
        throw CallError{400, "InvalidParams", 1000, std::string(key) + " must be a whole number from 0 to 255"};
    return int(it->get<std::int64_t>());
}

// A missing flag is refused rather than read as false, and 0 or 1 does not pass for a boolean.
bool Flag(const json& room, const char* key) {
    auto it = room.find(key);
    if (it == room.end() || !it->is_boolean()) throw CallError{400, "InvalidParams", 1000, std::string(key) + " must be true or false"};
    return it->get<bool>();
}

// Checks one room of a published listing. Server and address are not set here, because they belong
// to the listing as a whole. The properties are kept as JSON text, "{}" when the room has none,
// and ListRooms parses them back.
ListedRoom ReadListedRoom(const json& room) {
    if (!room.is_object()) throw CallError{400, "InvalidParams", 1000, "a room must be an object"};
    ListedRoom r;
    r.version = BoundedText(room, "Version", 64);
    r.name = BoundedText(room, "Name", 128);
    r.playerCount = BoundedCount(room, "PlayerCount");
    r.maxPlayers = BoundedCount(room, "MaxPlayers");
    r.isOpen = Flag(room, "IsOpen");
    r.isVisible = Flag(room, "IsVisible");
    json properties = json::object();
    if (auto it = room.find("Properties"); it != room.end()) {
        if (!it->is_object() || it->size() > kMaxRoomProperties)
            throw CallError{400, "InvalidParams", 1000, "Properties must be an object of at most 16 values"};
        for (const auto& [key, value] : it->items()) {
            // Null, arrays and nested objects are refused, so a room's properties stay a flat list
            // of small values.
            const bool plain = value.is_boolean() || value.is_number() ||
                               (value.is_string() && value.get_ref<const std::string&>().size() <= 256);
            if (key.empty() || key.size() > kMaxKeyLength || !plain)
                throw CallError{400, "InvalidParams", 1000, "a property is not a short key with a plain value"};
        }
        properties = *it;
    }
    r.properties = properties.dump();
    return r;
}

}  // namespace

// Registers the calls for room servers, which prove themselves with their own key; as with the
// operator key, an empty one turns the routes off. The body limit is larger here: 512 * 1024 is
// 524288 bytes, so a listing of all 1024 rooms has to average less than 512 bytes a room.
void AccountServer::RouteRoomServers() {
    auto roomServer = [this](const std::string& path, std::function<json(const json&)> handler) {
        server_->Post(path, [this, handler](const httplib::Request& req, httplib::Response& res) {
            Answer(res, [&] {
                if (config_.roomServerKey.empty() ||
                    !SameSecret(req.get_header_value("X-RoomServerKey"), config_.roomServerKey))
                    throw CallError{401, "NotAuthorized", 1074, "the room-server key is missing or wrong"};
                Reply(res, handler(ParseBody(req, kMaxListingBytes)));
            });
        });
    };
    // A player's session as a room server sees it: the account it stands for, never what the player claims.
    roomServer("/Rooms/VerifySession", [this](const json& body) {
        std::string ticket = Text(body, "SessionTicket");
        // The same length limit as in SessionOwner. Each failure in this call gives the same
        // answer, so a room server does not learn whether the ticket or the account was missing.
        if (ticket.empty() || ticket.size() > 200) throw kNotAuthorized;
        auto accountId = store_.SessionAccount(TokenDigest(ticket), Now());
        if (!accountId) throw kNotAuthorized;
        auto account = store_.FindAccount(*accountId);
        if (!account) throw kNotAuthorized;
        return json{{"PlayFabId", account->playFabId}, {"DisplayName", account->displayName}};
    });
    // A room server's whole listing, replacing its last one.
    roomServer("/Rooms/PublishRooms", [this](const json& body) {
        std::string server = BoundedText(body, "Server", 64);
        std::string address = BoundedText(body, "Address", 100);
        auto list = body.find("Rooms");
        if (list == body.end() || !list->is_array() || list->size() > kMaxListedRooms)
            throw CallError{400, "InvalidParams", 1000, "Rooms must list at most 1024 rooms"};
        std::vector<ListedRoom> rooms;
        // All the rooms are read before the store is called, so one malformed room refuses the
        // whole listing and leaves the last one in place.
        for (const json& room : *list) rooms.push_back(ReadListedRoom(room));
        // The listing carries an expiry, so a server has to publish again in time: at second 1000
        // with roomListingSeconds 60, it runs to 1060. What the store turned down goes back as
        // Refused.
        json refused = store_.PublishRooms(server, address, rooms, Now() + config_.roomListingSeconds, Now());
        return json{{"Refused", refused}};
    });
    roomServer("/Rooms/ListRooms", [this](const json& body) {
        json rooms = json::array();
        // Properties are parsed again so that they go out as an object, not as a quoted text.
        for (const ListedRoom& r : store_.ListedRooms(BoundedText(body, "Version", 64), Now(), kMaxListedRooms))
            rooms.push_back({{"Name", r.name}, {"Server", r.server}, {"Address", r.address},
                             {"PlayerCount", r.playerCount}, {"MaxPlayers", r.maxPlayers}, {"IsOpen", r.isOpen},
                             {"IsVisible", r.isVisible}, {"Properties", json::parse(r.properties, nullptr, false)}});
        return json{{"Rooms", rooms}};
    });
}

}  // namespace services::account
