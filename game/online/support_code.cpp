/*
 * Sends a typed support code with the device identifier and a new nonce, and acts on the answer
 * only if both come back in it. DoSubmitSupportCode drives the sequence: it makes the nonce,
 * brings the shared HTTP client's certificate setting up to date, posts the form and suspends
 * until the reply arrives. ParseSupportCodeReply then decodes and checks the body, and Grant
 * applies the result to the profile.
 */
#include "game/online/support_code.h"

#include <charconv>
#include <vector>

#include "engine/core/log.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/crypto_error.h"
#include "engine/crypto/secure_random.h"
#include "engine/platform/platform.h"
#include "game/online/online_settings.h"
#include "game/profile/my_game_data.h"
#include "services/http/http_client.h"

namespace {

constexpr const char* kPath = "/Tarmacus/dtcheck.php";

void ShowSupportDialog(const char* message) {
    engine::Platform::Current().dialogs().Show(
        {"Support Code", message, {{"Ok", [] { engine::Log::Info("Okay button pressed"); }}}});
}

// Keeps empty fields, so "a||b" gives "a", "" and "b", and an empty text gives one empty field.
// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    for (;;) {
        std::size_t at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + 1);
    }
}

void Grant(const SupportCodeReply& reply) {
    MyGameData* profile = MyGameData::control.Get();
    if (reply.kind == "CASH" || reply.kind == "XP") {
        if (!profile) {
            engine::Log::Error("Support code: no profile to grant " + reply.kind + " to");
            return;
        }
        if (reply.kind == "CASH")
            profile->AddCash(reply.amount);
        else
            profile->AddPlayerRep(reply.amount);
        // Both kinds of grant change the profile in memory first, so one save here covers either.
        profile->Save();
    } else if (reply.kind.starts_with("SAVE")) {
        // The restore needs a logged-in account, and no account service runs in this build.
        engine::Log::Warning("Support code: a cloud-save restore needs a logged-in account; nothing was restored");
    }
}

}  // namespace

std::string MakeSupportCodeNonce() { return engine::crypto::SecureRandomText(10, kSupportCodeNonceAlphabet); }

int ParseSupportCodeAmount(std::string_view text) {
    int value = 0;
    const char* begin = text.data();
    // from_chars accepts a minus sign but no plus, so a leading plus is stepped over: "+250" gives
    // 250.
    if (!text.empty() && text.front() == '+') ++begin;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The whole text must be consumed: "12x" stops at the x and gives 0, as does 3000000000, which
    // overflows an int.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::optional<SupportCodeReply> ParseSupportCodeReply(std::string_view body, std::string_view deviceId,
                                                      std::string_view nonce) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = engine::crypto::Base64Decode(body);
    } catch (const engine::crypto::CryptoError&) {
        return std::nullopt;
    }
    std::string text(bytes.begin(), bytes.end());
    std::vector<std::string_view> fields = Split(text, '|');
    // The fields are numbered from 0: kind is 1, amount 2, device identifier 3 and nonce 4. For
    // example, "x|CASH|500|dev|N1" gives CASH and 500 when the request carried dev and N1. Field 0
    // is not checked.
    if (fields.size() != 5 || fields[3] != deviceId || fields[4] != nonce) return std::nullopt;
    return SupportCodeReply{std::string(fields[1]), ParseSupportCodeAmount(fields[2])};
}

// The code is taken by value because the coroutine keeps its parameters across the suspension,
// when the caller's string may be gone. Each early exit also calls `finished`, so the panel is
// released on failure too.
engine::Routine DoSubmitSupportCode(std::string code, std::function<void()> finished) {
    const std::string deviceId = engine::Platform::Current().deviceUniqueIdentifier();
    std::string nonce;
    try {
        nonce = MakeSupportCodeNonce();
    } catch (const engine::crypto::CryptoError& e) {
        engine::Log::Error(std::string("Support code: ") + e.what());
        ShowSupportDialog("An Error Occurred");
        if (finished) finished();
        co_return;
    }
    OnlineSettings settings = OnlineSettings::Current();
    services::HttpClient& http = services::HttpClient::Current();
    // The client is shared, so its other settings are copied and kept, and it is reconfigured only
    // when the certificate file differs.
    if (http.settings().caCertificateFile != settings.caCertificateFile) {
        services::HttpClientSettings s = http.settings();
        s.caCertificateFile = settings.caCertificateFile;
        http.SetSettings(s);
    }
    if (settings.supportCodeHost.empty()) {
        engine::Log::Error("Support code request failed: no support-code service is set in online.json");
        ShowSupportDialog("An Error Occurred");
        if (finished) finished();
        co_return;
    }
    services::HttpCall call = http.PostForm(settings.supportCodeHost + kPath,
                                            {{"PromoCode", code}, {"DeviceID", deviceId}, {"Extra", nonce}});
    co_await call.operation();

    const services::HttpResponse& response = call.response();
    if (!response.succeeded()) {
        engine::Log::Error("Support code request failed: " + response.error);
        // A body of five bytes or fewer is treated as a refusal before any decoding is tried.
        ShowSupportDialog("An Error Occurred");
    } else if (response.body.size() <= 5) {
        ShowSupportDialog("Support Code Not Accepted");
    } else if (std::optional<SupportCodeReply> reply = ParseSupportCodeReply(response.body, deviceId, nonce)) {
        Grant(*reply);
        ShowSupportDialog("Support Code Accepted");
    } else {
        // No dialog is shown in this case, but `finished` still runs below.
        engine::Log::Warning("Support code: a reply that does not answer this request was dropped");
    }
    if (finished) finished();
}
