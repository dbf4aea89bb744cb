#include "services/account/account_store.h"

#include <sqlite3.h>

#include <iterator>
#include <stdexcept>

#include "engine/crypto/secure_random.h"

namespace services::account {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& Bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, std::string_view bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db_));
    }
    // False for a constraint failure (a name or key taken); other errors throw.
    bool TryStep() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
        throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db_));
    }
    std::string Text(int column) const {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return t ? std::string(t) : std::string();
    }
    std::string Blob(int column) const {
        auto* b = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return b ? std::string(b, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kHex = "0123456789ABCDEF";

// Each entry moves the schema one version up; a database is brought up to
// date at open, in order, each step in its own transaction.
constexpr const char* kMigrations[] = {
    "CREATE TABLE accounts (id TEXT PRIMARY KEY, custom_id TEXT NOT NULL UNIQUE, entity_id TEXT NOT NULL UNIQUE,"
    " display_name TEXT UNIQUE, created INTEGER NOT NULL);"
    "CREATE TABLE sessions (token TEXT PRIMARY KEY, account TEXT NOT NULL, expires INTEGER NOT NULL);"
    "CREATE TABLE user_data (account TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (account, key));"
    "CREATE TABLE read_only_data (account TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY (account, key));"
    "CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE files (account TEXT NOT NULL, name TEXT NOT NULL, content BLOB NOT NULL, modified INTEGER NOT NULL,"
    " PRIMARY KEY (account, name));"
    "CREATE TABLE uploads (account TEXT NOT NULL, name TEXT NOT NULL, token TEXT UNIQUE, expires INTEGER NOT NULL,"
    " content BLOB, PRIMARY KEY (account, name));"
    "CREATE TABLE downloads (token TEXT PRIMARY KEY, account TEXT NOT NULL, name TEXT NOT NULL, expires INTEGER NOT NULL);",

    "CREATE TABLE provider_users (provider TEXT NOT NULL, login TEXT NOT NULL, subject TEXT NOT NULL,"
    " name TEXT NOT NULL, revoked INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL,"
    " PRIMARY KEY (provider, login), UNIQUE (provider, subject));"
    "CREATE TABLE identities (provider TEXT NOT NULL, subject TEXT NOT NULL, account TEXT NOT NULL,"
    " PRIMARY KEY (provider, subject));"
    "CREATE TABLE snapshots (player TEXT NOT NULL, name TEXT NOT NULL, content BLOB NOT NULL,"
    " description TEXT NOT NULL, progress INTEGER NOT NULL, played_ms INTEGER NOT NULL, cover BLOB NOT NULL,"
    " modified INTEGER NOT NULL, version INTEGER NOT NULL, PRIMARY KEY (player, name));",
};
static_assert(std::size(kMigrations) == AccountStore::kSchemaVersion, "one migration per schema version");

}  // namespace

AccountStore::AccountStore(const std::filesystem::path& database) {
    if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open account database " + database.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Migrate();
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

void AccountStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error("accounts: " + why);
    }
}

void AccountStore::Migrate() {
    Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = 0;
    {
        Statement s(db_, "SELECT MAX(version) FROM schema_version");
        if (s.Step() && !s.IsNull(0)) version = int(s.Int(0));
    }
    if (version > kSchemaVersion)
        throw std::runtime_error("accounts: the database has schema version " + std::to_string(version) +
                                 ", newer than this server's " + std::to_string(kSchemaVersion));
    for (int next = version; next < kSchemaVersion; ++next) {
        Exec("BEGIN IMMEDIATE");
        try {
            Exec(kMigrations[next]);
            Statement(db_, "INSERT INTO schema_version (version) VALUES (?)").Bind(1, std::int64_t(next + 1)).Step();
            Exec("COMMIT");
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
    }
}

int AccountStore::SchemaVersion() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT MAX(version) FROM schema_version");
    return s.Step() ? int(s.Int(0)) : 0;
}

namespace {
Account ReadAccount(const Statement& s) { return {s.Text(0), s.Text(1), s.Text(2), s.Int(3)}; }
}  // namespace

std::optional<Account> AccountStore::FindByCustomId(std::string_view customId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, entity_id, display_name, created FROM accounts WHERE custom_id = ?");
    s.Bind(1, customId);
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}

std::optional<Account> AccountStore::FindAccount(std::string_view playFabId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, entity_id, display_name, created FROM accounts WHERE id = ?");
    s.Bind(1, playFabId);
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}

