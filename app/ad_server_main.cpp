// The stand-in advertising service on loopback, for local play and tests:
//   ad_server [--port N] [--certificate PEM --key PEM] [--game ID]... [--unit NAME:FILL:OUTCOME:SECONDS]...
// FILL is "fill" or "nofill", OUTCOME "completed", "skipped" or "failed". Units
// can also be changed while it runs: POST /admin/units/NAME with JSON.

#include <charconv>
#include <csignal>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/ads/ad_stand_in_server.h"

namespace {

// An asynchronous signal handler can do very little, so it only sets this flag. The loop in main
// looks at it every 100 ms and does the actual shutdown in ordinary code.
volatile std::sig_atomic_t stopRequested = 0;

void StopOnSignal(int) { stopRequested = 1; }

int Usage() {
    std::cerr << "usage: ad_server [--port N] [--certificate PEM --key PEM] [--game ID]...\n"
                 "                 [--unit NAME:fill|nofill:completed|skipped|failed:SECONDS]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Drops the program name, so index 0 is the first option.
    std::vector<std::string> args(argv + 1, argv + argc);
    int port = 0;
    std::string certificate, key;
    std::set<std::string> games;
    std::vector<std::pair<std::string, services::AdUnitBehaviour>> units;
    // Each option takes a value, so a turn reads the name at i and the value at i + 1, and the
    // increment at the end of the body steps over the value. A lone last argument gets the usage
    // text.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return Usage();
        const std::string& value = args[i + 1];
        if (args[i] == "--port") {
            // The whole text has to be used up: "80x" stops at the x and is refused, as is an
            // empty value.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535) return Usage();
        } else if (args[i] == "--certificate") {
            certificate = value;
        } else if (args[i] == "--key") {
            key = value;
        } else if (args[i] == "--game") {
            games.insert(value);
        } else if (args[i] == "--unit") {
            std::vector<std::string> parts;
            // Splits at each colon and keeps empty parts, so "video:fill:completed:5" gives four.
            // For the last part at is npos, and the huge length makes substr take the rest.
            for (std::size_t start = 0;;) {
                std::size_t at = value.find(':', start);
                parts.push_back(value.substr(start, at - start));
                if (at == std::string::npos) break;
                start = at + 1;
            }
            if (parts.size() != 4 || (parts[1] != "fill" && parts[1] != "nofill")) return Usage();
            services::AdUnitBehaviour b;
            b.fill = parts[1] == "fill";
            b.outcome = parts[2];
            try {
                // stof throws on text that doesn't start with a number and on a value out of
                // range; both end in the usage text.
                b.seconds = std::stof(parts[3]);
            } catch (...) {
                return Usage();
            }
            units.emplace_back(parts[0], b);
        } else {
            return Usage();
        }
        ++i;
    }
    try {
        // A certificate and its key are given together or not at all.
        if (certificate.empty() != key.empty()) return Usage();
        services::AdStandInServer server(port, certificate, key);
        // Games, units and signal handlers are in place before Start, so a signal during start-up
        // still ends the loop below.
        server.AcceptGames(games);
        for (auto& [name, b] : units) server.SetUnit(name, b);
        std::signal(SIGINT, StopOnSignal);
        std::signal(SIGTERM, StopOnSignal);
        std::cout << "ad_server: listening on " << server.url() << std::endl;
        server.Start();
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "ad_server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
