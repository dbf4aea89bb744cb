#pragma once
// Where the game finds its outside services: "online.json" in the data folder,
// written by whoever deploys the game or its stand-in servers:
//   {"supportCodeHost": "https://codes.example.net", "adServiceHost": "http://127.0.0.1:8090",
//    "caCertificateFile": "ca.pem", "roomServer": "rooms.example.net:5055"}
// A missing file or key leaves that service unconfigured; its requests then
// fail as a transport error would. A relative certificate path is taken from
// the data folder.

#include <filesystem>
#include <string>

struct OnlineSettings {
    std::string supportCodeHost;    // scheme, host and optional port
    std::string adServiceHost;      // the advertising network's service; empty: no ads load
    std::string caCertificateFile;  // empty: the system's trusted authorities
    std::string roomServer;         // "host:port"; empty: a room server started in-process for local play
    std::string accountServiceHost;  // empty: the game runs the account service itself, on loopback

    // Reads the settings of `dataFolder`; problems are logged and leave the defaults.
    static OnlineSettings Load(const std::filesystem::path& dataFolder);
    // Splits "host:port"; false when the port is not 1 to 65535 or the host is empty.
    static bool SplitHostPort(const std::string& text, std::string& host, int& port);
    // The current run's: the platform's data folder.
    static OnlineSettings Current();
};