Account AccountStore::CreateAccount(std::string_view customId, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Two first logins of one device at once: the second finds the first's row.
    Statement insert(db_, "INSERT INTO accounts (id, custom_id, entity_id, created) VALUES (?, ?, ?, ?) "
                          "ON CONFLICT (custom_id) DO NOTHING");
    insert.Bind(1, engine::crypto::SecureRandomText(16, kHex))
        .Bind(2, customId)
        .Bind(3, engine::crypto::SecureRandomText(16, kHex))
        .Bind(4, now);
    insert.Step();
    Statement s(db_, "SELECT id, entity_id, display_name, created FROM accounts WHERE custom_id = ?");
    s.Bind(1, customId);
    if (!s.Step()) throw std::runtime_error("accounts: the new account is missing");
    return ReadAccount(s);
}

bool AccountStore::SetDisplayName(std::string_view playFabId, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "UPDATE accounts SET display_name = ? WHERE id = ?");
    s.Bind(1, name).Bind(2, playFabId);
    return s.TryStep();
}

void AccountStore::RemoveAccount(std::string_view playFabId) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
        for (const char* sql : {"DELETE FROM sessions WHERE account = ?", "DELETE FROM user_data WHERE account = ?",
                                "DELETE FROM read_only_data WHERE account = ?", "DELETE FROM files WHERE account = ?",
                                "DELETE FROM uploads WHERE account = ?", "DELETE FROM downloads WHERE account = ?",
                                "DELETE FROM identities WHERE account = ?", "DELETE FROM accounts WHERE id = ?"})
            Statement(db_, sql).Bind(1, playFabId).Step();
        Exec("COMMIT");
    } catch (...) {
        Exec("ROLLBACK");
        throw;
    }
}

void AccountStore::AddSession(std::string_view tokenDigest, std::string_view playFabId, std::int64_t expires) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO sessions (token, account, expires) VALUES (?, ?, ?)")
        .Bind(1, tokenDigest)
        .Bind(2, playFabId)
        .Bind(3, expires)
        .Step();
}

std::optional<std::string> AccountStore::SessionAccount(std::string_view tokenDigest, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT account FROM sessions WHERE token = ? AND expires > ?");
    s.Bind(1, tokenDigest).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

namespace {
std::map<std::string, std::string> ReadPairs(Statement& s) {
    std::map<std::string, std::string> out;
    while (s.Step()) out[s.Text(0)] = s.Text(1);
    return out;
}
}  // namespace

void AccountStore::SetUserData(std::string_view playFabId, const std::map<std::string, std::string>& data) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : data)
        Statement(db_, "INSERT INTO user_data (account, key, value) VALUES (?, ?, ?) "
                       "ON CONFLICT (account, key) DO UPDATE SET value = excluded.value")
            .Bind(1, playFabId)
            .Bind(2, key)
            .Bind(3, value)
            .Step();
}

std::map<std::string, std::string> AccountStore::UserData(std::string_view playFabId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT key, value FROM user_data WHERE account = ?");
    s.Bind(1, playFabId);
    return ReadPairs(s);
}

void AccountStore::SetReadOnlyData(std::string_view playFabId, const std::map<std::string, std::string>& data) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : data)
        Statement(db_, "INSERT INTO read_only_data (account, key, value) VALUES (?, ?, ?) "
                       "ON CONFLICT (account, key) DO UPDATE SET value = excluded.value")
            .Bind(1, playFabId)
            .Bind(2, key)
            .Bind(3, value)
            .Step();
}

std::map<std::string, std::string> AccountStore::ReadOnlyData(std::string_view playFabId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT key, value FROM read_only_data WHERE account = ?");
    s.Bind(1, playFabId);
    return ReadPairs(s);
}

void AccountStore::SetTitleData(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO title_data (key, value) VALUES (?, ?) "
                   "ON CONFLICT (key) DO UPDATE SET value = excluded.value")
        .Bind(1, key)
        .Bind(2, value)
        .Step();
}

std::map<std::string, std::string> AccountStore::TitleData() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT key, value FROM title_data");
    return ReadPairs(s);
}

std::vector<PlayerFile> AccountStore::Files(std::string_view playFabId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT name, length(content), modified FROM files WHERE account = ? ORDER BY name");
    s.Bind(1, playFabId);
    std::vector<PlayerFile> out;
    while (s.Step()) out.push_back({s.Text(0), s.Int(1), s.Int(2)});
    return out;
}

bool AccountStore::DeleteFile(std::string_view playFabId, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM files WHERE account = ? AND name = ?").Bind(1, playFabId).Bind(2, name).Step();
    return sqlite3_changes(db_) > 0;
}

bool AccountStore::BeginUpload(std::string_view playFabId, std::string_view name, std::string_view tokenDigest,
                               std::int64_t expires, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM uploads WHERE account = ? AND name = ? AND expires <= ?")
        .Bind(1, playFabId)
        .Bind(2, name)
        .Bind(3, now)
        .Step();
    Statement s(db_, "INSERT INTO uploads (account, name, token, expires) VALUES (?, ?, ?, ?)");
    s.Bind(1, playFabId).Bind(2, name).Bind(3, tokenDigest).Bind(4, expires);
    return s.TryStep();
}

