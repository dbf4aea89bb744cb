#pragma once
// AccountStore: the account service's data: accounts found by their custom
// (device) ID, sessions, user data, read-only data, title data, player files
// and the single-use addresses that upload and download them. It runs the
// same statements and the same versioned migrations on either back end of
// SqlDatabase (SQLite by default, PostgreSQL for a shared deployment); every
// statement has its values bound, never spliced in. Session and address
// tokens are kept only as SHA-256 digests, so a copy of the database does not
// hand out anyone's session. Safe to call from many threads.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/account/sql_database.h"

namespace services::account {

struct Account {
    std::string playFabId;
    std::string entityId;
    std::string displayName;  // empty: none set
    std::int64_t created = 0;  // unix seconds
};

struct PlayerFile {
    std::string name;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // unix seconds
};

// A room in the directory the room servers share.
struct ListedRoom {
    std::string version, name;
    std::string server, address;  // the server that runs it, and where players reach it ("host:port")
    int playerCount = 0, maxPlayers = 0;
    bool isOpen = true, isVisible = true;
    std::string properties;  // the lobby-listed properties, a JSON object
};

struct PendingUpload {
    std::string accountId;
    std::string name;
};

class AccountStore {
public:
    static constexpr int kSchemaVersion = 2;

    // A SQLite file; ":memory:" keeps everything in memory.
    explicit AccountStore(const std::filesystem::path& database);
    // Brings the database's schema up to date first. Throws std::runtime_error
    // when it cannot be reached or is newer than this server.
    explicit AccountStore(std::unique_ptr<SqlDatabase> database);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    int SchemaVersion();

    std::optional<Account> FindByCustomId(std::string_view customId);
    std::optional<Account> FindAccount(std::string_view playFabId);
    Account CreateAccount(std::string_view customId, std::int64_t now);
    // False when another account holds the name.
    bool SetDisplayName(std::string_view playFabId, std::string_view name);
    // Deletes the account with its sessions, data and files.
    void RemoveAccount(std::string_view playFabId);

    void AddSession(std::string_view tokenDigest, std::string_view playFabId, std::int64_t expires);
    // The account of a session that has not expired at `now`.
    std::optional<std::string> SessionAccount(std::string_view tokenDigest, std::int64_t now);

    void SetUserData(std::string_view playFabId, const std::map<std::string, std::string>& data);
    std::map<std::string, std::string> UserData(std::string_view playFabId);
    void SetReadOnlyData(std::string_view playFabId, const std::map<std::string, std::string>& data);
    std::map<std::string, std::string> ReadOnlyData(std::string_view playFabId);
    void SetTitleData(std::string_view key, std::string_view value);
    std::map<std::string, std::string> TitleData();

    std::vector<PlayerFile> Files(std::string_view playFabId);  // by name
    bool DeleteFile(std::string_view playFabId, std::string_view name);
    // False when an upload of that file is pending and unexpired at `now`.
    bool BeginUpload(std::string_view playFabId, std::string_view name, std::string_view tokenDigest,
                     std::int64_t expires, std::int64_t now);
    // Stores the bytes of the upload the token names, once: the token is spent.
    std::optional<PendingUpload> ReceiveUpload(std::string_view tokenDigest, std::string_view bytes, std::int64_t now);
    // Moves a received upload into the player's files. False when none was received.
    bool FinalizeUpload(std::string_view playFabId, std::string_view name, std::int64_t now);
    void AbortUpload(std::string_view playFabId, std::string_view name);
    void AddDownload(std::string_view tokenDigest, std::string_view playFabId, std::string_view name,
                     std::int64_t expires);
    // The file's bytes, once per token, before it expires.
    std::optional<std::string> TakeDownload(std::string_view tokenDigest, std::int64_t now);

    // Replaces the rooms `server` lists, each kept until `expires`; drops every
    // listing expired at `now`. Returns the names another server holds already.
    std::vector<std::string> PublishRooms(std::string_view server, std::string_view address,
                                          const std::vector<ListedRoom>& rooms, std::int64_t expires, std::int64_t now);
    // The unexpired rooms of an app version, by name, at most `limit`.
    std::vector<ListedRoom> ListedRooms(std::string_view version, std::int64_t now, std::size_t limit);

private:
    void Migrate();

    std::unique_ptr<SqlDatabase> db_;
};

}  // namespace services::account
