// OpenPostgresDatabase: the linked-in back end where there is one, else the module.

#include <stdexcept>
#include <utility>

#include "engine/platform/module.h"
#include "services/account/internal/postgres_back_end.h"

namespace services::account {
namespace {

// Constant initialization sets this before any dynamic initializer runs, so a registration made
// while another source file initializes is not overwritten afterwards.
constinit internal::PostgresOpener linkedPostgres = nullptr;

// The module's opener, looked for once; throws saying why there is none.
internal::PostgresOpener ModulePostgres() {
    // The static keeps the outcome, failure included: after a failed load, later calls throw the
    // same text without trying again.
    static const std::pair<internal::PostgresOpener, std::string> loaded = [] {
        const engine::ModuleSymbol entry =
            engine::LoadModuleSymbol(internal::kPostgresModuleFile, "account_postgres_module");
        using Entry = const internal::PostgresModule* (*)(int);
        // Null here means either that the symbol was not found or that the module refused the
        // version; entry.address tells the two apart for the message below.
        const internal::PostgresModule* module =
            entry.address ? reinterpret_cast<Entry>(entry.address)(internal::kPostgresModuleVersion) : nullptr;
        if (module) return std::pair<internal::PostgresOpener, std::string>(module->open, "");
        return std::pair<internal::PostgresOpener, std::string>(
            nullptr, "accounts: the PostgreSQL module " + entry.file.string() + " could not be loaded: " +
                         (entry.address ? "it was built for another version of the program" : entry.error));
    }();
    if (!loaded.first) throw std::runtime_error(loaded.second);
    return loaded.first;
}

}  // namespace

void internal::RegisterLinkedPostgres(PostgresOpener open) { linkedPostgres = open; }

std::unique_ptr<SqlDatabase> OpenPostgresDatabase(const std::string& connection, int connections) {
    // A registered opener wins, and the module is then never looked for.
    return (linkedPostgres ? linkedPostgres : ModulePostgres())(connection, connections);
}

}  // namespace services::account
