// The PostgreSQL module's entry point, for a program that does not link the back end.

#include "services/account/internal/postgres_back_end.h"

namespace {

const services::account::internal::PostgresModule kModule{.open = services::account::internal::ConnectPostgres};

}  // namespace

extern "C" __attribute__((visibility("default"))) const services::account::internal::PostgresModule*
account_postgres_module(int version) {
    return version == services::account::internal::kPostgresModuleVersion ? &kModule : nullptr;
}
