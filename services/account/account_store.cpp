/*
 * Keeps the account service's data in SQL tables and hands it back as plain structs. Constructing
 * the store migrates the schema first; after that, methods take a connection from the one
 * SqlDatabase it owns, run bound statements and read result columns by position. Changes that span
 * several statements and must land together go through InTransaction. Races are settled by unique
 * keys and by the number of rows a statement changed, not by checking first and writing later. The
 * clock is never read here: callers pass `now`, and a row with an expiry is live while `expires >
 * now`.
 */
#include "services/account/account_store.h"

#include <iterator>
#include <stdexcept>

#include "engine/crypto/secure_random.h"

namespace services::account {

namespace {

// The alphabet of the generated IDs. It has 16 symbols, so a text of 16 characters drawn from it
// has 2^64 possible values.
constexpr const char* kHex = "0123456789ABCDEF";

// One step of the schema. `sql` is written in the SQL both back ends share
// (TEXT, BIGINT, ON CONFLICT upserts) and runs on both, with "{bytes}" standing
// for the type of a byte column; a back end whose dialect differs for a step
// has its own text beside it, which then runs instead.
struct Migration {
    const char* sql;
    // Null means that the back end runs the shared `sql`. The entries below leave both overrides
    // null, so one text serves both.
    const char* sqlite = nullptr;
    const char* postgres = nullptr;
};

// Each entry moves the schema one version up, in order, each in its own
// transaction. Entries are only ever added at the end: a database that has
// run an entry never runs it again.
constexpr Migration kMigrations[] = {
    {"CREATE TABLE accounts (id TEXT PRIMARY KEY, custom_id TEXT NOT NULL UNIQUE, entity_id TEXT NOT NULL UNIQUE,"
     " display_name TEXT UNIQUE, created BIGINT NOT NULL);"
     "CREATE TABLE sessions (token TEXT PRIMARY KEY, account TEXT NOT NULL, expires BIGINT NOT NULL);"
     "CREATE TABLE user_data (account TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
     " PRIMARY KEY (account, key));"
     "CREATE TABLE read_only_data (account TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
     " PRIMARY KEY (account, key));"
     "CREATE TABLE title_data (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
     "CREATE TABLE files (account TEXT NOT NULL, name TEXT NOT NULL, content {bytes} NOT NULL,"
     " modified BIGINT NOT NULL, PRIMARY KEY (account, name));"
     "CREATE TABLE uploads (account TEXT NOT NULL, name TEXT NOT NULL, token TEXT UNIQUE, expires BIGINT NOT NULL,"
     " content {bytes}, PRIMARY KEY (account, name));"
     "CREATE TABLE downloads (token TEXT PRIMARY KEY, account TEXT NOT NULL, name TEXT NOT NULL,"
     " expires BIGINT NOT NULL);"},
    // The directory of rooms that room servers share: one row a room, held by the server that runs it.
    {"CREATE TABLE room_directory (version TEXT NOT NULL, name TEXT NOT NULL, server TEXT NOT NULL,"
     " address TEXT NOT NULL, player_count BIGINT NOT NULL, max_players BIGINT NOT NULL, is_open BIGINT NOT NULL,"
     " is_visible BIGINT NOT NULL, properties TEXT NOT NULL, expires BIGINT NOT NULL, PRIMARY KEY (version, name));"
     "CREATE INDEX room_directory_server ON room_directory (server);"},
    // The sign-in providers' users, the identities linked to accounts, and the game service's saved games.
    {"CREATE TABLE provider_users (provider TEXT NOT NULL, login TEXT NOT NULL, subject TEXT NOT NULL,"
     " name TEXT NOT NULL, revoked BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL,"
     " PRIMARY KEY (provider, login), UNIQUE (provider, subject));"
     "CREATE TABLE identities (provider TEXT NOT NULL, subject TEXT NOT NULL, account TEXT NOT NULL,"
     " PRIMARY KEY (provider, subject));"
     "CREATE TABLE snapshots (player TEXT NOT NULL, name TEXT NOT NULL, content {bytes} NOT NULL,"
     " description TEXT NOT NULL, progress BIGINT NOT NULL, played_ms BIGINT NOT NULL, cover {bytes} NOT NULL,"
     " modified BIGINT NOT NULL, version BIGINT NOT NULL, PRIMARY KEY (player, name));"},
};

// Any fixed number: the key of the PostgreSQL lock that lets one server at a time migrate.
constexpr std::int64_t kMigrationLock = 0x6163636f756e7473;

// Picks the back end's own text when there is one, else the shared text, and then fills in the
// byte type. The placeholder is replaced in an override as well.
std::string MigrationText(const Migration& m, SqlDialect dialect) {
    const char* own = dialect == SqlDialect::kSqlite ? m.sqlite : m.postgres;
    std::string sql = own ? own : m.sql;
    const std::string bytes = dialect == SqlDialect::kSqlite ? "BLOB" : "BYTEA";
    // Searches from the start again after each replacement until no placeholder is left. This ends
    // because neither BLOB nor BYTEA contains "{bytes}"; 7 is the length of the placeholder.
    for (std::size_t at; (at = sql.find("{bytes}")) != std::string::npos;) sql.replace(at, 7, bytes);
    return sql;
}

// The table gains one row per migration run, so the highest number is the current version. It must
// exist before this is called.
int StoredVersion(SqlConnection& c) {
    // MAX without GROUP BY returns one row even for an empty table, and that row holds NULL.
    // Migrate relies on this coming out as 0 for a new database.
    SqlResult r = c.Run("SELECT MAX(version) FROM schema_version");
    return r.empty() ? 0 : int(r.front().Int(0));
}

// Reads by position: a query that feeds this must select id, entity_id, display_name, created in
// that order. The display name is NULL in the table until SetDisplayName fills it.
Account ReadAccount(const SqlRow& r) { return {r.Text(0), r.Text(1), r.Text(2), r.Int(3)}; }

// Expects the key in column 0 and the value in column 1. The map sorts by key, so the queries need
// no ORDER BY.
std::map<std::string, std::string> ReadPairs(const SqlResult& r) {
    std::map<std::string, std::string> out;
    for (const SqlRow& row : r.rows) out[row.Text(0)] = row.Text(1);
    return out;
}

}  // namespace

AccountStore::AccountStore(const std::filesystem::path& database) : AccountStore(OpenSqliteDatabase(database)) {}

AccountStore::AccountStore(std::unique_ptr<SqlDatabase> database) : db_(std::move(database)) {
    // Checked before Migrate, which uses the pointer straight away.
    if (!db_) throw std::runtime_error("accounts: no database");
    // Runs inside the constructor, so if a migration throws there is no store object and no caller
    // can work on an outdated schema.
    Migrate();
}

AccountStore::~AccountStore() = default;

// Runs one step per transaction until a pass finds nothing left to do. From stored version 1, the
// first pass runs kMigrations[1] and records 2, the second runs kMigrations[2] and records 3, and
// the third sees 3 and stops.
void AccountStore::Migrate() {
    // Keeps the index below in range: any version under kSchemaVersion has an entry. Adding a
    // migration means raising the constant in the header too.
    static_assert(std::size(kMigrations) == kSchemaVersion, "one migration per schema version");
    auto c = db_->Connect();
    for (bool current = false; !current;) {
        current = InTransaction(*c, [&] {
            // Servers sharing one database start together: one migrates, the others then find it done.
            if (db_->dialect() == SqlDialect::kPostgres) c->Run("SELECT pg_advisory_xact_lock(?)", {kMigrationLock});
            // Has to come before the version is read, since a new database has no such table.
            // Later passes and later starts find it and change nothing.
            c->RunScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            // Read anew in each pass and only once the lock is held. The PostgreSQL lock ends with
            // its transaction, so another server may have run the next step between two passes.
            const int version = StoredVersion(*c);
            // Stops before any step runs: a newer server has changed the schema in ways these
            // statements do not know.
            if (version > kSchemaVersion)
                throw std::runtime_error("accounts: the database has schema version " + std::to_string(version) +
                                         ", newer than this server's " + std::to_string(kSchemaVersion));
            if (version == kSchemaVersion) return true;
            // The stored version doubles as the index of the next step: at version 0,
            // kMigrations[0] leads to version 1.
            c->RunScript(MigrationText(kMigrations[version], db_->dialect()));
            // Recorded in the same transaction as the step itself. If either fails neither is
            // kept, and the next start tries the same step again.
            c->Run("INSERT INTO schema_version (version) VALUES (?)", {version + 1});
            return false;
        });
    }
}

int AccountStore::SchemaVersion() {
    auto c = db_->Connect();
    return StoredVersion(*c);
}

std::optional<Account> AccountStore::FindByCustomId(std::string_view customId) {
    // custom_id is UNIQUE, so there is at most one row to read.
    SqlResult r = db_->Connect()->Run(
        "SELECT id, entity_id, display_name, created FROM accounts WHERE custom_id = ?", {customId});
    if (r.empty()) return std::nullopt;
    return ReadAccount(r.front());
}

std::optional<Account> AccountStore::FindAccount(std::string_view playFabId) {
    SqlResult r =
        db_->Connect()->Run("SELECT id, entity_id, display_name, created FROM accounts WHERE id = ?", {playFabId});
    if (r.empty()) return std::nullopt;
    return ReadAccount(r.front());
}

// Also works when the custom ID already has an account: the insert then does nothing, the fresh
// IDs are dropped and the existing account comes back with its original creation time. Only a
// clash on custom_id is skipped; one on id or entity_id still raises an error. The display name
// stays NULL, which UNIQUE allows for any number of rows.
Account AccountStore::CreateAccount(std::string_view customId, std::int64_t now) {
    auto c = db_->Connect();
    // Two first logins of one device at once: the second finds the first's row.
    c->Run("INSERT INTO accounts (id, custom_id, entity_id, created) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (custom_id) DO NOTHING",
           {engine::crypto::SecureRandomText(16, kHex), customId, engine::crypto::SecureRandomText(16, kHex), now});
    // Looks up by custom ID rather than by the ID just generated, because that one was not stored
    // if another login came first.
    SqlResult r = c->Run("SELECT id, entity_id, display_name, created FROM accounts WHERE custom_id = ?", {customId});
    // The two statements share no transaction, so the row can be gone if the account was removed
    // in between.
    if (r.empty()) throw std::runtime_error("accounts: the new account is missing");
    return ReadAccount(r.front());
}

// The UNIQUE column decides who gets a name, so there is no gap between checking and writing.
// Setting an account's own current name again is no conflict.
bool AccountStore::SetDisplayName(std::string_view playFabId, std::string_view name) {
    try {
        db_->Connect()->Run("UPDATE accounts SET display_name = ? WHERE id = ?", {name, playFabId});
        return true;
    } catch (const SqlConstraintError&) {
        return false;
    }
}

void AccountStore::RemoveAccount(std::string_view playFabId) {
    auto c = db_->Connect();
    // The schema declares no foreign keys, so nothing cascades: a new table with an account column
    // needs its own DELETE in this list. The transaction keeps a failure from leaving an account
    // half removed.
    InTransaction(*c, [&] {
        // Each statement has exactly one placeholder, the account ID, which lets one loop bind
        // them all.
        for (const char* sql : {"DELETE FROM sessions WHERE account = ?", "DELETE FROM user_data WHERE account = ?",
                                "DELETE FROM read_only_data WHERE account = ?", "DELETE FROM files WHERE account = ?",
                                "DELETE FROM uploads WHERE account = ?", "DELETE FROM downloads WHERE account = ?",
                                "DELETE FROM identities WHERE account = ?", "DELETE FROM accounts WHERE id = ?"})
            c->Run(sql, {playFabId});
    });
}

// The digest is stored as given and compared exactly in SessionAccount, so the caller must derive
// it the same way in both places. An account may hold several sessions at once.
void AccountStore::AddSession(std::string_view tokenDigest, std::string_view playFabId, std::int64_t expires) {
    db_->Connect()->Run("INSERT INTO sessions (token, account, expires) VALUES (?, ?, ?)",
                        {tokenDigest, playFabId, expires});
}

std::optional<std::string> AccountStore::SessionAccount(std::string_view tokenDigest, std::int64_t now) {
    // The bound is strict: a session with expires 1000 is found at 999 and no longer at 1000.
    // SweepExpired uses the exact opposite, `<=`, so it never deletes a session this would still
    // accept.
    SqlResult r = db_->Connect()->Run("SELECT account FROM sessions WHERE token = ? AND expires > ?", {tokenDigest, now});
    if (r.empty()) return std::nullopt;
    return r.front().Text(0);
}

// Merges rather than replaces: with a=1 and b=2 stored, passing b=3 and c=4 leaves a=1, b=3, c=4.
// Keys missing from `data` stay, and an empty map changes nothing.
void AccountStore::SetUserData(std::string_view playFabId, const std::map<std::string, std::string>& data) {
    auto c = db_->Connect();
    // All keys of one call or none.
    InTransaction(*c, [&] {
        for (const auto& [key, value] : data)
            c->Run("INSERT INTO user_data (account, key, value) VALUES (?, ?, ?) "
                   "ON CONFLICT (account, key) DO UPDATE SET value = excluded.value",
                   {playFabId, key, value});
    });
}

// An account without data, or an unknown one, gives an empty map.
std::map<std::string, std::string> AccountStore::UserData(std::string_view playFabId) {
    return ReadPairs(db_->Connect()->Run("SELECT key, value FROM user_data WHERE account = ?", {playFabId}));
}

// The same merge as SetUserData but into a separate table, so one key can hold a different value
// in each.
void AccountStore::SetReadOnlyData(std::string_view playFabId, const std::map<std::string, std::string>& data) {
    auto c = db_->Connect();
    InTransaction(*c, [&] {
        for (const auto& [key, value] : data)
            c->Run("INSERT INTO read_only_data (account, key, value) VALUES (?, ?, ?) "
                   "ON CONFLICT (account, key) DO UPDATE SET value = excluded.value",
                   {playFabId, key, value});
    });
}

std::map<std::string, std::string> AccountStore::ReadOnlyData(std::string_view playFabId) {
    return ReadPairs(db_->Connect()->Run("SELECT key, value FROM read_only_data WHERE account = ?", {playFabId}));
}

// The table has no account column: one value per key, shared by all accounts, with a later write
// replacing the earlier one.
void AccountStore::SetTitleData(std::string_view key, std::string_view value) {
    db_->Connect()->Run("INSERT INTO title_data (key, value) VALUES (?, ?) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                        {key, value});
}

std::map<std::string, std::string> AccountStore::TitleData() {
    return ReadPairs(db_->Connect()->Run("SELECT key, value FROM title_data"));
}

std::vector<PlayerFile> AccountStore::Files(std::string_view playFabId) {
    // length() of a byte column counts bytes in both back ends, so the sizes are had without
    // loading the contents.
    SqlResult r = db_->Connect()->Run(
        "SELECT name, length(content), modified FROM files WHERE account = ? ORDER BY name", {playFabId});
    std::vector<PlayerFile> out;
    for (const SqlRow& row : r.rows) out.push_back({row.Text(0), row.Int(1), row.Int(2)});
    return out;
}

// An upload pending for the same name is left alone, so finalizing it later creates the file
// again.
bool AccountStore::DeleteFile(std::string_view playFabId, std::string_view name) {
    return db_->Connect()->Run("DELETE FROM files WHERE account = ? AND name = ?", {playFabId, name}).changes > 0;
}

// Starts the life of an upload row: made here with a token and no content, filled by
// ReceiveUpload, which clears the token, then moved by FinalizeUpload or dropped by AbortUpload.
// The primary key allows one row per account and file name.
bool AccountStore::BeginUpload(std::string_view playFabId, std::string_view name, std::string_view tokenDigest,
                               std::int64_t expires, std::int64_t now) {
    auto c = db_->Connect();
    // Clears an expired row that would otherwise block the name. A live one stays, received or
    // not, and makes the insert below fail.
    c->Run("DELETE FROM uploads WHERE account = ? AND name = ? AND expires <= ?", {playFabId, name, now});
    try {
        c->Run("INSERT INTO uploads (account, name, token, expires) VALUES (?, ?, ?, ?)",
               {playFabId, name, tokenDigest, expires});
        return true;
    } catch (const SqlConstraintError&) {
        // Two calls at once for one file also end here for the loser, since the primary key lets
        // only one insert through.
        return false;
    }
}

// Leaves `expires` as it was, so the deadline set by BeginUpload also covers FinalizeUpload.
std::optional<PendingUpload> AccountStore::ReceiveUpload(std::string_view tokenDigest, std::string_view bytes,
                                                         std::int64_t now) {
    // One statement finds the upload and spends its token, so two PUTs racing
    // on one address cannot both land.
    SqlResult r = db_->Connect()->Run(
        "UPDATE uploads SET content = ?, token = NULL WHERE token = ? AND expires > ? AND content IS NULL "
        "RETURNING account, name",
        {SqlParam::Bytes(bytes), tokenDigest, now});
    // The token is unknown, already spent or expired; the result does not tell which.
    if (r.empty()) return std::nullopt;
    return PendingUpload{r.front().Text(0), r.front().Text(1)};
}

bool AccountStore::FinalizeUpload(std::string_view playFabId, std::string_view name, std::int64_t now) {
    auto c = db_->Connect();
    return InTransaction(*c, [&] {
        // Copies the bytes inside the database, replacing a file of the same name. The cast gives
        // the bare parameter in the SELECT list the type of `modified`. SQLite needs the WHERE
        // clause to parse ON CONFLICT after a SELECT, so it must stay.
        bool moved = c->Run("INSERT INTO files (account, name, content, modified) "
                            "SELECT account, name, content, CAST(? AS BIGINT) FROM uploads "
                            "WHERE account = ? AND name = ? AND content IS NOT NULL AND expires > ? "
                            "ON CONFLICT (account, name) DO UPDATE SET content = excluded.content, "
                            "modified = excluded.modified",
                            {now, playFabId, name, now})
                         .changes > 0;
        // Goes in the same transaction as the copy, which frees the name for the next BeginUpload.
        // When nothing was moved the row stays, so an upload still waiting for its bytes is not
        // lost.
        if (moved) c->Run("DELETE FROM uploads WHERE account = ? AND name = ?", {playFabId, name});
        return moved;
    });
}

// Drops the row whether or not its bytes have arrived, and the token with it. With no such row
// this does nothing.
void AccountStore::AbortUpload(std::string_view playFabId, std::string_view name) {
    db_->Connect()->Run("DELETE FROM uploads WHERE account = ? AND name = ?", {playFabId, name});
}

// Records the file's name, not its bytes. TakeDownload reads the file as it is at that moment, so
// a replacement made in between is what gets served.
void AccountStore::AddDownload(std::string_view tokenDigest, std::string_view playFabId, std::string_view name,
                               std::int64_t expires) {
    db_->Connect()->Run("INSERT INTO downloads (token, account, name, expires) VALUES (?, ?, ?, ?)",
                        {tokenDigest, playFabId, name, expires});
}

std::optional<std::string> AccountStore::TakeDownload(std::string_view tokenDigest, std::int64_t now) {
    auto c = db_->Connect();
    // Taking the token out is what spends it: of two GETs racing, one finds it.
    SqlResult token =
        c->Run("DELETE FROM downloads WHERE token = ? RETURNING account, name, expires", {tokenDigest});
    // Housekeeping for other expired tokens. It cannot affect this call, whose row has already
    // been taken out.
    c->Run("DELETE FROM downloads WHERE expires <= ?", {now});
    // The delete above matches a token whatever its expiry, so the returned `expires` is checked
    // here; an expired token is used up as well.
    if (token.empty() || token.front().Int(2) <= now) return std::nullopt;
    SqlResult file = c->Run("SELECT content FROM files WHERE account = ? AND name = ?",
                            {token.front().Text(0), token.front().Text(1)});
    // The file was deleted after the address was handed out. The token remains spent.
    if (file.empty()) return std::nullopt;
    return file.front().Text(0);
}

// Only reclaims space: the lookups check expiry themselves, so correctness does not depend on how
// often this runs. The deletes are independent and need no shared transaction. Expired room
// listings are dropped by PublishRooms instead.
AccountStore::Swept AccountStore::SweepExpired(std::int64_t now) {
    auto c = db_->Connect();
    Swept swept;
    swept.sessions = c->Run("DELETE FROM sessions WHERE expires <= ?", {now}).changes;
    swept.uploads = c->Run("DELETE FROM uploads WHERE expires <= ?", {now}).changes;
    swept.downloads = c->Run("DELETE FROM downloads WHERE expires <= ?", {now}).changes;
    return swept;
}

// Takes the server's full list each time: a room left out disappears, and an empty list withdraws
// them all. The `server` and `address` arguments are stored, not the fields of the same name in
// each ListedRoom.
std::vector<std::string> AccountStore::PublishRooms(std::string_view server, std::string_view address,
                                                   const std::vector<ListedRoom>& rooms, std::int64_t expires,
                                                   std::int64_t now) {
    auto c = db_->Connect();
    return InTransaction(*c, [&] {
        std::vector<std::string> refused;
        // Must come before the inserts. Otherwise a server's own earlier rows would make its rooms
        // count as refused, and expired rows of other servers would keep holding their names.
        c->Run("DELETE FROM room_directory WHERE server = ? OR expires <= ?", {server, now});
        for (const ListedRoom& r : rooms) {
            // A name another server holds stays that server's: the first to list it runs it.
            const SqlResult added = c->Run(
                "INSERT INTO room_directory (version, name, server, address, player_count, max_players,"
                " is_open, is_visible, properties, expires) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " ON CONFLICT (version, name) DO NOTHING",
                {r.version, r.name, server, address, r.playerCount, r.maxPlayers, int(r.isOpen), int(r.isVisible),
                 r.properties, expires});
            // No row added means that version and name are taken. A pair given twice in `rooms`
            // also lands here the second time, so entries should be distinct.
            if (added.changes == 0) refused.push_back(r.name);
        }
        return refused;
    });
}

// Closed and invisible rooms are included with their flags, and they count towards `limit`;
// filtering is left to the caller.
std::vector<ListedRoom> AccountStore::ListedRooms(std::string_view version, std::int64_t now, std::size_t limit) {
    const SqlResult r = db_->Connect()->Run(
        "SELECT version, name, server, address, player_count, max_players, is_open, is_visible, properties"
        " FROM room_directory WHERE version = ? AND expires > ? ORDER BY name LIMIT ?",
        {version, now, std::int64_t(limit)});
    std::vector<ListedRoom> out;
    for (const SqlRow& row : r.rows)
        out.push_back({row.Text(0), row.Text(1), row.Text(2), row.Text(3), int(row.Int(4)), int(row.Int(5)),
                       row.Int(6) != 0, row.Int(7) != 0, row.Text(8)});
    return out;
}

// For a known login only the revocation is reset: the stored subject and name stay, and the `name`
// passed in and the newly drawn subject are dropped.
ProviderUser AccountStore::SignInProviderUser(std::string_view provider, std::string_view loginDigest,
                                             std::string_view name, std::int64_t now) {
    auto c = db_->Connect();
    c->Run("INSERT INTO provider_users (provider, login, subject, name, created) VALUES (?, ?, ?, ?, ?) "
           "ON CONFLICT (provider, login) DO UPDATE SET revoked = 0",
           {provider, loginDigest, engine::crypto::SecureRandomText(16, kHex), name, now});
    // Read back because the values just bound are not the stored ones when the login already
    // existed.
    const SqlResult r =
        c->Run("SELECT subject, name, revoked FROM provider_users WHERE provider = ? AND login = ?", {provider, loginDigest});
    if (r.empty()) throw std::runtime_error("accounts: the provider user is missing");
    return {r.front().Text(0), r.front().Text(1), r.front().Int(2) != 0};
}

// Revoked users are returned too, so callers have to look at `revoked`.
std::optional<ProviderUser> AccountStore::FindProviderUser(std::string_view provider, std::string_view subject) {
    const SqlResult r = db_->Connect()->Run(
        "SELECT subject, name, revoked FROM provider_users WHERE provider = ? AND subject = ?", {provider, subject});
    if (r.empty()) return std::nullopt;
    return ProviderUser{r.front().Text(0), r.front().Text(1), r.front().Int(2) != 0};
}

// Keeps the row and sets the flag, so the user keeps the same subject after signing in again.
// Revoking twice gives true both times, since the update counts matching rows.
bool AccountStore::RevokeProviderUser(std::string_view provider, std::string_view subject) {
    return db_->Connect()
               ->Run("UPDATE provider_users SET revoked = 1 WHERE provider = ? AND subject = ?", {provider, subject})
               .changes > 0;
}

std::optional<Account> AccountStore::FindByIdentity(std::string_view provider, std::string_view subject) {
    const SqlResult r = db_->Connect()->Run(
        "SELECT a.id, a.entity_id, a.display_name, a.created FROM identities i JOIN accounts a "
        "ON a.id = i.account WHERE i.provider = ? AND i.subject = ?",
        {provider, subject});
    if (r.empty()) return std::nullopt;
    return ReadAccount(r.front());
}

// The primary key on provider and subject refuses a second link, so an existing one is never moved
// to another account. One account can have several identities.
bool AccountStore::LinkIdentity(std::string_view provider, std::string_view subject, std::string_view playFabId) {
    try {
        db_->Connect()->Run("INSERT INTO identities (provider, subject, account) VALUES (?, ?, ?)",
                            {provider, subject, playFabId});
        return true;
    } catch (const SqlConstraintError&) {
        return false;
    }
}

Account AccountStore::CreateAccountForIdentity(std::string_view provider, std::string_view subject,
                                               std::int64_t now) {
    auto c = db_->Connect();
    // Account and link are made in one transaction, so no other connection sees an account that
    // its identity does not reach.
    return InTransaction(*c, [&] {
        // An unguessable custom ID: the account is reached through its identity only.
        const std::string id = engine::crypto::SecureRandomText(16, kHex);
        // custom_id is NOT NULL and UNIQUE, so the column needs a value even though no device will
        // present it.
        c->Run("INSERT INTO accounts (id, custom_id, entity_id, created) VALUES (?, ?, ?, ?)",
               {id, "identity:" + engine::crypto::SecureRandomText(48, kHex), engine::crypto::SecureRandomText(16, kHex),
                now});
        // Two first logins of one identity at once: the second links nothing and uses the first's account.
        if (c->Run("INSERT INTO identities (provider, subject, account) VALUES (?, ?, ?) "
                   "ON CONFLICT (provider, subject) DO NOTHING",
                   {provider, subject, id})
                .changes == 0)
            c->Run("DELETE FROM accounts WHERE id = ?", {id});
        // Reads through the link instead of using `id`, so the winner and the loser of a race both
        // get the linked account.
        const SqlResult r = c->Run(
            "SELECT a.id, a.entity_id, a.display_name, a.created FROM identities i JOIN accounts a "
            "ON a.id = i.account WHERE i.provider = ? AND i.subject = ?",
            {provider, subject});
        if (r.empty()) throw std::runtime_error("accounts: the new account is missing");
        return ReadAccount(r.front());
    });
}

namespace {
// Reads columns 0 to 6 in the order both snapshot queries select them. New columns belong after
// these, as FindSnapshot does with content and cover at 7 and 8.
SnapshotInfo ReadSnapshotInfo(const SqlRow& r) {
    return {r.Text(0), r.Text(1), r.Int(2), r.Int(3), r.Int(4), r.Int(5), r.Int(6)};
}
}  // namespace

// Leaves out content and cover, giving only the content's size, so a list stays small however
// large the saves are.
std::vector<SnapshotInfo> AccountStore::Snapshots(std::string_view player) {
    const SqlResult r = db_->Connect()->Run(
        "SELECT name, description, progress, played_ms, modified, version, length(content) "
        "FROM snapshots WHERE player = ? ORDER BY modified DESC, name",
        {player});
    std::vector<SnapshotInfo> out;
    for (const SqlRow& row : r.rows) out.push_back(ReadSnapshotInfo(row));
    return out;
}

std::optional<Snapshot> AccountStore::FindSnapshot(std::string_view player, std::string_view name) {
    const SqlResult r = db_->Connect()->Run(
        "SELECT name, description, progress, played_ms, modified, version, length(content), content, "
        "cover FROM snapshots WHERE player = ? AND name = ?",
        {player, name});
    if (r.empty()) return std::nullopt;
    return Snapshot{ReadSnapshotInfo(r.front()), r.front().Text(7), r.front().Text(8)};
}

// Guards against lost updates by version number. Name, description, progress and played time come
// from `snapshot.info`; its modified, version and size are ignored, as the first two are set here
// and the size is computed from the content on reading.
std::optional<std::int64_t> AccountStore::CommitSnapshot(std::string_view player, const Snapshot& snapshot,
                                                         std::int64_t expectedVersion, std::int64_t now) {
    const SnapshotInfo& info = snapshot.info;
    auto c = db_->Connect();
    // Stored versions start at 1, so 0 is free to mean that no snapshot exists yet. If one does,
    // the insert does nothing and the caller gets an empty result.
    if (expectedVersion == 0) {
        if (c->Run("INSERT INTO snapshots (player, name, content, description, progress, played_ms, cover, "
                   "modified, version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1) ON CONFLICT (player, name) DO NOTHING",
                   {player, info.name, SqlParam::Bytes(snapshot.content), info.description, info.progress,
                    info.playedMs, SqlParam::Bytes(snapshot.cover), now})
                .changes == 0)
            return std::nullopt;
        return 1;
    }
    // Checks and raises the version in a single statement. With version 4 stored and two commits
    // both expecting 4, the first writes 5 and the second matches no row. A snapshot that does not
    // exist ends the same way.
    if (c->Run("UPDATE snapshots SET content = ?, description = ?, progress = ?, played_ms = ?, cover = ?, "
               "modified = ?, version = version + 1 WHERE player = ? AND name = ? AND version = ?",
               {SqlParam::Bytes(snapshot.content), info.description, info.progress, info.playedMs,
                SqlParam::Bytes(snapshot.cover), now, player, info.name, expectedVersion})
            .changes == 0)
        return std::nullopt;
    // Needs no read back: the row matched `expectedVersion` and was raised by one.
    return expectedVersion + 1;
}

}  // namespace services::account