std::optional<PendingUpload> AccountStore::ReceiveUpload(std::string_view tokenDigest, std::string_view bytes,
                                                         std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT account, name FROM uploads WHERE token = ? AND expires > ? AND content IS NULL");
    find.Bind(1, tokenDigest).Bind(2, now);
    if (!find.Step()) return std::nullopt;
    PendingUpload upload{find.Text(0), find.Text(1)};
    // The token goes with the bytes: the address takes one upload only.
    Statement(db_, "UPDATE uploads SET content = ?, token = NULL WHERE token = ?")
        .BindBlob(1, bytes)
        .Bind(2, tokenDigest)
        .Step();
    return upload;
}

bool AccountStore::FinalizeUpload(std::string_view playFabId, std::string_view name, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
        Statement move(db_, "INSERT INTO files (account, name, content, modified) "
                            "SELECT account, name, content, ? FROM uploads "
                            "WHERE account = ? AND name = ? AND content IS NOT NULL "
                            "ON CONFLICT (account, name) DO UPDATE SET content = excluded.content, "
                            "modified = excluded.modified");
        move.Bind(1, now).Bind(2, playFabId).Bind(3, name).Step();
        bool moved = sqlite3_changes(db_) > 0;
        if (moved)
            Statement(db_, "DELETE FROM uploads WHERE account = ? AND name = ?").Bind(1, playFabId).Bind(2, name).Step();
        Exec("COMMIT");
        return moved;
    } catch (...) {
        Exec("ROLLBACK");
        throw;
    }
}

void AccountStore::AbortUpload(std::string_view playFabId, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement(db_, "DELETE FROM uploads WHERE account = ? AND name = ?").Bind(1, playFabId).Bind(2, name).Step();
}

void AccountStore::AddDownload(std::string_view tokenDigest, std::string_view playFabId, std::string_view name,
                               std::int64_t expires) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO downloads (token, account, name, expires) VALUES (?, ?, ?, ?)")
        .Bind(1, tokenDigest)
        .Bind(2, playFabId)
        .Bind(3, name)
        .Bind(4, expires)
        .Step();
}

std::optional<std::string> AccountStore::TakeDownload(std::string_view tokenDigest, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT f.content, d.expires FROM downloads d JOIN files f "
                        "ON f.account = d.account AND f.name = d.name WHERE d.token = ?");
    find.Bind(1, tokenDigest);
    bool found = find.Step();
    std::optional<std::string> bytes;
    if (found && find.Int(1) > now) bytes = find.Blob(0);
    Statement(db_, "DELETE FROM downloads WHERE token = ? OR expires <= ?").Bind(1, tokenDigest).Bind(2, now).Step();
    return bytes;
}

ProviderUser AccountStore::SignInProviderUser(std::string_view provider, std::string_view loginDigest,
                                             std::string_view name, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement(db_, "INSERT INTO provider_users (provider, login, subject, name, created) VALUES (?, ?, ?, ?, ?) "
                   "ON CONFLICT (provider, login) DO UPDATE SET revoked = 0")
        .Bind(1, provider)
        .Bind(2, loginDigest)
        .Bind(3, engine::crypto::SecureRandomText(16, kHex))
        .Bind(4, name)
        .Bind(5, now)
        .Step();
    Statement s(db_, "SELECT subject, name, revoked FROM provider_users WHERE provider = ? AND login = ?");
    s.Bind(1, provider).Bind(2, loginDigest);
    if (!s.Step()) throw std::runtime_error("accounts: the provider user is missing");
    return {s.Text(0), s.Text(1), s.Int(2) != 0};
}

std::optional<ProviderUser> AccountStore::FindProviderUser(std::string_view provider, std::string_view subject) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT subject, name, revoked FROM provider_users WHERE provider = ? AND subject = ?");
    s.Bind(1, provider).Bind(2, subject);
    if (!s.Step()) return std::nullopt;
    return ProviderUser{s.Text(0), s.Text(1), s.Int(2) != 0};
}

bool AccountStore::RevokeProviderUser(std::string_view provider, std::string_view subject) {
    std::lock_guard lock(mutex_);
    Statement(db_, "UPDATE provider_users SET revoked = 1 WHERE provider = ? AND subject = ?")
        .Bind(1, provider)
        .Bind(2, subject)
        .Step();
    return sqlite3_changes(db_) > 0;
}

