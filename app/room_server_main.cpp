// The room server for online sessions:
//   room_server --account-service URL --key-file FILE [--address A] [--port N]
//               [--name NAME] [--public-address HOST:PORT]
//   room_server --local-play [--address 127.0.0.1] [--port N]
// With an account service every player's session is checked there and the
// rooms go into the directory it keeps, which every room server naming the
// same service shares: their lobbies list and join each other's rooms. The key
// file holds the service's "roomServerKey". --local-play trusts what players
// say they are, so it serves loopback only.

#include <charconv>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/room_server.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void StopOnSignal(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: room_server --account-service URL --key-file FILE [--address A] [--port N]\n"
                 "                   [--name NAME] [--public-address HOST:PORT]\n"
                 "       room_server --local-play [--address 127.0.0.1] [--port N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    services::rooms::RoomServerConfig config;
    config.port = 5055;
    bool localPlay = false;
    std::string keyFile;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--local-play") {
            localPlay = true;
            continue;
        }
        if (i + 1 >= args.size()) return Usage();
        const std::string& v = args[++i];
        if (args[i - 1] == "--address") {
            config.address = v;
        } else if (args[i - 1] == "--port") {
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), config.port);
            if (ec != std::errc() || end != v.data() + v.size() || config.port < 0 || config.port > 65535) return Usage();
        } else if (args[i - 1] == "--account-service") {
            config.accountService = v;
        } else if (args[i - 1] == "--key-file") {
            keyFile = v;
        } else if (args[i - 1] == "--name") {
            config.serverName = v;
        } else if (args[i - 1] == "--public-address") {
            config.publicAddress = v;
        } else {
            return Usage();
        }
    }
    if (localPlay == !config.accountService.empty()) return Usage();
    if (localPlay && config.address != "127.0.0.1") {
        std::cerr << "room_server: --local-play serves 127.0.0.1 only: it takes players at their word\n";
        return 2;
    }
    if (!localPlay) {
        std::ifstream in(keyFile);
        std::stringstream key;
        key << in.rdbuf();
        config.accountServiceKey = key.str();
        while (!config.accountServiceKey.empty() && std::isspace(static_cast<unsigned char>(config.accountServiceKey.back())))
            config.accountServiceKey.pop_back();
        if (keyFile.empty() || !in || config.accountServiceKey.empty()) {
            std::cerr << "room_server: no room-server key in \"" << keyFile << "\" (--key-file)\n";
            return 2;
        }
    }
    try {
        services::rooms::RoomServer server(config);
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
        std::cout << "room_server: listening on " << config.address << ":" << server.port() << std::endl;
        server.Start();
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "room_server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
