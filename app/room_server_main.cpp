// The room server for online sessions:
//   room_server [--address A] [--port N]
// Players' session tokens are taken as their user IDs: this server trusts the
// network it listens on, so bind it to loopback or a private network only.

#include <charconv>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/room_server.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void StopOnSignal(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: room_server [--address A] [--port N]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    services::rooms::RoomServerConfig config;
    config.port = 5055;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage();
        const std::string& v = args[i + 1];
        if (args[i] == "--address") {
            config.address = v;
        } else if (args[i] == "--port") {
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), config.port);
            if (ec != std::errc() || end != v.data() + v.size() || config.port < 0 || config.port > 65535) return Usage();
        } else {
            return Usage();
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
