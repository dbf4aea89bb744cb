// The account service with the stand-ins around it (the sign-in providers,
// the game service's saved games, analytics and remote configuration), for a
// deployment or a local stand-in:
//   account_server serve --config FILE
//   account_server set-title-data --config FILE KEY VALUE
//   account_server set-read-only-data --config FILE PLAYFAB_ID KEY VALUE
// The configuration is JSON: {"address", "port", "database", "postgresql",
// "postgresqlConnections", "operatorKey", "publicUrl", "sessionSeconds",
// "fileAddressSeconds", "roomServerKey", "roomListingSeconds", "providerSecret"
// or "providerSecretFile", "providerTokenSeconds", "analyticsFile",
// "remoteConfig"}. "database" names a SQLite file; "postgresql", a libpq
// connection string, puts the data in PostgreSQL instead.

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "services/account/account_server.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void StopOnSignal(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: account_server serve --config FILE\n"
                 "       account_server set-title-data --config FILE KEY VALUE\n"
                 "       account_server set-read-only-data --config FILE PLAYFAB_ID KEY VALUE\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    std::string command = args[0];
    std::string configFile;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--config" && i + 1 < args.size())
            configFile = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (configFile.empty()) return Usage();
    std::string error;
    auto config = services::account::LoadAccountServerConfig(configFile, &error);
    if (!config) {
        std::cerr << "account_server: " << error << "\n";
        return 1;
    }
    try {
        if (command == "serve" && rest.empty()) {
            services::account::AccountServer server(*config);
            std::signal(SIGINT, StopOnSignal);
            std::signal(SIGTERM, StopOnSignal);
            server.Start();
            std::cout << "account_server: listening on " << server.url() << std::endl;
            while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            server.Stop();
            return 0;
        }
        services::account::AccountStore store(services::account::OpenAccountDatabase(*config));
        if (command == "set-title-data" && rest.size() == 2) {
            store.SetTitleData(rest[0], rest[1]);
            return 0;
        }
        if (command == "set-read-only-data" && rest.size() == 3) {
            if (!store.FindAccount(rest[0])) {
                std::cerr << "account_server: no account " << rest[0] << "\n";
                return 1;
            }
            store.SetReadOnlyData(rest[0], {{rest[1], rest[2]}});
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "account_server: " << e.what() << "\n";
        return 1;
    }
    return Usage();
}
