// The SQLite back end: one connection in WAL mode, lent to one caller at a
// time, with its statements prepared once and kept.

#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "services/account/sql_database.h"

namespace services::account {

namespace {

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open account database " + file + ": " + why);
        }
        // Another process (the operator's command line) may hold the write lock for a moment.
        sqlite3_busy_timeout(db_, 5000);
        try {
            UseWriteAheadLog();
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteConnection() override {
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    SqlResult Run(std::string_view sql, SqlParams params) override {
        sqlite3_stmt* stmt = Prepare(sql);
        // Whatever happens, the statement is left ready for its next use, with no values held.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        if (int(params.size()) != sqlite3_bind_parameter_count(stmt))
            throw std::runtime_error("accounts: a statement was given " + std::to_string(params.size()) +
                                     " values for " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                     " places");
        int index = 1;
        for (const SqlParam& p : params) {
            int rc = SQLITE_OK;
            switch (p.kind()) {
            case SqlParam::Kind::kInteger: rc = sqlite3_bind_int64(stmt, index, p.integer()); break;
            case SqlParam::Kind::kText:
                rc = sqlite3_bind_text64(stmt, index, p.text().data(), p.text().size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            case SqlParam::Kind::kBytes:
                rc = sqlite3_bind_blob64(stmt, index, p.text().data(), p.text().size(), SQLITE_TRANSIENT);
                break;
            }
            if (rc != SQLITE_OK) Fail(rc);
            ++index;
        }
        SqlResult result;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail(rc);
            const int columns = sqlite3_column_count(stmt);
            std::vector<std::optional<std::string>> cells;
            cells.reserve(std::size_t(columns));
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    cells.emplace_back();
                    continue;
                }
                // Blob first: asking for the text of a blob would convert it.
                const void* data = sqlite3_column_type(stmt, c) == SQLITE_BLOB ? sqlite3_column_blob(stmt, c)
                                                                               : sqlite3_column_text(stmt, c);
                const auto size = std::size_t(sqlite3_column_bytes(stmt, c));
                cells.emplace_back(std::string(static_cast<const char*>(data), data ? size : 0));
            }
            result.rows.emplace_back(std::move(cells));
        }
        if (!sqlite3_stmt_readonly(stmt)) result.changes = sqlite3_changes64(db_);
        return result;
    }

    void RunScript(std::string_view sql) override {
        char* message = nullptr;
        std::string text(sql);
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw std::runtime_error("accounts: " + why);
        }
    }

    void Begin() override { RunScript("BEGIN IMMEDIATE"); }
    void Commit() override { RunScript("COMMIT"); }
    void Rollback() override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    // Turning a new file to WAL takes its exclusive lock, and SQLite reports a
    // server opening the file at that moment as busy without waiting, so the
    // switch is tried again for as long as the busy timeout allows.
    void UseWriteAheadLog() {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const int rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) break;
            if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= give_up) Fail(rc);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        RunScript("PRAGMA synchronous=NORMAL");
    }

    sqlite3_stmt* Prepare(std::string_view sql) {
        auto it = statements_.find(std::string(sql));
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("accounts: ") + sqlite3_errmsg(db_));
        statements_.emplace(std::string(sql), stmt);
        return stmt;
    }

    [[noreturn]] void Fail(int rc) {
        std::string why = std::string("accounts: ") + sqlite3_errmsg(db_);
        if ((rc & 0xff) == SQLITE_CONSTRAINT) throw SqlConstraintError(why);
        throw std::runtime_error(why);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqliteDatabase final : public SqlDatabase {
public:
    explicit SqliteDatabase(const std::string& file) : connection_(file) {}
    SqlDialect dialect() const override { return SqlDialect::kSqlite; }
    Lease Connect() override {
        // One writer at a time is SQLite's rule anyway; one connection keeps
        // its statements prepared and never meets its own lock.
        mutex_.lock();
        return Lease(&connection_, [this](SqlConnection* c) {
            c->Rollback();  // a transaction left open by a throw goes with the lease
            mutex_.unlock();
        });
    }

private:
    std::mutex mutex_;
    SqliteConnection connection_;
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqliteDatabase(const std::string& file) {
    return std::make_unique<SqliteDatabase>(file);
}

}  // namespace services::account
