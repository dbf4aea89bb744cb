#pragma once
// The support-code web service: answers the game's form post at
// "/Tarmacus/dtcheck.php" over HTTPS. A code redeemed by a device is answered
// with the grant, the device identifier and the request's nonce, Base64 of
// "|"-separated text; a refusal is a short text the game shows as not accepted.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "services/supportcode/support_code_store.h"

namespace httplib {
class SSLServer;
}

namespace services {

inline constexpr const char* kSupportCodePath = "/Tarmacus/dtcheck.php";

struct SupportCodeServerConfig {
    std::string address = "127.0.0.1";
    int port = 0;                          // 0: a free port, see port()
    std::filesystem::path certificate;     // PEM chain the server presents
    std::filesystem::path privateKey;      // PEM
    std::filesystem::path database;        // SQLite file of codes and redemptions
};

// Reads a JSON file {"address", "port", "certificate", "privateKey", "database"};
// relative paths are taken from the file's folder. Empty with `error` set when it cannot.
std::optional<SupportCodeServerConfig> LoadSupportCodeServerConfig(const std::filesystem::path& file, std::string* error);

class SupportCodeServer {
public:
    // Opens the database and binds the address. Throws std::runtime_error saying what failed.
    explicit SupportCodeServer(SupportCodeServerConfig config);
    ~SupportCodeServer();  // stops serving

    int port() const { return port_; }
    SupportCodeStore& store() { return store_; }

    void Start();  // serves on a thread of its own
    void Stop();

    // The reply body for one request; fields are checked before the store is asked.
    static std::string Answer(SupportCodeStore& store, std::string_view code, std::string_view deviceId,
                              std::string_view nonce);

private:
    SupportCodeServerConfig config_;
    SupportCodeStore store_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace services
