// The PostgreSQL back end over libpqxx: a pool of connections, each with the
// statements it has met prepared on the server. Values travel apart from the
// statement text (bytes as bytea's hex form), never spliced into it.

#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <unordered_map>

#include "services/account/internal/postgres_back_end.h"
#include "services/account/sql_database.h"

namespace services::account {

namespace {

constexpr pqxx::oid kByteaType = 17;

// The database's errors in the store's terms; a lost connection sets `broken`
// so the connection is closed rather than lent again.
template <typename Body>
auto Guarded(bool& broken, Body&& body) {
    // The first three types caught here derive from pqxx::failure, so that handler must stay last
    // or it would hide them. Exceptions outside that family pass through unchanged.
    try {
        return body();
    } catch (const pqxx::integrity_constraint_violation& e) {
        throw SqlConstraintError(std::string("accounts: ") + e.what());
    } catch (const pqxx::broken_connection& e) {
        broken = true;
        throw std::runtime_error(std::string("accounts: the database connection was lost: ") + e.what());
    } catch (const pqxx::in_doubt_error& e) {
        // The connection failed while a commit was being confirmed, so the transaction may or may
        // not have taken effect; callers cannot take this error as proof of a rollback.
        broken = true;
        throw std::runtime_error(std::string("accounts: ") + e.what());
    } catch (const pqxx::failure& e) {
        throw std::runtime_error(std::string("accounts: ") + e.what());
    }
}

// One server session with at most one open transaction. While tx_ is set, Run and RunScript work
// inside it; otherwise each call gets a short-lived nontransaction, which opens no transaction
// block. pqxx allows one transaction object at a time on a connection, hence the choice in both
// methods.
class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& connection) : conn_(connection) {
        // Notices ("already exists, skipping") are not worth a line on stderr.
        pqxx::nontransaction(conn_).exec("SET client_min_messages = warning");
    }

    // The flag also covers failures after which the socket may still look open, such as a rollback
    // that threw.
    bool broken() const { return broken_ || !conn_.is_open(); }

    SqlResult Run(std::string_view sql, SqlParams params) override {
        // Values are turned into text before Guarded is entered, so a refused parameter sends
        // nothing and leaves the connection usable.
        std::vector<std::string> values;
        values.reserve(params.size());
        for (const SqlParam& p : params) {
            switch (p.kind()) {
            case SqlParam::Kind::kInteger: values.push_back(std::to_string(p.integer())); break;
            case SqlParam::Kind::kText:
                // libpq reads a text value up to its first NUL: a cut value must not be stored.
                if (p.text().find('\0') != std::string_view::npos)
                    throw std::runtime_error("accounts: a text holds a NUL character");
                values.emplace_back(p.text());
                break;
            case SqlParam::Kind::kBytes: values.push_back(Hex(p.text())); break;
            }
        }
        return Guarded(broken_, [&] {
            // The reference stays valid because unordered_map does not move its elements when it
            // grows, and entries are never erased.
            const std::string& name = Prepare(sql);
            auto exec = [&](pqxx::transaction_base& t) {
                return t.exec_prepared(name, pqxx::prepare::make_dynamic_params(values));
            };
            pqxx::result r;
            if (tx_) {
                r = exec(*tx_);
            } else {
                pqxx::nontransaction once(conn_);
                r = exec(once);
            }
            return Read(r);
        });
    }

    void RunScript(std::string_view sql) override {
        Guarded(broken_, [&] {
            if (tx_) {
                // The text goes out as it is, without placeholder numbering, so a ? in a script is
                // not a value's place.
                tx_->exec(std::string(sql));
            } else {
                pqxx::nontransaction once(conn_);
                once.exec(std::string(sql));
            }
            return 0;
        });
    }

    void Begin() override {
        if (tx_) throw std::runtime_error("accounts: a transaction is already open");
        Guarded(broken_, [&] {
            // If the constructor throws, tx_ stays empty and no transaction counts as open.
            tx_ = std::make_unique<pqxx::work>(conn_);
            return 0;
        });
    }
    void Commit() override {
        if (!tx_) throw std::runtime_error("accounts: no transaction is open");
        // tx_ is emptied before the commit is tried, so after a failure the Rollback that
        // InTransaction makes finds nothing to do, and a new Begin is not refused as nested.
        auto tx = std::move(tx_);
        Guarded(broken_, [&] {
            tx->commit();
            return 0;
        });
    }
    void Rollback() override {
        if (!tx_) return;
        try {
            tx_->abort();
        } catch (const std::exception&) {
            broken_ = true;  // a connection that cannot even roll back is not lent again
        }
        tx_.reset();
    }

private:
    // Writes bytea's hex input form: the bytes 0A FF become \x0aff. A zero byte becomes the digits
    // 00, so bytes need no NUL check as texts do.
    static std::string Hex(std::string_view bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string out = "\\x";
        out.reserve(2 + bytes.size() * 2);
        // Unsigned, because a negative char shifted right would index before the start of kDigits.
        for (unsigned char b : bytes) {
            out += kDigits[b >> 4];
            out += kDigits[b & 15];
        }
        return out;
    }

