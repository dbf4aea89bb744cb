#pragma once
// A schema of its own in the PostgreSQL database the environment names, so
// tests running at once never see each other's tables; dropped with all it
// holds at the end. The database is named by ACCOUNT_TEST_POSTGRESQL (a libpq
// connection string) or by the file ACCOUNT_TEST_POSTGRESQL_FILE names, which
// tools/postgres-cluster writes.

#include <fstream>
#include <pqxx/pqxx>
#include <random>
#include <string>

namespace testing_support {

class PostgresSchema {
public:
    // The environment's connection string; empty when it names none.
    static std::string ServerConnection() {
        if (const char* direct = std::getenv("ACCOUNT_TEST_POSTGRESQL"); direct && *direct) return direct;
        const char* file = std::getenv("ACCOUNT_TEST_POSTGRESQL_FILE");
        if (!file || !*file) return {};
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }

    // Throws when no database is named or it cannot be reached.
    PostgresSchema() : server_(ServerConnection()) {
        if (server_.empty()) throw std::runtime_error("no PostgreSQL database is named for the tests");
        std::random_device random;
        name_ = "test_" + std::to_string(random()) + "_" + std::to_string(random());
        pqxx::connection c(server_);
        pqxx::nontransaction(c).exec("CREATE SCHEMA " + name_);
        // The schema first on the search path: unqualified tables are made and found there.
        const std::string option = "-csearch_path=" + name_;
        const bool uri = server_.starts_with("postgresql://") || server_.starts_with("postgres://");
        connection_ = uri ? server_ + (server_.find('?') == std::string::npos ? "?" : "&") + "options=" + option
                          : server_ + " options='" + option + "'";
    }
    ~PostgresSchema() {
        try {
            pqxx::connection c(server_);
            pqxx::nontransaction(c).exec("DROP SCHEMA " + name_ + " CASCADE");
        } catch (const std::exception&) {
            // The cluster is thrown away after the tests in any case.
        }
    }
    PostgresSchema(const PostgresSchema&) = delete;
    PostgresSchema& operator=(const PostgresSchema&) = delete;

    const std::string& connection() const { return connection_; }
    const std::string& name() const { return name_; }

private:
    std::string server_;
    std::string name_;
    std::string connection_;
};

}  // namespace testing_support
