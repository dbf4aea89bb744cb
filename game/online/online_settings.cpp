/*
 * Reads online.json into plain strings, each left empty when it is absent or unusable, and splits
 * a "host:port" text. Load reads the file anew at each call, and Current is Load on the platform's
 * data folder, so nothing is cached between calls.
 */
#include "game/online/online_settings.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace {

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

}  // namespace

OnlineSettings OnlineSettings::Load(const std::filesystem::path& dataFolder) {
    OnlineSettings s;
    if (dataFolder.empty()) return s;
    std::filesystem::path file = dataFolder / "online.json";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return s;
    // A size that cannot be read comes back as the largest possible value, so it is refused here
    // too.
    if (std::filesystem::file_size(file, ec) > kMaxSettingsBytes) {
        engine::Log::Warning("online.json is larger than " + std::to_string(kMaxSettingsBytes) + " bytes; ignored");
        return s;
    }
    std::ifstream in(file);
    // Parsing without exceptions gives a discarded value on bad input, tested below; the last
    // argument lets the file carry comments.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
        engine::Log::Warning("online.json is not a JSON object; the online services stay unconfigured");
        return s;
    }
    // A value that is not a string counts as missing.
    auto text = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    s.supportCodeHost = text("supportCodeHost");
    s.adServiceHost = text("adServiceHost");
    s.accountServiceHost = text("accountServiceHost");
    s.caCertificateFile = text("caCertificateFile");
    s.roomServer = text("roomServer");
    if (!s.caCertificateFile.empty() && std::filesystem::path(s.caCertificateFile).is_relative())
        s.caCertificateFile = (dataFolder / s.caCertificateFile).string();
    return s;
}

bool OnlineSettings::SplitHostPort(const std::string& text, std::string& host, int& port) {
    // The last colon divides the text: "rooms:5055" has it at 5, so the host is "rooms" and the
    // port 5055.
    const std::size_t colon = text.rfind(':');
    // The colon and at most five digits may follow the host, so the sum below cannot overflow an
    // int.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size() || text.size() - colon > 6) return false;
    int value = 0;
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > 65535) return false;
    host = text.substr(0, colon);
    port = value;
    return true;
}

OnlineSettings OnlineSettings::Current() { return Load(engine::Platform::Current().dataFolder()); }
