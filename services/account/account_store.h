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

// A user of one of the stand-in sign-in providers ("facebook", "apple",
// "gameservices"), found by the digest of the login secret its device holds.
struct ProviderUser {
    std::string subject;  // the provider's user ID
    std::string name;
    bool revoked = false;
};

struct SnapshotInfo {
    std::string name;
    std::string description;
    std::int64_t progress = 0;
    std::int64_t playedMs = 0;
    std::int64_t modified = 0;  // unix seconds
    std::int64_t version = 0;   // goes up by one at each commit
    std::int64_t size = 0;
};

struct Snapshot {
    SnapshotInfo info;
    std::string content;
    std::string cover;  // PNG bytes; empty: none
};

class AccountStore {
public:
    static constexpr int kSchemaVersion = 3;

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
    // Moves a received upload into the player's files. False when none was
    // received or its address has expired since.
    bool FinalizeUpload(std::string_view playFabId, std::string_view name, std::int64_t now);
    void AbortUpload(std::string_view playFabId, std::string_view name);
    void AddDownload(std::string_view tokenDigest, std::string_view playFabId, std::string_view name,
                     std::int64_t expires);
    // The file's bytes, once per token, before it expires.
    std::optional<std::string> TakeDownload(std::string_view tokenDigest, std::int64_t now);

    // Deletes what has expired at `now`: sessions, upload addresses (pending,
    // or received and never finalised) and download addresses. Returns how
    // many rows of each went.
    struct Swept {
        std::int64_t sessions = 0, uploads = 0, downloads = 0;
    };
    Swept SweepExpired(std::int64_t now);

    // Replaces the rooms `server` lists, each kept until `expires`; drops every
    // listing expired at `now`. Returns the names another server holds already.
    std::vector<std::string> PublishRooms(std::string_view server, std::string_view address,
                                          const std::vector<ListedRoom>& rooms, std::int64_t expires, std::int64_t now);
    // The unexpired rooms of an app version, by name, at most `limit`.
    std::vector<ListedRoom> ListedRooms(std::string_view version, std::int64_t now, std::size_t limit);

    // The provider's user of that login, made (with `name`) when new; a sign-in
    // lifts a revocation, as signing in again re-authorises an app.
    ProviderUser SignInProviderUser(std::string_view provider, std::string_view loginDigest, std::string_view name,
                                    std::int64_t now);
    std::optional<ProviderUser> FindProviderUser(std::string_view provider, std::string_view subject);
    // False when the provider has no such user.
    bool RevokeProviderUser(std::string_view provider, std::string_view subject);

    // The account a provider's user logs into, when one is linked.
    std::optional<Account> FindByIdentity(std::string_view provider, std::string_view subject);
    // False when the identity is linked already (to this or another account).
    bool LinkIdentity(std::string_view provider, std::string_view subject, std::string_view playFabId);
    // A new account that the identity logs into; no device ID reaches it.
    Account CreateAccountForIdentity(std::string_view provider, std::string_view subject, std::int64_t now);

    // The saved games of a game-services player, most recently changed first.
    std::vector<SnapshotInfo> Snapshots(std::string_view player);
    std::optional<Snapshot> FindSnapshot(std::string_view player, std::string_view name);
    // Writes the snapshot when `expectedVersion` is the stored one (0: none
    // stored yet) and returns the new version; empty, nothing written, when
    // another commit came first.
    std::optional<std::int64_t> CommitSnapshot(std::string_view player, const Snapshot& snapshot,
                                               std::int64_t expectedVersion, std::int64_t now);

private:
    void Migrate();

    std::unique_ptr<SqlDatabase> db_;
};

}  // namespace services::account
