#pragma once
// SqlDatabase: the one face the account store sees of its database, SQLite or
// PostgreSQL. Statements are written once in the SQL both understand, with
// `?` for each value; a back end turns them into its own placeholders and
// binds every value, never splicing one into the text. Results come back
// whole, as texts, so a row outlives the statement that read it.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace services::account {

enum class SqlDialect { kSqlite, kPostgres };

// One value bound to a `?`: a whole number, a text, or bytes.
class SqlParam {
public:
    enum class Kind { kInteger, kText, kBytes };

    SqlParam(std::int64_t value) : kind_(Kind::kInteger), integer_(value) {}
    SqlParam(int value) : SqlParam(std::int64_t(value)) {}
    SqlParam(std::string_view text) : kind_(Kind::kText), text_(text) {}
    SqlParam(const std::string& text) : SqlParam(std::string_view(text)) {}
    SqlParam(const char* text) : SqlParam(std::string_view(text)) {}
    static SqlParam Bytes(std::string_view bytes) {
        SqlParam p(bytes);
        p.kind_ = Kind::kBytes;
        return p;
    }

    Kind kind() const { return kind_; }
    std::int64_t integer() const { return integer_; }
    std::string_view text() const { return text_; }  // the text or the bytes

private:
    Kind kind_;
    std::int64_t integer_ = 0;
    std::string_view text_;
};

using SqlParams = std::initializer_list<SqlParam>;

class SqlRow {
public:
    explicit SqlRow(std::vector<std::optional<std::string>> cells) : cells_(std::move(cells)) {}
    bool IsNull(std::size_t column) const { return !cells_.at(column).has_value(); }
    // A NULL reads as an empty text, or 0.
    const std::string& Text(std::size_t column) const;
    std::int64_t Int(std::size_t column) const;

private:
    std::vector<std::optional<std::string>> cells_;
};

struct SqlResult {
    std::vector<SqlRow> rows;
    std::int64_t changes = 0;  // rows an INSERT, UPDATE or DELETE touched

    bool empty() const { return rows.empty(); }
    const SqlRow& front() const { return rows.front(); }
};

// A statement broke a UNIQUE, PRIMARY KEY or other constraint (a name taken).
struct SqlConstraintError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One connection, used by one thread at a time. Errors throw
// std::runtime_error (SqlConstraintError for a constraint).
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // One statement with its values.
    virtual SqlResult Run(std::string_view sql, SqlParams params = {}) = 0;
    // Statements without values, separated by semicolons (a migration).
    virtual void RunScript(std::string_view sql) = 0;
    // Transactions do not nest. Begin takes the write lock at once on SQLite.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;  // never throws
};

class SqlDatabase {
public:
    // A connection lent for one operation; it goes back when the lease ends.
    using Lease = std::unique_ptr<SqlConnection, std::function<void(SqlConnection*)>>;

    virtual ~SqlDatabase() = default;
    virtual SqlDialect dialect() const = 0;
    // Waits while every connection is lent out.
    virtual Lease Connect() = 0;
};

// Runs `body` in a transaction on `c`: committed when it returns, rolled back when it throws.
template <typename Body>
auto InTransaction(SqlConnection& c, Body&& body) {
    c.Begin();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            c.Commit();
        } else {
            auto result = body();
            c.Commit();
            return result;
        }
    } catch (...) {
        c.Rollback();
        throw;
    }
}

// `sql` with each `?` outside quotes numbered `$1`, `$2`... (PostgreSQL's placeholders).
std::string NumberedPlaceholders(std::string_view sql);

// One SQLite file (":memory:" for none), one connection shared in turn.
std::unique_ptr<SqlDatabase> OpenSqliteDatabase(const std::string& file);
// A PostgreSQL database by its libpq connection string ("host=... dbname=..."
// or "postgresql://..."), with up to `connections` connections at once. The
// back end is a library of its own (see internal/postgres_back_end.h); where
// it can be had neither linked in nor as a module, this throws saying so.
std::unique_ptr<SqlDatabase> OpenPostgresDatabase(const std::string& connection, int connections);

}  // namespace services::account