std::optional<Account> AccountStore::FindByIdentity(std::string_view provider, std::string_view subject) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT a.id, a.entity_id, a.display_name, a.created FROM identities i JOIN accounts a "
                     "ON a.id = i.account WHERE i.provider = ? AND i.subject = ?");
    s.Bind(1, provider).Bind(2, subject);
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}

bool AccountStore::LinkIdentity(std::string_view provider, std::string_view subject, std::string_view playFabId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO identities (provider, subject, account) VALUES (?, ?, ?)");
    s.Bind(1, provider).Bind(2, subject).Bind(3, playFabId);
    return s.TryStep();
}

Account AccountStore::CreateAccountForIdentity(std::string_view provider, std::string_view subject,
                                               std::int64_t now) {
    std::lock_guard lock(mutex_);
    Exec("BEGIN IMMEDIATE");
    try {
        // An unguessable custom ID: the account is reached through its identity only.
        const std::string id = engine::crypto::SecureRandomText(16, kHex);
        Statement(db_, "INSERT INTO accounts (id, custom_id, entity_id, created) VALUES (?, ?, ?, ?)")
            .Bind(1, id)
            .Bind(2, "identity:" + engine::crypto::SecureRandomText(48, kHex))
            .Bind(3, engine::crypto::SecureRandomText(16, kHex))
            .Bind(4, now)
            .Step();
        // Two first logins of one identity at once: the second links nothing and uses the first's account.
        Statement(db_, "INSERT INTO identities (provider, subject, account) VALUES (?, ?, ?) "
                       "ON CONFLICT (provider, subject) DO NOTHING")
            .Bind(1, provider)
            .Bind(2, subject)
            .Bind(3, id)
            .Step();
        if (sqlite3_changes(db_) == 0) Statement(db_, "DELETE FROM accounts WHERE id = ?").Bind(1, id).Step();
        Statement s(db_, "SELECT a.id, a.entity_id, a.display_name, a.created FROM identities i JOIN accounts a "
                         "ON a.id = i.account WHERE i.provider = ? AND i.subject = ?");
        s.Bind(1, provider).Bind(2, subject);
        if (!s.Step()) throw std::runtime_error("accounts: the new account is missing");
        Account account = ReadAccount(s);
        Exec("COMMIT");
        return account;
    } catch (...) {
        Exec("ROLLBACK");
        throw;
    }
}

namespace {
SnapshotInfo ReadSnapshotInfo(const Statement& s) {
    return {s.Text(0), s.Text(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5), s.Int(6)};
}
}  // namespace

std::vector<SnapshotInfo> AccountStore::Snapshots(std::string_view player) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT name, description, progress, played_ms, modified, version, length(content) "
                     "FROM snapshots WHERE player = ? ORDER BY modified DESC, name");
    s.Bind(1, player);
    std::vector<SnapshotInfo> out;
    while (s.Step()) out.push_back(ReadSnapshotInfo(s));
    return out;
}

std::optional<Snapshot> AccountStore::FindSnapshot(std::string_view player, std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT name, description, progress, played_ms, modified, version, length(content), content, "
                     "cover FROM snapshots WHERE player = ? AND name = ?");
    s.Bind(1, player).Bind(2, name);
    if (!s.Step()) return std::nullopt;
    return Snapshot{ReadSnapshotInfo(s), s.Blob(7), s.Blob(8)};
}

std::optional<std::int64_t> AccountStore::CommitSnapshot(std::string_view player, const Snapshot& snapshot,
                                                         std::int64_t expectedVersion, std::int64_t now) {
    std::lock_guard lock(mutex_);
    const SnapshotInfo& info = snapshot.info;
    if (expectedVersion == 0) {
        Statement s(db_, "INSERT INTO snapshots (player, name, content, description, progress, played_ms, cover, "
                         "modified, version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1) ON CONFLICT (player, name) DO NOTHING");
        s.Bind(1, player).Bind(2, info.name).BindBlob(3, snapshot.content).Bind(4, info.description);
        s.Bind(5, info.progress).Bind(6, info.playedMs).BindBlob(7, snapshot.cover).Bind(8, now);
        s.Step();
        if (sqlite3_changes(db_) == 0) return std::nullopt;
        return 1;
    }
    Statement s(db_, "UPDATE snapshots SET content = ?, description = ?, progress = ?, played_ms = ?, cover = ?, "
                     "modified = ?, version = version + 1 WHERE player = ? AND name = ? AND version = ?");
    s.BindBlob(1, snapshot.content).Bind(2, info.description).Bind(3, info.progress).Bind(4, info.playedMs);
    s.BindBlob(5, snapshot.cover).Bind(6, now).Bind(7, player).Bind(8, info.name).Bind(9, expectedVersion);
    s.Step();
    if (sqlite3_changes(db_) == 0) return std::nullopt;
    return expectedVersion + 1;
}

}  // namespace services::account
