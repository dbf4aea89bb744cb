/*
 * Answers support-code form posts over HTTPS. The loader turns a JSON file into a config; the
 * constructor opens the store, loads the certificate and binds the port, so that Start only has to
 * serve on its thread until Stop ends it. A post's three fields go to Answer, which checks their
 * form before the store redeems the code. The reply is "BAD" for malformed fields, "NO" for a
 * refused code, or the Base64 grant.
 */
#include "services/supportcode/support_code_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "engine/crypto/base64.h"
#include "services/http/http_listen.h"

namespace services {

namespace {

// Limits are in bytes. An empty code passes the length check, but AddCode accepts no empty code,
// so the store finds nothing and the reply is "NO".
constexpr std::size_t kMaxCode = 64;
constexpr std::size_t kMaxDeviceId = 128;
constexpr std::size_t kNonceLength = 10;

bool Printable(std::string_view text) {
    // Read as unsigned, bytes from 0x80 up pass, so UTF-8 text is accepted; as a signed char they
    // would be negative and fail the 0x20 test.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '|') return false;
    return true;
}

// Exactly ten capitals or digits: "A1B2C3D4E5" passes, "a1b2c3d4e5" does not.
bool ValidNonce(std::string_view nonce) {
    if (nonce.size() != kNonceLength) return false;
    for (unsigned char c : nonce)
        if (!(std::isupper(c) || std::isdigit(c))) return false;
    return true;
}

}  // namespace

std::optional<SupportCodeServerConfig> LoadSupportCodeServerConfig(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot read " + file.string();
        return std::nullopt;
    }
    // With exceptions off, a syntax error gives a discarded value instead of a throw.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return std::nullopt;
    }
    std::filesystem::path base = file.parent_path();
    // With the config at /srv/codes/server.json, "codes.db" becomes /srv/codes/codes.db, whatever
    // the working directory. A key that is absent or not a string gives an empty path, which the
    // loop below reports.
    auto path = [&](const char* key) -> std::filesystem::path {
        if (!j.contains(key) || !j[key].is_string()) return {};
        std::filesystem::path p = j[key].get<std::string>();
        return p.is_absolute() ? p : base / p;
    };
    SupportCodeServerConfig c;
    if (j.contains("address") && j["address"].is_string()) c.address = j["address"].get<std::string>();
    if (j.contains("port")) {
        // The type is tested first because get<int>() throws on a string.
        if (!j["port"].is_number_integer() || j["port"].get<int>() < 0 || j["port"].get<int>() > 65535) {
            if (error) *error = file.string() + ": \"port\" must be 0 to 65535";
            return std::nullopt;
        }
        c.port = j["port"].get<int>();
    }
    c.certificate = path("certificate");
    c.privateKey = path("privateKey");
    c.database = path("database");
    for (auto [key, value] : {std::pair{"certificate", &c.certificate}, {"privateKey", &c.privateKey},
                              {"database", &c.database}}) {
        if (value->empty()) {
            if (error) *error = file.string() + ": \"" + key + "\" is missing";
            return std::nullopt;
        }
    }
    return c;
}

// store_ reads config_.database, so config_ must stay declared before store_ in the class.
SupportCodeServer::SupportCodeServer(SupportCodeServerConfig config)
    : config_(std::move(config)), store_(config_.database) {
    server_ = std::make_unique<httplib::SSLServer>(config_.certificate.c_str(), config_.privateKey.c_str());
    if (!server_->is_valid())
        throw std::runtime_error("support-code server: cannot use the certificate " + config_.certificate.string() +
                                 " with the key " + config_.privateKey.string());
    // The longest valid fields, fully percent-encoded, take (64 + 128 + 10) * 3 = 606 bytes, so
    // 4096 leaves ample room.
    server_->set_payload_max_length(4096);
    server_->set_read_timeout(10);
    server_->set_write_timeout(10);
    server_->Post(kSupportCodePath, [this](const httplib::Request& req, httplib::Response& res) {
        try {
            res.set_content(Answer(store_, req.get_param_value("PromoCode"), req.get_param_value("DeviceID"),
                                   req.get_param_value("Extra")),
                            "text/plain");
        } catch (const std::exception& e) {
            // The cause goes to the log; the client sees just "ERROR". Refusals are ordinary
            // replies and do not come through here.
            std::cerr << "support-code server: " << e.what() << "\n";
            res.status = 500;
            res.set_content("ERROR", "text/plain");
        }
    });
    port_ = BindServer(*server_, config_.address, config_.port);
    if (port_ <= 0)
        throw std::runtime_error("support-code server: cannot listen on " + config_.address + ":" +
                                 std::to_string(config_.port));
}

SupportCodeServer::~SupportCodeServer() { Stop(); }

// Returns once the server is running, so a caller can connect straight away.
void SupportCodeServer::Start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running() && thread_.joinable()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SupportCodeServer::Stop() {
    // stop() makes listen_after_bind() return; joining first would wait forever.
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string SupportCodeServer::Answer(SupportCodeStore& store, std::string_view code, std::string_view deviceId,
                                      std::string_view nonce) {
    // The device identifier and nonce come back in the reply's fields, so a
    // separator or control character in them could forge a field.
    if (code.size() > kMaxCode || deviceId.empty() || deviceId.size() > kMaxDeviceId || !Printable(code) ||
        !Printable(deviceId) || !ValidNonce(nonce))
        return "BAD";
    SupportCode grant;
    // Unknown, used-up and already redeemed codes get the same answer, so the reply does not tell
    // which it was.
    if (store.Redeem(code, deviceId, &grant) != RedeemResult::Granted) return "NO";
    // For example "REDEEMED|CASH|5000|dev1|A1B2C3D4E5" before encoding.
    std::string text = "REDEEMED|" + grant.kind + "|" + std::to_string(grant.amount) + "|" + std::string(deviceId) +
                       "|" + std::string(nonce);
    return engine::crypto::Base64Encode(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace services