    static SqlResult Read(const pqxx::result& r) {
        SqlResult out;
        out.changes = r.affected_rows();
        const auto columns = r.columns();
        out.rows.reserve(r.size());
        for (const auto& row : r) {
            std::vector<std::optional<std::string>> cells;
            cells.reserve(std::size_t(columns));
            for (pqxx::row::size_type c = 0; c < columns; ++c) {
                const pqxx::field f = row[c];
                // NULL becomes a cell without a value, which keeps it distinct from an empty text.
                if (f.is_null())
                    cells.emplace_back();
                else if (r.column_type(c) == kByteaType)
                    cells.emplace_back(pqxx::binarystring(f).str());
                else
                    cells.emplace_back(std::string(f.c_str(), f.size()));
            }
            out.rows.emplace_back(std::move(cells));
        }
        return out;
    }

    const std::string& Prepare(std::string_view sql) {
        std::string key(sql);
        auto it = prepared_.find(key);
        if (it != prepared_.end()) return it->second;
        // Names follow the map's size: s0, s1, s2. They stay unique on this connection because
        // nothing is removed, and a statement is recorded only after the server accepted it, so a
        // failed prepare is tried again next time.
        std::string name = "s" + std::to_string(prepared_.size());
        conn_.prepare(name, NumberedPlaceholders(sql));
        return prepared_.emplace(std::move(key), std::move(name)).first->second;
    }

    pqxx::connection conn_;
    // Declared after conn_ so that it is destroyed first: a transaction must not outlive its
    // connection.
    std::unique_ptr<pqxx::work> tx_;
    std::unordered_map<std::string, std::string> prepared_;  // statement text → its name on the server
    bool broken_ = false;
};

// A pool that grows on demand up to limit_, which is at least 1 even when 0 or less is asked for.
// With a limit of 2, the first lease takes the connection opened at start, the second opens
// another, and a third waits until one comes back. Leases call back into this object, so they must
// end before it is destroyed.
class PostgresDatabase final : public SqlDatabase {
public:
    PostgresDatabase(std::string connection, int connections)
        : connection_(std::move(connection)), limit_(std::max(1, connections)) {
        // Fail at start, not at the first player's call, when the database cannot be reached.
        idle_.push_back(Open());
        open_ = 1;
    }
    SqlDialect dialect() const override { return SqlDialect::kPostgres; }

    Lease Connect() override {
        std::unique_ptr<PostgresConnection> c;
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
            if (!idle_.empty()) {
                c = std::move(idle_.back());
                idle_.pop_back();
            } else {
                // The place is claimed under the lock but the connection is opened outside it, so
                // a slow connect does not hold up other threads and the limit still holds.
                ++open_;
            }
        }
        if (!c) {
            try {
                c = Open();
            } catch (...) {
                // Gives back the claimed place and wakes a waiter; otherwise each failed connect
                // would shrink the pool for good.
                Release(nullptr);
                throw;
            }
        }
        return Lease(c.release(), [this](SqlConnection* lent) {
            auto* pg = static_cast<PostgresConnection*>(lent);
            // Rollback comes before the check because it ends a transaction left open and may
            // itself mark the connection broken.
            pg->Rollback();
            std::unique_ptr<PostgresConnection> back(pg);
            if (back->broken()) back.reset();
            Release(std::move(back));
        });
    }

private:
    std::unique_ptr<PostgresConnection> Open() {
        try {
            return std::make_unique<PostgresConnection>(connection_);
        } catch (const std::exception& e) {
            // The connection string may hold a password: it stays out of the message.
            throw std::runtime_error(std::string("cannot connect to the PostgreSQL account database: ") + e.what());
        }
    }

    // Null means that a connection is gone, so its place is freed instead. Either way one waiter
    // can go on, with an idle connection or with room to open one.
    void Release(std::unique_ptr<PostgresConnection> c) {
        {
            std::lock_guard lock(mutex_);
            if (c)
                idle_.push_back(std::move(c));
            else
                --open_;
        }
        freed_.notify_one();
    }

    const std::string connection_;
    const int limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;  // guarded by mutex_
    int open_ = 0;                                           // idle and lent; guarded by mutex_
};

}  // namespace

std::unique_ptr<SqlDatabase> internal::ConnectPostgres(const std::string& connection, int connections) {
    return std::make_unique<PostgresDatabase>(connection, connections);
}

}  // namespace services::account
