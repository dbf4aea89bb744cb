#pragma once
// How OpenPostgresDatabase reaches the PostgreSQL back end. libpq brings a few
// dozen libraries with it (Kerberos, LDAP, SASL, TLS), so the back end is not
// part of services_account: the programs that may be configured for it (the
// standalone server, its tests and benchmarks) link services_account_postgres,
// which registers it as they start; any other program (the game, whose own
// server uses it only when its settings name PostgreSQL) loads it on first use
// as the module account_postgres.so beside its executable.

#include <memory>
#include <string>

#include "services/account/sql_database.h"

namespace services::account::internal {

using PostgresOpener = std::unique_ptr<SqlDatabase> (*)(const std::string& connection, int connections);

// The back end itself (postgres_database.cpp).
std::unique_ptr<SqlDatabase> ConnectPostgres(const std::string& connection, int connections);

// Called once, before main, by the linked-in back end.
void RegisterLinkedPostgres(PostgresOpener open);

inline constexpr const char* kPostgresModuleFile = "account_postgres.so";
// Raised with any change to the table or to SqlDatabase, so a module left from another build is refused.
inline constexpr int kPostgresModuleVersion = 1;

struct PostgresModule {
    PostgresOpener open;
};

}  // namespace services::account::internal

// The module's one entry point: its table when built with `version`, else null.
extern "C" const services::account::internal::PostgresModule* account_postgres_module(int version);
