/*
 * Keeps codes and redemptions in SQLite over one connection that the store opens, owns and closes.
 * Queries go through Statement, which turns SQLite errors into exceptions; adding, removing and
 * listing take one statement, while redeeming runs several inside a transaction. The number of
 * uses is not stored: it is counted from the redemption rows, so the two cannot disagree.
 */
#include "services/supportcode/support_code_store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace services {

namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare leaves stmt_ null, so nothing needs finalizing when this throws.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("support codes: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& Bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's view need not live until
        // Step().
        sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Busy, constraint and other errors end here, so false from Step() means the statement ran
        // to its end.
        throw std::runtime_error(std::string("support codes: ") + sqlite3_errmsg(db_));
    }
    std::string Text(int column) const {
        // Null for an SQL NULL. SQLite owns the text and may drop it at the next step, hence the
        // copy.
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return t ? std::string(t) : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Case counts: "cash" is refused. The kind is put unescaped into the "|"-separated reply, and none
// of these three contains a separator.
bool KnownKind(std::string_view kind) { return kind == "CASH" || kind == "XP" || kind == "SAVE"; }

}  // namespace

SupportCodeStore::SupportCodeStore(const std::filesystem::path& database) {
    if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which must be closed, but its message has
        // to be read first.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open support-code database " + database.string() + ": " + why);
    }
    // When another connection holds the write lock, wait up to 5 seconds before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("CREATE TABLE IF NOT EXISTS codes (code TEXT PRIMARY KEY, kind TEXT NOT NULL, amount INTEGER NOT NULL, "
         "max_uses INTEGER NOT NULL DEFAULT 0)");
    // The primary key enforces one redemption per code and device, and its leading column also
    // serves the count per code.
    Exec("CREATE TABLE IF NOT EXISTS redemptions (code TEXT NOT NULL, device_id TEXT NOT NULL, "
         "redeemed_at INTEGER NOT NULL, PRIMARY KEY (code, device_id))");
}

SupportCodeStore::~SupportCodeStore() { sqlite3_close(db_); }

void SupportCodeStore::Exec(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("support codes: " + why);
    }
}

void SupportCodeStore::AddCode(const SupportCode& code) {
    if (code.code.empty()) throw std::invalid_argument("a support code needs a text");
    if (!KnownKind(code.kind)) throw std::invalid_argument("unknown grant kind \"" + code.kind + "\" (CASH, XP or SAVE)");
    if (code.maxUses < 0) throw std::invalid_argument("uses must be 0 (any number) or more");
    // The upsert uses each numbered parameter in both halves. Lowering max_uses to 3 after 5
    // redemptions takes nothing back; the next new device gets UsedUp.
    Statement s(db_,
                "INSERT INTO codes (code, kind, amount, max_uses) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT(code) DO UPDATE SET kind = ?2, amount = ?3, max_uses = ?4");
    s.Bind(1, code.code).Bind(2, code.kind).Bind(3, code.amount).Bind(4, std::int64_t(code.maxUses));
    s.Step();
}

// The redemption rows stay. If the same code is added again, they still count as uses and their
// devices are still refused.
bool SupportCodeStore::RemoveCode(std::string_view code) {
    Statement s(db_, "DELETE FROM codes WHERE code = ?1");
    s.Bind(1, code);
    s.Step();
    return sqlite3_changes(db_) > 0;
}

std::vector<SupportCode> SupportCodeStore::Codes() const {
    Statement s(db_,
                "SELECT c.code, c.kind, c.amount, c.max_uses, (SELECT COUNT(*) FROM redemptions r WHERE r.code = c.code) "
                "FROM codes c ORDER BY c.code");
    std::vector<SupportCode> out;
    while (s.Step()) out.push_back({s.Text(0), s.Text(1), s.Int(2), int(s.Int(3)), int(s.Int(4))});
    return out;
}

RedeemResult SupportCodeStore::Redeem(std::string_view code, std::string_view deviceId, SupportCode* out) {
    // One writer at a time, so two devices cannot both take the last use.
    Exec("BEGIN IMMEDIATE");
    try {
        Statement find(db_,
                       "SELECT kind, amount, max_uses, (SELECT COUNT(*) FROM redemptions r WHERE r.code = c.code) "
                       "FROM codes c WHERE c.code = ?1");
        find.Bind(1, code);
        RedeemResult result = RedeemResult::Granted;
        SupportCode found;
        if (!find.Step()) {
            result = RedeemResult::UnknownCode;
        } else {
            found = {std::string(code), find.Text(0), find.Int(1), int(find.Int(2)), int(find.Int(3))};
            Statement seen(db_, "SELECT 1 FROM redemptions WHERE code = ?1 AND device_id = ?2");
            seen.Bind(1, code).Bind(2, deviceId);
            // The device is looked up before the limit, so the one that took the last use hears
            // AlreadyRedeemed, not UsedUp. With max_uses 2 and 2 rows, a third device gets UsedUp;
            // with max_uses 0 the limit is skipped.
            if (seen.Step())
                result = RedeemResult::AlreadyRedeemed;
            else if (found.maxUses > 0 && found.uses >= found.maxUses)
                result = RedeemResult::UsedUp;
        }
        if (result == RedeemResult::Granted) {
            // strftime gives text, which the column's INTEGER affinity stores as a number of
            // seconds.
            Statement add(db_, "INSERT INTO redemptions (code, device_id, redeemed_at) VALUES (?1, ?2, strftime('%s','now'))");
            add.Bind(1, code).Bind(2, deviceId);
            add.Step();
            // The count was read before the insert: 2 earlier redemptions make this one the third.
            ++found.uses;
            if (out) *out = found;
        }
        Exec("COMMIT");
        return result;
    } catch (...) {
        // Called directly because Exec could throw here and replace the error being passed on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace services
